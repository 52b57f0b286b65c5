/*
 * Shows a picture from the network in a circle. The constructor starts the load; when the picture
 * arrives, it is stored, a repaint is requested and `pictureLoaded` is emitted. The load runs once
 * per widget, so moving to a screen with another pixel ratio does not trigger a new decode.
 */
#include "ui/base/avatar_layout.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>
#include <functional>
#include <qcoro/qcorotask.h>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "imageupload/item_picture.h"
#include "imageupload/network_image_cache.h"
#include "responsive/responsive.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/crash/catcher.h"

namespace {

// The arguments are taken by value because the coroutine can outlive the call that starts it. The
// avatar may be deleted during the wait, so it is checked after `co_await`; a null picture ends
// the load without calling `done`.
QCoro::Task<> avatarLayoutLoad(QPointer<AvatarLayout> avatar, QString url, QSize size,
                               std::function<void(AvatarLayout*, const QImage&)> done) {
    QCoro::Task<item_picture::Loaded> loading = item_picture::load(FileItem::fromUrl(url), size, true, false);
    const item_picture::Loaded loaded = co_await std::move(loading);
    if (!avatar || loaded.image.isNull()) co_return;
    done(avatar, loaded.image);
}

}  // namespace

AvatarLayout::AvatarLayout(const QString& url, QWidget* parent) : QWidget(parent), _url(url) {
    setFixedSize(2 * kRadius, 2 * kRadius);
    base::followTheme(this, [this] { update(); });
    _load();
}

// Rounds down to whole pixels: a ratio of 1.33 gives 106.4, so 106 by 106.
QSize AvatarLayout::decodeSize(double devicePixelRatio) {
    const int side = static_cast<int>(std::floor(2 * kRadius * devicePixelRatio));
    return {side, side};
}

void AvatarLayout::_load() {
    if (!NetworkImageCache::isLoadable(_url)) return;
    const QSize size = decodeSize(Responsive::devicePixelRatio(this));
    Catcher::guard(avatarLayoutLoad(this, _url, size, [](AvatarLayout* avatar, const QImage& image) {
        avatar->_picture = image;
        avatar->update();
        Q_EMIT avatar->pictureLoaded();
    }));
}

void AvatarLayout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    painter.fillPath(circle, base::withOpacity(base::theme().hintColor, 0.15));
    if (_picture.isNull()) return;
    painter.setClipPath(circle);
    painter.drawImage(QRectF(rect()), _picture);
}

namespace base {

AvatarLayout* buildAvatarLayout(const QString& url, QWidget* parent) { return new AvatarLayout(url, parent); }

}  // namespace base
