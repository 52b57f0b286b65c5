#include "ui/base/app_pages.h"

#include "ui/base/app_lock_page.h"
#include "ui/base/navigation.h"
#include "ui/base/placeholder_page.h"
#include "ui/home/guide_home_page.h"
#include "ui/home/user_log_page.h"

namespace {

void openAppPlaceholder(QWidget* context, const QString& page, const QString& arguments = QString()) {
    gotoPage(context, new PlaceholderPage(app_pages::placeholderName(page, arguments)));
}

}  // namespace

namespace app_pages {

QString placeholderName(const QString& page, const QString& arguments) {
    return arguments.isEmpty() ? page : page + QLatin1Char(' ') + arguments;
}

QWidget* makeHomePage() { return new PlaceholderPage(QStringLiteral("HomePage"), false); }

QWidget* makeLocalAuthPage(std::function<void(bool success)> onAuthFinish) {
    return new AppLockPage(std::move(onAuthFinish));
}

void openSubmitBill(QWidget* context, std::optional<int> initType) {
    openAppPlaceholder(context, QStringLiteral("SubmitBillPage"),
                       initType ? QStringLiteral("initType=%1").arg(*initType) : QString());
}

void openBillStat(QWidget* context) { openAppPlaceholder(context, QStringLiteral("BillStatPage")); }
void openBudget(QWidget* context) { openAppPlaceholder(context, QStringLiteral("BudgetManagePage")); }
void openImport(QWidget* context) { openAppPlaceholder(context, QStringLiteral("ImportPage")); }
void openExport(QWidget* context) { openAppPlaceholder(context, QStringLiteral("ExportPage")); }
void openLab(QWidget* context) { openAppPlaceholder(context, QStringLiteral("LabPage")); }
void openClearBook(QWidget* context) { openAppPlaceholder(context, QStringLiteral("BookClearPage")); }
void openSetting(QWidget* context) { openAppPlaceholder(context, QStringLiteral("SettingPage")); }
void openCurrency(QWidget* context) { openAppPlaceholder(context, QStringLiteral("CurrencyManagePage")); }
void openBookList(QWidget* context) { openAppPlaceholder(context, QStringLiteral("BookListPage")); }

void openGuideHome(QWidget* context) { gotoPage(context, new GuideHomePage); }
void openUserLog(QWidget* context) { gotoPage(context, new UserLogPage); }

void openRepeat(QWidget* context, int tab) {
    openAppPlaceholder(context, QStringLiteral("CycleListPage"), QStringLiteral("tab=%1").arg(tab));
}

void openCalendar(QWidget* context, int year, int month) {
    openAppPlaceholder(context, QStringLiteral("CalendarHubPage"), QStringLiteral("year=%1 month=%2").arg(year).arg(month));
}

}  // namespace app_pages
