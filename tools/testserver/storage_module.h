#pragma once

#include <functional>

#include "module.h"

class ServerState;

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

    // `clock`: the server's time, ms since the epoch.
    StorageModule(ServerState& state, std::function<qint64()> clock);

    QStringList paths() const override;
    QStringList fieldsOf(const QString& path) const override;
    ServerReply handle(const ServerRequest& request) override;
    bool signedApi() const override { return false; }

private:
    ServerReply upload(const ServerRequest& request);
    ServerReply download(const QString& path) const;
    // One part of a file in parts: the joined file once every part is
    // there, else none (the answer is then the part's own).
    std::optional<ServerReply> takePart(const QString& key, const std::string& uploader, int part, int parts,
                                        const QByteArray& bytes, QByteArray* joined);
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
};
