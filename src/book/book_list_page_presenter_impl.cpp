/*
 * Provides the rules and actions behind the book grid as static functions that keep no state of
 * their own. What has to last goes to the per-user key-value store, the book table or the book
 * manager. The guide address is checked by one shared helper, both when it is picked and again
 * before it is opened.
 */
#include "book/book_list_page_presenter_impl.h"

#include <QUrl>
#include <QVariantList>

#include "account/account_manager.h"
#include "billentry/choose_category_presenter_impl.h"
#include "book/book_manager.h"
#include "core/config/api_configs.h"
#include "core/functions/functions.h"
#include "home/budget_helper.h"
#include "home/home_budget_data_provider.h"
#include "core/kv/kv.h"
#include "core/network/api/book_api.h"
#include "database/book_dao.h"
#include "responsive/responsive.h"
#include "utils/logger.h"

namespace {

const QString kBookListGuideDefault = QStringLiteral("https://docs.zeltoapp.com/guide/multibook.html");

// Strict parsing refuses malformed text instead of repairing it. An address without a host, or
// with a user name in front of the host, is refused as well.
bool bookListPageIsWebAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty();
}

}  // namespace

// The tests run from special to general, so the stored count matters only for two or more books on
// a window that is neither tablet nor desktop. Anything stored other than 2, say 3, counts as 1.
int BookListPagePresenterImpl::columns(int bookCount, const QSizeF& window) {
    if (bookCount <= 1) return 1;
    if (Responsive::isTablet(window)) return Responsive::isLandscape(window) ? 4 : 1;
    if (Responsive::isDesktop(window)) return 1;
    const qint64 stored = KV::getUserInt(QString::fromLatin1(kColumnsKey), 1).value_or(1);
    return stored == 2 ? 2 : 1;
}

void BookListPagePresenterImpl::saveColumns(int columns) {
    KV::saveUserInt(QString::fromLatin1(kColumnsKey), columns == 2 ? 2 : 1);
}

// In doubt the page reloads: a plain number becomes an empty list in toList and so reaches every
// page, as does a first element that is no number. A list starting with 1 reloads only pages of
// kind 1.
bool BookListPagePresenterImpl::refreshReaches(const QVariant& argument, int listType) {
    if (!argument.isValid() || argument.isNull()) return true;
    const QVariantList list = argument.toList();
    if (list.isEmpty()) return true;
    bool ok = false;
    const int kind = list.first().toInt(&ok);
    return !ok || kind == listType;
}

bool BookListPagePresenterImpl::switchToBook(const Book& book, const std::shared_ptr<ICategoryRefresher>& refresher) {
    // Has to come first, since the budget entry below is worked out from the manager's current
    // book.
    if (!BookManager::instance().switchBook(book)) return false;
    homeBudgetEnableProvider().set(budget_helper::enableBudgetEntry(BookManager::instance().getCurrentBookId()));
    if (refresher) {
        // Both trees in one call when either is stale.
        if (refresher->needRefresh(book.bookId, 0) || refresher->needRefresh(book.bookId, 1))
            refresher->refresh(book.bookId, -1, [](const std::optional<QList<Category>>&) {});
    }
    return true;
}

QCoro::Task<std::optional<Book>> BookListPagePresenterImpl::copyBook(const Book& book) {
    // The book is a reference and is read only here, before the coroutine suspends; the caller's
    // object may be gone after the await.
    const APIResult result = co_await BookAPI().copy(AccountManager::instance().getLoginUserId(), book.bookId);
    const Book* copied = result.isSuccess() ? result.dataAs<Book>() : nullptr;
    if (!copied) co_return std::nullopt;
    // The copy already exists on the server, so a failure to store it is logged and the new book
    // is still returned.
    try {
        BookDao().insertOrReplace(*copied);
    } catch (const std::exception& error) {
        logger::loge(QStringLiteral("Storing the copied book failed: ") + QString::fromUtf8(error.what()));
    }
    co_return *copied;
}

QString BookListPagePresenterImpl::guideUrl() {
    const QString stored = ApiConfigs::getString(QStringLiteral("multibook_url")).value_or(QString()).trimmed();
    return bookListPageIsWebAddress(stored) ? stored : kBookListGuideDefault;
}

bool BookListPagePresenterImpl::openGuide() {
    const QString address = guideUrl();
    if (!bookListPageIsWebAddress(address)) return false;
    return functions::openUrl(address);
}
