#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "imageupload/file_item.h"

class ObjectStorageClient;

// Sends the file of one queued item.
class AbsFileUploader {
public:
    using ProgressListener = std::function<void(const FileItemPtr& item, double ratio)>;

    explicit AbsFileUploader(FileItemPtr item) : _item(std::move(item)) {}
    virtual ~AbsFileUploader() = default;

    const FileItemPtr& item() const { return _item; }
    // True on success.
    virtual QCoro::Task<bool> startUpload(QString token, ProgressListener onProgress) = 0;

    // Whether a scheduling pass took the item on: it counts towards the
    // limit from then on and is never started again.
    bool claimed = false;
    // Whether its task is over (it may still wait in the list, failed).
    bool ended = false;

private:
    FileItemPtr _item;
};

// The upload through the object-storage client, one client per token
// kept for the life of the process.
class QiniuFileUploader final : public AbsFileUploader {
public:
    using AbsFileUploader::AbsFileUploader;
    QCoro::Task<bool> startUpload(QString token, ProgressListener onProgress) override;

    // The storage client of the token, made on first use.
    static ObjectStorageClient& clientFor(const QString& token);
    // Forgets every client (a new account must not reuse a token's client).
    static void dropClients();
};

// Prepares the file of an item for the upload.
class AbsFileProcessor {
public:
    virtual ~AbsFileProcessor() = default;
    // The prepared file, or none.
    virtual QCoro::Task<std::optional<QString>> preProcessFile(FileItemPtr item) = 0;
};

// Re-encodes an image as JPEG at quality 80 into a new temporary file.
class ImageFileProcess final : public AbsFileProcessor {
public:
    static constexpr int kJpegQuality = 80;

    QCoro::Task<std::optional<QString>> preProcessFile(FileItemPtr item) override;

    // The private folder of the prepared files (owner-only, in the cache).
    static QString tempFolder();
    // A new, empty file in that folder, made exclusively so that it can
    // never be another image's: seconds, a random number, a unique part and
    // "_zttmp.jpg". None when it cannot be made.
    static std::optional<QString> createFile();
};

// Runs after a successful upload.
class AbsFileSuccessInterceptor {
public:
    virtual ~AbsFileSuccessInterceptor() = default;
    virtual QCoro::Task<> onUploadSuccess(FileItemPtr item) = 0;
};

// Seeds the image cache with the uploaded file under its full-size address.
class ImageFileSuccessInterceptor final : public AbsFileSuccessInterceptor {
public:
    QCoro::Task<> onUploadSuccess(FileItemPtr item) override;
};
