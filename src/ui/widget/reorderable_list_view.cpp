/*
 * Runs its own row dragging on top of QListView instead of Qt's drag and drop. A press remembers
 * the row, a long enough move turns it into a drag, and the release turns the gap under the
 * pointer into a row position for moveRow(). The keyboard path ends in moveRow() too, so the
 * model, the current row and the signal are handled in one place. _dragRow is -1 outside a drag,
 * and both painting and the mouse handlers depend on that.
 */
#include "ui/widget/reorderable_list_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "core/theme/theme_helper.h"

ReorderableListView::ReorderableListView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    // Per-pixel scrolling makes the scroll bar count in pixels, so the steps of 8 during a drag
    // are small and even instead of whole rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoScroll(false);
}

int ReorderableListView::draggedRowOf(const QWidget* view) {
    for (const QWidget* w = view; w; w = w->parentWidget())
        if (const auto* list = qobject_cast<const ReorderableListView*>(w)) return list->draggedRow();
    return -1;
}

bool ReorderableListView::moveRow(int from, int to) {
    QAbstractItemModel* m = model();
    if (!m) return false;
    const int count = m->rowCount(rootIndex());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return false;
    // moveRows() counts the destination before the row is taken out, so a move down needs one
    // more: row 1 to position 3 passes 4, while row 3 to position 1 passes 1. The model may still
    // refuse, and then nothing is selected or signalled.
    if (!m->moveRows(rootIndex(), from, 1, rootIndex(), to > from ? to + 1 : to)) return false;
    setCurrentIndex(m->index(to, 0, rootIndex()));
    Q_EMIT rowMoved(from, to);
    return true;
}

int ReorderableListView::gapAt(const QPoint& position) const {
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    for (int row = 0; row < count; ++row) {
        const QRect rect = visualRect(model()->index(row, 0, rootIndex()));
        // The middle of a row divides the gap above it from the one below. With rows 40 high from
        // the top, y = 30 is past the middle of row 0 but not of row 1, so the gap is 1. The
        // rectangles follow the scroll position, as the pointer does.
        if (position.y() < rect.center().y()) return row;
    }
    return count;
}

void ReorderableListView::mousePressEvent(QMouseEvent* event) {
    QListView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    _pressPos = event->position().toPoint();
    // A press on empty space gives -1, which keeps mouseMoveEvent() from starting a drag.
    _pressRow = indexAt(_pressPos).row();
}

void ReorderableListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    // The distance keeps a slightly shaky click from becoming a drag. Once a drag runs, moves no
    // longer reach QListView, so it does not select rows along the way.
    if (_dragRow < 0 && _pressRow >= 0 && (event->buttons() & Qt::LeftButton) &&
        (position - _pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        _dragRow = _pressRow;
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    if (_dragRow < 0) {
        QListView::mouseMoveEvent(event);
        return;
    }
    // Near the edges the list scrolls along.
    if (position.y() < 24) verticalScrollBar()->setValue(verticalScrollBar()->value() - 8);
    else if (position.y() > viewport()->height() - 24) verticalScrollBar()->setValue(verticalScrollBar()->value() + 8);
    // Worked out after the scrolling above, so the gap matches the rows where they now stand.
    _dropGap = gapAt(position);
    viewport()->update();
}

void ReorderableListView::mouseReleaseEvent(QMouseEvent* event) {
    if (_dragRow >= 0 && event->button() == Qt::LeftButton) {
        const int from = _dragRow;
        const int gap = gapAt(event->position().toPoint());
        // The drag state is cleared before the move, so a repaint or a rowMoved handler does not
        // find a dragged row with an outdated number.
        endDrag();
        // Taking the row out shifts the later gaps up by one: row 1 dropped in gap 4 ends at
        // position 3. Gaps 1 and 2 both give 1, which moveRow() refuses as no move.
        moveRow(from, gap > from ? gap - 1 : gap);
        return;
    }
    _pressRow = -1;
    QListView::mouseReleaseEvent(event);
}

void ReorderableListView::endDrag() {
    _dragRow = -1;
    _dropGap = -1;
    _pressRow = -1;
    viewport()->unsetCursor();
    viewport()->update();
}

void ReorderableListView::keyPressEvent(QKeyEvent* event) {
    const bool mover = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (mover && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        const int row = currentIndex().row();
        // At either end the target lies outside the list and moveRow() refuses it. The key is
        // still accepted, so the selection does not move instead.
        if (row >= 0) moveRow(row, event->key() == Qt::Key_Up ? row - 1 : row + 1);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && _dragRow >= 0) {
        // This also forgets the pressed row, so moving on with the button still held does not
        // start the drag again.
        endDrag();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void ReorderableListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (_dragRow < 0 || _dropGap < 0 || !model()) return;
    const int count = model()->rowCount(rootIndex());
    // The gaps on both sides of the dragged row would leave it in place, so no line is drawn
    // there.
    if (_dropGap == _dragRow || _dropGap == _dragRow + 1) return;
    int y = 0;
    if (_dropGap < count) y = visualRect(model()->index(_dropGap, 0, rootIndex())).top();
    else if (count > 0) y = visualRect(model()->index(count - 1, 0, rootIndex())).bottom() + 1;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(base::theme().colorScheme.secondary, 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(8, y), QPointF(viewport()->width() - 8, y));
}
