/*
 * Answers the account requests of the test server: registering, signing in by password or WeChat
 * code, sending verification codes, binding accounts and deleting users. Requests enter through
 * answer, which serves the paths that need no login first and then loads the asker's profile for
 * the rest. Records lie in two places of the shared state: profile, password, token and logins
 * under the user's id, and under the empty id the entries that lead from an account to a user id,
 * beside the pending codes. A code has to be stored by sendCode before register, setpwd or
 * bindaccount can use it up through refuseCode.
 */
#include "account_module.h"

#include "server_texts.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <utility>
#include <vector>

#include "json_fields.h"
#include "outbox.h"
#include "wechat_connect_module.h"

namespace {

// The state files this module's records under this name; with another name the records already
// stored would no longer be found.
const QString& accountModuleName() {
    static const QString name = QStringLiteral("account");
    return name;
}

// Draws each byte from the system's generator and writes it as two hex digits, so 16 bytes give 32
// characters and 24 bytes give 48.
QString accountRandomHex(int bytes) {
    QByteArray data(bytes, Qt::Uninitialized);
    for (char& c : data) c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(data.toHex());
}

QString accountSha256(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString accountKey(const QString& account) { return QStringLiteral("acct/") + account.trimmed().toLower(); }

// Only tells the two kinds of accepted account apart; whether the text is a well-formed address is
// decided by accountAccepted.
bool isEmailAccount(const QString& account) { return account.contains(QLatin1Char('@')); }

// The MD5 digest of the empty text: a bind without a password.
const QString& emptyPasswordDigest() {
    static const QString digest = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    return digest;
}

QString accountCodeKey(int purpose, const QString& account) {
    return QStringLiteral("code/%1/%2").arg(purpose).arg(accountKey(account));
}

// Any number but 1 and 2 reads as binding; getverifycode lets only 1 to 3 get this far.
const char* accountCodePurpose(qint64 purpose) {
    return purpose == 1 ? "registering" : purpose == 2 ? "setting a new password" : "binding this account";
}

QString accountCodePurposeChinese(qint64 purpose) {
    return purpose == 1 ? QStringLiteral("注册") : purpose == 2 ? QStringLiteral("设置新密码") : QStringLiteral("绑定账号");
}

// A refusal whose counted try stays.
ServerReply countedRefusal(const QString& why) {
    ServerReply reply = ServerReply::envelope(400, why);
    reply.keepChanges = true;
    return reply;
}

ServerReply notAvailable() {
    return ServerReply::envelope(400, QStringLiteral("This sign-in is not available on this server"));
}

}  // namespace

// Members are set up in the order the header declares them, so _clock is ready when _limits takes
// it. The parameter clock is already moved from by then, which is why _limits is given the member
// instead.
AccountModule::AccountModule(ServerState& state, Outbox& outbox, std::function<qint64()> clock, QString codeDigestText,
                             std::shared_ptr<WeChatGrants> wechat)
    : EndpointModule(state, {
                                {"account/login", "v pwd"},
                                {"account/loginwx", "wxcode", "webauth"},
                                {"account/register", "v"},
                                {"account/getverifycode", "v t"},
                                {"account/setpwd", "account code pwd"},
                                {"account/bindaccount", "uid account code pwd"},
                                {"account/bindwx", "uid wxcode", "webauth"},
                                {"account/bindapple", "uid v"},
                                {"account/unbind", "uid pt"},
                                {"account/logout", "uid"},
                                {"account/cancelaccount", "uid pwd"},
                                {"account/cancelthirdaccount", "pt access_token"},
                                {"account/loginrecords2", "uid"},
                                {"account/removelogin", "uid did"},
                            }),
      _outbox(outbox),
      _clock(std::move(clock)),
      _codeDigestText(std::move(codeDigestText)),
      _limits(state, _clock),
      _wechat(std::move(wechat)) {}

// The text is matched as it stands, so callers trim it first: a leading space fails both patterns.
bool AccountModule::accountAccepted(const QString& account) {
    static const QRegularExpression email(QStringLiteral(
        "^[A-Za-z0-9._%+-]{1,64}@[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
        "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)+$"));
    // Digits only after the optional plus, so a number written with spaces or hyphens is refused.
    static const QRegularExpression phone(QStringLiteral("^\\+?[0-9]{5,20}$"));
    if (account.size() > kMaxEmailLength) return false;
    return email.match(account).hasMatch() || phone.match(account).hasMatch();
}

// These are the paths that answer serves before it looks up the asker's profile. A path added here
// must be answered above that lookup too, or it ends in "user" not found.
bool AccountModule::isBeforeLogin(const QString& path) {
    static const QStringList paths = {
        QStringLiteral("account/login"),         QStringLiteral("account/loginwx"),
        QStringLiteral("account/register"),      QStringLiteral("account/getverifycode"),
        QStringLiteral("account/setpwd"),        QStringLiteral("account/cancelthirdaccount"),
    };
    return paths.contains(path);
}

// Hashes the offered token and compares it with the digest that login stored. There is one digest
// per user, so a login on a second device ends the first device's token, and after a logout
// nothing is left to match.
bool AccountModule::tokenAccepted(const ServerState& state, const QString& uid, const QString& token) {
    const ServerState::Json* stored = state.find(accountModuleName(), uid, QStringLiteral("token"));
    return stored && stored->is_string() && !token.isEmpty() &&
           QString::fromStdString(stored->get<std::string>()) == accountSha256(token);
}

// Reads the shared entry under the empty user id. WeChat identities are looked up here in the same
// way as addresses and phone numbers, since they are stored with the same kind of key.
QString AccountModule::uidOfAccount(const QString& account) const {
    const Json* uid = _state.find(accountModuleName(), QString(), accountKey(account));
    return uid && uid->is_string() ? QString::fromStdString(uid->get<std::string>()) : QString();
}

// Checks run in a fixed order: the running wait, a missing code, its expiry, then the code itself.
// Success removes the code, so callers must make their other checks first; a later refusal would
// cost the user a valid code.
std::optional<ServerReply> AccountModule::refuseCode(const QString& account, int purpose, const QString& code) {
    const QString subject = accountKey(account);
    // A request made during the wait is refused without being counted, so it does not lengthen the
    // wait.
    if (const qint64 wait = _limits.waitMs(TryLimits::kWrongCodesPerAccount, subject))
        return refuse(QStringLiteral("Too many wrong verification codes. ") + TryLimits::tryAgainIn(wait));
    const QString key = accountCodeKey(purpose, account);
    const Json stored = _state.value(accountModuleName(), QString(), key);
    // Every failure below goes through this, so a missing or expired code counts against the
    // account just as a mistyped one does.
    auto refusal = [this, &subject](const QString& why) {
        _limits.count(TryLimits::kWrongCodesPerAccount, subject);
        return countedRefusal(why);
    };
    if (!stored.is_object()) return refusal(QStringLiteral("Wrong verification code"));
    // The end itself is already too late: a code stored at 1,000,000 ms expires at 1,600,000 and
    // is refused from that very millisecond on. A record without an expiry reads as 0 and counts
    // as expired.
    if (_clock() >= JsonFields::storedInt(stored, "expires_ms", 0)) {
        _state.remove(accountModuleName(), QString(), key);
        return refusal(QStringLiteral("The verification code has expired, please ask for a new one"));
    }
    // Spaces around a pasted code do no harm, and an empty code never matches. Only digests are
    // compared, because the code itself is not stored.
    if (!code.isEmpty() && accountSha256(code.trimmed()).toStdString() == JsonFields::storedText(stored, "hash")) {
        _state.remove(accountModuleName(), QString(), key);  // a code is used once
        return std::nullopt;
    }
    // A fresh code holds 5 tries. Four wrong ones bring it to 4, 3, 2 and 1; the fifth makes it 0
    // and removes the code, so after that even the right digits are refused.
    const qint64 left = JsonFields::storedInt(stored, "tries", 0) - 1;
    if (left <= 0) {
        _state.remove(accountModuleName(), QString(), key);
        return refusal(QStringLiteral("Wrong verification code; it has been tried too often, please ask for a new one"));
    }
    // Only the tries change; the hash and the expiry are carried over, so a wrong try does not
    // give the code more time.
    Json next = stored;
    next["tries"] = left;
    _state.put(accountModuleName(), QString(), key, next);
    return refusal(QStringLiteral("Wrong verification code"));
}

QString AccountModule::codeDigest(const QString& account, const QString& code) const {
    return QString::fromLatin1(
        QCryptographicHash::hash((account + _codeDigestText + code).toUtf8(), QCryptographicHash::Md5).toHex());
}

// Shared by login and cancelaccount, so wrong passwords at either one count together for the user.
// With an empty uid the result is always a refusal, which lets login go on with a real user id
// afterwards.
std::optional<ServerReply> AccountModule::refusePassword(const QString& uid, const QString& digest, const QString& wrong) {
    // A known account counts its own wrong passwords; tries at accounts no
    // one has count together, and only for such tries: neither holds back
    // anyone else's right password.
    const TryLimits::Policy& policy =
        uid.isEmpty() ? TryLimits::kWrongPasswordsAtUnknownAccounts : TryLimits::kWrongPasswordsPerAccount;
    // A known user counts under a name such as "user/17", while all unknown accounts share a
    // single subject.
    const QString subject = uid.isEmpty() ? TryLimits::kUnknownAccounts : QStringLiteral("user/") + uid;
    // While the wait runs not even the right password is taken.
    if (const qint64 wait = _limits.waitMs(policy, subject))
        return refuse(QStringLiteral("Too many wrong passwords. ") + TryLimits::tryAgainIn(wait));
    // A right password wipes the earlier failures, so the next mistake starts from the beginning
    // again.
    if (!uid.isEmpty() && passwordAccepted(uid, digest)) {
        _limits.clear(policy, subject);
        return std::nullopt;
    }
    // Counted first and then asked again, so the reply to the very try that starts a wait already
    // tells how long it is.
    _limits.count(policy, subject);
    const qint64 next = _limits.waitMs(policy, subject);
    return countedRefusal(next > 0 ? wrong + QStringLiteral(". Too many wrong passwords. ") + TryLimits::tryAgainIn(next)
                                   : wrong);
}

// Checks the limits, stores a new code's digest, sends the code itself through the outbox and
// returns only the client's digest. The code is therefore never part of the reply.
ServerReply AccountModule::sendCode(const QString& account, qint64 purpose, bool chinese, const QString& requester) {
    // The code's account bounds how often one mailbox or phone gets codes;
    // the asker bounds how many accounts one asker sends codes to.
    std::vector<std::pair<const TryLimits::Policy*, QString>> bounds = {
        {&TryLimits::kCodeSendsPerAccount, accountKey(account)}};
    // A logged-in asker is bounded as that user, whatever account is named. Without a login the
    // shared bound applies only when no one has the account; for an account that exists only its
    // own bound counts.
    if (!requester.isEmpty())
        bounds.emplace_back(&TryLimits::kCodeSendsPerUser, QStringLiteral("user/") + requester);
    else if (uidOfAccount(account).isEmpty())
        bounds.emplace_back(&TryLimits::kCodeSendsToUnknownAccounts, TryLimits::kUnknownAccounts);
    // All bounds are asked before any is counted. Counting in the same loop would charge the
    // account for a code that the second bound then refuses.
    for (const auto& [policy, subject] : bounds)
        if (const qint64 wait = _limits.waitMs(*policy, subject))
            return refuse(QStringLiteral("Too many verification codes were asked for. ") + TryLimits::tryAgainIn(wait));
    for (const auto& [policy, subject] : bounds) _limits.count(*policy, subject);
    QString code;
    // Digits are drawn one by one and kept as text, so leading zeros stay and the length is always
    // kCodeDigits.
    for (int i = 0; i < kCodeDigits; ++i) code.append(QChar(u'0' + QRandomGenerator::system()->bounded(10)));
    const qint64 now = _clock();
    // Writing to the same key replaces an earlier code for this purpose and account, with full
    // tries and a new expiry; the older code stops working at once.
    _state.put(accountModuleName(), QString(), accountCodeKey(int(purpose), account),
               Json{{"hash", accountSha256(code).toStdString()}, {"expires_ms", now + kCodeLifetimeMs}, {"tries", kCodeTries}});
    // 600,000 ms give the 10 minutes named in the message, so the text follows the constant when
    // it changes.
    const qint64 minutes = kCodeLifetimeMs / 60000;
    if (chinese)
        _outbox.send(account, QStringLiteral("验证码"),
                     QStringLiteral("你%1的Zelto验证码是 %2，%3分钟内有效，只能使用一次。")
                         .arg(accountCodePurposeChinese(purpose), code)
                         .arg(minutes),
                     now);
    else
        _outbox.send(account, QStringLiteral("Verification code"),
                     QStringLiteral("Your Zelto verification code for %1 is %2. It is valid for %3 minutes, once.")
                         .arg(QLatin1String(accountCodePurpose(purpose)), code)
                         .arg(minutes),
                     now);
    return ok(Json{{"v", codeDigest(account, code).toStdString()}});
}

// Without a stored password nothing matches. That is the state of a user registered through WeChat
// until a password is set, so such a user cannot pass login or cancelaccount before then.
bool AccountModule::passwordAccepted(const QString& uid, const QString& digest) const {
    const Json secret = _state.value(accountModuleName(), uid, QStringLiteral("password"));
    if (!secret.is_object()) return false;
    const QString salt = QString::fromStdString(JsonFields::storedText(secret, "salt"));
    // The digest is lowercased here and in setPassword alike, so a client may send its hex digits
    // in either case. Both places must build the salted text in the same way.
    return QString::fromStdString(JsonFields::storedText(secret, "hash")) == accountSha256(salt + digest.toLower());
}

// Each call draws a new salt and replaces the whole record, so two users with the same password
// store different hashes.
void AccountModule::setPassword(const QString& uid, const QString& digest) {
    const QString salt = accountRandomHex(16);
    _state.put(accountModuleName(), uid, QStringLiteral("password"),
               Json{{"salt", salt.toStdString()}, {"hash", accountSha256(salt + digest.toLower()).toStdString()}});
}

// Callers test the result with is_object, which is how an unknown user shows.
EndpointModule::Json AccountModule::profile(const QString& uid) const {
    return _state.value(accountModuleName(), uid, QStringLiteral("profile"));
}

// Stores only the token's digest and hands the plain token back, so this is the one moment it can
// be passed to the client. The new digest overwrites the previous one.
QString AccountModule::login(const QString& uid, const ServerRequest& request) {
    const QString token = accountRandomHex(24);
    _state.put(accountModuleName(), uid, QStringLiteral("token"), accountSha256(token).toStdString());
    Json records = collection(accountModuleName(), uid, QStringLiteral("logins"));
    const QString device = request.header(QStringLiteral("devid"));
    // Only the record added below is current. With records for devices A and B, a login from B
    // leaves A with 0 and puts a new record for B at the end with 1.
    for (Json& record : records) record["iscurrent"] = 0;
    Json kept = Json::array();
    // Dropping the device's older record keeps one entry per device, however often it signs in.
    for (const Json& record : records)
        if (QString::fromStdString(JsonFields::storedText(record, "deviceid")) != device) kept.push_back(record);
    // The id is what removelogin later receives as "did". The device name arrives percent-encoded,
    // so "My%20Phone" is kept as "My Phone".
    kept.push_back({{"id", newId()},
                    {"name", QUrl::fromPercentEncoding(request.header(QStringLiteral("Devname")).toUtf8()).toStdString()},
                    {"deviceid", device.toStdString()},
                    {"time", QDateTime::currentSecsSinceEpoch()},
                    {"iscurrent", 1}});
    setCollection(accountModuleName(), uid, QStringLiteral("logins"), kept);
    return token;
}

// The sign-in paths and register end here. The profile must already be stored, because the reply
// reads it back from the state.
ServerReply AccountModule::loginReply(const QString& uid, const ServerRequest& request) {
    const QString token = login(uid, request);
    return ok(Json{{"user", profile(uid)}, {"token", token.toStdString()}});
}

// Fills `why` only when it returns nothing, so callers read it only then. Without a grants object
// each code is refused as expired.
std::optional<QString> AccountModule::takeWeChatIdentity(const ServerRequest& request, const char* codeField,
                                                         QString* nickname, ServerReply* why) {
    // A code shown once is used, whatever follows.
    const std::optional<WeChatGrants::Grant> grant = _wechat ? _wechat->take(textField(request, codeField)) : std::nullopt;
    if (!grant) {
        *why = refuse(QStringLiteral("The WeChat authorization has expired or was already used, please try again"));
        return std::nullopt;
    }
    // The stand-in gives codes only through the QR page on the web.
    if (textField(request, "webauth") != QLatin1String("true")) {
        *why = refuse(QStringLiteral("This server gives WeChat codes only through its QR sign-in page"));
        return std::nullopt;
    }
    // Only the first sign-in needs the nickname; the other callers pass null.
    if (nickname) *nickname = grant->nickname;
    return grant->openId;
}

// The account entries lie under the empty id and not under the user's, so they are removed one by
// one beside the user's own records.
void AccountModule::removeAccount(const QString& uid, const Json& user) {
    for (const char* field : {"phone", "email", "weixinid"})
        if (user.contains(field) && user[field].is_string() && uidOfAccount(QString::fromStdString(user[field].get<std::string>())) == uid)
            _state.remove(accountModuleName(), QString(), accountKey(QString::fromStdString(user[field].get<std::string>())));
    _state.removeUser(uid);
}

// The paths down to setpwd return before the profile lookup, since their asker may have no user
// yet. Everything after the lookup can rely on `user` being the asker's profile object.
ServerReply AccountModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    if (path == QLatin1String("account/bindapple")) return notAvailable();
    if (path == QLatin1String("account/loginwx")) {
        QString nickname;
        ServerReply why;
        const std::optional<QString> openId = takeWeChatIdentity(request, "wxcode", &nickname, &why);
        if (!openId) return why;
        QString found = uidOfAccount(*openId);
        // An entry whose user has no profile any more counts as unknown: the identity is
        // registered anew and its entry is overwritten with the new id.
        if (found.isEmpty() || !profile(found).is_object()) {
            // The first sign-in of this identity registers it.
            found = QString::number(newId());
            Json user;
            user["id"] = found.toStdString();
            user["name"] = nickname.toStdString();
            user["avatar"] = "";
            user["phone"] = nullptr;
            user["email"] = nullptr;
            user["headerimg"] = nullptr;
            user["time"] = QDateTime::currentSecsSinceEpoch();
            // The same number that unbind and cancelthirdaccount take as "pt" for WeChat; the
            // latter deletes only profiles carrying it.
            user["platform"] = 7;
            user["weixinid"] = openId->toStdString();
            user["appleid"] = nullptr;
            _state.put(accountModuleName(), found, QStringLiteral("profile"), user);
            // Without this entry the next sign-in with the same identity would register a second
            // user.
            _state.put(accountModuleName(), QString(), accountKey(*openId), found.toStdString());
        }
        return loginReply(found, request);
    }
    if (path == QLatin1String("account/cancelthirdaccount")) {
        if (intField(request, "pt").value_or(0) != 7) return notAvailable();
        ServerReply why;
        const std::optional<QString> openId = takeWeChatIdentity(request, "access_token", nullptr, &why);
        if (!openId) return why;
        const QString found = uidOfAccount(*openId);
        // An empty id is not looked up; the null Json then gives the same "not found" as a user
        // without a profile.
        const Json user = found.isEmpty() ? Json() : profile(found);
        if (!user.is_object()) return notFound(QStringLiteral("account"));
        // Only the account this identity registered goes: one it is merely
        // bound to is deleted with its own password.
        if (JsonFields::storedInt(user, "platform", 0) != 7)
            return refuse(QStringLiteral("This account was not registered with WeChat"));
        removeAccount(found, user);
        return ok();
    }

    if (path == QLatin1String("account/getverifycode")) {
        const QString account = textField(request, "v").trimmed();
        const qint64 purpose = intField(request, "t").value_or(0);
        if (purpose < 1 || purpose > 3) return refuse(QStringLiteral("t must be 1, 2 or 3"));
        if (!accountAccepted(account))
            return refuse(QStringLiteral("Please enter a correct email address or phone number"));
        // Registering needs a free account and a new password an existing one. Purpose 3 is not
        // checked here, because bindaccount itself looks at who holds the account.
        if (purpose == 1 && !uidOfAccount(account).isEmpty())
            return refuse(QStringLiteral("This account is already registered"));
        if (purpose == 2 && uidOfAccount(account).isEmpty()) return notFound(QStringLiteral("account"));
        // The frame names a logged-in asker in "fr"; only with that user's
        // token does the asker count as that user.
        QString requester = textField(request, "fr");
        // A wrong token does not refuse the request; it is treated as one without a login and
        // falls under those bounds.
        if (!tokenAccepted(_state, requester, request.header(QStringLiteral("utoken")))) requester.clear();
        return sendCode(account, purpose, ServerTexts::chinese(request), requester);
    }
    if (path == QLatin1String("account/register")) {
        const auto v = jsonField(request, "v");
        if (!v || !v->is_object()) return refuse(QStringLiteral("v must be a JSON object"));
        JsonFields::check(*v, {{"name", "s"}, {"pwd", "s"}, {"code", "s"}, {"account", "s"}, {"avatar", "s"}}, "v");
        const QString account = JsonFields::text(*v, "account", QString()).trimmed();
        const QString digest = JsonFields::text(*v, "pwd", QString());
        // An MD5 digest in hex is 32 characters long; only the length is checked here.
        if (account.isEmpty() || digest.size() != 32) return refuse(QStringLiteral("account and pwd expected"));
        if (!uidOfAccount(account).isEmpty()) return refuse(QStringLiteral("This account is already registered"));
        // This stands last among the checks because it uses the code up. It also keeps malformed
        // accounts out: codes are stored only for accounts that passed accountAccepted, so any
        // other finds none here.
        if (auto refused = refuseCode(account, 1, JsonFields::text(*v, "code", QString())))
            return *refused;
        const QString newUid = QString::number(newId());
        Json user;
        user["id"] = newUid.toStdString();
        // A request without a name gets the account itself as the name.
        user["name"] = JsonFields::text(*v, "name", account).toStdString();
        user["avatar"] = JsonFields::text(*v, "avatar", QString()).toStdString();
        // Exactly one of phone and email is filled, and the platform below follows the same test:
        // 6 for an address, 2 for a number.
        user["phone"] = isEmailAccount(account) ? Json() : Json(account.toStdString());
        user["email"] = isEmailAccount(account) ? Json(account.toStdString()) : Json();
        user["headerimg"] = nullptr;
        user["time"] = QDateTime::currentSecsSinceEpoch();
        user["platform"] = isEmailAccount(account) ? 6 : 2;
        user["weixinid"] = nullptr;
        user["appleid"] = nullptr;
        _state.put(accountModuleName(), newUid, QStringLiteral("profile"), user);
        _state.put(accountModuleName(), QString(), accountKey(account), newUid.toStdString());
        setPassword(newUid, digest);
        return loginReply(newUid, request);
    }
    if (path == QLatin1String("account/login")) {
        // An unknown account is not refused here. It goes on with an empty id, so the reply has
        // the same base text as for a wrong password.
        const QString found = uidOfAccount(textField(request, "v"));
        if (auto refused = refusePassword(found, textField(request, "pwd"), QStringLiteral("Wrong account or password")))
            return *refused;
        return loginReply(found, request);
    }
    if (path == QLatin1String("account/setpwd")) {
        const QString account = textField(request, "account");
        const QString found = uidOfAccount(account);
        // Tested before the code, so a request for an unknown account counts no wrong code.
        if (found.isEmpty()) return notFound(QStringLiteral("account"));
        if (auto refused = refuseCode(account, 2, textField(request, "code"))) return *refused;
        setPassword(found, textField(request, "pwd"));
        return ok();
    }

    Json user = profile(uid);
    if (!user.is_object()) return notFound(QStringLiteral("user"));
    if (path == QLatin1String("account/bindaccount")) {
        const QString account = textField(request, "account").trimmed();
        const QString holder = uidOfAccount(account);
        // The asker's own account may be bound again, for example to set a new password along with
        // it.
        if (!holder.isEmpty() && holder != uid) return refuse(QStringLiteral("This account is bound to another user"));
        if (auto refused = refuseCode(account, 3, textField(request, "code"))) return *refused;
        user[isEmailAccount(account) ? "email" : "phone"] = account.toStdString();
        _state.put(accountModuleName(), uid, QStringLiteral("profile"), user);
        _state.put(accountModuleName(), QString(), accountKey(account), uid.toStdString());
        const QString digest = textField(request, "pwd");
        // The digest of an empty password means "keep the present one"; storing it would let the
        // user in with no password.
        if (digest.compare(emptyPasswordDigest(), Qt::CaseInsensitive) != 0) setPassword(uid, digest);
        return ok(Json{{"user", user}});
    }
    if (path == QLatin1String("account/bindwx")) {
        ServerReply why;
        const std::optional<QString> openId = takeWeChatIdentity(request, "wxcode", nullptr, &why);
        if (!openId) return why;
        const QString holder = uidOfAccount(*openId);
        // A holder without a profile does not stand in the way; the entry is simply taken over
        // below.
        if (!holder.isEmpty() && holder != uid && profile(holder).is_object())
            return ServerReply::envelope(40006, QStringLiteral("This WeChat account is bound to another user"));
        // The old identity's entry must go, or that WeChat account would still sign in to this
        // user. It has to happen before the new entry is written: when the same identity is bound
        // again, both are one key and the removal would otherwise delete the fresh entry.
        if (user["weixinid"].is_string())
            _state.remove(accountModuleName(), QString(), accountKey(QString::fromStdString(user["weixinid"].get<std::string>())));
        user["weixinid"] = openId->toStdString();
        _state.put(accountModuleName(), uid, QStringLiteral("profile"), user);
        _state.put(accountModuleName(), QString(), accountKey(*openId), uid.toStdString());
        return ok(Json{{"user", user}});
    }
    if (path == QLatin1String("account/unbind")) {
        const qint64 platform = intField(request, "pt").value_or(0);
        // The numbers match the platforms stored at registration, so 6 picks "email". A null field
        // means the number is unknown.
        const char* field = platform == 2 ? "phone" : platform == 6 ? "email" : platform == 7 ? "weixinid"
                                                   : platform == 10 ? "appleid" : nullptr;
        if (!field) return refuse(QStringLiteral("pt must be 2, 6, 7 or 10"));
        // Removing the entry is what stops sign-ins by this account; clearing the field only
        // changes what the profile shows.
        if (user[field].is_string())
            _state.remove(accountModuleName(), QString(), accountKey(QString::fromStdString(user[field].get<std::string>())));
        user[field] = nullptr;
        _state.put(accountModuleName(), uid, QStringLiteral("profile"), user);
        return ok(Json{{"user", user}});
    }
    if (path == QLatin1String("account/logout")) {
        // Once the digest is gone tokenAccepted refuses the old token. The login records stay.
        _state.remove(accountModuleName(), uid, QStringLiteral("token"));
        return ok();
    }
    if (path == QLatin1String("account/cancelaccount")) {
        if (auto refused = refusePassword(uid, textField(request, "pwd"), QStringLiteral("Wrong password")))
            return *refused;
        removeAccount(uid, user);
        return ok();
    }
    if (path == QLatin1String("account/loginrecords2"))
        return ok(listData(collection(accountModuleName(), uid, QStringLiteral("logins"))));
    // account/removelogin
    Json records = collection(accountModuleName(), uid, QStringLiteral("logins"));
    const int index = indexById(records, intField(request, "did").value_or(0));
    if (index < 0) return notFound(QStringLiteral("login record"));
    // The negative index is refused first, since the cast would turn it into a huge position.
    records.erase(size_t(index));
    setCollection(accountModuleName(), uid, QStringLiteral("logins"), records);
    return ok();
}
