/*
 * Takes sign-up, password reset and email binding from the code request to the final reply.
 * RegisterVerifyPresenterImpl asks for a code, keeps its digest for a local check and names the
 * next page according to its mode. Account and code then go to RegisterInfoPresenterImpl or
 * SetPwdPresenterImpl, which send them with the final request, so the order is code, check, then
 * submit. The tests also cover the waiting time between code requests, what may reach the log, and
 * a page that closes while its request runs.
 */
#include <gtest/gtest.h>

#include <memory>

#include "account/login_presenter_impl.h"
#include "account/set_pwd_presenter_impl.h"
#include "account_flow_fixture.h"
#include "core/functions/confirmed_work.h"
#include "core/kv/kv.h"
#include "utils/logger.h"

namespace accountflowtest {
namespace {

using Next = RegisterVerifyPresenterImpl::Next;

// Unlike the login tests, this suite starts without a registered account; tests that need one call
// registerAccount themselves.
class RegistrationTest : public AccountFlowFixture {};

// Runs the full sign-up, with a wrong code and a blank name on the way. Both refusals leave their
// presenter usable, since the next call on the same object succeeds.
TEST_F(RegistrationTest, RegisterWithTheCodeFromTheOutbox) {
    RegisterVerifyPresenterImpl verify(RegisterVerifyPresenterImpl::kModeRegister);
    // The blanks around the account are deliberate: the later calls pass it without them and still
    // match the digest received here.
    const QString code = requestCode(verify, QStringLiteral(" new@example.com "));
    // An empty code would make the checks below meaningless, so the test stops here.
    ASSERT_FALSE(code.isEmpty());
    EXPECT_TRUE(verify.hasDigest());
    // The reply carries the digest, never the code.
    EXPECT_EQ(requestsTo("account/getverifycode").back()["form"]["t"], "1");
    // The local check trims both sides and covers the account.
    EXPECT_TRUE(verify.fakeCheckVerifyCode(QStringLiteral("new@example.com"), QStringLiteral(" ") + code));
    // The code is right but the account is not, which shows that the digest is made from both.
    EXPECT_FALSE(verify.fakeCheckVerifyCode(QStringLiteral("other@example.com"), code));
    // Putting a 1 in front gives a code that is certain to differ from the one sent, whatever that
    // was.
    EXPECT_EQ(QCoro::waitFor(verify.startRegister(QStringLiteral("new@example.com"), QStringLiteral("1") + code)),
              Next::Stay);
    EXPECT_EQ(toasts.texts.back(), QStringLiteral("Wrong verification code"));
    ASSERT_EQ(QCoro::waitFor(verify.startRegister(QStringLiteral("new@example.com"), code)), Next::RegisterInfoPage);

    // The information page gets the account and code again because the register request carries
    // them; the verify presenter is not consulted any more.
    RegisterInfoPresenterImpl info(QStringLiteral("new@example.com"), code);
    info.setAvatar(QStringLiteral("https://res.example/avatar/randv1_5.png"));
    // A name of blanks is empty after trimming and is refused, even though the password is valid.
    EXPECT_FALSE(QCoro::waitFor(info.submitProfile(QStringLiteral("  "), QStringLiteral("secret1"))));
    ASSERT_TRUE(QCoro::waitFor(info.submitProfile(QStringLiteral(" Bo "), QStringLiteral(" secret1 "))));
    EXPECT_TRUE(AccountManager::instance().isLogin());
    EXPECT_EQ(AccountManager::instance().user()->name, QStringLiteral("Bo"));
    EXPECT_EQ(AccountManager::instance().user()->avatar, QStringLiteral("https://res.example/avatar/randv1_5.png"));
    EXPECT_EQ(events, QStringList{QStringLiteral("account.change:true")});
    EXPECT_EQ(KV::getSysString(QStringLiteral("login_account")), QStringLiteral("new@example.com"));
    EXPECT_EQ(KV::getSysInt(QStringLiteral("login_platform")), 6);
    // The form field v is itself JSON text, so it has to be parsed a second time before its
    // members can be compared.
    const auto v = Json::parse(field(requestsTo("account/register").back(), "v").toStdString());
    EXPECT_EQ(v["pwd"], account_digests::passwordDigest(QStringLiteral("secret1")).toStdString());
    // The test sets no gender, so this is the default, and it is sent as text, not as a number.
    EXPECT_EQ(v["gender"], "1");
    EXPECT_EQ(v["avatar"], "https://res.example/avatar/randv1_5.png");
}

// Skips startRegister and hands a wrong code straight to the information page, so the refusal has
// to come from the server.
TEST_F(RegistrationTest, AWrongCodeIsRefusedByTheServer) {
    RegisterVerifyPresenterImpl verify(RegisterVerifyPresenterImpl::kModeRegister);
    const QString code = requestCode(verify, QStringLiteral("13800000001"));
    ASSERT_FALSE(code.isEmpty());
    // Past the local check (which only spares a round trip), the server decides.
    RegisterInfoPresenterImpl info(QStringLiteral("13800000001"), QStringLiteral("99999999999999999999"));
    EXPECT_FALSE(QCoro::waitFor(info.submitProfile(QStringLiteral("Cy"), QStringLiteral("secret1"))));
    // The flag must drop after a refusal, or the page could not submit again.
    EXPECT_FALSE(info.busy());
    EXPECT_FALSE(AccountManager::instance().isLogin());
    // The code is fixed when the presenter is built, so correcting it takes a new one. The first
    // code still works after the failed attempt.
    RegisterInfoPresenterImpl right(QStringLiteral("13800000001"), code);
    EXPECT_TRUE(QCoro::waitFor(right.submitProfile(QStringLiteral("Cy"), QStringLiteral("secret1"))));
    // No avatar was reported: the payload says so with null, not an empty text.
    const auto v = Json::parse(field(requestsTo("account/register").back(), "v").toStdString());
    // Reading a missing key from a const Json object is not defined, so its presence is asserted
    // before the value is read.
    ASSERT_TRUE(v.contains("avatar"));
    EXPECT_TRUE(v["avatar"].is_null()) << v.dump();
    // The account is a phone number, which gives platform 2 where the email sign-ups give 6.
    EXPECT_EQ(KV::getSysInt(QStringLiteral("login_platform")), 2);
}

// The scripted reply reports success and names a user but brings no token. submitProfile still
// returns true, yet no user is kept, because a user without a token would be half a login.
TEST_F(RegistrationTest, ARegistrationAnsweredWithoutATokenHoldsNoLogin) {
    RegisterInfoPresenterImpl info(QStringLiteral("x@example.com"), QStringLiteral("1"));
    ASSERT_TRUE(_server->script({{"path", "account/register"}, {"ec", 200}, {"data", {{"user", {{"id", "77"}}}}}}));
    EXPECT_TRUE(QCoro::waitFor(info.submitProfile(QStringLiteral("Di"), QStringLiteral("secret1"))));
    EXPECT_FALSE(AccountManager::instance().user().has_value());
    EXPECT_TRUE(toasts.texts.contains(QStringLiteral("Login failed, please try again later")));
}

// The waiting time is kept for each account separately and inside the presenter, so a second
// account or a new page does not have to wait.
TEST_F(RegistrationTest, OneCodeRequestPerAccountPerTenSeconds) {
    RegisterVerifyPresenterImpl verify(RegisterVerifyPresenterImpl::kModeRegister);
    QCoro::waitFor(verify.getVerifyCode(QStringLiteral("a@example.com")));
    // Sent at the same clock reading as the first request; it passes because the account differs.
    QCoro::waitFor(verify.getVerifyCode(QStringLiteral("b@example.com")));
    EXPECT_EQ(requestsTo("account/getverifycode").size(), 2);
    // One millisecond short of the limit: 9999 is refused, and adding 1 below makes 10000, which
    // is allowed. The test moves this clock itself and does not sleep.
    nowMs += 9999;
    // The leading blank must not make this a new account, or the wait could be passed by typing a
    // space.
    QCoro::waitFor(verify.getVerifyCode(QStringLiteral(" a@example.com")));
    EXPECT_EQ(requestsTo("account/getverifycode").size(), 2);
    EXPECT_EQ(toasts.texts.back(), QStringLiteral("Verification code has been sent, please wait patiently"));
    // A refused request must leave the earlier digest in place, since the code already sent is
    // still the one to enter.
    EXPECT_TRUE(verify.hasDigest());
    nowMs += 1;
    QCoro::waitFor(verify.getVerifyCode(QStringLiteral("a@example.com")));
    EXPECT_EQ(requestsTo("account/getverifycode").size(), 3);
    // A new page starts over.
    RegisterVerifyPresenterImpl again(RegisterVerifyPresenterImpl::kModeRegister);
    QCoro::waitFor(again.getVerifyCode(QStringLiteral("a@example.com")));
    EXPECT_EQ(requestsTo("account/getverifycode").size(), 4);
    // Nothing is sent for an empty account.
    QCoro::waitFor(again.getVerifyCode(QStringLiteral("  ")));
    EXPECT_EQ(toasts.texts.back(), QStringLiteral("Please enter your account"));
    EXPECT_EQ(requestsTo("account/getverifycode").size(), 4);
}

// Proves the reset from outside: afterwards the old password is refused and the new one logs in.
TEST_F(RegistrationTest, ResetPasswordThenLogInWithIt) {
    registerAccount(QStringLiteral("r@example.com"), QStringLiteral("secret1"));
    // The device is logged out before the reset begins, so the logins at the end start without a
    // held user.
    AccountManager::instance().onLogout();
    RegisterVerifyPresenterImpl verify(RegisterVerifyPresenterImpl::kModeFindPwd);
    const QString code = requestCode(verify, QStringLiteral("r@example.com"));
    // The find-password mode leads to the password page, where the register mode leads to the
    // information page.
    ASSERT_EQ(QCoro::waitFor(verify.startRegister(QStringLiteral("r@example.com"), code)), Next::SetPwdPage);
    SetPwdPresenterImpl setPwd(SetPwdPresenterImpl::kModeResetPassword, QStringLiteral("r@example.com"), code);
    // "short" has five characters, one below the minimum of six. The same presenter then accepts a
    // valid password.
    EXPECT_FALSE(QCoro::waitFor(setPwd.onNext(QStringLiteral("short"))));
    ASSERT_TRUE(QCoro::waitFor(setPwd.onNext(QStringLiteral(" newpass1 "))));
    EXPECT_EQ(field(requestsTo("account/setpwd").back(), "pwd"), account_digests::passwordDigest(QStringLiteral("newpass1")));
    LoginPresenterImpl login;
    // Must fail before the next line runs: the failure frees the busy flag, while a success would
    // keep it and block the second call.
    EXPECT_FALSE(QCoro::waitFor(login.gotoLogin(QStringLiteral("r@example.com"), QStringLiteral("secret1"))));
    EXPECT_TRUE(QCoro::waitFor(login.gotoLogin(QStringLiteral("r@example.com"), QStringLiteral("newpass1"))));
}

// Binding takes two routes. A user who already has a phone or an email is bound by startRegister
// itself; a user with neither goes on to a page that sets a password along with the binding.
TEST_F(RegistrationTest, BindAnEmailAtOnceOrWithAPassword) {
    registerAccount(QStringLiteral("13800000002"), QStringLiteral("secret1"));
    RegisterVerifyPresenterImpl verify(RegisterVerifyPresenterImpl::kModeBindEmail);
    // There is an @ but nothing before it, so the address is refused before any request goes out.
    QCoro::waitFor(verify.getVerifyCode(QStringLiteral("@example.com")));
    EXPECT_EQ(toasts.texts.back(), QStringLiteral("Please enter a correct email"));
    EXPECT_TRUE(requestsTo("account/getverifycode").size() == 1);  // the registration's
    const QString code = requestCode(verify, QStringLiteral("bind@example.com"));
    ASSERT_FALSE(code.isEmpty());
    // The user has a phone: bound at once, without a password.
    ASSERT_EQ(QCoro::waitFor(verify.startRegister(QStringLiteral("bind@example.com"), code)), Next::Bound);
    EXPECT_EQ(AccountManager::instance().user()->email, QStringLiteral("bind@example.com"));

    // A user with neither sets a password with the binding.
    User bare = *AccountManager::instance().user();
    // The phone comes from the registration and the email from the binding just made. Both have to
    // go, because the route depends on the user AccountManager holds.
    bare.phone.reset();
    bare.email.reset();
    AccountManager::instance().updateInfo(bare, false);
    RegisterVerifyPresenterImpl second(RegisterVerifyPresenterImpl::kModeBindEmail);
    const QString code2 = requestCode(second, QStringLiteral("two@example.com"));
    ASSERT_EQ(QCoro::waitFor(second.startRegister(QStringLiteral("two@example.com"), code2)), Next::SetPwdBindPage);
    // The bind mode sends the password to account/bindaccount, while the reset mode of the same
    // presenter uses account/setpwd.
    SetPwdPresenterImpl setPwd(SetPwdPresenterImpl::kModeBindAccount, QStringLiteral("two@example.com"), code2);
    ASSERT_TRUE(QCoro::waitFor(setPwd.onNext(QStringLiteral("bindpass1"))));
    EXPECT_EQ(AccountManager::instance().user()->email, QStringLiteral("two@example.com"));
    EXPECT_EQ(field(requestsTo("account/bindaccount").back(), "pwd"), account_digests::passwordDigest(QStringLiteral("bindpass1")));
}

// Runs a complete sign-up with log capture on, then searches the captured lines for the password
// digest, the code, the code's digest and the token.
TEST_F(RegistrationTest, TheSignUpLogsNeitherThePasswordDigestNorTheCode) {
    // Capture has to be on before the code request, because that reply is among the lines
    // searched.
    logger::captureForTests(true);
    RegisterVerifyPresenterImpl verify(RegisterVerifyPresenterImpl::kModeRegister);
    const QString code = requestCode(verify, QStringLiteral("log@example.com"));
    ASSERT_FALSE(code.isEmpty());
    ASSERT_EQ(QCoro::waitFor(verify.startRegister(QStringLiteral("log@example.com"), code)), Next::RegisterInfoPage);
    RegisterInfoPresenterImpl info(QStringLiteral("log@example.com"), code);
    // A password with the separators a form value can hold.
    const QString password = QStringLiteral("a b&c;d=e");
    ASSERT_TRUE(QCoro::waitFor(info.submitProfile(QStringLiteral("Bo"), password)));
    const QString log = logger::capturedLines().join(QLatin1Char('\n'));
    logger::captureForTests(false);
    // Shows that request parameters were logged at all; on an empty log the absence checks below
    // would pass without proving anything.
    EXPECT_TRUE(log.contains(QStringLiteral("post-params")));
    const QString digest = account_digests::passwordDigest(password.trimmed());
    // Letter case is ignored so that a digest written in capitals is found as well.
    EXPECT_FALSE(log.contains(digest, Qt::CaseInsensitive));
    // The code is searched with its quote in front, here percent-encoded as %22 and below as a
    // plain character. The bare code could also turn up inside an unrelated number.
    EXPECT_FALSE(log.contains(QStringLiteral("%22") + code)) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("\"") + code + QStringLiteral("\"")));
    // The code request's reply carries the code's digest, from which the
    // code can be found by trying codes; the login reply the token.
    EXPECT_TRUE(log.contains(QStringLiteral("_parseAPIResponse")));
    EXPECT_FALSE(log.contains(account_digests::codeDigest(QStringLiteral("log@example.com"), code), Qt::CaseInsensitive));
    // Without a token the search below would have nothing to look for, and reading the empty
    // optional would be undefined.
    ASSERT_TRUE(AccountManager::instance().token());
    EXPECT_FALSE(log.contains(*AccountManager::instance().token()));
}

// The information page closed while "account/register" runs: the account
// exists on the server, so the device holds its login all the same.
TEST_F(RegistrationTest, ClosingThePageDuringTheSignUpStillStoresTheLogin) {
    RegisterVerifyPresenterImpl verify(RegisterVerifyPresenterImpl::kModeRegister);
    const QString code = requestCode(verify, QStringLiteral("late@example.com"));
    ASSERT_FALSE(code.isEmpty());
    // Held by pointer so that the test can destroy the page while its task is still running.
    auto page = std::make_unique<RegisterInfoPresenterImpl>(QStringLiteral("late@example.com"), code);
    // Holds the reply back for 300 ms, which leaves time to close the page in between.
    ASSERT_TRUE(_server->script({{"path", "account/register"}, {"delay_ms", 300}, {"times", 1}}));
    QCoro::Task<bool> task = page->submitProfile(QStringLiteral("Lu"), QStringLiteral("secret1"));
    // A finished task here would mean the page closes after the sign-up, and the test would no
    // longer cover the case it is for.
    ASSERT_FALSE(task.isReady());
    // From here on the coroutine may not touch the presenter; whatever it still needs must live
    // elsewhere.
    page.reset();
    EXPECT_TRUE(QCoro::waitFor(std::move(task)));
    // The work that outlived the page must also be signed off once it ends, or the count would
    // stay above zero.
    EXPECT_EQ(ConfirmedWork::running(), 0);
    ASSERT_TRUE(AccountManager::instance().isLogin());
    EXPECT_EQ(AccountManager::instance().user()->name, QStringLiteral("Lu"));
    EXPECT_EQ(events, QStringList{QStringLiteral("account.change:true")});
    EXPECT_EQ(KV::getSysString(QStringLiteral("login_account")), QStringLiteral("late@example.com"));
    EXPECT_EQ(KV::getSysInt(QStringLiteral("login_platform")), 6);
}

}  // namespace
}  // namespace accountflowtest
