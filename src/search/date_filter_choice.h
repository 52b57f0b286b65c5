#pragma once

#include <QDate>
#include <QString>

#include "bean/filter/date_filter.h"

// The working period of the date panel: the chips it offers, which of them
// is selected, what a tap or a pick does to the period, and whether the
// period is handed over. "Now" is the program clock at the time of asking.
class DateFilterChoice {
public:
    enum class Chip { all, thisMonth, lastMonth, thisYear, lastYear, this2Year, year, month, start, end };
    // The period chips, in the panel's order.
    static constexpr Chip kPeriodChips[] = {Chip::all,     Chip::thisMonth, Chip::lastMonth, Chip::thisYear,
                                            Chip::lastYear, Chip::this2Year, Chip::year,      Chip::month};
    // The year picker's first year; its last is ten years after this one.
    static constexpr int kFirstYear = 1990;
    static int lastPickerYear();

    explicit DateFilterChoice(const DateFilter& filter = DateFilter()) : _working(filter) {}

    const DateFilter& working() const { return _working; }
    void setWorking(const DateFilter& filter) { _working = filter; }

    QString label(Chip chip) const;
    bool selected(Chip chip) const;
    // The custom range is complete (and not the two-year range): its
    // Confirm chip shows.
    bool showConfirm() const;

    // A tap on one of the fixed periods (all time to the two-year range):
    // the working period becomes it. The panel hands it over.
    void choosePeriod(Chip chip);
    // The filters the year and month pickers open with.
    DateFilter yearPickerStart() const;
    DateFilter monthPickerStart() const;
    // A pick of the year-month picker: the working period takes it over.
    void applyPicked(const DateFilter& picked);
    // The days the day pickers open at.
    QDate startPickerDay() const;
    QDate endPickerDay() const;
    // A picked first or last day: the working period becomes a range (the
    // two-year range loses its other end). Nothing is handed over.
    void pickStartDay(const QDate& day);
    void pickEndDay(const QDate& day);

private:
    static QDate today();
    bool customRange() const { return _working.year < 1 && !_working.isThis2Year(); }

    DateFilter _working;
};
