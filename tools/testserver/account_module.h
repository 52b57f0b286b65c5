#pragma once

#include <functional>
#include <memory>

#include "endpoint_module.h"
#include "try_limits.h"

class Outbox;
class WeChatGrants;

// The account module: accounts (an e-mail address or a phone number) with
// their password digests, verification codes, login tokens, bound
// accounts and login records.
//   account/getverifycode  "v" account, "t" purpose (1 register, 2 password,
//                          3 binding) -> {"v": the code digest}; the code
//                          itself goes only to the account's owner, through
//                          the outbox, and is checked where it is used
//   account/register       "v" {"name", "gender", "pwd", "code", "account",
//                          "avatar"} -> {"user", "token"}
//   account/login          "v" account, "pwd" -> {"user", "token"}
//   account/setpwd         "account", "code", "pwd"
//   account/bindaccount    "uid", "account", "code", "pwd" -> {"user"}
//   account/unbind         "uid", "pt" -> {"user"}
//   account/logout         "uid": the token ends
//   account/cancelaccount  "uid", "pwd": the user and everything the
//                          server keeps of them are removed
//   account/loginrecords2  "uid" -> {"list": logins}
//   account/removelogin    "uid", "did", "v"
//   account/loginwx        "wxcode", "webauth" -> {"user", "token"}: signs in
//                          the WeChat identity that a code of the QR page
//                          (WeChatConnectModule) names, registering it
//                          (platform 7) the first time
//   account/bindwx         "uid", "wxcode", "webauth" -> {"user"}; ec 40006
//                          when the identity is another user's
//   account/cancelthirdaccount "pt" 7, "access_token" a code of the QR
//                          page, "webauth": deletes the account that was
//                          registered with that identity
// A code is taken once and only from the QR page ("webauth" true). Apple,
// QQ and Weibo sign-ins are not available here and are refused with ec 400.
//
// Passwords arrive as MD5 digests and are kept only as salted SHA-256 of
// the digest; tokens and verification codes only as SHA-256.
//
// A verification code is kCodeDigits decimal digits, for one purpose and
// account: it is used once, ends after kCodeLifetimeMs, and after
// kCodeTries wrong tries; a new request replaces it. The code digest is the
// MD5 of the account, the shared digest text and the code, which anyone may
// ask for: the code is long enough that trying every code against the
// digest cannot end within the code's lifetime (10^16 MD5 digests take days
// even on a graphics card; six or eight digits would take a second, and
// anyone could then reset another's password from the digest alone).
//
// An account is an e-mail address or a phone number of a sane length
// (accountAccepted); getverifycode refuses any other. Codes sent, wrong
// codes and wrong passwords are limited per account, never per client
// address, and tries at accounts no one has together (TryLimits): past the
// free ones the next waits, longer each time, and the refusal's "em" says
// how long. Codes sent are limited across accounts too: per logged-in user
// ("fr" with that user's token), and those asked for without a login for
// accounts no one has together.
class AccountModule final : public EndpointModule {
public:
    static constexpr int kCodeDigits = 16;
    static constexpr qint64 kCodeLifetimeMs = 10 * 60 * 1000;
    static constexpr int kCodeTries = 5;

    AccountModule(ServerState& state, Outbox& outbox, std::function<qint64()> clock, QString codeDigestText,
                  std::shared_ptr<WeChatGrants> wechat);

    // Whether the token is the one the user last logged in with.
    static bool tokenAccepted(const ServerState& state, const QString& uid, const QString& token);
    // The paths that come before a login: they carry no token.
    static bool isBeforeLogin(const QString& path);
    // An e-mail address (at most kMaxEmailLength characters, a dotted
    // domain) or a phone number (an optional "+" and 5 to 20 digits).
    static bool accountAccepted(const QString& account);
    static constexpr qsizetype kMaxEmailLength = 254;

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;

private:
    // The user id of the account, empty when there is none.
    QString uidOfAccount(const QString& account) const;
    // None when the code is the account's current one for the purpose
    // (which it uses up), else the refusal, which keeps the counted try.
    std::optional<ServerReply> refuseCode(const QString& account, int purpose, const QString& code);
    // None when the password is the user's; else the refusal, which keeps
    // the counted try. `uid` is empty for an account no one has.
    std::optional<ServerReply> refusePassword(const QString& uid, const QString& digest, const QString& wrong);
    // The WeChat identity of a code of the QR page, once; none (and the
    // refusal in `why`) for any other code.
    std::optional<QString> takeWeChatIdentity(const ServerRequest& request, const char* codeField,
                                              QString* nickname, ServerReply* why);
    // Removes the user and the accounts that lead to them.
    void removeAccount(const QString& uid, const Json& user);
    // The mail is written in Chinese for a Chinese client. `requester` is
    // the logged-in user who asks, empty without a login.
    ServerReply sendCode(const QString& account, qint64 purpose, bool chinese, const QString& requester);
    // The digest the client compares a typed code with.
    QString codeDigest(const QString& account, const QString& code) const;
    bool passwordAccepted(const QString& uid, const QString& digest) const;
    void setPassword(const QString& uid, const QString& digest);
    Json profile(const QString& uid) const;
    // A new token for the user, with a login record of the request's device.
    QString login(const QString& uid, const ServerRequest& request);
    ServerReply loginReply(const QString& uid, const ServerRequest& request);

    Outbox& _outbox;
    std::function<qint64()> _clock;
    QString _codeDigestText;
    TryLimits _limits;
    std::shared_ptr<WeChatGrants> _wechat;
};
