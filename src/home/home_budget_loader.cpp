/*
 * Reads the current book's budgets from the local table and refreshes them from the server.
 * loadInto drives a load: it takes a load number, publishes the local set, and goes on to
 * loadFromAPI only for a logged-in user whose refresh mark has expired. loadFromAPI stores the
 * reply and then reads it back through loadFromDB, so both results are built the same way.
 */
#include "home/home_budget_loader.h"

#include <QDate>
#include <QDateTime>
#include <exception>
#include <memory>

#include "bean/book.h"
#include "book/book_manager.h"
#include "home/home_budget_data_provider.h"
#include "core/kv/expire_records.h"
#include "core/network/api/budget_api.h"
#include "database/user_budget_dao.h"
#include "utils/app_helper.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/login_session.h"

namespace {

Book homeBudgetCurrentBook() { return HomeBudgetLoader::currentBook(); }

std::optional<QString> homeBudgetRangeOf(const Book& book) { return HomeBudgetLoader::rangeOf(book); }

QDate homeBudgetToday() { return QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date(); }

}  // namespace

Book HomeBudgetLoader::currentBook() {
    const std::optional<Book>& book = BookManager::instance().currentBook();
    if (book) return *book;
    return Book(Book::kDefaultBookId, LoginSession::current().loginUserId());
}

std::optional<QString> HomeBudgetLoader::rangeOf(const Book& book) {
    if (!book.config || !book.config->range || book.config->range->isEmpty()) return std::nullopt;
    return book.config->range;
}

int HomeBudgetLoader::getBudgetAutoRefreshInterval() {
    return app_helper::isNetworkPeakPeriod() ? kPeakRefreshMs : kQuietRefreshMs;
}

// The range text is part of the key, so a book whose range changes gets a new mark and doesn't
// wait for the old one to expire.
QString HomeBudgetLoader::homeBudgetRefreshKey(const DateFilter& filter, const Book& book) {
    return QStringLiteral("budget_refresh_") + QString::number(book.bookId) + homeBudgetRangeOf(book).value_or(QString()) +
           QLatin1Char('_') + filter.getValue();
}

QList<UserBudget> HomeBudgetLoader::_list(const DateFilter& filter) {
    return UserBudgetDao().listByDateFilter(LoginSession::current().loginUserId(), homeBudgetCurrentBook(), filter);
}

std::optional<BudgetSetV2> HomeBudgetLoader::_nonEmpty(const DateFilter& filter) {
    const QList<UserBudget> list = _list(filter);
    if (list.isEmpty()) return std::nullopt;
    BudgetSetV2 set(filter);
    set.refresh(list);
    return set;
}

// The filter is taken by value because the fallback may replace it, and the returned set then
// carries the replaced period.
QCoro::Task<BudgetSetV2> HomeBudgetLoader::loadFromDB(DateFilter filter, bool fallback) {
    QList<UserBudget> list = _list(filter);
    if (list.isEmpty() && fallback) {
        const QDate today = homeBudgetToday();
        const DateFilter thisYear = DateFilter::newYearFilter(today.year());
        const DateFilter thisMonth = DateFilter::newMonthFilter(today.month(), today.year());
        // Here filter itself moves on, so when the year and the month are both empty the result is
        // an empty set of this month, not of all time.
        if (filter.isAll()) {
            filter = thisYear;
            list = _list(filter);
            if (list.isEmpty()) {
                filter = thisMonth;
                list = _list(filter);
            }
        } else if (filter.isYearFilter() && filter.year == today.year()) {
            // An empty month falls through to the end, which returns the empty set of the year
            // that was asked for.
            if (auto month = _nonEmpty(thisMonth)) co_return *month;
        } else if (filter.isMonthFilter() && filter.year == today.year() && filter.month == today.month()) {
            if (auto year = _nonEmpty(thisYear)) co_return *year;
        }
    }
    BudgetSetV2 set(filter);
    set.refresh(list);
    co_return set;
}

QCoro::Task<std::optional<BudgetSetV2>> HomeBudgetLoader::loadFromAPI(DateFilter filter, bool fallback) {
    // Taken once before the wait, so the request, the refresh key and the stored rows all belong
    // to the same book even if the current book changes meanwhile.
    const Book book = homeBudgetCurrentBook();
    const QString key = homeBudgetRefreshKey(filter, book);
    try {
        const APIResult result =
            co_await BudgetAPI().list(LoginSession::current().loginUserId(), book.bookId, filter, homeBudgetRangeOf(book), true);
        const auto* budgets = result.dataAs<QList<UserBudget>>();
        // A successful reply whose data isn't a budget list counts as a failure too; the stored
        // budgets stay untouched.
        if (!result.isSuccess() || !budgets) co_return std::nullopt;
        UserBudgetDao().saveBudgetList(book.bookId, filter, *budgets);
        // Marked only once stored: a failed write asks the server again.
        functions::recordExpire(key);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("home budget refresh failed: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    } catch (...) {
        logger::loge(QStringLiteral("home budget refresh failed"));
        co_return std::nullopt;
    }
    co_return co_await HomeBudgetLoader().loadFromDB(filter, fallback);
}

QCoro::Task<> HomeBudgetLoader::loadInto(HomeBudgetDataProvider& data, HomeBudgetEnableProvider& enable,
                                         const DateFilter& homePeriod) {
    // The number is taken before the switch is checked, so turning the module off also outdates a
    // load that is still waiting. data is used again after each wait and must outlive the task.
    const int load = data.beginLoad();
    if (!enable.value()) {
        data.setFromLoad(load, nullptr);
        co_return;
    }
    // A copy, so that both reads and the refresh key use one period even if the caller's filter
    // changes during a wait.
    const DateFilter period = homePeriod;
    BudgetSetV2 local = co_await HomeBudgetLoader().loadFromDB(period, true);
    // False means that a newer load has taken over, and this one ends without asking the server.
    if (!data.setFromLoad(load, std::make_shared<const BudgetSetV2>(std::move(local)))) co_return;
    if (!LoginSession::current().isLoggedIn()) co_return;
    // Built from the period asked for, not from the one a fallback chose, because loadFromAPI
    // records its mark under that same period.
    const QString key = homeBudgetRefreshKey(period, homeBudgetCurrentBook());
    if (!functions::isExpired(key, getBudgetAutoRefreshInterval())) co_return;
    std::optional<BudgetSetV2> remote = co_await HomeBudgetLoader().loadFromAPI(period, true);
    // Without a remote result the local set published above stays in place.
    if (remote) data.setFromLoad(load, std::make_shared<const BudgetSetV2>(std::move(*remote)));
}
