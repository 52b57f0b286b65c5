#pragma once

#include <QAbstractButton>
#include <functional>

#include "bean/filter/date_filter.h"

// The period title of the home: the period ("All", the year, the year and
// month, or "--" for a range of days) in the app bar's title style with a
// down arrow. A click opens the month picker (years 1990 to ten years
// ahead, with the book's range choice) on the shown period; a pick closes
// it and goes to the callback with the shown and the picked period.
class AppBarChoseMonthWidget : public QAbstractButton {
    Q_OBJECT
public:
    using MonthChanged = std::function<void(const DateFilter& shown, const DateFilter& picked)>;

    AppBarChoseMonthWidget(MonthChanged callback, const DateFilter& filter, QWidget* parent = nullptr);
    ~AppBarChoseMonthWidget() override;

    // A title that shows the home period (homeTimeProvider) and follows its
    // changes; the callback decides what a pick does.
    static AppBarChoseMonthWidget* watchingHomeTime(MonthChanged callback, QWidget* parent = nullptr);

    const DateFilter& filter() const { return _filter; }
    void setFilter(const DateFilter& filter);
    // Opens the picker, as a click does.
    void openPicker();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont _titleFont() const;

    MonthChanged _callback;
    DateFilter _filter;
    int _homeListener = 0;
    bool _hover = false;
};
