#pragma once

#include <QWidget>

class AppBarChoseMonthWidget;
class QToolButton;

// The desktop month bar at the top of the calendar card: the previous
// arrow, the home period's title and the next arrow, spread to the edges.
// The arrows step the home period (a year by years, a month by months, all
// time to the month after or before the current one); a pick in the title's
// picker becomes the home period. Left and Right step too while the bar
// has the focus.
class DashBoardCalendarHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit DashBoardCalendarHeaderView(QWidget* parent = nullptr);

    QToolButton* previousButton() const { return _previous; }
    QToolButton* nextButton() const { return _next; }
    AppBarChoseMonthWidget* title() const { return _title; }

    void _onLeft();
    void _onRight();
    // A pick of the title's picker: the filter of that year and month (-1
    // for none) becomes the home period.
    void _callbackMonthChanged(int year, int month);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _updateArrowTips();

    QToolButton* _previous;
    QToolButton* _next;
    AppBarChoseMonthWidget* _title;
};
