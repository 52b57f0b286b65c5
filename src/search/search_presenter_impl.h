#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "bean/billlist/range_bill_lists.h"
#include "search/search_contract.h"

// The bill search: the criteria of the page, one search of the local
// database per change, and the newest search's bills grouped by month with
// their sums. Searches are numbered; a result is shown only when it belongs
// to the newest search and to the keyword that stands in the box, so an
// older search finishing last never replaces a newer list. A failed search
// ends the loading state with an empty list and is reported to the view as
// failed. The keyword is at most BillDao::kSearchKeywordMaxLength
// characters.
class SearchPresenterImpl : public SearchPresenter {
public:
    // The bill type of the "Loan Debt" choice, and the types it stands for.
    static constexpr int kLoanDebtType = 679;
    static const QList<int>& loanDebtTypes();

    // Runs the query of one search; the default reads BillDao::search.
    using Runner =
        std::function<QCoro::Task<QList<std::shared_ptr<Bill>>>(QString userId, QString keyword, SearchCriteria criteria)>;
    static QCoro::Task<QList<std::shared_ptr<Bill>>> searchLocalBills(QString userId, QString keyword,
                                                                       SearchCriteria criteria);

    // Starts with the current book of BookManager (the local default book
    // when there is none).
    explicit SearchPresenterImpl(SearchView* view = nullptr);
    ~SearchPresenterImpl() override;
    SearchPresenterImpl(const SearchPresenterImpl&) = delete;
    SearchPresenterImpl& operator=(const SearchPresenterImpl&) = delete;

    // Forgets the view; results arriving later are dropped.
    void detachView() { _view = nullptr; }
    void setRunner(Runner runner) { _runner = std::move(runner); }

    const SearchCriteria& criteria() const { return _criteria; }
    const RangeBillListMonth& result() const { return *_result; }
    bool loading() const { return _loading; }
    // Whether the newest search shown failed.
    bool failed() const { return _failed; }
    // The box's text, trimmed and cut to the longest keyword: the keyword a
    // search runs for.
    QString keyword() const;
    // How many searches were started.
    qint64 searchCount() const { return _searchCount; }

    // Starts a search with the keyword and the criteria as they stand and
    // does not wait for it.
    void loadFromLocal();
    QCoro::Task<> searchFromLocal(QString keyword, DateFilter dateFilter, std::optional<MoneyFilter> moneyFilter,
                                  TypesFilter typesFilter, BookFilter bookFilter,
                                  std::optional<SourceFilter> sourceFilter, std::optional<ImageFilter> imageFilter,
                                  std::optional<AssetsFilter> assetsFilter, std::optional<TagsFilter> tagsFilter,
                                  bool withoutAssets, bool includeSubCategories, bool sortDesc) override;

    // The date panel handed over a period: search again.
    void onDateFilter(const DateFilter& filter);
    // The more-filters panel confirmed: take its values ("Loan Debt" widened
    // to the debt, loan and interest types) and search again.
    void onMoreFilters(const MoreFilterValues& values);
    // The summary's sort icon: flips the order and searches again; false,
    // with nothing changed, while a search runs.
    bool flipSort();

    // --- the filter bar -------------------------------------------------------
    QString dateEntryTitle() const;
    // An amount bound or a bill type is chosen.
    bool moreEntryHighlighted() const;
    // The Books entry shows while a user (record and token) is logged in.
    static bool showBooksEntry();
    // "Books", with the number of chosen books from two on.
    QString booksEntryTitle() const;
    // The keyword box's hint (with tags while tags are on).
    static QString keywordHint();

    // --- the book chooser -----------------------------------------------------
    // A working copy of the chosen books, changed by the chooser's taps.
    void startChooseBook();
    const BookFilter& chooseBooks() const { return _chooseBooks; }
    void toggleChooseBook(const Book& book);
    // "Select all" ticked these books (none: every tick was cleared).
    void setChooseBooks(const QList<Book>& books);
    // Takes the working books and searches again; with none chosen it shows
    // "Please select at least one account book", keeps the choice and gives
    // false.
    bool confirmChooseBook();

private:
    // Whether a search's answer is the one to show: the newest search, for
    // the keyword in the box.
    bool _isCurrent(qint64 number, const QString& keyword) const;
    void _onResult(qint64 number, const QString& keyword, bool sortDesc, QList<std::shared_ptr<Bill>> bills);
    void _onFailure(qint64 number, const QString& keyword);
    void _changed();

    SearchView* _view;
    Runner _runner;
    SearchCriteria _criteria;
    std::unique_ptr<RangeBillListMonth> _result;
    BookFilter _chooseBooks;
    bool _loading = false;
    bool _failed = false;
    qint64 _searchCount = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
