#include "account_module.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QUrl>

namespace {

const QString& accountModuleName() {
    static const QString name = QStringLiteral("account");
    return name;
}

QString accountRandomHex(int bytes) {
    QByteArray data(bytes, Qt::Uninitialized);
    for (char& c : data) c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(data.toHex());
}

QString accountSha256(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString accountKey(const QString& account) { return QStringLiteral("acct/") + account.trimmed().toLower(); }

bool isEmailAccount(const QString& account) { return account.contains(QLatin1Char('@')); }

// The MD5 digest of the empty text: a bind without a password.
const QString& emptyPasswordDigest() {
    static const QString digest = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    return digest;
}

ServerReply notAvailable() {
    return ServerReply::envelope(400, QStringLiteral("This sign-in is not available on this server"));
}

}  // namespace

AccountModule::AccountModule(ServerState& state)
    : EndpointModule(state, {
                                {"account/login", "v pwd"},
                                {"account/loginwx", "wxcode"},
                                {"account/register", "v"},
                                {"account/getverifycode", "v t"},
                                {"account/setpwd", "account code pwd"},
                                {"account/bindaccount", "uid account code pwd"},
                                {"account/bindwx", "uid wxcode"},
                                {"account/bindapple", "uid v"},
                                {"account/unbind", "uid pt"},
                                {"account/logout", "uid"},
                                {"account/cancelaccount", "uid pwd"},
                                {"account/cancelthirdaccount", "pt access_token"},
                                {"account/loginrecords2", "uid"},
                                {"account/removelogin", "uid did"},
                            }) {}

bool AccountModule::isBeforeLogin(const QString& path) {
    static const QStringList paths = {
        QStringLiteral("account/login"),         QStringLiteral("account/loginwx"),
        QStringLiteral("account/register"),      QStringLiteral("account/getverifycode"),
        QStringLiteral("account/setpwd"),        QStringLiteral("account/cancelthirdaccount"),
    };
    return paths.contains(path);
}

bool AccountModule::tokenAccepted(const ServerState& state, const QString& uid, const QString& token) {
    const ServerState::Json* stored = state.find(accountModuleName(), uid, QStringLiteral("token"));
    return stored && stored->is_string() && !token.isEmpty() &&
           QString::fromStdString(stored->get<std::string>()) == accountSha256(token);
}

QString AccountModule::uidOfAccount(const QString& account) const {
    const Json* uid = _state.find(accountModuleName(), QString(), accountKey(account));
    return uid && uid->is_string() ? QString::fromStdString(uid->get<std::string>()) : QString();
}

bool AccountModule::codeAccepted(const QString& account, int purpose, const QString& code) {
    const QString key = QStringLiteral("code/%1/%2").arg(purpose).arg(accountKey(account));
    const Json* stored = _state.find(accountModuleName(), QString(), key);
    if (!stored || !stored->is_string() || code.isEmpty() || QString::fromStdString(stored->get<std::string>()) != code)
        return false;
    _state.remove(accountModuleName(), QString(), key);  // a code is used once
    return true;
}

bool AccountModule::passwordAccepted(const QString& uid, const QString& digest) const {
    const Json secret = _state.value(accountModuleName(), uid, QStringLiteral("password"));
    if (!secret.is_object()) return false;
    const QString salt = QString::fromStdString(secret.value("salt", std::string()));
    return QString::fromStdString(secret.value("hash", std::string())) == accountSha256(salt + digest.toLower());
}

void AccountModule::setPassword(const QString& uid, const QString& digest) {
    const QString salt = accountRandomHex(16);
    _state.put(accountModuleName(), uid, QStringLiteral("password"),
               Json{{"salt", salt.toStdString()}, {"hash", accountSha256(salt + digest.toLower()).toStdString()}});
}

EndpointModule::Json AccountModule::profile(const QString& uid) const {
    return _state.value(accountModuleName(), uid, QStringLiteral("profile"));
}

QString AccountModule::login(const QString& uid, const ServerRequest& request) {
    const QString token = accountRandomHex(24);
    _state.put(accountModuleName(), uid, QStringLiteral("token"), accountSha256(token).toStdString());
    Json records = collection(accountModuleName(), uid, QStringLiteral("logins"));
    const QString device = request.header(QStringLiteral("devid"));
    for (Json& record : records) record["iscurrent"] = 0;
    Json kept = Json::array();
    for (const Json& record : records)
        if (QString::fromStdString(record.value("deviceid", std::string())) != device) kept.push_back(record);
    kept.push_back({{"id", newId()},
                    {"name", QUrl::fromPercentEncoding(request.header(QStringLiteral("Devname")).toUtf8()).toStdString()},
                    {"deviceid", device.toStdString()},
                    {"time", QDateTime::currentSecsSinceEpoch()},
                    {"iscurrent", 1}});
    setCollection(accountModuleName(), uid, QStringLiteral("logins"), kept);
    return token;
}

ServerReply AccountModule::loginReply(const QString& uid, const ServerRequest& request) {
    const QString token = login(uid, request);
    return ok(Json{{"user", profile(uid)}, {"token", token.toStdString()}});
}

ServerReply AccountModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    if (path == QLatin1String("account/loginwx") || path == QLatin1String("account/bindwx") ||
        path == QLatin1String("account/bindapple") || path == QLatin1String("account/cancelthirdaccount"))
        return notAvailable();

    if (path == QLatin1String("account/getverifycode")) {
        const QString account = textField(request, "v").trimmed();
        const qint64 purpose = intField(request, "t").value_or(0);
        if (purpose < 1 || purpose > 3) return refuse(QStringLiteral("t must be 1, 2 or 3"));
        if (purpose == 1 && !uidOfAccount(account).isEmpty())
            return refuse(QStringLiteral("This account is already registered"));
        if (purpose == 2 && uidOfAccount(account).isEmpty()) return notFound(QStringLiteral("account"));
        const QString code = QString::number(QRandomGenerator::system()->bounded(100000, 1000000));
        _state.put(accountModuleName(), QString(), QStringLiteral("code/%1/%2").arg(purpose).arg(accountKey(account)),
                   code.toStdString());
        return ok(Json{{"v", code.toStdString()}});
    }
    if (path == QLatin1String("account/register")) {
        const auto v = jsonField(request, "v");
        if (!v || !v->is_object()) return refuse(QStringLiteral("v must be a JSON object"));
        const QString account = QString::fromStdString(v->value("account", std::string())).trimmed();
        const QString digest = QString::fromStdString(v->value("pwd", std::string()));
        if (account.isEmpty() || digest.size() != 32) return refuse(QStringLiteral("account and pwd expected"));
        if (!uidOfAccount(account).isEmpty()) return refuse(QStringLiteral("This account is already registered"));
        if (!codeAccepted(account, 1, QString::fromStdString(v->value("code", std::string()))))
            return refuse(QStringLiteral("Wrong verification code"));
        const QString newUid = QString::number(newId());
        Json user;
        user["id"] = newUid.toStdString();
        user["name"] = v->value("name", account.toStdString());
        user["avatar"] = v->value("avatar", std::string());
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
        const QString found = uidOfAccount(textField(request, "v"));
        if (found.isEmpty() || !passwordAccepted(found, textField(request, "pwd")))
            return refuse(QStringLiteral("Wrong account or password"));
        return loginReply(found, request);
    }
    if (path == QLatin1String("account/setpwd")) {
        const QString account = textField(request, "account");
        const QString found = uidOfAccount(account);
        if (found.isEmpty()) return notFound(QStringLiteral("account"));
        if (!codeAccepted(account, 2, textField(request, "code"))) return refuse(QStringLiteral("Wrong verification code"));
        setPassword(found, textField(request, "pwd"));
        return ok();
    }

    Json user = profile(uid);
    if (!user.is_object()) return notFound(QStringLiteral("user"));
    if (path == QLatin1String("account/bindaccount")) {
        const QString account = textField(request, "account").trimmed();
        const QString holder = uidOfAccount(account);
        if (!holder.isEmpty() && holder != uid) return refuse(QStringLiteral("This account is bound to another user"));
        if (!codeAccepted(account, 3, textField(request, "code"))) return refuse(QStringLiteral("Wrong verification code"));
        user[isEmailAccount(account) ? "email" : "phone"] = account.toStdString();
        _state.put(accountModuleName(), uid, QStringLiteral("profile"), user);
        _state.put(accountModuleName(), QString(), accountKey(account), uid.toStdString());
        const QString digest = textField(request, "pwd");
        if (digest.compare(emptyPasswordDigest(), Qt::CaseInsensitive) != 0) setPassword(uid, digest);
        return ok(Json{{"user", user}});
    }
    if (path == QLatin1String("account/unbind")) {
        const qint64 platform = intField(request, "pt").value_or(0);
        const char* field = platform == 2 ? "phone" : platform == 6 ? "email" : platform == 7 ? "weixinid"
                                                   : platform == 10 ? "appleid" : nullptr;
        if (!field) return refuse(QStringLiteral("pt must be 2, 6, 7 or 10"));
        if (user[field].is_string())
            _state.remove(accountModuleName(), QString(), accountKey(QString::fromStdString(user[field].get<std::string>())));
        user[field] = nullptr;
        _state.put(accountModuleName(), uid, QStringLiteral("profile"), user);
        return ok(Json{{"user", user}});
    }
    if (path == QLatin1String("account/logout")) {
        _state.remove(accountModuleName(), uid, QStringLiteral("token"));
        return ok();
    }
    if (path == QLatin1String("account/cancelaccount")) {
        if (!passwordAccepted(uid, textField(request, "pwd"))) return refuse(QStringLiteral("Wrong password"));
        for (const char* field : {"phone", "email"})
            if (user[field].is_string())
                _state.remove(accountModuleName(), QString(),
                              accountKey(QString::fromStdString(user[field].get<std::string>())));
        _state.removeUser(uid);
        return ok();
    }
    if (path == QLatin1String("account/loginrecords2"))
        return ok(listData(collection(accountModuleName(), uid, QStringLiteral("logins"))));
    // account/removelogin
    Json records = collection(accountModuleName(), uid, QStringLiteral("logins"));
    const int index = indexById(records, intField(request, "did").value_or(0));
    if (index < 0) return notFound(QStringLiteral("login record"));
    records.erase(size_t(index));
    setCollection(accountModuleName(), uid, QStringLiteral("logins"), records);
    return ok();
}
