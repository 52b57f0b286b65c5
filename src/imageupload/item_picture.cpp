/*
 * Finds where an attachment's picture comes from and brings it to a decoded image. load tries the
 * memory cache first, then downloads a remote picture if needed, decodes it on the worker and
 * remembers the result; failures are not remembered, so the next call tries again.
 */
#include "imageupload/item_picture.h"

#include <QFileInfo>
#include <qcoro/qcorofuture.h>

#include "bean/bill.h"
#include "imageupload/image_codec.h"

namespace item_picture {

Source sourceOf(const FileItem& item) {
    if (item.hasLocalFile()) return Source::Local;
    if (item.isUrl()) return Source::Remote;
    return Source::None;
}

std::optional<QString> addressOf(const FileItem& item, bool small) {
    if (item.url && !item.url->isEmpty()) return item.url;
    return Bill::getImageUrls(item.fileKey, small);
}

QCoro::Task<Loaded> load(FileItemPtr item, QSize size, bool crop, bool small, NetworkImageCache::Progress progress) {
    Loaded loaded;
    QString file;
    QString memoryKey;
    const Source source = sourceOf(*item);
    if (source == Source::None) co_return loaded;
    if (source == Source::Local) {
        file = *item->path;
        memoryKey = QStringLiteral("file:") + file;
    } else {
        const std::optional<QString> url = addressOf(*item, small);
        if (!url) co_return loaded;
        memoryKey = *url;
    }
    // Size and mode are part of the key, as in "#144x144c", so a cropped cell and a fitted preview
    // never share an entry. The '#' right after the address is what NetworkImageCache::evict looks
    // for.
    memoryKey += QStringLiteral("#%1x%2%3").arg(size.width()).arg(size.height()).arg(crop ? 'c' : 'f');
    if (auto cached = NetworkImageCache::instance().memoryImage(memoryKey)) {
        loaded.image = *cached;
        co_return loaded;
    }
    if (source == Source::Remote) {
        // Nothing suspends between the check above and here, so the address is still present.
        const QString url = *addressOf(*item, small);
        QCoro::Task<ImageFetchResult> fetching = NetworkImageCache::instance().getSingleFile(url, std::move(progress));
        const ImageFetchResult fetched = co_await std::move(fetching);
        if (!fetched.file) {
            loaded.downloadError = fetched.error;
            co_return loaded;
        }
        file = *fetched.file;
    }
    QFuture<QImage> decoding = image_codec::decodeFileAsync(file, size, crop);
    loaded.image = co_await decoding;
    if (loaded.image.isNull()) {
        // A file that has vanished meanwhile is not reported as unreadable.
        loaded.unreadable = QFileInfo::exists(file);
        co_return loaded;
    }
    NetworkImageCache::instance().putMemoryImage(memoryKey, loaded.image);
    co_return loaded;
}

}  // namespace item_picture
