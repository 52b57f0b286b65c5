/*
 * Web pictures are served from a memory cache, and a miss starts a coroutine that fetches the file
 * and decodes or renders it at the wanted size. Address and size together form the key that the
 * cache, the waiting list and the failed set share. The first request for a key starts the load
 * and later ones join its waiting list; finish then files the result and runs the callbacks, which
 * can ask again and get the picture.
 */
#include "ui/widget/network_pictures.h"

#include <QPainter>
#include <QUrl>
#include <QtConcurrent>
#include <algorithm>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include "imageupload/image_codec.h"
#include "imageupload/network_image_cache.h"
#include "utils/crash/catcher.h"

namespace {

std::unique_ptr<NetworkPictures>& networkPicturesSlot() {
    static std::unique_ptr<NetworkPictures> slot;
    return slot;
}

// The parameters are taken by value because the coroutine suspends, and references to the caller's
// variables could dangle by the time it resumes.
QCoro::Task<> networkPicturesLoad(QString url, QSize size, std::function<void(const QImage&)> done) {
    QCoro::Task<ImageFetchResult> fetching = NetworkImageCache::instance().getSingleFile(url);
    const ImageFetchResult fetched = co_await std::move(fetching);
    if (!fetched.file) {
        // A null image is the sign of failure that finish expects, for a missing file as for one
        // that cannot be decoded.
        done({});
        co_return;
    }
    QImage image;
    if (QUrl(url).path().endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        // A drawing is rendered at the size it is shown, never scaled up
        // from its own small size.
        QFuture<QImage> rendering = QtConcurrent::run([file = *fetched.file, size] { return image_codec::renderSvgFile(file, size); });
        image = co_await rendering;
    } else {
        QFuture<QImage> decoding = image_codec::decodeFileAsync(*fetched.file, size, true);
        image = co_await decoding;
    }
    done(image);
}

// The size is part of the key, so one address shown at two sizes is loaded and cached twice. A 48
// by 48 request starts with "48x48 ".
QString networkPicturesKey(const QString& url, const QSize& size) {
    return QStringLiteral("%1x%2 ").arg(size.width()).arg(size.height()) + url;
}

QPixmap networkPicturesTinted(const QPixmap& picture, const QColor& tint) {
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // SourceIn keeps the picture's alpha and replaces its colour, so the shape and its soft edges
    // survive the fill.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    painter.end();
    return QPixmap::fromImage(image);
}

qsizetype networkPicturesCost(const QPixmap& picture) {
    // Four bytes a pixel: 100 by 100 costs 40000 of the cache's budget. The minimum of 1 keeps an
    // entry from being free.
    return std::max<qsizetype>(1, qsizetype(picture.width()) * picture.height() * 4);
}

}  // namespace

NetworkPictures& NetworkPictures::instance() {
    auto& slot = networkPicturesSlot();
    if (!slot) slot.reset(new NetworkPictures);
    return *slot;
}

void NetworkPictures::resetForTests() { networkPicturesSlot().reset(); }

QPixmap NetworkPictures::picture(const QString& url, const QSize& size, const std::optional<QColor>& tint,
                                 std::function<void()> onLoaded, State* state) {
    auto tell = [state](State s) {
        if (state) *state = s;
    };
    const QString key = networkPicturesKey(url, size);
    // A failed key is not tried again while this instance lives.
    if (!NetworkImageCache::isLoadable(url) || size.isEmpty() || _failed.contains(key)) {
        tell(State::Failed);
        return {};
    }
    if (const QPixmap* plain = _pictures.object(key)) {
        tell(State::Ready);
        if (!tint) return *plain;
        // A tinted copy has its own entry but is looked up only after the plain picture was found;
        // once the plain one is evicted, the picture is loaded again.
        const QString tintedKey = key + QLatin1Char('#') + tint->name(QColor::HexArgb);
        if (const QPixmap* tinted = _pictures.object(tintedKey)) return *tinted;
        const QPixmap tinted = networkPicturesTinted(*plain, *tint);
        _pictures.insert(tintedKey, new QPixmap(tinted), networkPicturesCost(tinted));
        // Returns the local copy, since the cache owns the inserted one and may evict it at any
        // insert.
        return tinted;
    }
    tell(State::Loading);
    auto waiting = _waiting.find(key);
    if (waiting != _waiting.end()) {
        if (onLoaded) waiting->append(std::move(onLoaded));
        return {};
    }
    // The entry marks the load as running even when it holds no callback. It goes in before the
    // coroutine starts, because a load that ended at once would otherwise call finish first and
    // leave an entry that nobody removes.
    _waiting.insert(key, onLoaded ? QList<std::function<void()>>{std::move(onLoaded)} : QList<std::function<void()>>{});
    // The instance may be dropped (tests) before the load ends.
    NetworkPictures* self = this;
    auto alive = std::weak_ptr<bool>(_alive);
    Catcher::guard(networkPicturesLoad(url, size, [self, alive, key](const QImage& image) {
        if (alive.expired()) return;
        self->finish(key, image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    }));
    return {};
}

void NetworkPictures::finish(const QString& key, const QPixmap& picture) {
    if (picture.isNull()) _failed.insert(key);
    else _pictures.insert(key, new QPixmap(picture), networkPicturesCost(picture));
    // The result is filed and the waiting entry removed before any callback runs, so a callback
    // that calls picture() again finds the outcome and does not join a finished load.
    const QList<std::function<void()>> callbacks = _waiting.take(key);
    for (const auto& callback : callbacks) callback();
}
