/*
 * Turns the page's criteria into searches and lets only the newest matching answer reach the view.
 * A change of date, filters, sort order or books updates _criteria and ends in loadFromLocal(),
 * which passes copies to searchFromLocal(). That coroutine numbers the search, awaits _runner and
 * goes on to _onResult() or _onFailure(), and both drop an answer that _isCurrent() rejects. The
 * shared _alive flag tells a resumed coroutine whether the presenter still exists. Book choices
 * are collected in _chooseBooks and reach _criteria only on confirmation.
 */
#include "search/search_presenter_impl.h"

#include <exception>

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/functions/functions.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger.h"
#include "utils/login_session.h"

namespace {

BookFilter searchStartBooks() {
    const std::optional<Book>& current = BookManager::instance().currentBook();
    if (current) return BookFilter(*current);
    return BookFilter(Book(Book::kDefaultBookId, LoginSession::current().loginUserId()));
}

}  // namespace

const QList<int>& SearchPresenterImpl::loanDebtTypes() {
    static const QList<int> types = {Bill::kTypeDebtBorrow,       Bill::kTypeDebtLend,     Bill::kTypeInterestReceived,
                                     Bill::kTypeInterestPaid,     Bill::kTypeDebtRepay,    Bill::kTypeDebtReceive};
    return types;
}

QCoro::Task<QList<std::shared_ptr<Bill>>> SearchPresenterImpl::searchLocalBills(QString userId, QString keyword,
                                                                               SearchCriteria criteria) {
    // The filters hold plain pointers into criteria, which is taken by value and so lives in the
    // coroutine frame while the query runs. A criterion that is not set becomes a null pointer,
    // and an empty keyword leaves filters.keyword untouched.
    BillSearchFilters filters;
    if (!keyword.isEmpty()) filters.keyword = keyword;
    filters.dateFilter = &criteria.dateFilter;
    filters.moneyFilter = criteria.moneyFilter ? &*criteria.moneyFilter : nullptr;
    filters.typesFilter = &criteria.typesFilter;
    filters.sourceFilter = criteria.sourceFilter ? &*criteria.sourceFilter : nullptr;
    filters.imageFilter = criteria.imageFilter ? &*criteria.imageFilter : nullptr;
    filters.assetsFilter = criteria.assetsFilter ? &*criteria.assetsFilter : nullptr;
    filters.tagsFilter = criteria.tagsFilter ? &*criteria.tagsFilter : nullptr;
    filters.noAssetOnly = criteria.withoutAssets;
    filters.includeSubCategories = criteria.includeSubCategories;
    filters.desc = criteria.sortDesc;
    co_return BillDao().search(userId, criteria.bookFilter, filters);
}

SearchPresenterImpl::SearchPresenterImpl(SearchView* view)
    : _view(view), _runner(&SearchPresenterImpl::searchLocalBills), _result(std::make_unique<RangeBillListMonth>(std::nullopt)) {
    _criteria.bookFilter = searchStartBooks();
}

// Searches still waiting hold their own reference to the flag, so they can read it after this
// object is gone.
SearchPresenterImpl::~SearchPresenterImpl() { *_alive = false; }

QString SearchPresenterImpl::keyword() const {
    if (!_view) return QString();
    // The cut can fall right after a space inside the text, so the result is trimmed again;
    // _isCurrent() compares against this same form.
    return _view->keywordText().trimmed().left(BillDao::kSearchKeywordMaxLength).trimmed();
}

void SearchPresenterImpl::loadFromLocal() {
    // Loading is announced before the search starts, because the answer may arrive without the
    // coroutine suspending; set afterwards, the flag would overwrite the finished state.
    _loading = true;
    _changed();
    const SearchCriteria& c = _criteria;
    searchFromLocal(keyword(), c.dateFilter, c.moneyFilter, c.typesFilter, c.bookFilter, c.sourceFilter, c.imageFilter,
                    c.assetsFilter, c.tagsFilter, c.withoutAssets, c.includeSubCategories, c.sortDesc);
}

// The keyword must already have the form keyword() gives, since _isCurrent() compares the two and
// would drop the answer otherwise. The arguments are taken by value, so later changes to _criteria
// do not reach a search under way.
QCoro::Task<> SearchPresenterImpl::searchFromLocal(QString keyword, DateFilter dateFilter,
                                                   std::optional<MoneyFilter> moneyFilter, TypesFilter typesFilter,
                                                   BookFilter bookFilter, std::optional<SourceFilter> sourceFilter,
                                                   std::optional<ImageFilter> imageFilter,
                                                   std::optional<AssetsFilter> assetsFilter,
                                                   std::optional<TagsFilter> tagsFilter, bool withoutAssets,
                                                   bool includeSubCategories, bool sortDesc) {
    const std::shared_ptr<bool> alive = _alive;
    const qint64 number = ++_searchCount;
    SearchCriteria criteria;
    criteria.dateFilter = std::move(dateFilter);
    criteria.moneyFilter = std::move(moneyFilter);
    criteria.typesFilter = std::move(typesFilter);
    criteria.bookFilter.copy(bookFilter, false);
    criteria.sourceFilter = std::move(sourceFilter);
    criteria.imageFilter = std::move(imageFilter);
    criteria.assetsFilter = std::move(assetsFilter);
    criteria.tagsFilter = std::move(tagsFilter);
    criteria.withoutAssets = withoutAssets;
    criteria.includeSubCategories = includeSubCategories;
    criteria.sortDesc = sortDesc;
    const QString userId = LoginSession::current().loginUserId();
    QList<std::shared_ptr<Bill>> bills;
    bool failed = false;
    try {
        bills = co_await _runner(userId, keyword, std::move(criteria));
    } catch (const std::exception& error) {
        logger::loge(QStringLiteral("search: the query failed: ") + QString::fromUtf8(error.what()));
        failed = true;
    }
    // Must come before any member is touched, as the presenter may have been destroyed during the
    // await. The handler above only notes the failure, so that both outcomes pass this test.
    if (!*alive) co_return;
    if (failed) {
        _onFailure(number, keyword);
        co_return;
    }
    _onResult(number, keyword, sortDesc, std::move(bills));
}

bool SearchPresenterImpl::_isCurrent(qint64 number, const QString& keyword) const {
    // A newer search is on its way, or the box holds another text whose
    // search will follow: this answer is stale.
    return _view && number == _searchCount && keyword == this->keyword();
}

void SearchPresenterImpl::_onResult(qint64 number, const QString& keyword, bool sortDesc,
                                    QList<std::shared_ptr<Bill>> bills) {
    // A stale answer leaves the list, _loading and _failed as they are, for the search that
    // supersedes it to settle.
    if (!_isCurrent(number, keyword)) return;
    // The list is filled and the flags are set before the view is called, since the view may read
    // result() from its callback.
    _result->refreshShared(bills, sortDesc);
    _loading = false;
    _failed = false;
    _view->onGetListFromLocal(keyword, bills);
    _changed();
}

void SearchPresenterImpl::_onFailure(qint64 number, const QString& keyword) {
    if (!_isCurrent(number, keyword)) return;
    // Nothing of an earlier search stays on show as if it were this one's.
    _result->refreshShared({}, _criteria.sortDesc);
    _loading = false;
    _failed = true;
    _view->onSearchFailed(keyword);
    _changed();
}

void SearchPresenterImpl::_changed() {
    if (_view) _view->onSearchStateChanged();
}

void SearchPresenterImpl::onDateFilter(const DateFilter& filter) {
    _criteria.dateFilter = filter;
    loadFromLocal();
}

void SearchPresenterImpl::onMoreFilters(const MoreFilterValues& values) {
    TypesFilter types(false);
    types.types = values.typesFilter.types;
    // 679 stays in the list and the six types it stands for are appended, so a choice of just 679
    // becomes seven entries.
    if (types.contains(kLoanDebtType)) types.types.append(loanDebtTypes());
    _criteria.typesFilter = types;
    // Fills the optional even when no bound is chosen, so moreEntryHighlighted() has to look at
    // the bounds and not just at its presence.
    _criteria.moneyFilter = values.moneyFilter;
    _criteria.sourceFilter = values.sourceFilter;
    _criteria.imageFilter = values.imageFilter;
    _criteria.assetsFilter = values.assetsFilter;
    _criteria.tagsFilter = values.tagsFilter;
    _criteria.withoutAssets = values.withoutAssets;
    _criteria.includeSubCategories = values.includeSubCategories;
    loadFromLocal();
}

bool SearchPresenterImpl::flipSort() {
    if (_loading) return false;
    _criteria.sortDesc = !_criteria.sortDesc;
    loadFromLocal();
    return true;
}

QString SearchPresenterImpl::dateEntryTitle() const { return _criteria.dateFilter.getTitle(true); }

// Source, image, asset and tag filters and the two switches do not count here. A minimum of 0
// does, a maximum of 0 does not.
bool SearchPresenterImpl::moreEntryHighlighted() const {
    const std::optional<MoneyFilter>& money = _criteria.moneyFilter;
    if (money && (money->min >= 0 || money->max > 0)) return true;
    return !_criteria.typesFilter.isAll();
}

bool SearchPresenterImpl::showBooksEntry() {
    const AccountManager& account = AccountManager::instance();
    return account.user().has_value() && account.hasToken();
}

QString SearchPresenterImpl::booksEntryTitle() const {
    const qsizetype count = _criteria.bookFilter.books.size();
    QString title = S::current().book();
    // Three books give "(3)" after the title; none or one gives the plain title.
    if (count >= 2) title += QStringLiteral("(%1)").arg(count);
    return title;
}

QString SearchPresenterImpl::keywordHint() {
    return UserApiConfigs::isTagEnabled() ? S::current().search_input_hint_tags() : S::current().bill_search_hint();
}

// Call this each time the chooser opens: it replaces ticks left from an earlier round that was not
// confirmed.
void SearchPresenterImpl::startChooseBook() { _chooseBooks.copy(_criteria.bookFilter, false); }

void SearchPresenterImpl::toggleChooseBook(const Book& book) { _chooseBooks.toggle(book); }

void SearchPresenterImpl::setChooseBooks(const QList<Book>& books) {
    _chooseBooks.books.clear();
    for (const Book& book : books) _chooseBooks.addBook(book);
}

bool SearchPresenterImpl::confirmChooseBook() {
    // An empty choice is refused before _criteria is touched, so the last confirmed books stay in
    // force.
    if (_chooseBooks.isEmpty()) {
        functions::toast(S::current().filter_error_choose_book());
        return false;
    }
    _criteria.bookFilter.copy(_chooseBooks, false);
    loadFromLocal();
    return true;
}
