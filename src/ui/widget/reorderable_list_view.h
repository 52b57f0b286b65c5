#pragma once

#include <QListView>
#include <QPoint>

// A vertical list whose rows the user puts in order: a row dragged with
// the mouse goes where it is dropped (a line shows the place), and
// Ctrl+Up / Ctrl+Down move the current row one place. The model does the
// move (moveRows of one row); rowMoved reports each move with the row's old
// and new position. Delegates can read draggedRow() (through the view the
// style option names) to draw the dragged row raised.
class ReorderableListView : public QListView {
    Q_OBJECT
public:
    explicit ReorderableListView(QWidget* parent = nullptr);

    // The row being dragged, -1 when none.
    int draggedRow() const { return _dragRow; }
    // Moves a row to a new position; false for rows outside the list or no
    // move.
    bool moveRow(int from, int to);
    // The dragged row of the list a delegate paints in, -1 when none.
    static int draggedRowOf(const QWidget* view);

Q_SIGNALS:
    void rowMoved(int from, int to);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The gap the pointer is over: 0 before the first row ... count after
    // the last.
    int gapAt(const QPoint& position) const;
    void endDrag();

    int _pressRow = -1;
    QPoint _pressPos;
    int _dragRow = -1;
    int _dropGap = -1;
};
