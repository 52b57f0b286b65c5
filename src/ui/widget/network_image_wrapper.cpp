/*
 * A fixed-size slot resolves its address through AppIcons and draws the result, or a tinted
 * rounded box when nothing could be drawn. All the work happens in paintEvent, which also sets the
 * state that state() returns. When a picture arrives later, the callback given to AppIcons::paint
 * repaints the slot and then emits pictureSettled.
 */
#include "ui/widget/network_image_wrapper.h"

#include <QPainter>
#include <QPointer>
#include <QUrl>

#include "core/theme/theme_helper.h"
#include "ui/category/category_item.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/network_pictures.h"
#include "ui/widget/zt_widget_support.h"

NetworkImageWrapper::NetworkImageWrapper(const QString& address, const QSize& size, QWidget* parent)
    : QWidget(parent), _address(address), _size(size) {
    setObjectName(QStringLiteral("NetworkImageWrapper"));
    setFixedSize(size);
    // Clicks pass through to the widget beneath, so a picture inside a tappable row does not
    // swallow the tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Our own pictures follow the theme's text colours.
    base::followTheme(this, [] {});
}

NetworkImageWrapper::Source NetworkImageWrapper::source() const {
    const AppIcons::Resolved resolved = AppIcons::resolve(_address);
    switch (resolved.kind) {
    case AppIcons::Kind::Glyph:
    case AppIcons::Kind::Asset:
        return Source::Asset;
    case AppIcons::Kind::Network:
        // Tests the path and not the whole address, so a query after the name does not matter:
        // "a.svg?v=2" still counts as a drawing.
        return QUrl(_address).path().endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ? Source::NetworkDrawing
                                                                                          : Source::NetworkPicture;
    case AppIcons::Kind::None:
        break;
    }
    return Source::None;
}

void NetworkImageWrapper::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppIcons::Resolved resolved = AppIcons::resolve(_address);
    // The callback may run long after this paint, when the slot is already gone; the guarded
    // pointer is then null.
    QPointer<NetworkImageWrapper> self(this);
    const bool drawn = AppIcons::paint(painter, QRectF(rect()), resolved, std::nullopt,
                                       category_item::getCategoryIconColor(false), [self] {
                                           if (!self) return;
                                           // repaint() paints at once where update() would only
                                           // queue it, so for a visible slot _state is current
                                           // before the signal goes out.
                                           self->repaint();
                                           Q_EMIT self->pictureSettled();
                                       });
    if (drawn) {
        _state = State::Shown;
        return;
    }
    _state = State::Failed;
    if (resolved.kind == AppIcons::Kind::Network) {
        NetworkPictures::State state = NetworkPictures::State::Failed;
        const qreal ratio = devicePixelRatioF();
        // Asks for the state alone, to tell waiting from failure; the empty callback keeps the
        // slot from being notified a second time. The size is in device pixels: 40 by 40 at a
        // ratio of 1.5 asks for 60 by 60.
        NetworkPictures::instance().picture(resolved.address, (QSizeF(size()) * ratio).toSize(), std::nullopt, {}, &state);
        if (state == NetworkPictures::State::Loading) _state = State::Loading;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(base::withOpacity(base::theme().hintColor, 0.2));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}
