/*
 * Keeps the card's chart in step with the home data. _rebuild is hooked to the data provider and
 * to the theme; each run drops the old chart, then either hides the card or picks the daily,
 * monthly or yearly widget by the date filter.
 */
#include "ui/home/dashboard/barchart/homepage_bar_chart_dashboard.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "bean/billlist/home_page_data_list.h"
#include "home/home_data_provider.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/decoration_widgets.h"
#include "ui/home/dashboard/barchart/homepage_bar_chart_daily.h"
#include "ui/home/dashboard/barchart/homepage_bar_chart_monthly.h"
#include "ui/home/dashboard/barchart/homepage_bar_chart_yearly.h"
#include "ui/widget/zt_widget_support.h"

DailyBarChartDashBoard::DailyBarChartDashBoard(QWidget* parent) : QWidget(parent) {
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(16, 12, 16, 12);
    _column->setSpacing(8);
    _title = new QLabel(this);
    _column->addWidget(_title);
    // _rebuild styles _title and fills _column, so both are made before it is hooked up.
    _listener = homeDataProvider().addListener([this] { _rebuild(); });
    base::followTheme(this, [this] { _rebuild(); });
    base::followLanguage(this, [this] { _title->setText(S::current().home_bar_chart_title()); });
}

// The listener captures a bare this, so it has to go before the widget does.
DailyBarChartDashBoard::~DailyBarChartDashBoard() { homeDataProvider().removeListener(_listener); }

void DailyBarChartDashBoard::_rebuild() {
    base::styleLabel(_title, 15, 700, base::theme().textMain);
    // Deleting the chart also takes it out of the layout. The pointer is cleared at once, since
    // the return below leaves no new chart and the next run deletes _chart again.
    delete _chart;
    _chart = nullptr;
    const std::shared_ptr<const HomePageDataList> list = homeDataProvider().shared();
    if (!list || list->isEmpty() || list->dateFilter.isTimeRange()) {
        setVisible(false);
        return;
    }
    // Day ranges have returned above, so what is neither a month nor a year is drawn as all time.
    if (list->dateFilter.isMonthFilter()) _chart = new HomePageBarChartDaily(*list, this);
    else if (list->dateFilter.isYearFilter()) _chart = new HomePageBarChartMonthly(*list, this);
    else _chart = new HomePageBarChartYearly(*list, this);
    _column->addWidget(_chart);
    setVisible(true);
}

void DailyBarChartDashBoard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    base::paintCardBg(p, QRectF(rect()), {.cornerSize = 8});
}
