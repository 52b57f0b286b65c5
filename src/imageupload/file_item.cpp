/*
 * Creates image attachments from a file, key or address and tracks whether they can be stored.
 */
#include "imageupload/file_item.h"

FileItemPtr FileItem::fromPath(const QString& path) {
    auto item = std::make_shared<FileItem>();
    item->path = path;
    // Kept apart because path changes during the upload; a retry starts from this copy.
    item->_sourcePath = path;
    return item;
}

FileItemPtr FileItem::fromKey(const QString& key) {
    auto item = std::make_shared<FileItem>();
    item->fileKey = key;
    return item;
}

FileItemPtr FileItem::fromUrl(const QString& url) {
    auto item = std::make_shared<FileItem>();
    item->url = url;
    return item;
}

void FileItem::resetForRetry() {
    path = _sourcePath;
    fileKey = std::nullopt;
    status = kStatusQueued;
    percent = 0;
    // Cleared along with the key, so the item counts as not yet taken on.
    _uploadedHere = false;
}

bool FileItem::isUrl() const { return (url && !url->isEmpty()) || (fileKey && !fileKey->isEmpty()); }

bool FileItem::isPrepared() const {
    if (status == kStatusDone) return true;
    // Must come before isUrl(): an unfinished upload may already have a key.
    if (_uploadedHere) return false;
    return isUrl();
}

QString FileItem::toString() const {
    return QStringLiteral("file-item-info:type=%1; status=%2; percent=%3; fileKey=%4; path=%5")
        .arg(type)
        .arg(status)
        .arg(percent)
        .arg(fileKey.value_or(QStringLiteral("null")), path.value_or(QStringLiteral("null")));
}
