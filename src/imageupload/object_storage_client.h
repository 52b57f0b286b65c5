#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// An error the storage service reported.
struct StorageError {
    QString type;
    int code = 0;
    QString message;
};

// How one file is sent.
struct StorageUploadOptions {
    QString key;
    // Send the whole file in one request even when it is larger than a part.
    bool forceSingle = false;
    int partSizeMb = 4;
    int maxConcurrentParts = 5;
    // Ratio sent so far, 0 to 1.
    std::function<void(double ratio)> onProgress;
    // A named status of the upload ("init", "uploading", "success", "failed").
    std::function<void(const QString& status)> onStatus;
};

// How an upload ended.
struct StorageUploadResult {
    bool success = false;
    // A refusal of the storage service.
    std::optional<StorageError> storageError;
    // Any other failure (the file, the network).
    std::optional<QString> otherError;
    // The service's reply as it came.
    QByteArray rawReply;
};

// The object-storage upload client: sends a file under a key with an
// upload token. One client serves one token.
class ObjectStorageClient {
public:
    virtual ~ObjectStorageClient() = default;
    virtual QCoro::Task<StorageUploadResult> putFile(QString path, QString token, StorageUploadOptions options) = 0;

    using Factory = std::function<std::unique_ptr<ObjectStorageClient>()>;
    // Makes a client with the default configuration (the HTTP one).
    static std::unique_ptr<ObjectStorageClient> create();
    // Replaces what create() makes; an empty factory restores the default.
    static void setFactoryForTests(Factory factory);
};

// The storage service over HTTP (StorageHostConfig::uploadUrl):
//   POST <upload url>?key=K   "Authorization: UpToken <token>", the bytes
//        -> 200 {"key", "hash", "size"}, or an error status with {"error"}
// Files above one part (unless forced single) go in parts of partSizeMb:
//   POST <upload url>?key=K&part=I&parts=N   the part's bytes, up to
//        maxConcurrentParts at once; the service joins them when the last
//        one has arrived and answers that one with the stored object.
class HttpObjectStorageClient final : public ObjectStorageClient {
public:
    HttpObjectStorageClient();
    ~HttpObjectStorageClient() override;
    QCoro::Task<StorageUploadResult> putFile(QString path, QString token, StorageUploadOptions options) override;

private:
    std::unique_ptr<QNetworkAccessManager> _network;
};
