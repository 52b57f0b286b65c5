/*
 * Measures and places wrapped rows with one routine. arrange() walks the items and returns the
 * height they need; heightForWidth() runs it without moving anything, setGeometry() runs it to
 * place them, so both break rows at the same points.
 */
#include "ui/widget/zt_wrap_layout.h"

#include <QWidget>

ZTWrapLayout::ZTWrapLayout(QWidget* parent, int spacing, int runSpacing)
    : QLayout(parent), _spacing(spacing), _runSpacing(runSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items; takeAt() returns null once the list is empty, which ends the loop.
ZTWrapLayout::~ZTWrapLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void ZTWrapLayout::addItem(QLayoutItem* item) { _items.append(item); }

QLayoutItem* ZTWrapLayout::takeAt(int index) {
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

int ZTWrapLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize ZTWrapLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : _items) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void ZTWrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int ZTWrapLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : _items) {
        if (item->widget() && item->widget()->isHidden()) continue;
        const QSize hint = item->sizeHint();
        // QRect::right() is x + width - 1, hence the + 1: in a width of 100, an item 46 wide at x
        // 54 still fits. The first test keeps an over-wide item from leaving an empty row before
        // it.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + _runSpacing;
            rowHeight = 0;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + _spacing;
        rowHeight = std::max(rowHeight, hint.height());
    }
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}
