/*
 * Turns account operations, from signing in to deleting an account, into calls to the "account"
 * module of the API server. Each operation fills a local CommonRequest, gives it the parser that
 * fits the expected reply, and returns the task from post() without awaiting it. The local request
 * may go out of scope at that return because post() works on its own copy. Parser and error
 * handler therefore have to be set before post(); a change made afterwards would not reach the
 * call. Some operations take a plain password and hash it here, others expect the MD5 text
 * ready-made, so check the parameter name before passing one on.
 */
#include "core/network/api/account_api.h"

#include <nlohmann/json.hpp>

#include "core/functions/functions.h"
#include "core/network/api/api_support.h"
#include "core/network/common_request.h"
#include "core/network/parser/empty_parser.h"
#include "core/network/parser/login_data_parser.h"
#include "core/network/parser/login_record_list_parser.h"
#include "core/network/parser/string_value_parser.h"
#include "core/network/parser/user_parser.h"

namespace {

// Gives every operation a fresh request, so no fields or handlers carry over between calls. The
// action is read as Latin-1, which suits the ASCII literals passed here; "login" leads to the path
// "account/login".
CommonRequest accountRequest(const char* action) {
    CommonRequest request;
    request.path(QStringLiteral("account"), QString::fromLatin1(action));
    return request;
}

// Shared by the binding and unbinding calls, which all read a user from the reply, with "user" as
// the parser's data key. A new parser is made each time, so setting the key on one request cannot
// affect another.
std::shared_ptr<UserParser> accountUserParser() {
    auto parser = std::make_shared<UserParser>();
    parser->dataKey = QStringLiteral("user");
    return parser;
}

}  // namespace

QCoro::Task<APIResult> AccountAPI::login(const QString& account, const QString& password, RequestErrorHandler onError) {
    CommonRequest request = accountRequest("login");
    // Spaces around the account name are dropped, but the password is hashed exactly as typed. It
    // must arrive here in plain form, since an MD5 text would be hashed a second time.
    request.value(account.trimmed()).param(QStringLiteral("pwd"), functions::md5_encode(password));
    request.parser = std::make_shared<LoginDataParser>();
    request.errorHandler = std::move(onError);
    return request.post();
}

QCoro::Task<APIResult> AccountAPI::loginByWX(const QString& code, bool webAuth, RequestErrorHandler onError) {
    CommonRequest request = accountRequest("loginwx");
    // Given the bool itself, param() would write "true" or "false"; boolText() settles the wire
    // text instead.
    request.param(QStringLiteral("wxcode"), code).param(QStringLiteral("webauth"), api_support::boolText(webAuth));
    request.parser = std::make_shared<LoginDataParser>();
    request.errorHandler = std::move(onError);
    return request.post();
}

QCoro::Task<APIResult> AccountAPI::registerAccount(const QString& name, int gender, const QString& password,
                                                   const QString& code, const QString& account,
                                                   const std::optional<QString>& avatar) {
    // The fields travel as one JSON text in the request's value rather than as separate form
    // fields. ordered_json keeps them in the order of insertion, so moving these lines changes the
    // text sent.
    nlohmann::ordered_json v;
    v["name"] = name.toStdString();
    // Sent as a JSON string, not a number: 1 becomes "1".
    v["gender"] = std::to_string(gender);
    v["pwd"] = functions::md5_encode(password).toStdString();
    v["code"] = code.toStdString();
    v["account"] = account.toStdString();
    // Without an avatar the key stays in the object with a JSON null, because a
    // default-constructed json value is null.
    v["avatar"] = avatar ? nlohmann::ordered_json(avatar->toStdString()) : nlohmann::ordered_json();
    CommonRequest request = accountRequest("register");
    request.value(api_support::jsonText(v));
    request.parser = std::make_shared<LoginDataParser>();
    return request.post();
}

QCoro::Task<APIResult> AccountAPI::getVerifyCode(const QString& account, int purpose) {
    CommonRequest request = accountRequest("getverifycode");
    request.value(account).type(purpose);
    request.parser = std::make_shared<StringValueParser>();
    return request.post();
}

// Expects the password already hashed and sends it unchanged; a plain password passed here would
// go out as it is.
QCoro::Task<APIResult> AccountAPI::resetPassword(const QString& account, const QString& passwordMd5,
                                                 const QString& code) {
    CommonRequest request = accountRequest("setpwd");
    request.param(QStringLiteral("account"), account)
        .param(QStringLiteral("code"), code)
        .param(QStringLiteral("pwd"), passwordMd5);
    request.parser = std::make_shared<EmptyParser>();
    return request.post();
}

QCoro::Task<APIResult> AccountAPI::bindAccount(const QString& userId, const QString& account, const QString& code,
                                               const QString& password) {
    CommonRequest request = accountRequest("bindaccount");
    // Setters of CommonRequest such as userId() come first in the chain: param() is declared to
    // return AbsRequest&, which does not offer them.
    request.userId(userId)
        .param(QStringLiteral("account"), account)
        .param(QStringLiteral("code"), code)
        .param(QStringLiteral("pwd"), functions::md5_encode(password));
    request.parser = accountUserParser();
    return request.post();
}

QCoro::Task<APIResult> AccountAPI::bindWX(const QString& userId, const QString& code, bool webAuth,
                                          InnerMessageCallback onBoundElsewhere) {
    CommonRequest request = accountRequest("bindwx");
    request.userId(userId)
        .param(QStringLiteral("wxcode"), code)
        .param(QStringLiteral("webauth"), api_support::boolText(webAuth));
    request.parser = accountUserParser();
    // The callback is taken by value and moved into the handler, so it must not be used after this
    // statement.
    request.errorHandler =
        ApiRequestHelper::buildOnRequestErrorWithExtraMsg(kBoundElsewhereCode, std::move(onBoundElsewhere));
    return request.post();
}

QCoro::Task<APIResult> AccountAPI::bindApple(const QString& userId, const nlohmann::ordered_json& credential,
                                             InnerMessageCallback onBoundElsewhere) {
    nlohmann::ordered_json v;
    // All four keys are always written, in this order, with null for those the credential lacks.
    // The contains() test is needed because operator[] on a const json object must not be used
    // with a missing key.
    for (const char* key : {"userIdentifier", "authorizationCode", "identityToken", "givenName"})
        v[key] = credential.contains(key) ? credential[key] : nlohmann::ordered_json();
    CommonRequest request = accountRequest("bindapple");
    request.userId(userId).value(api_support::jsonText(v));
    request.parser = accountUserParser();
    request.errorHandler =
        ApiRequestHelper::buildOnRequestErrorWithExtraMsg(kBoundElsewhereCode, std::move(onBoundElsewhere));
    return request.post();
}

QCoro::Task<APIResult> AccountAPI::unbind(const QString& userId, int platform) {
    CommonRequest request = accountRequest("unbind");
    // The integer overload of param() writes the platform in decimal.
    request.userId(userId).param(QStringLiteral("pt"), platform);
    request.parser = accountUserParser();
    return request.post();
}

QCoro::Task<APIResult> AccountAPI::logout(const QString& userId) {
    CommonRequest request = accountRequest("logout");
    request.userId(userId);
    request.parser = std::make_shared<EmptyParser>();
    return request.post();
}

// Like the reset, this takes the MD5 text of the password and does no hashing of its own.
QCoro::Task<APIResult> AccountAPI::deleteAccount(const QString& userId, const QString& passwordMd5) {
    CommonRequest request = accountRequest("cancelaccount");
    request.userId(userId).param(QStringLiteral("pwd"), passwordMd5);
    request.parser = std::make_shared<EmptyParser>();
    return request.post();
}

QCoro::Task<APIResult> AccountAPI::deleteThirdAccount(int platform, const QString& platformUserId,
                                                      const QString& accessToken, bool webAuth) {
    CommonRequest request = accountRequest("cancelthirdaccount");
    // No user id is set here; the account is described by platform, platform user id and access
    // token. A null platform user id is replaced by emptyText() before it reaches param(), which
    // adds nothing for a missing value.
    request.param(QStringLiteral("pt"), platform)
        .param(QStringLiteral("ptuid"), platformUserId.isNull() ? api_support::emptyText() : platformUserId)
        .param(QStringLiteral("access_token"), accessToken)
        .param(QStringLiteral("webauth"), api_support::boolText(webAuth));
    request.parser = std::make_shared<EmptyParser>();
    return request.post();
}

QCoro::Task<APIResult> AccountAPI::getLoginRecords(const QString& userId) {
    CommonRequest request = accountRequest("loginrecords2");
    request.userId(userId);
    request.parser = std::make_shared<LoginRecordListParser>();
    return request.post();
}

QCoro::Task<APIResult> AccountAPI::removeLoginRecord(const QString& userId, qint64 recordId,
                                                     const QString& deviceId) {
    CommonRequest request = accountRequest("removelogin");
    // The record id and the device id go out together, the latter as the request's value.
    request.userId(userId).dataId(recordId).value(deviceId);
    request.parser = std::make_shared<EmptyParser>();
    return request.post();
}
