/*
 * Gives the rest of the program plain functions that open pages, so that callers need not know the
 * page classes or how each is shown. Some functions hand a newly built page to `gotoPage`; others
 * call the static opener of the page, sheet or dialog class itself. Nothing is kept here between
 * calls. `context` is passed on as the widget to open from, and the callbacks given to the pickers
 * travel with the sheet or dialog.
 */
#include "ui/base/app_pages.h"

#include "ui/cycle/repeat_task_tab_page.h"
#include "bean/book_member.h"
#include "ui/statistics/category/single_stat_page.h"

#include <QPointer>
#include <memory>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "bean/asset.h"
#include "bean/book.h"
#include "bean/currency_values.h"
#include "bean/tag.h"
#include "ui/billflag/bill_flag_dialog.h"
#include "generated/l10n/s.h"
#include "bean/category.h"
#include "ui/auth/local_auth_page.h"
#include "ui/asset/submit/choose_asset_sheet_widget.h"
#include "ui/bill/submit_bill_page.h"
#include "ui/book/choose/choose_book_sheet.h"
#include "ui/budget/budget_manage_page.h"
#include "ui/book/clear/clear_book_page.h"
#include "ui/book/list/book_list_page.h"
#include "ui/card/list/card_manage.h"
#include "ui/category/manage/category_manage_page.h"
#include "ui/category/manage/category_submit_page.h"
#include "ui/currency/convertdialog/currency_convert_dialog.h"
#include "ui/currency/currency_manage_page.h"
#include "ui/currency/selected_currency_list_sheet.h"
#include "ui/export/export_page.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/home/guide_home_page.h"
#include "ui/home/home_page.h"
#include "ui/home/user_log_page.h"
#include "ui/import/import_page.h"
#include "ui/calendarhub/calendar_hub_page.h"
#include "ui/settings/crossplatform/cross_platform_page.h"
#include "ui/settings/labs_page.h"
#include "ui/search/search_page.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/un_sync_bill_list_page.h"
#include "ui/statistics/bill_stat_page.h"
#include "ui/tags/manage/tag_manage_page.h"
#include "ui/tags/select/bill_tags_select_widget.h"

namespace app_pages {

// The page alone or, with arguments, both with a space between: "Stat" and "7" give "Stat 7".
QString placeholderName(const QString& page, const QString& arguments) {
    return arguments.isEmpty() ? page : page + QLatin1Char(' ') + arguments;
}

QWidget* makeHomePage() {
    // The home, with the keys of its add buttons: a new bill (Ctrl+N), a new
    // income bill (Ctrl+I).
    auto* home = new HomePage;
    // The shortcuts are children of the home page and go with it. As window shortcuts, Qt's
    // default, they work while the window holding the page is active, wherever the focus is in it.
    auto* spend = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), home);
    QObject::connect(spend, &QShortcut::activated, home, [home] { openSubmitBill(home); });
    auto* income = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), home);
    QObject::connect(income, &QShortcut::activated, home, [home] { openSubmitBill(home, 1); });
    return home;
}

QWidget* makeLocalAuthPage(std::function<void(bool success)> onAuthFinish) {
    return new LocalAuthPage(std::move(onAuthFinish));
}

void openSubmitBill(QWidget* context, std::optional<int> initType) {
    SubmitBillArgs args;
    // Without `initType` the type that SubmitBillArgs starts with stays in force.
    if (initType) args.initType = *initType;
    SubmitBillPage::open(context, std::move(args));
}

void openCategoryManage(QWidget* context, qint64 bookId, int tab) {
    CategoryManagePage::start(context, bookId, tab);
}

void openSingleStat(QWidget* context, const Category& category) { SingleStatPage::start(context, category); }

void openSingleStatMember(QWidget* context, const BookMember& member) {
    // Opens the same page class as `openSingleStat`, through its entry for members.
    SingleStatPage::startBookMember(context, member);
}

void openCategorySubmit(QWidget* context, const Category& parent, int type) {
    // The book comes from the parent category, while the type is taken from the caller and is not
    // compared with the parent's here.
    CategorySubmitPage::start(context, parent.bookId, type, std::nullopt, parent);
}

void openChooseAssetSheet(QWidget* context, const QString& title, bool allowNone,
                          std::function<void(const std::optional<Asset>&)> onChosen) {
    // A pick closes the sheet, then the form takes it.
    ChooseAssetSheetOptions options;
    options.title = title;
    options.canChooseNull = allowNone;
    options.callback = std::move(onChosen);
    ChooseAssetSheetWidget::pick(context, std::move(options));
}

void openCurrencyConvert(QWidget* context, int billType, const std::optional<Asset>& asset, const CurrencyValues& values,
                         std::function<void(const CurrencyValues&)> onValues) {
    CurrencyConvertDialog::show(context, billType, asset, values, std::move(onValues));
}

void openSelectedCurrencySheet(QWidget* context, const QString& title, std::function<void(const QString&)> onPicked) {
    // The sheet hands over a whole Currency; the wrapper passes on just its symbol. An empty
    // `onPicked` is skipped, since calling an empty std::function throws.
    SelectedCurrencyListSheet::show(context, title, [onPicked = std::move(onPicked)](const Currency& currency) {
        if (onPicked) onPicked(currency.symbol);
    });
}

void openBillTagsSelect(QWidget* context, const QList<Tag>& tags, std::function<void(const QList<Tag>&)> onChanged) {
    BillTagsSelectWidget::show(context, tags, std::move(onChanged));
}

void openChooseBookSheet(QWidget* context, const QString& title, qint64 selectedBookId,
                         std::function<void(const Book&)> onPicked) {
    ChooseBookSheet sheet;
    sheet.title = title;
    sheet.selectedId = selectedBookId;
    // A pick closes the sheet, then goes to the form.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    // The callback has to be in the sheet before `show` returns the route it must close, so both
    // share a holder that is filled afterwards. The QPointer in it does not own the route and
    // turns null when the route is deleted, so a pick then just skips the close.
    sheet.callback = [route, onPicked = std::move(onPicked)](const Book& book) {
        if (*route) (*route)->close();
        if (onPicked) onPicked(book);
    };
    *route = ChooseBookSheet::show(context, std::move(sheet));
}

void openBillFlagDialog(QWidget* context, int billType, int flag, std::function<void(bool on, int flag)> onDone) {
    // `flag` and `billType` change places here: the dialog takes the flag first. Both are int, so
    // a mix-up would still compile.
    BillFlagDialog::show(context, flag, billType, std::move(onDone));
}

// A new page is built on each call; nothing here looks for one that is already open. The same
// holds for the other calls of `gotoPage` below.
void openSearch(QWidget* context, const QString& keyword) { gotoPage(context, new SearchPage(keyword)); }

void openBillStat(QWidget* context, const std::optional<DateFilter>& dateFilter) {
    BillStatPage::open(context, dateFilter);
}
void openBudget(QWidget* context) { BudgetManagePage::open(context); }
void openImport(QWidget* context) { ImportPage::start(context); }
void openExport(QWidget* context) { ExportPage::start(context); }
void openLab(QWidget* context) { gotoPage(context, new LabsPage); }
void openClearBook(QWidget* context) { ClearBookPage::start(context); }
void openSetting(QWidget* context) { gotoPage(context, new SettingsPage); }
void openCrossPlatform(QWidget* context) { gotoPage(context, new CrossPlatformPage); }
void openUnSyncBills(QWidget* context) { gotoPage(context, new UnSyncBillListPage); }
void openCurrency(QWidget* context) { CurrencyManagePage::show(context); }
void openBookList(QWidget* context) { BookListPage::start(context); }

void openCardManage(QWidget* context) { CardManage::open(context); }
void openTagManage(QWidget* context) { gotoPage(context, new TagManagePage); }
void openGuideHome(QWidget* context) { gotoPage(context, new GuideHomePage); }
void openUserLog(QWidget* context) { gotoPage(context, new UserLogPage); }

void openRepeat(QWidget* context, int tab) {
    RepeatTaskTabPage::open(context, tab);
}

void openCalendar(QWidget* context, int year, int month) {
    // Year and month go on unchanged, including the zeros of the defaults; they are not replaced
    // by a real month here.
    CalendarHubPage::open(context, year, month);
}

}  // namespace app_pages
