/*
 * Draws a text button whose colours, corner radius and font settings come from one look value,
 * while the label, the down state and the click signal stay with QAbstractButton. The constructor
 * fills the look's colours from the theme current at that moment, and setLook() replaces the whole
 * look. Measuring and painting both take their font from labelFont(), so the size hint fits the
 * text that is drawn.
 */
#include "ui/widget/zt_chip.h"

#include <QKeyEvent>
#include <QPainter>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"

ZTChip::ZTChip(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    const ThemeData& theme = base::theme();
    _look = {theme.canvasColor, theme.dividerColor, theme.textMain};
}

void ZTChip::setLook(const ZTChipLook& look) {
    _look = look;
    // The font size and weight are part of the look, so the layout has to ask for the size hint
    // again.
    updateGeometry();
    update();
}

QFont ZTChip::labelFont() const {
    QFont font = this->font();
    font.setPixelSize(_look.pixelSize);
    font.setWeight(_look.bold ? QFont::Bold : QFont::Normal);
    return font;
}

QSize ZTChip::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    // A label 40 pixels wide gives a width of 64; a font height of 17 gives 31, which the floor
    // raises to 32.
    return QSize(metrics.horizontalAdvance(text()) + 24, std::max(32, metrics.height() + 14));
}

void ZTChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inward puts the 1-pixel outline on whole pixels and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(_look.border.isValid() ? QPen(_look.border, 1) : Qt::NoPen);
    painter.setBrush(_look.background);
    painter.drawRoundedRect(box, _look.radius, _look.radius);
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(128, 128, 128, 40));
        painter.drawRoundedRect(box, _look.radius, _look.radius);
    }
    if (hasFocus()) {
        painter.setPen(QPen(base::theme().colorScheme.secondary, 1.5, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), _look.radius - 1, _look.radius - 1);
    }
    painter.setFont(labelFont());
    painter.setPen(_look.text);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void ZTChip::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
