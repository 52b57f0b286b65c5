#include "storage_module.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrlQuery>

#include "json_fields.h"
#include "server_state.h"

namespace {

const QString& storageModuleName() {
    static const QString name = QStringLiteral("storage");
    return name;
}

ServerReply storageError(int status, const QString& message) {
    const nlohmann::ordered_json body = {{"error", message.toStdString()}};
    return ServerReply::raw(status, QByteArray::fromStdString(body.dump()),
                            QByteArrayLiteral("application/json; charset=utf-8"));
}

bool storageKeyAccepted(const QString& key) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_./-]{1,200}$"));
    return pattern.match(key).hasMatch() && !key.contains(QLatin1String("..")) && !key.startsWith(QLatin1Char('/'));
}

QByteArray storedContentType(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xD8\xFF")) return QByteArrayLiteral("image/jpeg");
    if (bytes.startsWith("\x89PNG")) return QByteArrayLiteral("image/png");
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return QByteArrayLiteral("image/webp");
    if (bytes.startsWith("GIF8")) return QByteArrayLiteral("image/gif");
    return QByteArrayLiteral("application/octet-stream");
}

}  // namespace

StorageModule::StorageModule(ServerState& state) : _state(state) {}

QStringList StorageModule::paths() const { return {QStringLiteral("storage/upload"), QStringLiteral("storage/")}; }

QStringList StorageModule::fieldsOf(const QString& path) const {
    if (path != QLatin1String("storage/upload")) return {};
    return {QStringLiteral("key"), QStringLiteral("part"), QStringLiteral("parts")};
}

ServerReply StorageModule::handle(const ServerRequest& request) {
    if (request.path == QLatin1String("storage/upload")) {
        if (request.method != QLatin1String("POST")) return storageError(405, QStringLiteral("POST expected"));
        return upload(request);
    }
    if (request.method != QLatin1String("GET")) return storageError(405, QStringLiteral("GET expected"));
    return download(request.path.mid(qsizetype(qstrlen("storage/"))));
}

ServerReply StorageModule::upload(const ServerRequest& request) {
    const QString authorization = request.header(QStringLiteral("Authorization"));
    const QString token = authorization.startsWith(QLatin1String("UpToken ")) ? authorization.mid(8).trimmed() : QString();
    const auto* issued =
        token.isEmpty() ? nullptr : _state.find(QStringLiteral("common"), QString(), QStringLiteral("uploadtoken/") + token);
    if (!issued) return storageError(401, QStringLiteral("invalid upload token"));
    const QUrlQuery query(request.query);
    const QString key = query.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded);
    if (!storageKeyAccepted(key)) return storageError(400, QStringLiteral("invalid key"));
    // A key belongs to the user whose token first sent to it; only that
    // user may write it again.
    const std::string uploader = JsonFields::storedText(*issued, "uid");
    const QString ownerKey = QStringLiteral("owner/") + key;
    const auto* owner = _state.find(storageModuleName(), QString(), ownerKey);
    if (owner && owner->is_string() && owner->get<std::string>() != uploader)
        return storageError(403, QStringLiteral("the key belongs to another user"));
    if (!owner) _state.put(storageModuleName(), QString(), ownerKey, uploader);

    QByteArray bytes = request.body;
    if (query.hasQueryItem(QStringLiteral("parts"))) {
        bool partOk = false;
        bool partsOk = false;
        const int part = query.queryItemValue(QStringLiteral("part")).toInt(&partOk);
        const int parts = query.queryItemValue(QStringLiteral("parts")).toInt(&partsOk);
        if (!partOk || !partsOk || parts < 1 || parts > kMaxParts || part < 0 || part >= parts)
            return storageError(400, QStringLiteral("invalid part"));
        const QString partKey = QStringLiteral("part/%1/%2").arg(key).arg(part);
        _state.put(storageModuleName(), QString(), partKey, request.body.toBase64().toStdString());
        QByteArray joined;
        for (int i = 0; i < parts; ++i) {
            const auto* stored = _state.find(storageModuleName(), QString(), QStringLiteral("part/%1/%2").arg(key).arg(i));
            if (!stored) return ServerReply::raw(200, QByteArray::fromStdString(nlohmann::ordered_json{{"part", part}}.dump()),
                                                 QByteArrayLiteral("application/json; charset=utf-8"));
            joined += QByteArray::fromBase64(QByteArray::fromStdString(stored->get<std::string>()));
        }
        for (int i = 0; i < parts; ++i)
            _state.remove(storageModuleName(), QString(), QStringLiteral("part/%1/%2").arg(key).arg(i));
        bytes = joined;
    }
    if (bytes.isEmpty()) return storageError(400, QStringLiteral("empty file"));
    _state.put(storageModuleName(), QString(), QStringLiteral("object/") + key, bytes.toBase64().toStdString());
    const nlohmann::ordered_json answer = {
        {"key", key.toStdString()},
        {"hash", QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString()},
        {"size", bytes.size()}};
    return ServerReply::raw(200, QByteArray::fromStdString(answer.dump()), QByteArrayLiteral("application/json; charset=utf-8"));
}

ServerReply StorageModule::download(const QString& path) const {
    const QString key = path.section(QLatin1Char('!'), 0, 0);
    if (!storageKeyAccepted(key)) return storageError(400, QStringLiteral("invalid key"));
    const auto* stored = _state.find(storageModuleName(), QString(), QStringLiteral("object/") + key);
    if (!stored || !stored->is_string()) return storageError(404, QStringLiteral("no such object"));
    const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(stored->get<std::string>()));
    return ServerReply::raw(200, bytes, storedContentType(bytes));
}
