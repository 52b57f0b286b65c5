/*
 * Serves decoded cover pictures by address and pixel size without blocking the painter. A request
 * looks in the cache's memory first; on a miss it starts a coroutine that fetches the file,
 * decodes it on a worker thread and announces the result. Two sets of keys keep a repaint from
 * starting a second load or retrying a failed one.
 */
#include "ui/book/list/book_cover_images.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include "imageupload/image_codec.h"
#include "imageupload/network_image_cache.h"

namespace {

QString bookCoverKey(const QString& address, const QSize& size) {
    return address + QStringLiteral("#%1x%2").arg(size.width()).arg(size.height());
}

QFuture<QImage> decodeCoveringLater(QString path, QSize pixelSize) {
    return QtConcurrent::run([path = std::move(path), pixelSize] { return BookCoverImages::decodeCovering(path, pixelSize); });
}

}  // namespace

BookCoverImages& BookCoverImages::instance() {
    static BookCoverImages* images = new BookCoverImages;
    return *images;
}

std::optional<QImage> BookCoverImages::image(const QString& address, const QSize& pixelSize) {
    if (pixelSize.isEmpty() || !NetworkImageCache::isLoadable(address)) return std::nullopt;
    const QString key = bookCoverKey(address, pixelSize);
    if (std::optional<QImage> kept = NetworkImageCache::instance().memoryImage(key)) return kept;
    if (_failed.contains(key) || _loading.contains(key)) return std::nullopt;
    // Marked before the call, because the coroutine starts running at once and takes the key out
    // again itself.
    _loading.insert(key);
    load(address, pixelSize, key);
    return std::nullopt;
}

bool BookCoverImages::failed(const QString& address, const QSize& pixelSize) const {
    return _failed.contains(bookCoverKey(address, pixelSize)) || !NetworkImageCache::isLoadable(address);
}

QImage BookCoverImages::decodeCovering(const QString& path, const QSize& pixelSize) {
    return image_codec::decodeFile(path, pixelSize, true);
}

QCoro::Task<> BookCoverImages::load(QString address, QSize pixelSize, QString key) {
    const ImageFetchResult fetched = co_await NetworkImageCache::instance().getSingleFile(address);
    QImage image;
    if (fetched.file) {
        // The decoding future is a named local built outside the coroutine:
        // a lambda temporary inside the awaited expression lost a reference
        // to its captured path here, and the worker freed it a second time.
        QFuture<QImage> decoding = decodeCoveringLater(*fetched.file, pixelSize);
        image = co_await decoding;
    }
    _loading.remove(key);
    if (image.isNull()) {
        // A failed key stays for the life of the process, and no signal goes out, so the painted
        // fallback remains.
        _failed.insert(key);
        co_return;
    }
    // Stored before the signal, so that the repaint it causes finds the picture in memory.
    NetworkImageCache::instance().putMemoryImage(key, image);
    Q_EMIT imageReady(address);
}
