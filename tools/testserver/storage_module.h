#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "module.h"

class ServerState;
class StoredFiles;

// The object storage, not signed like the API:
//   POST storage/upload?key=K          "Authorization: UpToken <token>", the
//        file's bytes -> 200 {"key", "hash" (MD5 hex), "size"}
//   POST storage/upload?key=K&part=I&parts=N   one part of a file sent in N
//        parts (I from 0); the answer to the part that completes the file
//        is that of a whole upload, the others get {"part": I}
//   GET  storage/<key>[!style]         the stored bytes (the style that
//        image addresses carry is ignored)
// The token must be one that common/uploadtoken issued; a key is 1 to 200
// letters, digits and "_-./", without "..". A key belongs to the user whose
// token first sent to it: another user's upload to it is refused (403);
// downloads go by address (keys hold 128 random bits). A key's object is
// at most kMaxObjectBytes, over all its parts; the parts of a file must all
// name the same count, and a file whose parts are not all there
// kPartsLifetimeMs after its first is dropped, parts and all (by the
// server's clock, at the next upload). One uploader's unfinished files hold
// at most kMaxPendingBytes together. Errors are {"error": text} with 400
// (bad request), 401 (token), 403 (another user's key), 404 (no such
// object), 405, or 413 (too large).
//
// The bytes are kept as files (StoredFiles), not in the state: the state
// keeps what tells of them, "object/<key>" {"file", "size", "md5", "ms"}
// and "part/<key>/<i>" {"file", "size"}, and "file/<name>" for every file
// that a row names (the files of other modules also by name under the
// user "owned"). A file goes once no such row names it (after the
// request that dropped it was stored: a refused request keeps its files),
// and files no row names are removed at the start. A state of an older
// server, whose rows held the bytes as base64, is moved into files at the
// start. A file is written, flushed to the disk and joined from its parts
// off the event loop: the upload is answered when that is done, and the
// server answers others meanwhile.
//
// An import file (a key under "importfile/") is kept only while it is of
// use: the import removes it when its submission is refused or the pack
// made of it is answered (removeObject), and takes it over when it makes a
// pack of it (claim). One no pack was made of goes kUnclaimedLifetimeMs
// after its upload (by the server's clock, at the next upload); one of a
// state stored before uploads were timed, that long after the start.
class StorageModule final : public Module {
public:
    static constexpr qsizetype kMaxKeyLength = 200;
    static constexpr int kMaxParts = 64;
    static constexpr qint64 kMaxObjectBytes = 20 * 1024 * 1024;
    static constexpr qint64 kMaxPendingBytes = 4 * kMaxObjectBytes;
    static constexpr qint64 kPartsLifetimeMs = 5 * 60 * 1000;
    static constexpr qint64 kUnclaimedLifetimeMs = 30 * 60 * 1000;

    static bool isImportFile(const QString& key);
    // Forgets the key's object and whose it was (nothing when none).
    static void removeObject(ServerState& state, const QString& key);
    // The import file is in a pack's keeping: its age no longer drops it.
    static void claim(ServerState& state, const QString& key);
    // The key's stored size; -1 when it holds no object.
    static qint64 objectSize(const ServerState& state, const QString& key);
    // The stored file of the key's object, for StoredFiles; empty for none.
    static QString objectFile(const ServerState& state, const QString& key);
    // The key's bytes; none when it holds no object or one over maxBytes.
    static std::optional<QByteArray> readObject(const ServerState& state, const QString& key, qint64 maxBytes);

    // Files of other modules: the folder (shared by the threads that write
    // it), a file's name noted in the state as named by `owner` (a JSON
    // value the module reads back at the start, see ownedFiles()), and a
    // file the state no longer names. Both take effect with the request's
    // transaction: a file made off the loop and kept() in a request that
    // is refused goes again.
    static std::shared_ptr<const StoredFiles> files(const ServerState& state);
    static void keep(ServerState& state, const QString& name, const nlohmann::ordered_json& owner);
    static void release(ServerState& state, const QString& name);
    // The files kept for other modules, by name, with their owners.
    static std::map<QString, nlohmann::ordered_json> ownedFiles(const ServerState& state);

    // `clock`: the server's time, ms since the epoch.
    StorageModule(ServerState& state, std::function<qint64()> clock);
    ~StorageModule() override;
    void reset() override;

    QStringList paths() const override;
    QStringList fieldsOf(const QString& path) const override;
    ServerReply handle(const ServerRequest& request) override;
    bool signedApi() const override { return false; }

private:
    struct Written;
    ServerReply upload(const ServerRequest& request);
    ServerReply download(const QString& path) const;
    // What refuses a part of this size now; none when it may be stored.
    std::optional<ServerReply> checkPart(const QString& key, const std::string& uploader, int part, int parts,
                                         qint64 size) const;
    // The file of an upload has been written (off the loop): the answer.
    void written(const std::shared_ptr<LaterReply>& later, const Written& file);
    // Stores a part whose file has been written; when it completes its file,
    // joins the parts on the loop (only when two parts raced).
    ServerReply storePart(const Written& file);
    ServerReply storeObject(const QString& key, const QString& name, qint64 size, const QByteArray& md5);
    // The parts' files in their order when the part completes the file,
    // with the other parts as they are now; empty when it does not.
    QStringList completedBy(const QString& key, int part, int parts, const QString& name) const;
    // Moves the bytes of an older server's rows into files.
    void moveRowsIntoFiles();
    // Removes the files that no row names.
    void removeUnnamedFiles();
    // Removes, after the request, the files the state no longer names.
    void checkLater(const QString& name);
    void checkFiles();
    // Drops the files whose parts did not all come in time.
    void dropStaleParts();
    void dropParts(const QString& key);
    // Drops the import files no pack was made of in time.
    void dropUnclaimed();
    // Times the import files of a state kept before their uploads were
    // timed, from now, but those that a waiting pack holds.
    void timeUntimedImportFiles();

    ServerState& _state;
    std::function<qint64()> _clock;
    std::shared_ptr<StoredFiles> _files;
    std::set<QString> _toCheck;
    // Uploads written before a reset are not kept.
    quint64 _generation = 0;
    // The context of the work's answers: they go with the module.
    QObject _context;
};
