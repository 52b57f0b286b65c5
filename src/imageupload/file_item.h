#pragma once

#include <QString>
#include <memory>
#include <optional>

// One image attachment: the file the user chose, the storage key it is
// uploaded under and how far the upload got. The image panel and the upload
// queue share one object per attachment and change it in place.
class FileItem {
public:
    static constexpr int kTypeImage = 1;

    static constexpr int kStatusQueued = 1;
    static constexpr int kStatusUploading = 2;
    static constexpr int kStatusFailed = 3;
    static constexpr int kStatusDone = 4;

    // The local file: the chosen file, then while uploading the prepared
    // temporary file; none once the upload has finished.
    std::optional<QString> path;
    // The storage key: set when the upload of a new image starts, or given
    // for an image stored earlier.
    std::optional<QString> fileKey;
    // A full address, set by lists that show stored images.
    std::optional<QString> url;
    int type = kTypeImage;
    int status = kStatusQueued;
    // The last progress ratio of the upload, 0 to 1.
    double percent = 0;

    // An item for a file the user chose.
    static std::shared_ptr<FileItem> fromPath(const QString& path);
    // An item for an image stored earlier under the key.
    static std::shared_ptr<FileItem> fromKey(const QString& key);
    // An item for an image known by its address.
    static std::shared_ptr<FileItem> fromUrl(const QString& url);

    // True when the item has an address or a storage key.
    bool isUrl() const;
    bool hasLocalFile() const { return path && !path->isEmpty(); }
    // Ready to be stored with a record: its upload succeeded, or it is an
    // image known by address or key that this run did not upload. An image
    // whose upload is queued, running or failed is not.
    bool isPrepared() const;
    // Whether the queue has taken the item on (it then has a key of its
    // own that may not exist in storage yet).
    bool uploadedHere() const { return _uploadedHere; }
    void markUploadedHere() { _uploadedHere = true; }
    // A failed upload of a chosen file can start over from that file.
    bool canRetry() const { return status == kStatusFailed && _uploadedHere && _sourcePath; }
    // Back to a queued item of the chosen file, without a key.
    void resetForRetry();

    // "file-item-info:type=..; status=..; percent=..; fileKey=..; path=..".
    QString toString() const;

private:
    bool _uploadedHere = false;
    // The file the user chose.
    std::optional<QString> _sourcePath;
};

using FileItemPtr = std::shared_ptr<FileItem>;
