#include "storage_module.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrlQuery>
#include <set>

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

// Unfinished files, by key: {"parts", "bytes", "started_ms", "uploader"}.
const QString& storagePendingUser() {
    static const QString user = QStringLiteral("pending");
    return user;
}

// Import files no pack holds yet, by key: the ms of their upload.
const QString& storageUnclaimedUser() {
    static const QString user = QStringLiteral("unclaimed");
    return user;
}

QString storagePartKey(const QString& key, int part) { return QStringLiteral("part/%1/%2").arg(key).arg(part); }

// The size of the bytes a base64 text holds.
qint64 storageBase64Size(const std::string& text) {
    qint64 padding = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == '=' && padding < 2; ++it) ++padding;
    return qint64(text.size() / 4 * 3) - padding;
}

ServerReply storageTooLarge() {
    return storageError(413, QStringLiteral("the file is larger than %1 MB").arg(StorageModule::kMaxObjectBytes / (1024 * 1024)));
}

}  // namespace

StorageModule::StorageModule(ServerState& state, std::function<qint64()> clock)
    : _state(state), _clock(std::move(clock)) {
    timeUntimedImportFiles();
}

void StorageModule::timeUntimedImportFiles() {
    // The import's waiting packs name their files.
    std::set<std::string> held;
    for (const auto& [user, rows] : _state.users(QStringLiteral("import")))
        for (const auto& [key, row] : rows)
            if (key.startsWith(QLatin1String("pending/")))
                if (std::string file = JsonFields::storedText(row, "file"); !file.empty()) held.insert(std::move(file));
    const ServerState::Rows& timed = _state.rows(storageModuleName(), storageUnclaimedUser());
    const QString objectPrefix = QStringLiteral("object/");
    QStringList untimed;
    for (const auto& [key, value] : _state.rows(storageModuleName(), QString())) {
        if (!key.startsWith(objectPrefix)) continue;
        const QString file = key.mid(objectPrefix.size());
        if (isImportFile(file) && !timed.count(file) && !held.count(file.toStdString())) untimed.append(file);
    }
    const qint64 now = _clock();
    for (const QString& file : untimed) _state.put(storageModuleName(), storageUnclaimedUser(), file, now);
}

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

    dropStaleParts();
    dropUnclaimed();
    QByteArray bytes = request.body;
    if (query.hasQueryItem(QStringLiteral("parts"))) {
        bool partOk = false;
        bool partsOk = false;
        const int part = query.queryItemValue(QStringLiteral("part")).toInt(&partOk);
        const int parts = query.queryItemValue(QStringLiteral("parts")).toInt(&partsOk);
        if (!partOk || !partsOk || parts < 1 || parts > kMaxParts || part < 0 || part >= parts)
            return storageError(400, QStringLiteral("invalid part"));
        QByteArray joined;
        if (auto answer = takePart(key, uploader, part, parts, request.body, &joined)) return *answer;
        bytes = joined;
    }
    if (bytes.isEmpty()) return storageError(400, QStringLiteral("empty file"));
    if (bytes.size() > kMaxObjectBytes) return storageTooLarge();
    _state.put(storageModuleName(), QString(), QStringLiteral("object/") + key, bytes.toBase64().toStdString());
    if (isImportFile(key)) _state.put(storageModuleName(), storageUnclaimedUser(), key, _clock());
    const nlohmann::ordered_json answer = {
        {"key", key.toStdString()},
        {"hash", QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString()},
        {"size", bytes.size()}};
    return ServerReply::raw(200, QByteArray::fromStdString(answer.dump()), QByteArrayLiteral("application/json; charset=utf-8"));
}

std::optional<ServerReply> StorageModule::takePart(const QString& key, const std::string& uploader, int part,
                                                  int parts, const QByteArray& bytes, QByteArray* joined) {
    using Json = nlohmann::ordered_json;
    const Json pending = _state.value(storageModuleName(), storagePendingUser(), key);
    const bool started = pending.is_object();
    if (started && JsonFields::storedInt(pending, "parts", 0) != parts)
        return storageError(400, QStringLiteral("the parts of a file must name the same count"));
    // A part sent again replaces the one before.
    const QString partKey = storagePartKey(key, part);
    const Json* before = _state.find(storageModuleName(), QString(), partKey);
    const qint64 replaced = before && before->is_string() ? storageBase64Size(before->get_ref<const std::string&>()) : 0;
    const qint64 total = (started ? JsonFields::storedInt(pending, "bytes", 0) : 0) - replaced + bytes.size();
    if (total > kMaxObjectBytes) return storageTooLarge();
    qint64 others = 0;
    for (const auto& [otherKey, entry] : _state.rows(storageModuleName(), storagePendingUser()))
        if (otherKey != key && JsonFields::storedText(entry, "uploader") == uploader)
            others += JsonFields::storedInt(entry, "bytes", 0);
    if (others + total > kMaxPendingBytes)
        return storageError(413, QStringLiteral("too many unfinished uploads; finish one first"));

    _state.put(storageModuleName(), QString(), partKey, bytes.toBase64().toStdString());
    Json next = started ? pending : Json{{"parts", parts}, {"started_ms", _clock()}, {"uploader", uploader}};
    next["bytes"] = total;
    _state.put(storageModuleName(), storagePendingUser(), key, next);
    for (int i = 0; i < parts; ++i) {
        const Json* stored = _state.find(storageModuleName(), QString(), storagePartKey(key, i));
        if (!stored || !stored->is_string())
            return ServerReply::raw(200, QByteArray::fromStdString(Json{{"part", part}}.dump()),
                                    QByteArrayLiteral("application/json; charset=utf-8"));
    }
    for (int i = 0; i < parts; ++i)
        *joined += QByteArray::fromBase64(
            QByteArray::fromStdString(_state.find(storageModuleName(), QString(), storagePartKey(key, i))->get<std::string>()));
    dropParts(key);
    return std::nullopt;
}

void StorageModule::dropParts(const QString& key) {
    const nlohmann::ordered_json pending = _state.value(storageModuleName(), storagePendingUser(), key);
    const qint64 parts = std::clamp<qint64>(JsonFields::storedInt(pending, "parts", kMaxParts), 1, kMaxParts);
    for (int i = 0; i < int(parts); ++i) _state.remove(storageModuleName(), QString(), storagePartKey(key, i));
    _state.remove(storageModuleName(), storagePendingUser(), key);
}

void StorageModule::dropStaleParts() {
    const qint64 now = _clock();
    QStringList stale;
    for (const auto& [key, entry] : _state.rows(storageModuleName(), storagePendingUser()))
        if (now - JsonFields::storedInt(entry, "started_ms", 0) >= kPartsLifetimeMs) stale.append(key);
    for (const QString& key : stale) dropParts(key);
}

bool StorageModule::isImportFile(const QString& key) { return key.startsWith(QLatin1String("importfile/")); }

void StorageModule::removeObject(ServerState& state, const QString& key) {
    state.remove(storageModuleName(), QString(), QStringLiteral("object/") + key);
    state.remove(storageModuleName(), QString(), QStringLiteral("owner/") + key);
    state.remove(storageModuleName(), storageUnclaimedUser(), key);
}

void StorageModule::claim(ServerState& state, const QString& key) {
    state.remove(storageModuleName(), storageUnclaimedUser(), key);
}

void StorageModule::dropUnclaimed() {
    const qint64 now = _clock();
    QStringList stale;
    for (const auto& [key, uploadedMs] : _state.rows(storageModuleName(), storageUnclaimedUser()))
        if (!uploadedMs.is_number_integer() || now - uploadedMs.get<qint64>() >= kUnclaimedLifetimeMs) stale.append(key);
    for (const QString& key : stale) removeObject(_state, key);
}

ServerReply StorageModule::download(const QString& path) const {
    const QString key = path.section(QLatin1Char('!'), 0, 0);
    if (!storageKeyAccepted(key)) return storageError(400, QStringLiteral("invalid key"));
    const auto* stored = _state.find(storageModuleName(), QString(), QStringLiteral("object/") + key);
    if (!stored || !stored->is_string()) return storageError(404, QStringLiteral("no such object"));
    const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(stored->get<std::string>()));
    return ServerReply::raw(200, bytes, storedContentType(bytes));
}
