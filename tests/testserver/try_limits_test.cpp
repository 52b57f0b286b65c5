// zelto-server, as the program runs it, limits what can be tried or sent
// again and again: verification codes sent, wrong passwords and wrong
// invitation codes, per account (never per client address, which every
// client of a local server shares) and codes across accounts per asker,
// with a wait that
// grows and a reply that says how long. Time moves by restarting the server
// on its data file with a later clock.
#include <gtest/gtest.h>

#include <QFile>

#include "support/data_mode_server.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kLimitsStart = 1700000000000;

class TryLimitsTest : public DataModeServerTest {
protected:
    void SetUp() override { at(kLimitsStart); }
    // The server again, its clock standing at `ms`.
    void at(qint64 ms) { start({QStringLiteral("--clock-ms"), QString::number(ms)}); }

    Json askCode(const QString& account, const char* purpose = "1") {
        return post(QStringLiteral("account/getverifycode"), {{"v", account}, {"t", purpose}});
    }
    static std::string em(const Json& reply) { return reply.value("em", Json()).is_string() ? reply["em"].get<std::string>() : ""; }
};

TEST_F(TryLimitsTest, VerificationCodesForOneAccountComeAtAGrowingInterval) {
    struct Step {
        qint64 atMs;
        int ec;
        const char* em;
    };
    // Three codes at once, then one a minute, then one two minutes later.
    const std::vector<Step> steps = {
        {0, 200, ""},
        {0, 200, ""},
        {0, 200, ""},
        {0, 400, "Too many verification codes were asked for. Please try again in 60 seconds"},
        {59000, 400, "Too many verification codes were asked for. Please try again in 1 second"},
        {60000, 200, ""},
        {60000, 400, "Too many verification codes were asked for. Please try again in 2 minutes"},
        {180000, 200, ""},
        {180000, 400, "Too many verification codes were asked for. Please try again in 4 minutes"},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0 && steps[i].atMs != steps[i - 1].atMs) at(kLimitsStart + steps[i].atMs);
        const Json reply = askCode(QStringLiteral("owner@b.c"));
        EXPECT_EQ(reply["ec"], steps[i].ec) << reply.dump();
        if (steps[i].ec != 200) {
            EXPECT_EQ(em(reply), steps[i].em);
        }
    }
    // Another account from the same client is not held back by this one.
    EXPECT_EQ(askCode(QStringLiteral("other@b.c"))["ec"], 200);
}

TEST_F(TryLimitsTest, OneClientAskingForManyAccountsCodesHoldsBackNoOtherAccount) {
    // Every client of a local server comes from one address: eleven
    // accounts' codes from it are eleven accounts' codes, each within its
    // own bound.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(askCode(QStringLiteral("a%1@b.c").arg(i))["ec"], 200) << i;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(askCode(QStringLiteral("a0@b.c"))["ec"], 200) << i;
    EXPECT_EQ(askCode(QStringLiteral("a0@b.c"))["ec"], 400);
    EXPECT_EQ(askCode(QStringLiteral("fresh@b.c"))["ec"], 200);
}

TEST_F(TryLimitsTest, CodesAcrossAccountsAreBoundedPerAskerToo) {
    const Login binder = registerUser(QStringLiteral("binder@b.c"));
    const Login other = registerUser(QStringLiteral("other@b.c"));
    ASSERT_FALSE(binder.uid.isEmpty());
    ASSERT_FALSE(other.uid.isEmpty());
    const auto askAs = [this](const Login& who, const QString& account) {
        return post(QStringLiteral("account/getverifycode"), {{"v", account}, {"t", "3"}, {"fr", who.uid}}, who.token);
    };
    // One logged-in user asking binding codes for ten addresses, then an
    // eleventh: it waits, and so does every further one, whatever address.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(askAs(binder, QStringLiteral("to%1@b.c").arg(i))["ec"], 200) << i;
    for (const QString& account : {QStringLiteral("to10@b.c"), QStringLiteral("to0@b.c")}) {
        const Json refused = askAs(binder, account);
        EXPECT_EQ(refused["ec"], 400);
        EXPECT_EQ(em(refused), "Too many verification codes were asked for. Please try again in 60 seconds");
    }
    // Another user is not held back; nor is the same "fr" without its token,
    // which asks as no one.
    EXPECT_EQ(askAs(other, QStringLiteral("to10@b.c"))["ec"], 200);
    EXPECT_EQ(post(QStringLiteral("account/getverifycode"), {{"v", "to11@b.c"}, {"t", "3"}, {"fr", binder.uid}})["ec"], 200);
    at(kLimitsStart + 60000);
    EXPECT_EQ(askAs(binder, QStringLiteral("to12@b.c"))["ec"], 200);

    // Without a login, codes for accounts no one has count together (the
    // two registrations and "to11@b.c" above among them): twenty, then waits.
    for (int i = 3; i < 20; ++i) EXPECT_EQ(askCode(QStringLiteral("new%1@b.c").arg(i))["ec"], 200) << i;
    const Json refused = askCode(QStringLiteral("new20@b.c"));
    EXPECT_EQ(em(refused), "Too many verification codes were asked for. Please try again in 60 seconds");
    // An account someone has still gets its password's code, and a
    // logged-in user's binding goes on.
    EXPECT_EQ(askCode(QStringLiteral("other@b.c"), "2")["ec"], 200);
    EXPECT_EQ(askAs(other, QStringLiteral("new20@b.c"))["ec"], 200);
}

TEST_F(TryLimitsTest, WrongPasswordsMakeEvenTheRightOneWait) {
    ASSERT_FALSE(registerUser(QStringLiteral("pw@b.c"), QStringLiteral("right")).uid.isEmpty());
    for (int i = 1; i <= 4; ++i) {
        const Json wrong = login(QStringLiteral("pw@b.c"), QStringLiteral("wrong%1").arg(i));
        EXPECT_EQ(wrong["ec"], 400);
        EXPECT_EQ(em(wrong), "Wrong account or password") << i;
    }
    const Json fifth = login(QStringLiteral("pw@b.c"), QStringLiteral("wrong5"));
    EXPECT_EQ(em(fifth), "Wrong account or password. Too many wrong passwords. Please try again in 30 seconds");
    const Json right = login(QStringLiteral("pw@b.c"), QStringLiteral("right"));
    EXPECT_EQ(right["ec"], 400);
    EXPECT_EQ(em(right), "Too many wrong passwords. Please try again in 30 seconds");
    // The wait survives a restart; once it is over the right password logs
    // in and the count starts afresh.
    at(kLimitsStart + 29000);
    EXPECT_EQ(em(login(QStringLiteral("pw@b.c"), QStringLiteral("right"))), "Too many wrong passwords. Please try again in 1 second");
    at(kLimitsStart + 30000);
    EXPECT_EQ(login(QStringLiteral("pw@b.c"), QStringLiteral("right"))["ec"], 200);
    EXPECT_EQ(em(login(QStringLiteral("pw@b.c"), QStringLiteral("wrong"))), "Wrong account or password");
}

TEST_F(TryLimitsTest, OthersWrongPasswordsNeverHoldBackARightOne) {
    // Four other people mistype their passwords until they must wait, and
    // someone tries twenty accounts that no one has, all from the address
    // every client of the local server shares.
    ASSERT_FALSE(registerUser(QStringLiteral("mine@b.c"), QStringLiteral("right")).uid.isEmpty());
    for (int person = 0; person < 4; ++person) {
        const QString account = QStringLiteral("other%1@b.c").arg(person);
        ASSERT_FALSE(registerUser(account, QStringLiteral("theirs")).uid.isEmpty());
        for (int i = 0; i < 5; ++i) EXPECT_EQ(login(account, QStringLiteral("wrong"))["ec"], 400);
        EXPECT_EQ(em(login(account, QStringLiteral("theirs"))), "Too many wrong passwords. Please try again in 30 seconds");
    }
    for (int i = 0; i < 19; ++i) {
        SCOPED_TRACE(i);
        const Json wrong = login(QStringLiteral("guess%1@b.c").arg(i), QStringLiteral("x"));
        EXPECT_EQ(em(wrong), "Wrong account or password");
    }
    EXPECT_EQ(login(QStringLiteral("mine@b.c"), QStringLiteral("right"))["ec"], 200);
    // Guessing names is bounded still: from the twentieth a try at an
    // account no one has waits, and the wait is kept across a restart. Real
    // accounts log in all the while.
    EXPECT_EQ(em(login(QStringLiteral("guess20@b.c"), QStringLiteral("x"))),
              "Wrong account or password. Too many wrong passwords. Please try again in 30 seconds");
    at(kLimitsStart + 1000);
    EXPECT_EQ(em(login(QStringLiteral("guess21@b.c"), QStringLiteral("x"))),
              "Too many wrong passwords. Please try again in 29 seconds");
    EXPECT_EQ(login(QStringLiteral("mine@b.c"), QStringLiteral("right"))["ec"], 200);
    EXPECT_EQ(em(login(QStringLiteral("mine@b.c"), QStringLiteral("wrong"))), "Wrong account or password");
}

TEST_F(TryLimitsTest, OnlyAnEmailAddressOrAPhoneNumberGetsACodeAndEachCodeIsOneLine) {
    struct Case {
        QString account;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("a@b.c"), true},
        {QStringLiteral("first.last+tag@mail.example.org"), true},
        {QStringLiteral("13800000000"), true},
        {QStringLiteral("+8613800000000"), true},
        {QStringLiteral("a@b.c\n[2026-01-01T00:00:00Z] To x@y.z: Verification code: 12345678901234567890"), false},
        {QStringLiteral("a@b.c\r\nx"), false},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("@b.c"), false},
        {QStringLiteral("<b>x</b>@b.c"), false},
        {QString(5000, QLatin1Char('a')) + QStringLiteral("@b.c"), false},
        {QString(64, QLatin1Char('a')) + QLatin1Char('@') + QString(190, QLatin1Char('b')) + QStringLiteral(".c"), false},
        {QStringLiteral("a@b"), false},
        {QStringLiteral("@b.c"), false},
        {QStringLiteral("a@@b.c"), false},
        {QStringLiteral("1234"), false},
        {QStringLiteral("123456789012345678901"), false},
        {QStringLiteral("138 0000 0000"), false},
        {QStringLiteral("name"), false},
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account.left(60).toStdString());
        const Json reply = askCode(c.account);
        EXPECT_EQ(reply["ec"] == 200, c.accepted) << reply.dump();
        if (c.accepted) {
            ++sent;
        } else {
            EXPECT_EQ(em(reply), "Please enter a correct email address or phone number");
        }
    }
    QFile outbox(outboxFile());
    ASSERT_TRUE(outbox.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = outbox.readAll().split('\n');
    ASSERT_EQ(lines.size(), sent + 1);  // the last line break ends the file
    EXPECT_TRUE(lines.last().isEmpty());
    for (int i = 0; i < sent; ++i) {
        EXPECT_TRUE(lines[i].startsWith("[2023-11-14T22:13:20Z] To ")) << lines[i].constData();
        EXPECT_FALSE(lines[i].contains("x@y.z")) << lines[i].constData();
    }
}

}  // namespace
