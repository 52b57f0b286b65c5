#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"
#include "core/network/api_request_helper.h"

// The account module ("account/..."): login, registration, verification
// codes, passwords, bound accounts, logout, account deletion and the login
// records. Passwords leave the device only as MD5 digests. The calls made
// before a login send no "uid". Make one per call.
class AccountAPI {
public:
    // Verification-code purposes of getVerifyCode.
    static constexpr int kCodeRegister = 1;
    static constexpr int kCodeResetPassword = 2;
    static constexpr int kCodeBind = 3;
    // The inner code of a bind refused because the account is bound elsewhere.
    static constexpr int kBoundElsewhereCode = 40006;

    // "account/login": the data is a LoginData.
    QCoro::Task<APIResult> login(const QString& account, const QString& password, RequestErrorHandler onError = {});
    // "account/loginwx": webAuth when the code came from the QR login page.
    QCoro::Task<APIResult> loginByWX(const QString& code, bool webAuth, RequestErrorHandler onError = {});
    // "account/register": the data is a LoginData. No avatar is sent as
    // null.
    QCoro::Task<APIResult> registerAccount(const QString& name, int gender, const QString& password,
                                           const QString& code, const QString& account,
                                           const std::optional<QString>& avatar);
    // "account/getverifycode": the data is the code as a text.
    QCoro::Task<APIResult> getVerifyCode(const QString& account, int purpose);
    // "account/setpwd": passwordMd5 is the digest of the new password.
    QCoro::Task<APIResult> resetPassword(const QString& account, const QString& passwordMd5, const QString& code);
    // "account/bindaccount": the data is the User.
    QCoro::Task<APIResult> bindAccount(const QString& userId, const QString& account, const QString& code,
                                       const QString& password = QString());
    // "account/bindwx" and "account/bindapple": the data is the User; the
    // message of a bind refused with kBoundElsewhereCode goes to onBoundElsewhere
    // instead of a toast.
    QCoro::Task<APIResult> bindWX(const QString& userId, const QString& code, bool webAuth,
                                  InnerMessageCallback onBoundElsewhere);
    // credential: {"userIdentifier", "authorizationCode", "identityToken", "givenName"}.
    QCoro::Task<APIResult> bindApple(const QString& userId, const nlohmann::ordered_json& credential,
                                     InnerMessageCallback onBoundElsewhere);
    // "account/unbind": platform is a User::kPlatform... value; the data is the User.
    QCoro::Task<APIResult> unbind(const QString& userId, int platform);
    QCoro::Task<APIResult> logout(const QString& userId);
    // "account/cancelaccount": passwordMd5 is the digest of the password.
    QCoro::Task<APIResult> deleteAccount(const QString& userId, const QString& passwordMd5);
    // "account/cancelthirdaccount": deletion through a WeChat (7) or Weibo (3)
    // sign-in; for WeChat the access token is the authorization code.
    QCoro::Task<APIResult> deleteThirdAccount(int platform, const QString& platformUserId, const QString& accessToken,
                                              bool webAuth = false);
    // "account/loginrecords2": the data is a QList<LoginRecord>.
    QCoro::Task<APIResult> getLoginRecords(const QString& userId);
    QCoro::Task<APIResult> removeLoginRecord(const QString& userId, qint64 recordId, const QString& deviceId);
};
