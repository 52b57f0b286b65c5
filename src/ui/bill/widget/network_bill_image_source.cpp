#include "ui/bill/widget/network_bill_image_source.h"

#include <qcoro/qcorotask.h>

#include "imageupload/item_picture.h"
#include "ui/common/imagepreview/image_preview_page.h"
#include "utils/crash/catcher.h"

namespace {

// Parameters are taken by value, since references could dangle once the coroutine is suspended.
QCoro::Task<> loadBillThumbnail(QString url, QSize size, std::function<void(const QPixmap&)> done) {
    QCoro::Task<item_picture::Loaded> loading = item_picture::load(FileItem::fromUrl(url), size, true, false);
    const item_picture::Loaded loaded = co_await std::move(loading);
    done(loaded.image.isNull() ? QPixmap() : QPixmap::fromImage(loaded.image));
}

}  // namespace

NetworkBillImageSource& NetworkBillImageSource::instance() {
    static NetworkBillImageSource source;
    return source;
}

QPixmap NetworkBillImageSource::thumbnail(const QString& url, const QSize& size, std::function<void()> onLoaded) {
    const QString key = QStringLiteral("%1x%2 ").arg(size.width()).arg(size.height()) + url;
    if (const QPixmap* picture = _pictures.object(key)) return *picture;
    auto waiting = _waiting.find(key);
    if (waiting != _waiting.end()) {
        if (onLoaded) waiting->append(std::move(onLoaded));
        return placeholderPicture(size);
    }
    // Entered before the load starts, even with no callback: a load that ends at once must find
    // the key in finish(), or it would stay marked as waiting.
    _waiting.insert(key, onLoaded ? QList<std::function<void()>>{std::move(onLoaded)} : QList<std::function<void()>>{});
    Catcher::guard(loadBillThumbnail(url, size, [this, key, size](const QPixmap& picture) {
        // A picture that cannot be had keeps the drawn stand-in (until it
        // leaves the memory cache and is asked for again).
        finish(key, picture.isNull() ? placeholderPicture(size) : picture);
    }));
    return placeholderPicture(size);
}

void NetworkBillImageSource::finish(const QString& key, const QPixmap& picture) {
    const qsizetype cost = qsizetype(picture.width()) * picture.height() * 4;
    _pictures.insert(key, new QPixmap(picture), std::max<qsizetype>(cost, 1));
    // The picture is stored and the list taken out first, so a callback may call thumbnail() again
    // and gets the cached picture.
    const QList<std::function<void()>> callbacks = _waiting.take(key);
    for (const auto& callback : callbacks) callback();
}

void NetworkBillImageSource::openPreview(QWidget* context, const QStringList& urls, int index) {
    // An empty list must stop here, as the clamp below would get an upper bound of -1. With 3
    // addresses, index 5 becomes 2.
    if (!context || urls.isEmpty()) return;
    QList<FileItemPtr> items;
    for (const QString& url : urls) items.append(FileItem::fromUrl(url));
    ImagePreviewPage::open(context, std::clamp(index, 0, int(urls.size()) - 1), std::move(items));
}
