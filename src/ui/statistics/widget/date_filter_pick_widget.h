#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "bean/filter/book_filter.h"
#include "bean/filter/date_filter.h"

class MonthSwitchArrowButton;
class DateFilterPickCenter;
class QHBoxLayout;

// The bar that shows one period and steps it: the previous arrow, a centre
// title that opens the month picker, the next arrow. It never changes the
// filter it shows; each step or pick goes to onChanged as a new year or
// month filter, and the owner sets the filter it stores back with
// setDateFilter. The arrows show only for year and month filters. With the
// focus anywhere in the bar, Left and Right step like the arrows.
class DateFilterPickWidget : public QWidget {
    Q_OBJECT
public:
    struct Params {
        DateFilter dateFilter;
        std::optional<BookFilter> bookFilter;  // whose shared custom book month shows under the title
        std::function<void(const DateFilter&)> onChanged;
        bool expand = false;                   // fill the width; else as narrow as the content
        std::optional<QDateTime> maxDate;      // the latest date steps and the picker may reach
        std::function<bool(bool previous)> canChange;  // a guard; a step happens only when it says true
        std::function<std::optional<QString>(const DateFilter&)> titleBuilder;  // none: the default title
    };

    explicit DateFilterPickWidget(Params params, QWidget* parent = nullptr);

    void setDateFilter(const DateFilter& filter);
    void setBookFilter(const std::optional<BookFilter>& filter);
    const DateFilter& dateFilter() const { return _params.dateFilter; }

    // The texts of the centre: the title, and the book month's range (empty
    // when there is no second line).
    QString title() const;
    QString subtitle() const;
    bool arrowsShown() const;

    // A step as an arrow makes it.
    void stepPrevious() { _onAdd(true); }
    void stepNext() { _onAdd(false); }
    // Opens the month picker, as a tap on the centre does.
    void chooseMonth();

    QWidget* centre() const;
    MonthSwitchArrowButton* previousArrow() const { return _previous; }
    MonthSwitchArrowButton* nextArrow() const { return _next; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Left and Right on a focused arrow step too (buttons would move the focus).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _onAdd(bool previous);
    void _refresh();

    Params _params;
    MonthSwitchArrowButton* _previous = nullptr;
    MonthSwitchArrowButton* _next = nullptr;
    DateFilterPickCenter* _center = nullptr;
    QHBoxLayout* _row = nullptr;
};
