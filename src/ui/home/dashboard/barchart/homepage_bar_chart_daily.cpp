/*
 * Draws a month's bars from the day groups of the home list. dayStats turns the groups into
 * entries, chartConfigs gives the sizes, and the constructor hands both to DailyChartBuilderBar
 * with the list's date filter and the current book's config.
 */
#include "ui/home/dashboard/barchart/homepage_bar_chart_daily.h"

#include <QVBoxLayout>

#include "bean/billlist/abs_bill_group.h"
#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "book/book_manager.h"

QList<DayStat> HomePageBarChartDaily::dayStats(const HomePageDataList& list) {
    QList<DayStat> stats;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const auto* day = dynamic_cast<const BillGroupDay*>(list.item(i).group.get());
        // Groups of another type are skipped, so a list without day groups gives no entries.
        if (!day) continue;
        DayStat d;
        d.time = day->time;
        d.statSet = day->statSet;
        stats.append(d);
    }
    return stats;
}

ChartConfigs HomePageBarChartDaily::chartConfigs() {
    ChartConfigs c;
    c.showLeftTitle = false;
    c.space = 1;
    c.barWidth = 5;
    c.topRadius = 1.5;
    c.aspectRatio = 3.5;
    return c;
}

HomePageBarChartDaily::HomePageBarChartDaily(const HomePageDataList& list, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const std::optional<Book>& book = BookManager::instance().currentBook();
    // Null when there is no current book or it has no config. The pointer reaches into the book,
    // so it must not outlive it.
    const BookConfig* config = book && book->config ? &*book->config : nullptr;
    _chart = DailyChartBuilderBar::buildDailyChart(this, list.dateFilter, config, dayStats(list), chart_mode::kBoth, 3.5,
                                                   chartConfigs());
    column->addWidget(_chart);
}
