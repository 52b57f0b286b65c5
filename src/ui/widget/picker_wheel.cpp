/*
 * Draws a column of values around the current one and turns it by wheel, drag, click or keys.
 * Every input handler works out a target index and hands it to setCurrentIndex, which wraps or
 * clamps it, repaints and emits the change signal only if the value really moved. Painting,
 * dragging and clicking all measure in rowHeight(), so a click lands on the row that was drawn
 * there.
 */
#include "ui/widget/picker_wheel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"

PickerWheel::PickerWheel(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumWidth(64);
    setCursor(Qt::OpenHandCursor);
}

void PickerWheel::setItems(const QStringList& items, int current) {
    _items = items;
    // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs low <=
    // high. No signal is emitted here, unlike in setCurrentIndex.
    _current = std::clamp(current, 0, std::max(0, int(items.size()) - 1));
    updateGeometry();
    update();
}

int PickerWheel::wrapped(int index) const {
    const int n = count();
    if (n == 0) return 0;
    // In C++ the remainder keeps the sign of the index, hence the added n: with 12 values, -1
    // gives -1 + 12 = 11, and 12 gives 0.
    if (_looping) return ((index % n) + n) % n;
    return std::clamp(index, 0, n - 1);
}

void PickerWheel::setCurrentIndex(int index) {
    if (_items.isEmpty()) return;
    // Wrapped before the comparison, so a step past the end of a wheel that does not loop yields
    // the current index and emits nothing.
    index = wrapped(index);
    if (index == _current) return;
    _current = index;
    update();
    Q_EMIT currentIndexChanged(index);
}

void PickerWheel::setRowHeight(int height) {
    _rowHeight = height;
    updateGeometry();
    update();
}

void PickerWheel::setTextPixelSize(int size) {
    _textPixelSize = size;
    updateGeometry();
    update();
}

void PickerWheel::setItemWidth(int width) {
    _itemWidth = width;
    // A fixed width below 64 has to lower the minimum set in the constructor, or the wheel could
    // not get that narrow.
    setMinimumWidth(std::min(64, width));
    updateGeometry();
}

void PickerWheel::setSelectedAlignment(Qt::Alignment alignment) {
    _selectedAlignment = alignment;
    update();
}

void PickerWheel::setBoxed(bool boxed) {
    if (_boxed == boxed) return;
    _boxed = boxed;
    update();
}

QFont PickerWheel::textFont(bool selected) const {
    QFont font = this->font();
    if (_textPixelSize > 0) font.setPixelSize(_textPixelSize);
    if (selected) font.setWeight(_accent ? QFont::Medium : QFont::DemiBold);
    return font;
}

int PickerWheel::rowHeight() const {
    if (_rowHeight > 0) return _rowHeight;
    // A font height of 16 gives 30, raised to 32; a height of 20 gives 34.
    return std::max(QFontMetrics(textFont(false)).height() + 14, 32);
}

QSize PickerWheel::sizeHint() const {
    // At least the fixed width, and wide enough for the longest value.
    int width = std::max(48, _itemWidth);
    const QFontMetrics metrics(textFont(true));
    // Measured in the heavier font of the middle row, so a value still fits once it is selected.
    for (const QString& item : _items) width = std::max(width, metrics.horizontalAdvance(item) + (_itemWidth > 0 ? 8 : 24));
    return QSize(width, rowHeight() * kVisibleRows);
}

void PickerWheel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    const int row = rowHeight();
    const int middle = height() / 2;
    if (_drawsBand) {
        QColor band = theme.hintColor;
        band.setAlphaF(0.12);
        painter.fillRect(QRect(0, middle - row / 2, width(), row), band);
    }
    const QColor text = palette().color(QPalette::WindowText);
    // Integer division makes this run from -2 to 2.
    for (int offset = -kVisibleRows / 2; offset <= kVisibleRows / 2; ++offset) {
        int index = _current + offset;
        // A looping wheel with fewer than five values repeats some: with three and the first
        // current, the rows show indexes 1, 2, 0, 1, 2.
        if (_looping) index = wrapped(index);
        else if (index < 0 || index >= _items.size()) continue;
        // Needed for an empty looping wheel, where wrapped() returns 0 and at(0) would be out of
        // range.
        if (_items.isEmpty()) break;
        const QRect rowRect(0, middle - row / 2 + offset * row, width(), row);
        const QFont font = textFont(offset == 0);
        painter.setFont(font);
        if (offset != 0) {
            QColor color = theme.hintColor;
            color.setAlphaF(std::abs(offset) == 1 ? 0.85 : 0.5);
            painter.setPen(color);
            painter.drawText(rowRect, (_selectedAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, _items.at(index));
            continue;
        }
        const QString label = _items.at(index);
        if (_boxed) {
            // The typed-into field: on-accent text on an accent box facing the
            // wheel's edge.
            const QFontMetrics metrics(font);
            const QSize box(metrics.horizontalAdvance(label) + 2, metrics.height() + 4);
            QRect boxRect(QPoint(0, 0), box);
            boxRect.moveCenter(rowRect.center());
            if (_selectedAlignment & Qt::AlignRight) boxRect.moveRight(rowRect.right());
            else if (_selectedAlignment & Qt::AlignLeft) boxRect.moveLeft(rowRect.left());
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.colorScheme.secondary);
            painter.drawRoundedRect(boxRect, 4, 4);
            painter.setPen(theme.colorScheme.onSecondary);
            painter.drawText(boxRect, Qt::AlignCenter, label);
            continue;
        }
        painter.setPen(_accent ? theme.colorScheme.secondary : text);
        painter.drawText(rowRect, (_selectedAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, label);
    }
    // The focus frame shows only when the wheel takes keys itself.
    if (hasFocus() && _handlesKeys) {
        painter.setPen(QPen(theme.colorScheme.secondary, 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset centres the 1-pixel pen on whole pixels.
        painter.drawRoundedRect(QRectF(QRect(1, middle - row / 2, width() - 2, row)).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
}

void PickerWheel::wheelEvent(QWheelEvent* event) {
    // Fine-grained wheels send less than 120 at a time, so the rest is carried over: three deltas
    // of 50 make one step and leave 30.
    _wheelRest += event->angleDelta().y();
    const int steps = _wheelRest / 120;
    _wheelRest -= steps * 120;
    if (steps != 0) setCurrentIndex(_current - steps);
    event->accept();
}

void PickerWheel::mousePressEvent(QMouseEvent* event) {
    _pressY = int(event->position().y());
    // Moves are counted from this index rather than the current one, so dragging back to the start
    // restores the value.
    _dragStartIndex = _current;
    _dragged = false;
    setCursor(Qt::ClosedHandCursor);
}

void PickerWheel::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const int moved = int(event->position().y()) - _pressY;
    // Stays set until the next press, so a drag that returns to its start is not taken for a
    // click.
    if (std::abs(moved) > 4) _dragged = true;
    // Dragging down brings earlier values: 70 pixels with rows of 32 is two rows, so index 5
    // becomes 3.
    setCurrentIndex(_dragStartIndex - moved / rowHeight());
}

void PickerWheel::mouseReleaseEvent(QMouseEvent* event) {
    setCursor(Qt::OpenHandCursor);
    if (_dragged) return;
    // A click on a neighbour brings it to the middle.
    const int offset = int(std::floor((event->position().y() - height() / 2.0) / rowHeight() + 0.5));
    if (offset != 0) setCurrentIndex(_current + offset);
}

void PickerWheel::keyPressEvent(QKeyEvent* event) {
    if (!_handlesKeys) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up: setCurrentIndex(_current - 1); break;
    case Qt::Key_Down: setCurrentIndex(_current + 1); break;
    case Qt::Key_PageUp: setCurrentIndex(_current - kVisibleRows); break;
    case Qt::Key_PageDown: setCurrentIndex(_current + kVisibleRows); break;
    case Qt::Key_Home: setCurrentIndex(0); break;
    // On an empty wheel this passes -1, which setCurrentIndex drops through its early return.
    case Qt::Key_End: setCurrentIndex(count() - 1); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}
