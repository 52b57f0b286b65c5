/*
 * Builds the parts of the home behind plain QWidget pointers, so that callers such as the tablet
 * home need none of the concrete widget headers. Most makers only construct a widget under the
 * given parent; the month bar and the header card also get their callbacks here.
 */
#include "ui/home/home_parts.h"

#include "bean/filter/date_filter.h"
#include "ui/base/app_pages.h"
#include "ui/home/appbar/appbar_choose_month_widget.h"
#include "ui/home/book_entry_for_pc.h"
#include "ui/home/budget/budget_entry_for_mobile.h"
#include "ui/home/main_header_widget.h"
#include "ui/home/mainbilllist/list/main_bill_list_for_pc.h"
#include "ui/home/pc/main_dashboard_page.h"
#include "ui/home/weeklyentry/weekly_entry_widget.h"
#include "ui/sync/sync_entry_widget.h"

namespace home_parts {

// Narrows the widget's two-argument callback to the picked period alone. An empty onPicked is
// allowed and makes a pick do nothing here.
QWidget* makeMonthBar(QWidget* parent, std::function<void(const DateFilter&)> onPicked) {
    return AppBarChoseMonthWidget::watchingHomeTime(
        [onPicked = std::move(onPicked)](const DateFilter&, const DateFilter& picked) {
            if (onPicked) onPicked(picked);
        },
        parent);
}

QWidget* makeMainHeader(QWidget* parent) {
    // The card follows the home's published list; a tap opens the statistics.
    auto* header = new MainHeaderWidget(parent);
    // No period is passed, unlike the statistics action of the app bar, which hands over the home
    // period.
    header->setOnTap([header] { app_pages::openBillStat(header); });
    return header;
}

QWidget* makeSyncEntry(QWidget* parent) { return new SyncEntryWidget(parent); }

QWidget* makeBudgetEntryForMobile(QWidget* parent) { return new BudgetEntryForMobile(parent); }

QWidget* makeWeeklyEntry(QWidget* parent) { return new WeeklyEntryWidget(parent); }

QWidget* makeBookEntryForPC(QWidget* parent) { return new BookEntryForPC(parent); }

QWidget* makeMainBillListForPC(QWidget* parent) { return new MainBillListForPC(parent); }

QWidget* makeDashboardColumn(QWidget* parent) { return new MainDashBoardPage(parent); }

}  // namespace home_parts
