#pragma once

#include <QDate>
#include <QWidget>
#include <functional>

// A month calendar: the weekday row, then the weeks of the focused day's
// month starting on the given weekday, each day drawn by the cell painter;
// the neighbouring months' days are empty except today. It pages by a
// horizontal drag, the wheel, PageUp and PageDown; the arrow keys move the
// focused day (across months), Enter and Space tap it.
class MonthGridView : public QWidget {
    Q_OBJECT
public:
    // Paints one day into its cell.
    using CellPainter = std::function<void(QPainter& painter, const QRectF& cell, const QDate& day, bool focused)>;

    explicit MonthGridView(QWidget* parent = nullptr);

    void setCellPainter(CellPainter painter) { _painter = std::move(painter); update(); }
    void setWeekStart(int weekStartDay);  // 1 Monday, 6 Saturday, 7 Sunday
    void setRowHeight(double rowHeight);
    void setRange(const QDate& first, const QDate& last);
    // Shows the day's month with the day focused (reports nothing).
    void setFocusedDay(const QDate& day);

    const QDate& focusedDay() const { return _focused; }
    int weekStart() const { return _weekStart; }
    int rows() const;
    // The day drawn at the point; invalid outside the month's days.
    QDate dayAt(const QPoint& pos) const;
    QRectF cellRect(const QDate& day) const;
    QStringList weekdayLabels() const;

    // As a swipe: the month after (1) or before (-1).
    void page(int direction);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(7 * 24, sizeHint().height()); }

Q_SIGNALS:
    void dayTapped(const QDate& day);
    // Another month shows; `day` is its newly focused day.
    void pageChanged(const QDate& day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _moveFocus(const QDate& day);

    static constexpr double kWeekdayRowHeight = 36;
    CellPainter _painter;
    int _weekStart = 1;
    double _rowHeight = 60;
    QDate _first;
    QDate _last;
    QDate _focused;
    QPoint _pressPos;
    bool _dragging = false;
    int _wheelAccumulated = 0;
};
