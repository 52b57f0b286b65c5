#pragma once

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
// downloads go by address (keys hold 128 random bits). Errors are
// {"error": text} with 400 (bad request), 401 (token), 403 (another user's
// key), 404 (no such object) or 405.
class StorageModule final : public Module {
public:
    static constexpr qsizetype kMaxKeyLength = 200;
    static constexpr int kMaxParts = 64;

    explicit StorageModule(ServerState& state);

    QStringList paths() const override;
    QStringList fieldsOf(const QString& path) const override;
    ServerReply handle(const ServerRequest& request) override;
    bool signedApi() const override { return false; }

private:
    ServerReply upload(const ServerRequest& request);
    ServerReply download(const QString& path) const;

    ServerState& _state;
};
