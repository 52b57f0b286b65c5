/*
 * Takes uploads whole or in parts, keeps their bytes as files in a folder and serves them back by
 * key, while rows in the server state tell which file belongs to what. upload() checks a request
 * on the event loop and hands the bytes to a worker thread; written() resumes on the loop, may
 * send the parts to a worker again to be joined, and ends in storeObject() or storePart(). A file
 * lives by its "file/<name>" row: release() removes the row, and checkLater() has the file deleted
 * after the request. Workers touch the folder and their own copies, not the state.
 */
#include "storage_module.h"

#include <QCryptographicHash>
#include <QFuture>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "json_fields.h"
#include "server_state.h"
#include "stored_files.h"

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
    // The set has no "!", so download() can cut the style off at the first one, and no "%", which
    // the chained arg() calls of storagePartKey() would take for a placeholder. Dots and slashes
    // pass the pattern one by one, so "a/../b" is refused by the separate test for "..".
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_./-]{1,200}$"));
    return pattern.match(key).hasMatch() && !key.contains(QLatin1String("..")) && !key.startsWith(QLatin1Char('/'));
}

// Tells the type from the first bytes, since neither the key nor the row records one; bytes of no
// known start are served as plain binary.
QByteArray storedContentType(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xD8\xFF")) return QByteArrayLiteral("image/jpeg");
    if (bytes.startsWith("\x89PNG")) return QByteArrayLiteral("image/png");
    // RIFF is a container that other formats share, so the form name in bytes 8 to 11 decides.
    // mid() gives fewer bytes when the data is shorter, which then simply does not match.
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return QByteArrayLiteral("image/webp");
    if (bytes.startsWith("GIF8")) return QByteArrayLiteral("image/gif");
    return QByteArrayLiteral("application/octet-stream");
}

// Unfinished files, by key: {"parts", "bytes", "started_ms", "uploader"}.
const QString& storagePendingUser() {
    static const QString user = QStringLiteral("pending");
    return user;
}

// The stored files of other modules, by name: their owners.
const QString& storageOwnedUser() {
    static const QString user = QStringLiteral("owned");
    return user;
}

// Import files no pack holds yet, by key: the ms of their upload.
const QString& storageUnclaimedUser() {
    static const QString user = QStringLiteral("unclaimed");
    return user;
}

// The row of one part: part 3 of "a/b.jpg" is "part/a/b.jpg/3". Keys may hold slashes and digits
// themselves, but the last segment is the part's number, so two keys cannot share a row.
QString storagePartKey(const QString& key, int part) { return QStringLiteral("part/%1/%2").arg(key).arg(part); }

// An "object/" row leads from a key to its file, and a "file/" row leads back from the file to
// what names it. Both must change together: a file without its "file/" row is deleted by the next
// check or start.
QString storageObjectKey(const QString& key) { return QStringLiteral("object/") + key; }
QString storageFileKey(const QString& name) { return QStringLiteral("file/") + name; }

// The stored file a row names; empty for none (or a name no folder makes).
QString storageFileOf(const nlohmann::ordered_json& row) {
    const QString name = QString::fromStdString(JsonFields::storedText(row, "file"));
    return StoredFiles::isName(name) ? name : QString();
}

QByteArray storageMd5(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

ServerReply storageStored(const QString& key, qint64 size, const QByteArray& md5) {
    const nlohmann::ordered_json answer = {{"key", key.toStdString()}, {"hash", md5.toStdString()}, {"size", size}};
    return ServerReply::raw(200, QByteArray::fromStdString(answer.dump()), QByteArrayLiteral("application/json; charset=utf-8"));
}

ServerReply storageNotStored(const QString& why) {
    // The reason goes to the server's own log, while the client gets a general text.
    std::fprintf(stderr, "zelto-server: an upload was not stored: %s\n", qPrintable(why));
    return storageError(500, QStringLiteral("the file could not be stored"));
}

// The module of each state, for the other modules' calls.
std::map<const ServerState*, StorageModule*>& storageModules() {
    static std::map<const ServerState*, StorageModule*> modules;
    return modules;
}

ServerReply storageTooLarge() {
    return storageError(413, QStringLiteral("the file is larger than %1 MB").arg(StorageModule::kMaxObjectBytes / (1024 * 1024)));
}

}  // namespace

// A file written off the loop for an upload, or why it was not.
struct StorageModule::Written {
    QString key;
    std::string uploader;
    int part = -1;  // -1: a whole file
    int parts = 0;
    // The value of _generation when the upload came in; written() compares it with the present
    // one.
    quint64 generation = 0;
    // Stays empty when the write failed; error then says why.
    QString name;
    qint64 size = 0;
    // Of the whole file: set when the upload is one, or after its parts were joined, and left
    // empty for a single part.
    QByteArray md5;
    QString error;
    // For a part that completed its file: the joined file, and the parts'
    // files it was joined from.
    QString joined;
    QStringList joinedFrom;
    // Set before the join is tried, so that a failed join goes on to storePart() instead of being
    // started again and again.
    bool joinTried = false;
};

StorageModule::StorageModule(ServerState& state, std::function<qint64()> clock)
    : _state(state), _clock(std::move(clock)), _files(std::make_shared<StoredFiles>()) {
    QString error;
    if (!_files->open(state.file(), &error)) {
        // Nothing could be stored: the server does not start.
        std::fprintf(stderr, "zelto-server: %s\n", qPrintable(error));
        std::exit(1);
    }
    // The static calls get only a ServerState, and find the module, with its folder and its
    // pending checks, through this entry.
    storageModules()[&_state] = this;
    moveRowsIntoFiles();
    removeUnnamedFiles();
    timeUntimedImportFiles();
}

StorageModule::~StorageModule() {
    // Another module may have registered itself for the same state since; its entry must stay.
    if (const auto it = storageModules().find(&_state); it != storageModules().end() && it->second == this)
        storageModules().erase(it);
}

void StorageModule::reset() {
    // The state is empty now: every file goes, and uploads being written go
    // when they are done.
    ++_generation;
    // A timer already set for these names then finds an empty set and does nothing.
    _toCheck.clear();
    removeUnnamedFiles();
}

void StorageModule::moveRowsIntoFiles() {
    // Looked for once: a state this server wrote holds none.
    const QString moved = QStringLiteral("layout");
    // The mark is written below only when all rows were moved, so a start that failed halfway
    // scans again. Rows moved by then hold objects instead of strings and are passed over.
    if (_state.value(storageModuleName(), QString(), moved) == "files") return;
    // Collected first, because the loop below writes to the very rows that are being read here.
    std::vector<std::pair<QString, std::string>> old;
    for (const QString& prefix : {QStringLiteral("object/"), QStringLiteral("part/")})
        for (const auto& [key, value] : _state.rows(storageModuleName(), QString(), prefix))
            if (value.is_string()) old.emplace_back(key, value.get<std::string>());
    bool allMoved = true;
    for (auto& [key, text] : old) {
        // The exchange takes the base64 text out of the list, so that the texts of objects already
        // moved do not stay in memory until the end.
        const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(std::exchange(text, {})));
        QString error;
        // The file is made before the row that names it. If the server stops in between, the old
        // row still holds the bytes, and the file without a name is removed at the next start.
        const auto name = _files->create(bytes, &error);
        if (!name) {
            // Kept as it was; the next start tries again.
            std::fprintf(stderr, "zelto-server: a stored object stays in the state: %s\n", qPrintable(error));
            allMoved = false;
            continue;
        }
        nlohmann::ordered_json row = {{"file", name->toStdString()}, {"size", bytes.size()}};
        // Rows of parts get no MD5 and no time: the hash is that of a whole file, and the age of
        // parts is kept in their "pending" row.
        if (key.startsWith(QLatin1String("object/"))) {
            row["md5"] = storageMd5(bytes).toStdString();
            row["ms"] = _clock();
        }
        // The row and the name of its file change together.
        _state.begin();
        _state.put(storageModuleName(), QString(), storageFileKey(*name), key.toStdString());
        _state.put(storageModuleName(), QString(), key, row);
        // When the commit fails the row keeps its base64 text, so the new file is a spare copy and
        // goes at once.
        if (!_state.commit()) {
            _files->remove(*name);
            allMoved = false;
        }
    }
    if (allMoved) _state.put(storageModuleName(), QString(), moved, "files");
}

void StorageModule::removeUnnamedFiles() {
    for (const QString& name : _files->names())
        if (StoredFiles::isName(name) && _state.value(storageModuleName(), QString(), storageFileKey(name)).is_null())
            _files->remove(name);
}

void StorageModule::checkLater(const QString& name) {
    if (name.isEmpty()) return;
    // One timer serves all the names of a turn: it is set for the first one, and later names just
    // join the set until checkFiles() empties it.
    const bool scheduled = !_toCheck.empty();
    _toCheck.insert(name);
    // After the request: its transaction has then been stored or undone.
    if (!scheduled) QTimer::singleShot(0, &_context, [this] { checkFiles(); });
}

void StorageModule::checkFiles() {
    // Being in the set means only that a name is to be looked at: the state decides. A file that
    // was kept and whose request went through has its row and stays; one that was released, or
    // whose row was undone, goes. The exchange empties the set first, so the next checkLater()
    // sets a new timer.
    for (const QString& name : std::exchange(_toCheck, {}))
        if (_state.value(storageModuleName(), QString(), storageFileKey(name)).is_null()) _files->remove(name);
}

std::shared_ptr<const StoredFiles> StorageModule::files(const ServerState& state) {
    const auto it = storageModules().find(&state);
    // The pointer is shared, so a worker that holds it can go on using the folder after the module
    // is gone. A state without a module gives null.
    return it == storageModules().end() ? nullptr : it->second->_files;
}

void StorageModule::keep(ServerState& state, const QString& name, const nlohmann::ordered_json& owner) {
    if (!StoredFiles::isName(name)) return;
    // The first row is what keeps the file from deletion; the second, under the "owned" user, is
    // what ownedFiles() lists. release() must remove both.
    state.put(storageModuleName(), QString(), storageFileKey(name), nlohmann::ordered_json{{"owner", owner}});
    state.put(storageModuleName(), storageOwnedUser(), name, owner);
    // Gone again when the request is refused.
    if (const auto it = storageModules().find(&state); it != storageModules().end()) it->second->checkLater(name);
}

void StorageModule::release(ServerState& state, const QString& name) {
    if (!StoredFiles::isName(name)) return;
    // Only the rows go here. The file itself waits for checkFiles(), so a request that is undone
    // gets its row back and finds its file still there.
    state.remove(storageModuleName(), QString(), storageFileKey(name));
    state.remove(storageModuleName(), storageOwnedUser(), name);
    if (const auto it = storageModules().find(&state); it != storageModules().end()) it->second->checkLater(name);
}

std::map<QString, nlohmann::ordered_json> StorageModule::ownedFiles(const ServerState& state) {
    std::map<QString, nlohmann::ordered_json> out;
    for (auto& [name, owner] : state.rows(storageModuleName(), storageOwnedUser())) out.emplace(name, std::move(owner));
    return out;
}

qint64 StorageModule::objectSize(const ServerState& state, const QString& key) {
    const nlohmann::ordered_json row = state.value(storageModuleName(), QString(), storageObjectKey(key));
    // A row without a usable file name counts as no object, even if it has a size.
    if (storageFileOf(row).isEmpty()) return -1;
    return JsonFields::storedInt(row, "size", -1);
}

QString StorageModule::objectFile(const ServerState& state, const QString& key) {
    return storageFileOf(state.value(storageModuleName(), QString(), storageObjectKey(key)));
}

std::optional<QByteArray> StorageModule::readObject(const ServerState& state, const QString& key, qint64 maxBytes) {
    const QString name = objectFile(state, key);
    const auto stored = files(state);
    // No object, and a state that has no module, give the same empty result as a file over the
    // limit.
    if (name.isEmpty() || !stored) return std::nullopt;
    return stored->read(name, maxBytes);
}

void StorageModule::timeUntimedImportFiles() {
    // The import's waiting packs name their files.
    std::set<std::string> held;
    // Files held by a waiting pack were taken over by claim(), which removed their time. Without
    // this list they would look untimed and be dropped while the pack still needs them.
    for (const auto& [user, rows] : _state.users(QStringLiteral("import")))
        for (const auto& [key, row] : rows)
            if (key.startsWith(QLatin1String("pending/")))
                if (std::string file = JsonFields::storedText(row, "file"); !file.empty()) held.insert(std::move(file));
    const ServerState::Rows& timed = _state.rows(storageModuleName(), storageUnclaimedUser());
    const QString objectPrefix = QStringLiteral("object/");
    // The names are gathered before anything is put, and all get the same time from one reading of
    // the clock.
    QStringList untimed;
    for (const auto& [key, value] : _state.rows(storageModuleName(), QString(), objectPrefix + QStringLiteral("importfile/"))) {
        // The row "object/importfile/x" gives the key "importfile/x", the form that
        // isImportFile(), the time rows and the packs use.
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
    // An empty token is not looked up and ends as null, the same as an unknown one. The token is
    // not used up here, so one token can send all the parts of a file.
    const nlohmann::ordered_json issued =
        token.isEmpty() ? nlohmann::ordered_json()
                        : _state.value(QStringLiteral("common"), QString(), QStringLiteral("uploadtoken/") + token);
    if (issued.is_null()) return storageError(401, QStringLiteral("invalid upload token"));
    const QUrlQuery query(request.query);
    const QString key = query.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded);
    if (!storageKeyAccepted(key)) return storageError(400, QStringLiteral("invalid key"));
    // A key belongs to the user whose token first sent to it; only that
    // user may write it again.
    const std::string uploader = JsonFields::storedText(issued, "uid");
    const QString ownerKey = QStringLiteral("owner/") + key;
    const nlohmann::ordered_json owner = _state.value(storageModuleName(), QString(), ownerKey);
    if (owner.is_string() && owner.get<std::string>() != uploader)
        return storageError(403, QStringLiteral("the key belongs to another user"));
    if (owner.is_null()) _state.put(storageModuleName(), QString(), ownerKey, uploader);

    // Old uploads go before the new one is checked, so their bytes no longer count against the
    // uploader's limit. A part that comes after its file has expired therefore starts that file
    // anew.
    dropStaleParts();
    dropUnclaimed();
    Written file;
    file.key = key;
    file.uploader = uploader;
    file.generation = _generation;
    // The presence of "parts" alone makes this a part. A missing or unreadable "part" then fails
    // toInt() and is refused instead of being taken for a whole file.
    if (query.hasQueryItem(QStringLiteral("parts"))) {
        bool partOk = false;
        bool partsOk = false;
        file.part = query.queryItemValue(QStringLiteral("part")).toInt(&partOk);
        file.parts = query.queryItemValue(QStringLiteral("parts")).toInt(&partsOk);
        if (!partOk || !partsOk || file.parts < 1 || file.parts > kMaxParts || file.part < 0 || file.part >= file.parts)
            return storageError(400, QStringLiteral("invalid part"));
        // Checked before the write to spare the disk a part that would be refused anyway;
        // storePart() checks again with the state as it is by then.
        if (auto refusal = checkPart(key, uploader, file.part, file.parts, request.body.size())) return *refusal;
    } else {
        if (request.body.isEmpty()) return storageError(400, QStringLiteral("empty file"));
        if (request.body.size() > kMaxObjectBytes) return storageTooLarge();
    }

    // The bytes go to their file, and to the disk, off the loop; the
    // answer waits for them, the server does not.
    auto later = std::make_shared<LaterReply>();
    // A file in one part is a whole file.
    const bool whole = file.part < 0 || file.parts == 1;
    // The worker gets copies and the shared folder, and must not touch the state or the module,
    // which belong to the loop's thread. The continuation runs in the thread of _context, so
    // written() may use both again.
    QtConcurrent::run([files = _files, file, bytes = request.body, whole]() mutable {
        if (const auto name = files->create(bytes, &file.error)) {
            file.name = *name;
            file.size = bytes.size();
            if (whole) file.md5 = storageMd5(bytes);
        }
        return file;
    }).then(&_context, [this, later](const Written& done) { written(later, done); });
    return ServerReply::answerLater(later);
}

// With three parts, part 1 just written as "b", and rows for parts 0 and 2 naming "a" and "c", the
// result is a, b, c. The given name stands in for the part's own row, which may be missing or name
// an earlier sending. A part of -1 matches no index, so all names then come from the rows.
QStringList StorageModule::completedBy(const QString& key, int part, int parts, const QString& name) const {
    const nlohmann::ordered_json pending = _state.value(storageModuleName(), storagePendingUser(), key);
    // Without a pending row of the same count the other parts are not there, or belong to a file
    // cut differently.
    if (parts > 1 && (!pending.is_object() || JsonFields::storedInt(pending, "parts", 0) != parts)) return {};
    QStringList names;
    for (int i = 0; i < parts; ++i) {
        if (i == part) {
            names.append(name);
            continue;
        }
        const QString other = storageFileOf(_state.value(storageModuleName(), QString(), storagePartKey(key, i)));
        if (other.isEmpty()) return {};
        names.append(other);
    }
    return names;
}

// Runs on the loop, once after the write and, for a part that completes its file, a second time
// after the join. All that differs between the two calls is carried in the Written.
void StorageModule::written(const std::shared_ptr<LaterReply>& later, const Written& file) {
    // Comes first: the state was emptied since, and storing this file would bring an upload from
    // before the reset into it.
    if (file.generation != _generation) {
        _files->remove(file.name);
        _files->remove(file.joined);
        later->finish([] { return storageError(503, QStringLiteral("the server was reset")); });
        return;
    }
    if (file.name.isEmpty()) {
        later->finish([error = file.error] { return storageNotStored(error); });
        return;
    }
    if (file.part < 0 || file.parts == 1) {
        later->finish([this, file] {
            // Noted before the outcome is known. If storeObject() refuses, no row names the file
            // and the check removes it; if it stores the file, the check finds the row and leaves
            // it.
            checkLater(file.name);
            return storeObject(file.key, file.name, file.size, file.md5);
        });
        return;
    }
    // A part that completes its file: the parts are joined off the loop
    // too, and this part's answer is the whole file's.
    if (!file.joinTried) {
        // Only a look ahead: no row is written yet, and storePart() compares this list with the
        // state once the join is done.
        const QStringList names = completedBy(file.key, file.part, file.parts, file.name);
        if (!names.isEmpty()) {
            QtConcurrent::run([files = _files, file = Written(file), names]() mutable {
                QString error;
                file.joinTried = true;
                if (const auto joined = files->join(names, &error)) {
                    file.joined = *joined;
                    file.joinedFrom = names;
                    if (const auto bytes = files->read(*joined, kMaxObjectBytes)) file.md5 = storageMd5(*bytes);
                }
                return file;
            }).then(&_context, [this, later](const Written& done) { written(later, done); });
            return;
        }
    }
    later->finish([this, file] {
        // After a good join the part's own file is never named by a row, and after a join that
        // came too late the joined file is not; the check removes whichever is left over.
        checkLater(file.name);
        checkLater(file.joined);
        return storePart(file);
    });
}

ServerReply StorageModule::storeObject(const QString& key, const QString& name, qint64 size, const QByteArray& md5) {
    // Tested before anything is released, so a refused upload leaves the key's earlier object as
    // it was.
    if (size > kMaxObjectBytes) return storageTooLarge();
    // The key's earlier object goes once this one is stored.
    const QString before = storageFileOf(_state.value(storageModuleName(), QString(), storageObjectKey(key)));
    // The old file's row is removed before the new rows are put. Were both the same file,
    // releasing it would work against the row put next, hence the comparison.
    if (!before.isEmpty() && before != name) release(_state, before);
    _state.put(storageModuleName(), QString(), storageFileKey(name), storageObjectKey(key).toStdString());
    _state.put(storageModuleName(), QString(), storageObjectKey(key),
               nlohmann::ordered_json{{"file", name.toStdString()}, {"size", size}, {"md5", md5.toStdString()}, {"ms", _clock()}});
    // The age of an import file counts from here until claim() or removeObject() takes this row
    // away.
    if (isImportFile(key)) _state.put(storageModuleName(), storageUnclaimedUser(), key, _clock());
    return storageStored(key, size, md5);
}

std::optional<ServerReply> StorageModule::checkPart(const QString& key, const std::string& uploader, int part,
                                                   int parts, qint64 size) const {
    using Json = nlohmann::ordered_json;
    const Json pending = _state.value(storageModuleName(), storagePendingUser(), key);
    const bool started = pending.is_object();
    if (started && JsonFields::storedInt(pending, "parts", 0) != parts)
        return storageError(400, QStringLiteral("the parts of a file must name the same count"));
    // A part sent again replaces the one before.
    const Json before = _state.value(storageModuleName(), QString(), storagePartKey(key, part));
    const qint64 replaced = storageFileOf(before).isEmpty() ? 0 : JsonFields::storedInt(before, "size", 0);
    // The file's size if this part is stored. With 18 MB pending, of which 4 MB are this part's
    // earlier sending, a new 5 MB part gives 18 - 4 + 5 = 19 MB, within the 20 MB limit; without
    // the subtraction it would be 23 MB and refused.
    const qint64 total = (started ? JsonFields::storedInt(pending, "bytes", 0) : 0) - replaced + size;
    if (total > kMaxObjectBytes) return storageTooLarge();
    qint64 others = 0;
    // This key is left out because total already counts it with the new part. With 62 MB in the
    // uploader's other files, the 19 MB above would make 81 MB, over the limit of 80 MB.
    for (const auto& [otherKey, entry] : _state.rows(storageModuleName(), storagePendingUser()))
        if (otherKey != key && JsonFields::storedText(entry, "uploader") == uploader)
            others += JsonFields::storedInt(entry, "bytes", 0);
    if (others + total > kMaxPendingBytes)
        return storageError(413, QStringLiteral("too many unfinished uploads; finish one first"));
    return std::nullopt;
}

ServerReply StorageModule::storePart(const Written& file) {
    using Json = nlohmann::ordered_json;
    const QString& key = file.key;
    // What the part was checked against may have changed while it was written.
    if (auto refusal = checkPart(key, file.uploader, file.part, file.parts, file.size)) return *refusal;
    const Json pending = _state.value(storageModuleName(), storagePendingUser(), key);
    const bool started = pending.is_object();
    const QString partKey = storagePartKey(key, file.part);
    const Json before = _state.value(storageModuleName(), QString(), partKey);
    const QString beforeName = storageFileOf(before);
    const qint64 replaced = beforeName.isEmpty() ? 0 : JsonFields::storedInt(before, "size", 0);

    // Joined off the loop from the parts as they still are: the file is stored.
    if (!file.joined.isEmpty() && completedBy(key, file.part, file.parts, file.name) == file.joinedFrom) {
        // Added up before dropParts(), which removes the rows the sizes are read from. This part
        // has no row of its own from this sending, so its size comes from the upload.
        qint64 size = 0;
        for (int i = 0; i < file.parts; ++i)
            size += i == file.part ? file.size
                                   : JsonFields::storedInt(_state.value(storageModuleName(), QString(), storagePartKey(key, i)), "size", 0);
        dropParts(key);
        return storeObject(key, file.joined, size, file.md5);
    }

    // A part sent again replaces its row, so the file of the earlier sending loses its name first.
    if (!beforeName.isEmpty()) release(_state, beforeName);
    _state.put(storageModuleName(), QString(), storageFileKey(file.name), partKey.toStdString());
    _state.put(storageModuleName(), QString(), partKey, Json{{"file", file.name.toStdString()}, {"size", file.size}});
    // The start time is set by the first part and kept by later ones, so sending more parts does
    // not extend the file's life.
    Json next = started ? pending : Json{{"parts", file.parts}, {"started_ms", _clock()}, {"uploader", file.uploader}};
    // The same sum as in checkPart(), which keeps "bytes" equal to what the part rows hold
    // together.
    next["bytes"] = (started ? JsonFields::storedInt(pending, "bytes", 0) : 0) - replaced + file.size;
    _state.put(storageModuleName(), storagePendingUser(), key, next);
    // This part has its row by now, so -1 asks whether the rows alone make the file complete.
    const QStringList names = completedBy(key, -1, file.parts, QString());
    if (names.isEmpty())
        return ServerReply::raw(200, QByteArray::fromStdString(Json{{"part", file.part}}.dump()),
                                QByteArrayLiteral("application/json; charset=utf-8"));
    // Two parts came at once and the last of them was not seen as the
    // last while it was written: the file is joined here.
    QString error;
    const auto joined = _files->join(names, &error);
    if (!joined) return storageNotStored(error);
    // The joined file has no row until storeObject() puts one, so a refusal on the way there must
    // not leave it behind.
    checkLater(*joined);
    const auto bytes = _files->read(*joined, kMaxObjectBytes);
    if (!bytes) return storageTooLarge();
    // Done after the join and the read, so a failure in either returns before the parts are
    // released.
    dropParts(key);
    return storeObject(key, *joined, bytes->size(), storageMd5(*bytes));
}

void StorageModule::dropParts(const QString& key) {
    const nlohmann::ordered_json pending = _state.value(storageModuleName(), storagePendingUser(), key);
    // The count must be read before the pending row goes. Without a usable one all 64 possible
    // parts are gone through, and the clamp bounds the loop whatever the row says.
    const qint64 parts = std::clamp<qint64>(JsonFields::storedInt(pending, "parts", kMaxParts), 1, kMaxParts);
    for (int i = 0; i < int(parts); ++i) {
        const QString partKey = storagePartKey(key, i);
        // Takes the row of the file away before the part row that leads to it, since the name
        // could not be found afterwards.
        release(_state, storageFileOf(_state.value(storageModuleName(), QString(), partKey)));
        _state.remove(storageModuleName(), QString(), partKey);
    }
    _state.remove(storageModuleName(), storagePendingUser(), key);
}

void StorageModule::dropStaleParts() {
    const qint64 now = _clock();
    // The keys are collected first, because dropParts() removes entries from the rows being
    // walked.
    QStringList stale;
    for (const auto& [key, entry] : _state.rows(storageModuleName(), storagePendingUser()))
        if (now - JsonFields::storedInt(entry, "started_ms", 0) >= kPartsLifetimeMs) stale.append(key);
    for (const QString& key : stale) dropParts(key);
}

bool StorageModule::isImportFile(const QString& key) { return key.startsWith(QLatin1String("importfile/")); }

void StorageModule::removeObject(ServerState& state, const QString& key) {
    // The file name is read from the object's row, so this must come before that row is removed.
    release(state, storageFileOf(state.value(storageModuleName(), QString(), storageObjectKey(key))));
    state.remove(storageModuleName(), QString(), storageObjectKey(key));
    // With the owner forgotten, the key is free for whichever user uploads to it next.
    state.remove(storageModuleName(), QString(), QStringLiteral("owner/") + key);
    state.remove(storageModuleName(), storageUnclaimedUser(), key);
}

void StorageModule::claim(ServerState& state, const QString& key) {
    // Just the time is removed. The object, its file and its owner stay until removeObject() is
    // called for the key.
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
    // "a/b.jpg!small" becomes "a/b.jpg"; a path without "!" is taken as it is. The key is checked
    // after the cut, since the style may hold characters that a key may not.
    const QString key = path.section(QLatin1Char('!'), 0, 0);
    if (!storageKeyAccepted(key)) return storageError(400, QStringLiteral("invalid key"));
    const auto bytes = readObject(_state, key, kMaxObjectBytes);
    if (!bytes) return storageError(404, QStringLiteral("no such object"));
    return ServerReply::raw(200, *bytes, storedContentType(*bytes));
}
