#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "bean/filter/date_filter.h"

#include <QList>

class Asset;
class Book;
class BookMember;
class Category;
class CurrencyValues;
class QWidget;
class Tag;

// The opening functions of the pages that the shell, the shortcuts and the
// goto links open. A page that is not built yet opens a placeholder page
// naming it; each is replaced by the page's own opening function when it
// lands.
namespace app_pages {

// The name a placeholder shows for a page and its arguments.
QString placeholderName(const QString& page, const QString& arguments = QString());

// The home page: made once and kept for the life of the application view.
QWidget* makeHomePage();
// The app lock's page; `onAuthFinish` gets whether the user was verified.
QWidget* makeLocalAuthPage(std::function<void(bool success)> onAuthFinish);

// The bill entry page for a new bill; `initType` 1 for income, none for
// spending.
void openSubmitBill(QWidget* context, std::optional<int> initType = std::nullopt);
// The pages the bill entry form opens.
// Category management of the book, on its spending (0) or income (1) tab.
void openCategoryManage(QWidget* context, qint64 bookId, int tab);
// The statistics of one category.
void openSingleStat(QWidget* context, const Category& category);
// The statistics of one member of a shared book.
void openSingleStatMember(QWidget* context, const BookMember& member);
// The category editor adding a subcategory under the parent.
void openCategorySubmit(QWidget* context, const Category& parent, int type);
// The asset sheet of the entry form: the user's visible assets and, with
// `allowNone`, "no asset"; `onChosen` gets the choice (none for no asset).
void openChooseAssetSheet(QWidget* context, const QString& title, bool allowNone,
                          std::function<void(const std::optional<Asset>&)> onChosen);
// The conversion dialog of a bill's amount into other currencies; new
// values come back through `onValues` (never when it closes without).
void openCurrencyConvert(QWidget* context, int billType, const std::optional<Asset>& asset, const CurrencyValues& values,
                         std::function<void(const CurrencyValues&)> onValues);
// The user's chosen currencies; a pick gives its symbol.
void openSelectedCurrencySheet(QWidget* context, const QString& title, std::function<void(const QString&)> onPicked);
// The bill's tag picker over the chosen tags; every change of the choice
// comes back through `onChanged`.
void openBillTagsSelect(QWidget* context, const QList<Tag>& tags, std::function<void(const QList<Tag>&)> onChanged);
// The single-choice book sheet of the user's visible books with the
// bill's book marked; a pick gives the book.
void openChooseBookSheet(QWidget* context, const QString& title, qint64 selectedBookId,
                         std::function<void(const Book&)> onPicked);
// The bill flag dialog for the type and flag bits; `onDone` gets whether
// the feature stays on and the bits.
void openBillFlagDialog(QWidget* context, int billType, int flag, std::function<void(bool on, int flag)> onDone);
// The search page; `keyword` is what the user already typed.
void openSearch(QWidget* context, const QString& keyword = QString());
// The statistics page, on the period when one is given (else the current month).
void openBillStat(QWidget* context, const std::optional<DateFilter>& dateFilter = std::nullopt);
void openBudget(QWidget* context);
void openImport(QWidget* context);
void openExport(QWidget* context);
void openLab(QWidget* context);
void openClearBook(QWidget* context);
void openSetting(QWidget* context);
// The platforms the application runs on.
void openCrossPlatform(QWidget* context);
// The bills waiting for the sync.
void openUnSyncBills(QWidget* context);
// A sheet on desktop-wide windows, a page otherwise.
void openCurrency(QWidget* context);
// A dialog on desktop-wide windows, a page otherwise.
void openBookList(QWidget* context);
// The installments and recurring bills on the tab `tab` (0: installments).
void openRepeat(QWidget* context, int tab = 0);
// The card list.
void openCardManage(QWidget* context);

// The tag management page (groups, tags and the archive).
void openTagManage(QWidget* context);
// The help centre with its common questions.
void openGuideHome(QWidget* context);
// The logged-in user's operation log.
void openUserLog(QWidget* context);
// The calendar of bills; year and month 0 show its default month.
void openCalendar(QWidget* context, int year = 0, int month = 0);

}  // namespace app_pages
