#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "imageupload/file_item.h"
#include "imageupload/network_image_cache.h"

// The picture of an attachment, for its cell, thumbnail or preview page.
namespace item_picture {

enum class Source { None, Local, Remote };

struct Loaded {
    QImage image;
    // The file or download came, but no decoder here reads it (HEIF).
    bool unreadable = false;
    // Why a download failed ("HTTP 404"; empty for other failures).
    std::optional<QString> downloadError;
};

// The local file when the item has one, else its address when remote.
Source sourceOf(const FileItem& item);
// The item's own address, else the address of its key (small or full size).
std::optional<QString> addressOf(const FileItem& item, bool small);

// Decodes the picture at `size` (device pixels): cropped to fill, or fitted
// inside. Decoding runs on the image worker; decoded pictures are kept in
// the image cache's memory.
QCoro::Task<Loaded> load(FileItemPtr item, QSize size, bool crop, bool small,
                         NetworkImageCache::Progress progress = {});

}  // namespace item_picture
