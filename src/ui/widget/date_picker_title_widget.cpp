/*
 * Offers a two-part switch that turns a filter into a month or year filter and hands it to the
 * callback, starting from the filter it was built with.
 */
#include "ui/widget/date_picker_title_widget.h"

#include <QHBoxLayout>

#include "generated/l10n/s.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"

DatePickerTitleWidget::DatePickerTitleWidget(const DateFilter& dateFilter, std::function<void(const DateFilter&)> onChanged,
                                             QWidget* parent)
    : QWidget(parent), _filter(dateFilter), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("DatePickerTitleWidget"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Annual is marked for a filter with a year and no month, monthly for anything else.
    const int selected = dateFilter.year >= 1 && dateFilter.month <= 0 ? 1 : 0;
    _segments = new SwitchButton({}, selected, [this](int segment) {
        if (_onChanged) _onChanged(filterForSegment(_filter, segment));
    }, this);
    row->addWidget(_segments);
    base::followLanguage(this, [this] {
        _segments->setItems({S::current().date_month_suffix(), S::current().date_year_suffix()});
    });
}

DateFilter DatePickerTitleWidget::filterForSegment(const DateFilter& filter, int segment) {
    const QDate today = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date();
    const qint64 year = filter.year >= 1 ? filter.year : today.year();
    // The month is today's, not the filter's: with 2022 in the filter, a click in May gives May
    // 2022.
    return segment == 0 ? DateFilter::create(year, today.month()) : DateFilter::newYearFilter(year);
}
