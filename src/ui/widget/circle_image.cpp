/*
 * Draws a round avatar in two steps: the background circle, then an icon, a picture or a text.
 * circleImageCase makes the choice, and the text also steps in when drawing the icon or picture
 * reports failure. The widget keeps the inputs and hands them to the shared painting function on
 * each paint.
 */
#include "ui/widget/circle_image.h"

#include <QPainter>
#include <QPointer>

#include "ui/widget/app_icons.h"

namespace base {

CircleImageCase circleImageCase(const QString& address, const CircleImageOptions& options) {
    if (options.iconData) return CircleImageCase::Icon;
    if (address.isEmpty()) return CircleImageCase::PlaceHolder;
    return CircleImageCase::Picture;
}

void paintCircleImage(QPainter& painter, const QRectF& box, const QColor& background, const QString& address,
                      const QColor& tint, const CircleImageOptions& options, const std::function<void()>& onLoaded) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawEllipse(box);
    // A box 40 wide gives a content square of 24, set in by 8 on each side.
    const double inner = box.width() * 0.6;
    const QRectF content(box.center().x() - inner / 2, box.center().y() - inner / 2, inner, inner);
    bool drawn = false;
    switch (circleImageCase(address, options)) {
    case CircleImageCase::Icon: {
        AppIcons::Resolved glyph;
        glyph.kind = AppIcons::Kind::Glyph;
        glyph.glyph = *options.iconData;
        drawn = AppIcons::paint(painter, content, glyph, tint, tint, {});
        break;
    }
    case CircleImageCase::Picture:
        drawn = AppIcons::paint(painter, content, AppIcons::resolve(address), tint, tint, onLoaded);
        break;
    case CircleImageCase::PlaceHolder:
        break;
    }
    // The text is centred in the whole box; for a box of 40 its size is int(16.8) = 16 pixels, and
    // at least 1 since a pixel size must be above 0.
    if (!drawn && !options.placeHolder.isEmpty()) {
        QFont font = painter.font();
        font.setWeight(QFont::ExtraBold);
        font.setPixelSize(std::max(1, int(inner * 0.7)));
        painter.setFont(font);
        painter.setPen(tint);
        painter.drawText(box, Qt::AlignCenter, options.placeHolder);
    }
    painter.restore();
}

}  // namespace base

CircleImage::CircleImage(int size, const QColor& background, const QString& address, const QColor& tint,
                         const base::CircleImageOptions& options, QWidget* parent)
    : QWidget(parent), _background(background), _address(address), _tint(tint), _options(options) {
    setFixedSize(size, size);
    // The picture is decoration; screen readers skip it.
    setAccessibleName(QString());
    // Clicks pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CircleImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A picture may arrive after the widget is destroyed; the guarded pointer then makes the
    // callback do nothing.
    QPointer<CircleImage> self(this);
    base::paintCircleImage(painter, QRectF(rect()), _background, _address, _tint, _options, [self] {
        if (self) self->update();
    });
}
