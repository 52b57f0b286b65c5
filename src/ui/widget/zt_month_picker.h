#pragma once

#include <QList>
#include <QWidget>
#include <functional>

#include "bean/filter/date_filter.h"

class QGridLayout;
class QListView;
class QScrollArea;
class ZTDatePickerItemMonthWidget;
class ZTYearItemDelegate;
class ZTYearListModel;

// The month chooser: the years from maxYear down to 1990 on the left, the
// twelve months on the right. A year tap only highlights the year; a month
// tap reports the month filter of the highlighted year.
class ZTMonthPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 52;

    ZTMonthPicker(int minYear, int maxYear, int year, int month, std::function<void(const DateFilter&)> onSelected,
                  QWidget* parent = nullptr);

    // The year list's first offset: four rows of newer years above the
    // filter's year; 0 without a year (and never below 0).
    static int scrollOffsetForYear(int maxYear, int year);

    int highlightedYear() const { return _highlighted; }
    int columnCount() const { return _columns; }
    QListView* yearList() const { return _years; }
    QList<ZTDatePickerItemMonthWidget*> monthCells() const { return _cells; }
    // As a tap on the year's row (nothing for a year not listed).
    void tapYear(int year);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _applyWindowClass();
    void _markMonths();
    void _onSelected(int month);

    int _maxYear;
    int _year;
    int _month;
    int _highlighted;
    std::function<void(const DateFilter&)> _onSelectedFn;
    QWidget* _yearBox;
    int _columns = 2;
    int _padding = 16;
    bool _scrolled = false;
    ZTYearListModel* _model;
    ZTYearItemDelegate* _delegate;
    QListView* _years;
    QScrollArea* _monthArea;
    QWidget* _monthBox;
    QGridLayout* _grid;
    QList<ZTDatePickerItemMonthWidget*> _cells;
    QWidget* _line;
};
