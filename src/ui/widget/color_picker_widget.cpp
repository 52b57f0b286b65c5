/*
 * Paints the fixed palette as a row of dots and keeps two separate things: the current colour,
 * from which the selected dot is worked out, and the position of the keyboard focus. Left, Right,
 * Home and End move only the focus; a click or a confirming key goes through tapDot, which sets
 * both and reports the colour.
 */
#include "ui/widget/color_picker_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// 12 at both ends, 4 between dots; a box is the 28-wide selected dot plus 8
// on each side, so dots keep their places when the selection moves.
constexpr int kColorEdge = 12;
constexpr int kColorGap = 4;
constexpr int kColorBox = 28 + 16;

}  // namespace

const QList<QColor>& ColorPickerWidget::palette16() {
    static const QList<QColor> colors = {
        QColor(0xF0A8D0), QColor(0xDC0083), QColor(0xFF8000), QColor(0xDB2323), QColor(0x00A497), QColor(0x088395),
        QColor(0x23771E), QColor(0x005C78), QColor(0x3792FA), QColor(0x326BEB), QColor(0x6D24DA), QColor(0x884A39),
        QColor(0x708090), QColor(0x824880), QColor(0x6E7955), QColor(0x494A41),
    };
    return colors;
}

ColorPickerWidget::ColorPickerWidget(const QColor& initial, std::function<void(const QColor&)> onChanged, QWidget* parent)
    : QWidget(parent), _current(initial), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("ColorPickerWidget"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setMinimumWidth(sizeHint().width());
    // Keys start from the selected dot, or from the first one when the colour is not in the
    // palette.
    if (selectedIndex() >= 0) _focused = selectedIndex();
}

int ColorPickerWidget::selectedIndex() const {
    // An invalid colour also has an rgba value, so it is turned away first. The comparison below
    // includes alpha: a half transparent palette colour matches no dot.
    if (!_current.isValid()) return -1;
    const QList<QColor>& colors = palette16();
    for (int i = 0; i < colors.size(); ++i)
        if (colors.at(i).rgba() == _current.rgba()) return i;
    return -1;
}

QSize ColorPickerWidget::sizeHint() const {
    const int n = int(palette16().size());
    // For 16 dots this is 24 + 704 + 60 = 788 wide.
    return QSize(2 * kColorEdge + n * kColorBox + (n - 1) * kColorGap, kHeight);
}

QRect ColorPickerWidget::dotBox(int index) const {
    // Dot 1 starts at 12 + 48 = 60; at a height of 56 the box is 6 from the top.
    return QRect(kColorEdge + index * (kColorBox + kColorGap), (height() - kColorBox) / 2, kColorBox, kColorBox);
}

void ColorPickerWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<QColor>& colors = palette16();
    const int selected = selectedIndex();
    for (int i = 0; i < colors.size(); ++i) {
        const QRect box = dotBox(i);
        const QPointF centre = QRectF(box).center();
        painter.setPen(Qt::NoPen);
        if (i == selected) {
            // The halo: the dot's box as a circle at 15 %.
            painter.setBrush(base::withOpacity(colors.at(i), 0.15));
            painter.drawEllipse(centre, box.width() / 2.0, box.width() / 2.0);
        }
        painter.setBrush(colors.at(i));
        const double radius = dotDiameter(i) / 2.0;
        painter.drawEllipse(centre, radius, radius);
        // The focus ring has a radius of 22 - 1 = 21, so its line stays inside the box.
        if (hasFocus() && i == _focused) {
            painter.setPen(QPen(base::theme().textMain, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(centre, box.width() / 2.0 - 1, box.width() / 2.0 - 1);
        }
    }
}

void ColorPickerWidget::tapDot(int index) {
    if (index < 0 || index >= palette16().size()) return;
    _current = palette16().at(index);
    _focused = index;
    update();
    // The callback runs last, when currentColor and focusedDot already give the new dot.
    if (_onChanged) _onChanged(_current);
}

void ColorPickerWidget::mouseReleaseEvent(QMouseEvent* event) {
    // The 4 wide gaps and the two ends belong to no box, so a release there does nothing.
    for (int i = 0; i < palette16().size(); ++i) {
        if (dotBox(i).contains(event->position().toPoint())) {
            tapDot(i);
            return;
        }
    }
}

void ColorPickerWidget::keyPressEvent(QKeyEvent* event) {
    const int last = int(palette16().size()) - 1;
    switch (event->key()) {
    case Qt::Key_Left: _focused = std::max(0, _focused - 1); break;
    case Qt::Key_Right: _focused = std::min(last, _focused + 1); break;
    case Qt::Key_Home: _focused = 0; break;
    case Qt::Key_End: _focused = last; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // tapDot asks for its own repaint, so the shared update below is not needed.
    case Qt::Key_Space: tapDot(_focused); return;
    default: QWidget::keyPressEvent(event); return;
    }
    update();
}
