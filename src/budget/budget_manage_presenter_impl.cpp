/*
 * Loads, edits and saves the budgets of one period. Loads end in _onGetData, which replaces _set
 * and clears _editing; the input methods change _set in memory and set _editing, and saveBudget
 * sends the set and reads the stored result back. Each coroutine that goes on to use members after
 * a wait first checks a copy of _alive, since the page may have closed. Loads also compare their
 * period with _period, so a late reply for a period already left is dropped.
 */
#include "budget/budget_manage_presenter_impl.h"

#include <QDate>
#include <QDateTime>
#include <exception>

#include "bean/book.h"
#include "bean/user_log.h"
#include "book/book_manager.h"
#include "core/functions/confirmed_work.h"
#include "core/functions/functions.h"
#include "home/home_budget_loader.h"
#include "home/home_budget_refresh_provider.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/network/api/budget_api.h"
#include "database/user_budget_dao.h"
#include "database/user_log_dao.h"
#include "generated/l10n/s.h"
#include "utils/clock.h"
#include "utils/decimal.h"
#include "utils/logger.h"
#include "utils/login_session.h"
#include "utils/zt_money_formatter.h"

namespace {

Book budgetCurrentBook() { return HomeBudgetLoader::currentBook(); }

std::optional<QString> budgetRangeOf(const Book& book) { return HomeBudgetLoader::rangeOf(book); }

}  // namespace

namespace budget_manage {

DateFilter startPeriod(const std::optional<DateFilter>& period) {
    if (period && (period->isMonthFilter() || period->isYearFilter())) return *period;
    const QDate today = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date();
    return DateFilter::newMonthFilter(today.month(), today.year());
}

}  // namespace budget_manage

// _set is built from _period, which works because _period is declared before it in the class;
// swapping the two members would read an uninitialized period.
BudgetManagePresenterImpl::BudgetManagePresenterImpl(BudgetManageView* view, const std::optional<DateFilter>& period)
    : _view(view), _period(budget_manage::startPeriod(period)), _set(_period) {}

// Running coroutines hold their own shared pointer to the flag, so they can still read it after
// the presenter is gone.
BudgetManagePresenterImpl::~BudgetManagePresenterImpl() { *_alive = false; }

bool BudgetManagePresenterImpl::isLoggedIn() const { return LoginSession::current().isLoggedIn(); }

bool BudgetManagePresenterImpl::checkEditable() const { return isLoggedIn(); }

double BudgetManagePresenterImpl::fullLimit() const {
    const UserBudget* full = _set.getFullBudget();
    return full ? full->money : 0;
}

QCoro::Task<> BudgetManagePresenterImpl::doRefresh() {
    // The period is passed by value, so the coroutine keeps the one it started with even if
    // changePeriod runs during its wait.
    if (_userRefresh && isLoggedIn()) return refreshByUser(_period);
    return refreshAuto(_period, budgetCurrentBook());
}

bool BudgetManagePresenterImpl::needRefreshFromAPI(const DateFilter& period, const Book& book) {
    return functions::isExpired(HomeBudgetLoader::homeBudgetRefreshKey(period, book),
                                HomeBudgetLoader::getBudgetAutoRefreshInterval());
}

QCoro::Task<> BudgetManagePresenterImpl::refreshAuto(DateFilter period, Book book) {
    const std::shared_ptr<bool> alive = _alive;
    BudgetSetV2 local = co_await HomeBudgetLoader().loadFromDB(period, false);
    if (!*alive) co_return;
    // A load for a period the page has left is of no use.
    if (!(period == _period)) co_return;
    _onGetData(std::move(local), false, false);
    // Checked again because _onGetData called the view, which may have closed the page or started
    // an edit.
    if (!*alive || !isLoggedIn() || _editing) co_return;
    // QCoro tasks start at once and run on when their handle is dropped, so the request goes out
    // although nobody awaits it.
    if (needRefreshFromAPI(period, book)) refreshByUser(period);
}

QCoro::Task<> BudgetManagePresenterImpl::refreshByUser(DateFilter period) {
    const std::shared_ptr<bool> alive = _alive;
    if (!isLoggedIn()) {
        // No set with finishRefresh true ends the spinners and leaves the shown set as it is.
        _onGetData(std::nullopt, true, false);
        co_return;
    }
    std::optional<BudgetSetV2> remote = co_await loadBudgetFromAPI(period);
    if (!*alive) co_return;
    if (!(period == _period)) co_return;
    if (remote && _editing) {
        // The user's edits win; the period's mark is dropped so that the
        // next refresh asks the server again.
        KV::removeUser(HomeBudgetLoader::homeBudgetRefreshKey(period, budgetCurrentBook()));
        _onGetData(std::nullopt, true, false);
        co_return;
    }
    // A failed load goes the same way with no set: the old set and any edits stay, and the home
    // card is not told.
    const bool got = remote.has_value();
    _onGetData(std::move(remote), true, got);
}

QCoro::Task<std::optional<BudgetSetV2>> BudgetManagePresenterImpl::loadBudgetFromAPI(DateFilter period) {
    return HomeBudgetLoader().loadFromAPI(period, false);
}

void BudgetManagePresenterImpl::_onGetData(std::optional<BudgetSetV2> set, bool finishRefresh, bool notifyHome) {
    _loaded = true;
    if (set) {
        const UserBudget* oldFull = _set.getFullBudget();
        UserBudget* newFull = set->getFullBudget();
        // oldFull points into _set, so the value has to be carried over before the next line
        // replaces the set. Differing typeinfo values mean another period, whose figure must not
        // be taken over.
        if (oldFull && newFull && oldFull->typeinfo == newFull->typeinfo) newFull->notBudgetMoney = oldFull->notBudgetMoney;
        _set = std::move(*set);
        _userRefresh = true;
        _editing = false;
        if (notifyHome) homeBudgetRefreshProvider().increment();
    }
    // set still counts as present after its content was moved into _set, so it tells whether a
    // load arrived; the view gets a copy of _set. The view is called last because it may destroy
    // the presenter.
    if (_view) _view->onGetData(set ? std::optional<BudgetSetV2>(_set) : std::nullopt, finishRefresh, set && notifyHome);
}

BudgetManagePresenterImpl::Edit BudgetManagePresenterImpl::inputCategoryLimit(const std::optional<UserBudget>& budget,
                                                                             const Category& category, double current,
                                                                             const QString& text) {
    if (!checkEditable()) return Edit::Refused;
    // A text that is no amount is refused, never read as 0 (which deletes).
    const std::optional<double> read = ZTMoneyFormatter::readAmountField(text);
    if (!read) return Edit::Refused;
    const double value = *read;
    if (!(value > 0)) {
        if (budget) return deleteBudget(*budget);
        functions::toast(S::current().budget_error_limit_must_0());
        return Edit::Refused;
    }
    // Subtracting current keeps the category's old limit from being counted twice: with a sum of
    // 800, raising 200 to 350 gives 800 + 150 = 950, which asks first if the total is 900. Without
    // a total budget fullLimit() is 0, so a first limit of 100 asks too.
    const double newSum = Decimal::add(_set.getTotalCateLimit(), Decimal::sub(value, current));
    if (newSum > fullLimit() && !_overTotalTipShown) {
        // Set when the question is asked, not when it is answered, so a later limit over the total
        // goes straight to finalAddCategory.
        _overTotalTipShown = true;
        return Edit::AskOverTotal;
    }
    return finalAddCategory(category, value);
}

BudgetManagePresenterImpl::Edit BudgetManagePresenterImpl::finalAddCategory(const Category& category, double value) {
    // Tested again because the page calls this directly after the user confirms, without passing
    // through inputCategoryLimit.
    if (!checkEditable() || !(value > 0)) return Edit::Refused;
    const Book book = budgetCurrentBook();
    const QString userId = LoginSession::current().loginUserId();
    UserBudget budget = UserBudget::newCategoryBudget(userId, book.bookId, UserBudget::buildTypeByFilter(_period),
                                                      UserBudget::buildTypeInfo(_period), value, category, 0, 0);
    // Fills in the category's spending before the budget enters the set, which would otherwise
    // show it with the zeros given above.
    UserBudgetDao().loadCateBudgetStat(userId, _period, budget);
    if (!_set.addCategory(budget, value)) return Edit::Refused;
    _editing = true;
    return Edit::Changed;
}

BudgetManagePresenterImpl::Edit BudgetManagePresenterImpl::deleteBudget(const UserBudget& budget) {
    // A limit of 0 tells the set to drop the category. The table still has the budget until a save
    // goes through.
    if (!checkEditable() || !_set.addCategory(budget, 0)) return Edit::Refused;
    _editing = true;
    return Edit::Changed;
}

BudgetManagePresenterImpl::Edit BudgetManagePresenterImpl::inputFullLimit(const QString& text) {
    if (!checkEditable()) return Edit::Refused;
    const std::optional<double> read = ZTMoneyFormatter::readAmountField(text);
    if (!read) return Edit::Refused;
    const double value = *read;
    // A total equal to the category sum is accepted: with categories of 800 in all, 800 passes and
    // 799 is refused.
    if (value < _set.getTotalCateLimit()) {
        functions::toast(S::current().budget_error_full_must_over_category());
        return Edit::Refused;
    }
    const UserBudget full(budgetCurrentBook().bookId, UserBudget::kFlagTotal, value, UserBudget::buildTypeByFilter(_period),
                          UserBudget::buildTypeInfo(_period), LoginSession::current().loginUserId());
    _set.addFull(full, value);
    _editing = true;
    return Edit::Changed;
}

void BudgetManagePresenterImpl::changePeriod(const DateFilter& period) {
    // _set still shows the old period until the next load arrives, so a doRefresh has to follow.
    // With _userRefresh off that refresh reads the table first.
    _period = period;
    _editing = false;
    _userRefresh = false;
}

namespace {

// The data half of a save: the server, the stored budgets (with the log of a
// cleared period) and the home budget card told, also when the page is closed
// meanwhile. The stored list, none when the server refused or the table did.
QCoro::Task<std::optional<QList<UserBudget>>> budgetSaveWork(QString userId, Book book, DateFilter period,
                                                             QList<UserBudget> budgets) {
    // Everything used here came in by value, because the presenter may be gone before the server
    // answers.
    const APIResult result = co_await BudgetAPI().submit(userId, book.bookId, period, budgetRangeOf(book), budgets);
    std::optional<QList<UserBudget>> saved;
    const auto* list = result.dataAs<QList<UserBudget>>();
    if (!result.isSuccess() || !list) co_return saved;
    try {
        // saved is filled only once the table has taken the list; a false return and an exception
        // both leave it empty, and the caller sees a failed save.
        if (UserBudgetDao().saveBudgetList(book.bookId, period, *list)) saved = *list;
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("Storing the saved budgets failed: ") + QString::fromUtf8(e.what()));
        functions::toast(S::current().common_error_failed());
    }
    if (!saved) co_return saved;
    if (saved->isEmpty()) UserLogDao().insertOrReplace(UserLog::newClearBudgetLog(book, period));
    homeBudgetRefreshProvider().increment();
    co_return saved;
}

}  // namespace

QCoro::Task<bool> BudgetManagePresenterImpl::saveBudget() {
    if (_saving || !isLoggedIn()) co_return false;
    const std::shared_ptr<bool> alive = _alive;
    _saving = true;
    // A copy, since the user may change the period during the wait. The reply then belongs to
    // another period, and the shown set is left alone.
    const DateFilter period = _period;
    const std::optional<QList<UserBudget>> saved = co_await ConfirmedWork::start(
        budgetSaveWork(LoginSession::current().loginUserId(), budgetCurrentBook(), period, _set.budgets));
    // The work has already stored the budgets and told the home card, so a closed page loses
    // nothing by stopping here.
    if (!*alive) co_return saved.has_value();
    _saving = false;
    if (saved && period == _period) {
        // The server's list has neither categories nor spending: the shown
        // set is read back from the table, which has both.
        BudgetSetV2 stored = co_await HomeBudgetLoader().loadFromDB(period, false);
        if (!*alive) co_return true;
        const UserBudget* oldFull = _set.getFullBudget();
        UserBudget* newFull = stored.getFullBudget();
        if (oldFull && newFull) newFull->notBudgetMoney = oldFull->notBudgetMoney;
        _set = std::move(stored);
        _editing = false;
        _userRefresh = true;
    }
    // Reached after a failure as well, so the view can end its waiting state; saved is then none.
    if (_view) _view->onSaveFinished(saved);
    co_return saved.has_value();
}
