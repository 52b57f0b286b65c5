#pragma once

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

#include "bean/filter/date_filter.h"

class OverlayRoute;
class ZTChip;

// The side drawer in which a page picks its span: the current year, last
// year, last and this year, all time, or a span of months. Each choice is
// reported at once as a new filter; the drawer reads and stores nothing and
// leaves closing to its owner (its own close button aside).
class DateFilterDrawer : public QWidget {
    Q_OBJECT
public:
    enum Chip { thisYear, lastYear, this2Year, all, chipCount };

    DateFilterDrawer(const DateFilter& filter, std::function<void(const DateFilter&)> onChanged, QWidget* parent = nullptr);

    // Opens the drawer along the right edge of the context's window.
    static OverlayRoute* show(QWidget* context, const DateFilter& filter, std::function<void(const DateFilter&)> onChanged);
    using QWidget::show;

    // True for the current month, last month, last year, the current year
    // and last and this year together.
    static bool isDefaultDateFilter(const DateFilter& filter);

    const std::optional<DateFilter>& filter() const { return _filter; }
    const std::optional<QDateTime>& customStart() const { return _customStart; }
    const std::optional<QDateTime>& customEnd() const { return _customEnd; }
    ZTChip* chip(Chip which) const { return _chips[which]; }
    bool isMarked(Chip which) const;
    ZTChip* startChip() const { return _startChip; }
    ZTChip* endChip() const { return _endChip; }
    ZTChip* confirmChip() const { return _confirmChip; }

    void updateFilter(const DateFilter& filter);
    void clearCustom();
    // Sets a custom month as the month picker would (first day, midnight).
    void setCustomMonth(bool isStart, int year, int month);

private:
    void _startPickMonth(const std::optional<QDateTime>& initial, bool isStart);
    void _confirmCustom();
    void _rebuild();

    std::function<void(const DateFilter&)> _onChanged;
    std::optional<DateFilter> _filter;
    std::optional<QDateTime> _customStart;
    std::optional<QDateTime> _customEnd;
    ZTChip* _chips[chipCount] = {};
    ZTChip* _startChip;
    ZTChip* _endChip;
    ZTChip* _confirmChip;
};
