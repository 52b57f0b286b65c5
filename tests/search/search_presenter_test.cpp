// The bill search through its presenter on a real database file: what a
// keyword finds, the amount and type criteria and the filter bar's
// highlight, the books searched, which of several overlapping searches is
// shown, and a query that fails.
#include <gtest/gtest.h>

#include <QSet>
#include <chrono>

#include <qcoro/qcorotimer.h>

#include "account/account_manager.h"
#include "bean/book.h"
#include "bean/category.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/tag_dao.h"
#include "database/db_test_support.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "search/search_presenter_impl.h"
#include "support/qt_printers.h"
#include "support/recording_toasts.h"
#include "support/test_home.h"
#include "utils/clock.h"

namespace {

using namespace std::chrono_literals;

// login() signs in as this user and searchBill() stamps the same id on bills by default. The two
// must agree, because a bill under another user's id in the default book is not found.
const QString kSearchUser = QStringLiteral("s1");
// Any id other than Book::kDefaultBookId works here. Bills in this book stay out of a result until
// the book is part of the criteria.
constexpr qint64 kSharedBook = 7;

// A view that keeps what the presenter tells it.
class FakeSearchView : public SearchView {
public:
    // The presenter reads the box through this call, so setting text without starting a search
    // stands for typing while an earlier search is still running.
    QString keywordText() const override { return text; }
    // Keeps only the ids, in the order they were handed over, next to the keyword the presenter
    // says it searched for. An empty list still adds an entry, which keeps "nothing found" apart
    // from "not delivered".
    void onGetListFromLocal(const QString& keyword, const QList<std::shared_ptr<Bill>>& bills) override {
        QList<qint64> ids;
        for (const auto& b : bills) ids.append(b->id);
        delivered.append({keyword, ids});
    }
    void onSearchFailed(const QString& keyword) override { failures.append(keyword); }
    void onSearchStateChanged() override { ++changes; }

    QString text;
    QList<std::pair<QString, QList<qint64>>> delivered;
    QStringList failures;
    // Compared before and after the presenter is destroyed, to show that a late answer no longer
    // reaches the view.
    int changes = 0;
};

// Builds a synced bill without a category: no category in these tests has id 0, so such a bill can
// match only by its own fields. Tests override the few fields they are about.
Bill searchBill(qint64 id, double money, const QString& remark = QString(), int type = Bill::kTypeSpend,
                qint64 book = Book::kDefaultBookId, const QString& user = kSearchUser) {
    Bill b;
    b.id = id;
    b.userid = user;
    b.type = type;
    b.money = money;
    b.remark = remark;
    b.bookId = book;
    b.cateid = 0;
    b.status = Bill::kStatusSynced;
    // The id sets the age: bill 1 is at 13:00 on 1 March 2024, bill 2 at 14:00, and so on. A
    // higher id is therefore newer, which the sort test relies on.
    b.time = QDateTime(QDate(2024, 3, 1), QTime(12, 0)).toSecsSinceEpoch() + id * 3600;
    return b;
}

// Runs each test on the database of DbFixture, with the process-wide managers reset around it. The
// presenter lives in the test body and points at the view here, so it is gone before the view is
// destroyed.
class SearchPresenterTest : public dbtest::DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        // These stores outlive a single test, so they are cleared before KV::init() and a login,
        // book or switch from an earlier test cannot decide what this one finds.
        KV::resetForTests();
        UserApiConfigs::resetForTests();
        AccountManager::resetForTests();
        BookManager::resetForTests();
        EventBus::resetForTests();
        KV::init();
        // The tests compare whole English texts, such as toasts, titles and the keyword hint, so
        // the language has to be fixed.
        S::load(AppLocale(QStringLiteral("en")));
        // Freezes the time at 15 June 2024, 10:00. The titles "Current month" for June 2024 and
        // "2023~2024" for two years hold only on such a date.
        zelto::clock::setForTests([] { return QDateTime(QDate(2024, 6, 15), QTime(10, 0)).toMSecsSinceEpoch(); });
        ToastSink::install(&toasts);
    }
    void TearDown() override {
        // The installed sink is a member of this fixture, so the global pointer is cleared before
        // the member goes away.
        ToastSink::install(nullptr);
        zelto::clock::setForTests(nullptr);
        AccountManager::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        KV::resetForTests();
        DbFixture::TearDown();
    }

    // Called before makePresenter(), so the user is already known when the books are initialised.
    // A failing ASSERT here leaves only this function, and the calling test carries on.
    static void login() {
        User user;
        user.id = kSearchUser;
        user.time = 1600000000;
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
    }
    // Copies each bill into the shared pointers that BillDao takes. Tests call it before
    // makePresenter(), so the rows are there from the first search on.
    static void save(const QList<Bill>& bills) {
        BillDao::List list;
        for (const Bill& b : bills) list.append(std::make_shared<Bill>(b));
        BillDao().saveAll(list);
    }
    // A presenter bound to the view, its books set up as a new page has them.
    std::unique_ptr<SearchPresenterImpl> makePresenter() {
        // The books come first because the presenter's criteria hold a book from the start: a test
        // reads bookFilter.ids() without having chosen anything.
        BookManager::instance().init();
        return std::make_unique<SearchPresenterImpl>(&view);
    }
    // Types the text and runs the search the box reports.
    QList<qint64> searchFor(SearchPresenterImpl& presenter, const QString& text) {
        // The text must be set before the search starts, because the presenter takes the keyword
        // from the view and not from an argument.
        view.text = text;
        // With the real query or a runner that does not suspend, the search is over when this call
        // returns, so the result can be read at once. With a runner that sleeps, use
        // loadFromLocal() and wait() instead.
        presenter.loadFromLocal();
        return resultIds(presenter);
    }
    // Sorts the ids so that an expected list does not depend on the sort direction. Tests about
    // order read billAt() directly.
    static QList<qint64> resultIds(const SearchPresenterImpl& presenter) {
        QList<qint64> ids;
        for (qsizetype i = 0; i < presenter.result().billCount(); ++i) ids.append(presenter.result().billAt(i).id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Runs the event loop while it waits, so the timers of suspended runners can fire. Blocking
    // the thread would hold them back.
    static void wait(std::chrono::milliseconds ms) { QCoro::waitFor(QCoro::sleepFor(ms)); }

    FakeSearchView view;
    RecordingToastSink toasts;
};

// Each bill is there for one rule, and several are decoys that a looser match would bring in.
TEST_F(SearchPresenterTest, KeywordsMatchAmountsNamesAndRemarksLiterally) {
    login();
    Category taxi(QStringLiteral("Taxi"), 0);
    taxi.id = 40;
    taxi.userid = kSearchUser;
    taxi.bookId = Book::kDefaultBookId;
    taxi.level = 1;
    taxi.parentId = -1;
    CategoryDao().saveAll({std::make_shared<Category>(taxi)});
    // The ride has no remark, so "taxi" can find it only by the name of category 40, and "12.5"
    // only by its amount.
    Bill ride = searchBill(1, 12.5);
    ride.cateid = 40;
    // Bill 2 costs 3, so "-3" would find it too if the sign were dropped; only the remark of bill
    // 9 holds "-3". Bill 8 has the amount 0 but no digit in its remark, so "0" finds just the
    // "100% sure" of bill 3. Bill 10 names the wildcards without containing them and would turn up
    // if "%" or "_" matched anything.
    save({ride, searchBill(2, 3, QStringLiteral("paid 12.5 cash")), searchBill(3, 4, QStringLiteral("100% sure")),
          searchBill(4, 5, QStringLiteral("under_score")), searchBill(5, 6, QStringLiteral("it's mine")),
          searchBill(6, 7, QStringLiteral("a/b")), searchBill(7, 8, QString::fromUtf8("ÄPFEL market")),
          searchBill(8, 0, QStringLiteral("zero")), searchBill(9, 3, QStringLiteral("x-3y")),
          searchBill(10, 9, QStringLiteral("percent and underscore"))});
    const auto presenter = makePresenter();
    const QList<qint64> everything = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    struct Case {
        const char* keyword;
        QList<qint64> ids;
    } cases[] = {
        {"12.5", {1, 2}},         // the amount and the remark
        {"0", {3}},               // no amount, only the remark's digit
        {"-3", {9}},              // no amount, only the remark
        {"   ", everything},      // spaces only: no keyword
        {"", everything},
        {"%", {3}},
        {"_", {4}},
        {"'", {5}},
        {"/", {6}},
        {"äpfel", {7}},           // case folded beyond ASCII in remarks
        {"taxi", {1}},            // the category's name
        {"  under_score ", {4}},  // trimmed
        {"nothing like it", {}},
    };
    // One presenter serves all the cases, so each result also has to replace the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(searchFor(*presenter, QString::fromUtf8(c.keyword)), c.ids);
        EXPECT_FALSE(presenter->loading());
        ASSERT_FALSE(view.delivered.isEmpty());
        // The view is told the trimmed keyword: "  under_score " arrives as "under_score", and
        // spaces alone arrive as an empty string.
        EXPECT_EQ(view.delivered.last().first, QString::fromUtf8(c.keyword).trimmed());
    }
}

// Keywords a person does not type: a paste of the whole field (longer than
// SQLite's pattern limit once escaped), LIKE's own characters, and letters
// whose case differs beyond ASCII, which names match as remarks do.
TEST_F(SearchPresenterTest, HostileKeywordsSearchWithoutFailing) {
    login();
    // With this switch on the keyword hint mentions tags as well, and the last case below searches
    // for a tag's name.
    UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 1);
    // A parent of -1 makes a top category on level 1; any other parent makes a subcategory on
    // level 2.
    const auto category = [](qint64 id, const QString& name, qint64 parent = -1) {
        Category c(name, 0);
        c.id = id;
        c.userid = kSearchUser;
        c.bookId = Book::kDefaultBookId;
        c.level = parent == -1 ? 1 : 2;
        c.parentId = parent;
        return std::make_shared<Category>(c);
    };
    // Latte lies under Café, so "café" finds the bills of both, 1 and 2, while "lATTE" finds only
    // bill 2.
    CategoryDao().saveAll({category(41, QString::fromUtf8("Café")), category(42, QStringLiteral("Latte"), 41),
                           category(43, QStringLiteral("50% off")), category(44, QStringLiteral("a_b"))});
    Tag taxi;
    taxi.id = QStringLiteral("t1");
    taxi.name = QStringLiteral("Taxi");
    taxi.userid = kSearchUser;
    TagDao().saveAll({std::make_shared<Tag>(taxi)});
    // Bill 5 carries exactly this remark. Taken as wildcards, the same keyword would match far
    // more than that one bill.
    const QString percents(BillDao::kSearchKeywordMaxLength, QLatin1Char('%'));
    QString longRemark;
    while (longRemark.size() < BillDao::kSearchKeywordMaxLength) longRemark += QString::fromUtf8("Überweisung [x]_1 ");
    // Cuts the repeated phrase to exactly the keyword limit, so a longer paste that begins with it
    // is cut back to the same text. The cut must not fall just after a space, or the trimmed
    // keyword would differ from longRemark; the phrase is 18 characters long, so a limit that is a
    // multiple of 18 would do that.
    longRemark.truncate(BillDao::kSearchKeywordMaxLength);
    const auto inCategory = [](qint64 id, qint64 cateId) {
        Bill b = searchBill(id, 1);
        b.cateid = cateId;
        return b;
    };
    Bill tagged = searchBill(7, 1);
    // The extra part is optional and has to exist before the tag ids can be set through it.
    tagged.extra = BillExtra();
    tagged.extra->tagIDs = QStringList{QStringLiteral("t1")};
    // Bill 8, "axb", is the decoy for "a_b": an underscore read as a wildcard would find it beside
    // the category of bill 4.
    save({inCategory(1, 41), inCategory(2, 42), inCategory(3, 43), inCategory(4, 44), searchBill(5, 1, percents),
          searchBill(6, 1, QString::fromUtf8("äpfel")), tagged, searchBill(8, 1, QStringLiteral("axb")),
          searchBill(9, 1, longRemark)});
    const auto presenter = makePresenter();

    struct Case {
        const char* name;
        QString keyword;
        QList<qint64> ids;
        QString searched;  // the keyword the search ran for; empty: the keyword itself
    };
    // The third case needs trimming after the cut. Its 604 characters are "axb", 600 spaces and a
    // "y"; the cut removes the "y", and only then do the spaces stand at the end and fall away,
    // leaving "axb".
    const Case cases[] = {
        {"a paste of the whole field, all wildcards", QString(32767, QLatin1Char('%')), {5}, percents},
        {"a long remark pasted with more after it", longRemark + QString(32767 - 500, QLatin1Char('x')), {9}, longRemark},
        {"a paste cut where it ends in spaces", QStringLiteral("axb") + QString(600, QLatin1Char(' ')) + QStringLiteral("y"),
         {8}, QStringLiteral("axb")},
        {"a wildcard in a name and a remark", QStringLiteral("%"), {3, 5}},
        {"a percent sign after digits", QStringLiteral("50%"), {3}},
        {"an underscore is no wildcard", QStringLiteral("a_b"), {4}},
        {"brackets, a slash and a quote", QStringLiteral("[x]_1"), {9}},
        {"escape and quote characters alone", QStringLiteral("/'&()"), {}},
        {"a category name in capitals beyond ASCII", QString::fromUtf8("CAFÉ"), {1, 2}},
        {"the same in small letters", QString::fromUtf8("café"), {1, 2}},
        {"an accent is not dropped", QStringLiteral("CAFE"), {}},
        {"a subcategory's own name", QStringLiteral("lATTE"), {2}},
        {"a remark in capitals beyond ASCII", QString::fromUtf8("ÄPFEL"), {6}},
        {"a tag's name", QStringLiteral("TAXI"), {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(searchFor(*presenter, c.keyword), c.ids);
        EXPECT_FALSE(presenter->failed());
        EXPECT_FALSE(presenter->loading());
        ASSERT_FALSE(view.delivered.isEmpty());
        EXPECT_EQ(view.delivered.last().first, c.searched.isEmpty() ? c.keyword : c.searched);
        EXPECT_LE(view.delivered.last().first.size(), BillDao::kSearchKeywordMaxLength);
    }
    // Covers all the cases at once: those with no match must arrive as an empty list and not as a
    // failure.
    EXPECT_TRUE(view.failures.isEmpty());
}

// A range and the highlight are judged separately, so a row can highlight the entry although its
// range excludes no bill.
TEST_F(SearchPresenterTest, AmountRangesFilterAndHighlightTheMoreEntry) {
    login();
    save({searchBill(1, 0), searchBill(2, 10), searchBill(3, 20), searchBill(4, 50)});
    const auto presenter = makePresenter();
    EXPECT_FALSE(presenter->moreEntryHighlighted());
    // A value of -1 leaves that end open. A maximum of 0 drops the whole amount condition, even
    // beside a minimum: {20, 0} finds all four bills, yet the minimum of 20 still highlights the
    // entry. Without a minimum, {-1, 0} does not.
    struct Case {
        double min;
        double max;
        QList<qint64> ids;
        bool highlighted;
    } cases[] = {
        {20, -1, {3, 4}, true},         // at least the minimum
        {-1, 20, {1, 2, 3}, true},      // at most the maximum
        {20, 20, {3}, true},            // exactly
        {10, 20, {2, 3}, true},         // both ends included
        {20, 0, {1, 2, 3, 4}, true},    // no amount condition, still highlighted
        {0, -1, {1, 2, 3, 4}, true},    // a minimum of 0 alone
        {-1, 0, {1, 2, 3, 4}, false},   // a maximum of 0 alone
        {-1, -1, {1, 2, 3, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " ~ " << c.max);
        MoreFilterValues values;
        values.moneyFilter.min = c.min;
        values.moneyFilter.max = c.max;
        // Applies the values and searches straight away, so the ids can be read without another
        // loadFromLocal().
        presenter->onMoreFilters(values);
        EXPECT_EQ(resultIds(*presenter), c.ids);
        EXPECT_EQ(presenter->moreEntryHighlighted(), c.highlighted);
    }
}

// There is one bill for each of the six types the choice stands for, with a spend bill (1) and an
// income bill (8) that must stay out.
TEST_F(SearchPresenterTest, LoanDebtSearchesTheDebtLoanAndInterestTypes) {
    login();
    save({searchBill(1, 5, {}, Bill::kTypeSpend), searchBill(2, 5, {}, Bill::kTypeDebtBorrow),
          searchBill(3, 5, {}, Bill::kTypeDebtLend), searchBill(4, 5, {}, Bill::kTypeInterestReceived),
          searchBill(5, 5, {}, Bill::kTypeInterestPaid), searchBill(6, 5, {}, Bill::kTypeDebtRepay),
          searchBill(7, 5, {}, Bill::kTypeDebtReceive), searchBill(8, 5, {}, Bill::kTypeIncome)});
    const auto presenter = makePresenter();
    MoreFilterValues values;
    values.typesFilter.add(SearchPresenterImpl::kLoanDebtType);
    presenter->onMoreFilters(values);
    // The single type added above has become a list of seven. QList compares in order, so a
    // changed order fails here too.
    EXPECT_EQ(presenter->criteria().typesFilter.types, (QList<int>{679, 6, 7, 11, 10, 9, 4}));
    EXPECT_EQ(resultIds(*presenter), (QList<qint64>{2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(presenter->moreEntryHighlighted());

    // A plain type replaces the widened set on the next Confirm.
    values.typesFilter.add(Bill::kTypeIncome);
    presenter->onMoreFilters(values);
    // No part of the widened list may remain, or bills 2 to 7 would still be found beside bill 8.
    EXPECT_EQ(presenter->criteria().typesFilter.types, QList<int>{1});
    EXPECT_EQ(resultIds(*presenter), QList<qint64>{8});
}

TEST_F(SearchPresenterTest, LoggedOutOnlyTheCurrentBookIsSearched) {
    // Bill 1 has both the default book and the empty user id of a logged-out session. Bill 2
    // differs only in its book and bill 3 only in its user, so each condition is tested alone.
    save({searchBill(1, 5, {}, 0, Book::kDefaultBookId, QString()), searchBill(2, 5, {}, 0, kSharedBook, QString()),
          searchBill(3, 5, {}, 0, Book::kDefaultBookId, QStringLiteral("someone"))});
    const auto presenter = makePresenter();
    EXPECT_FALSE(SearchPresenterImpl::showBooksEntry());
    EXPECT_EQ(presenter->criteria().bookFilter.ids(), QList<qint64>{Book::kDefaultBookId});
    EXPECT_EQ(searchFor(*presenter, QString()), QList<qint64>{1});
}

TEST_F(SearchPresenterTest, TheBookChooserRefusesAnEmptyChoiceAndSearchesTheChosenBooks) {
    login();
    // This book is never stored; it reaches the presenter only through the chooser calls. Its bill
    // belongs to "owner", so finding it later shows that a chosen book also brings in bills of
    // another user.
    Book shared(kSharedBook, QStringLiteral("owner"));
    shared.name = QStringLiteral("Family");
    save({searchBill(1, 5), searchBill(2, 5, {}, 0, kSharedBook, QStringLiteral("owner"))});
    const auto presenter = makePresenter();
    ASSERT_TRUE(SearchPresenterImpl::showBooksEntry());
    // Kept to show that the refused choice below leaves the criteria as they were.
    const QList<qint64> start = presenter->criteria().bookFilter.ids();
    EXPECT_EQ(presenter->booksEntryTitle(), QStringLiteral("Books"));
    EXPECT_EQ(searchFor(*presenter, QString()), QList<qint64>{1});

    // "Select all" ticks every book, a second one clears them: Confirm refuses.
    presenter->startChooseBook();
    presenter->setChooseBooks({*BookManager::instance().currentBook(), shared});
    presenter->setChooseBooks({});
    // Read just before the refusal, so an equal count afterwards proves that no search was
    // started.
    const qint64 searches = presenter->searchCount();
    EXPECT_FALSE(presenter->confirmChooseBook());
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Please select at least one account book")});
    EXPECT_EQ(presenter->criteria().bookFilter.ids(), start);
    EXPECT_EQ(presenter->searchCount(), searches);

    // Ticking one book after the other searches both.
    presenter->toggleChooseBook(*BookManager::instance().currentBook());
    // The refused working copy is still open and empty, so the two toggles add a book each.
    // Confirming then searches at once, and the result is read without a reload.
    presenter->toggleChooseBook(shared);
    EXPECT_TRUE(presenter->confirmChooseBook());
    EXPECT_EQ(presenter->criteria().bookFilter.ids().size(), 2);
    EXPECT_EQ(presenter->booksEntryTitle(), QStringLiteral("Books(2)"));
    EXPECT_EQ(resultIds(*presenter), (QList<qint64>{1, 2}));

    // The working copy is the page's only after Confirm.
    presenter->startChooseBook();
    // The new working copy starts from the confirmed books, so this toggle unticks the shared one.
    // Without a Confirm the criteria still hold both.
    presenter->toggleChooseBook(shared);
    EXPECT_EQ(presenter->criteria().bookFilter.ids().size(), 2);
}

TEST_F(SearchPresenterTest, OnlyTheNewestSearchForTheBoxTextIsShown) {
    login();
    const auto presenter = makePresenter();
    // Each search answers with its own bill after its own delay: the first
    // one takes longest.
    int calls = 0;
    presenter->setRunner([&calls](QString, QString, SearchCriteria) -> QCoro::Task<QList<std::shared_ptr<Bill>>> {
        // The number is taken before the wait, because a second call raises the shared counter
        // while the first one is suspended.
        const int call = ++calls;
        co_await QCoro::sleepFor(call == 1 ? 80ms : 10ms);
        co_return QList<std::shared_ptr<Bill>>{std::make_shared<Bill>(searchBill(call, 1))};
    });
    view.text = QStringLiteral("taxi");
    presenter->loadFromLocal();
    EXPECT_TRUE(presenter->loading());
    // A filter change while the first search runs.
    presenter->onDateFilter(DateFilter::newYearFilter(2024));
    // Longer than the 80 ms of the first search, so its late answer has come in and would be seen
    // if it were shown.
    wait(150ms);
    EXPECT_EQ(resultIds(*presenter), QList<qint64>{2});
    // Both searches ran for "taxi", so comparing the text alone would have let the first answer
    // through as well.
    ASSERT_EQ(view.delivered.size(), 1);
    EXPECT_EQ(view.delivered.first().second, QList<qint64>{2});
    EXPECT_FALSE(presenter->loading());

    // A result for a text no longer in the box is dropped and loading stays
    // until the search for the new text arrives.
    calls = 1;  // the next search is quick
    presenter->loadFromLocal();
    // Changes the box without starting a search, so the running search answers after 10 ms for a
    // text that is no longer there.
    view.text = QStringLiteral("taxi rides");
    wait(50ms);
    EXPECT_TRUE(presenter->loading());
    EXPECT_EQ(view.delivered.size(), 1);
    presenter->loadFromLocal();
    wait(50ms);
    EXPECT_FALSE(presenter->loading());
    EXPECT_EQ(view.delivered.last().first, QStringLiteral("taxi rides"));
}

TEST_F(SearchPresenterTest, AResultArrivingAfterThePageEndedIsDropped) {
    login();
    auto presenter = makePresenter();
    // Without captures: the runner outlives the presenter that held it.
    static bool answered;
    // A static keeps its value when the test is repeated in one process, so it is cleared each
    // time.
    answered = false;
    presenter->setRunner([](QString, QString, SearchCriteria) -> QCoro::Task<QList<std::shared_ptr<Bill>>> {
        co_await QCoro::sleepFor(20ms);
        answered = true;
        co_return QList<std::shared_ptr<Bill>>{std::make_shared<Bill>(searchBill(1, 1))};
    });
    presenter->loadFromLocal();
    // Taken after the search has started, since starting one may already notify the view.
    const int changes = view.changes;
    // Destroys the presenter while the runner sleeps, which is the moment this test is about.
    presenter.reset();
    wait(60ms);
    // Proves that the runner did finish. Without this check an empty delivered list could simply
    // mean that no answer had come yet.
    EXPECT_TRUE(answered);
    EXPECT_TRUE(view.delivered.isEmpty());
    EXPECT_EQ(view.changes, changes);
}

TEST_F(SearchPresenterTest, TheSortIconIsIgnoredWhileLoading) {
    login();
    save({searchBill(1, 5), searchBill(2, 6)});
    const auto presenter = makePresenter();
    bool slow = true;
    // Delays only the start and then runs the real query, so the order of the bills is the real
    // one. The flag is read once per search, so clearing it affects the next search.
    presenter->setRunner([&slow](QString user, QString keyword, SearchCriteria c) -> QCoro::Task<QList<std::shared_ptr<Bill>>> {
        if (slow) co_await QCoro::sleepFor(30ms);
        co_return co_await SearchPresenterImpl::searchLocalBills(user, keyword, c);
    });
    presenter->loadFromLocal();
    ASSERT_TRUE(presenter->loading());
    const qint64 searches = presenter->searchCount();
    // While loading, the tap returns false, keeps the direction and starts no search; the next two
    // checks cover the last two.
    EXPECT_FALSE(presenter->flipSort());
    EXPECT_TRUE(presenter->criteria().sortDesc);
    EXPECT_EQ(presenter->searchCount(), searches);
    wait(80ms);
    ASSERT_FALSE(presenter->loading());
    EXPECT_EQ(presenter->result().billAt(0).id, 2);  // newest first

    slow = false;
    // With the delay off the new search is over when flipSort() returns, so the reversed order can
    // be read right away.
    EXPECT_TRUE(presenter->flipSort());
    EXPECT_FALSE(presenter->criteria().sortDesc);
    EXPECT_EQ(presenter->result().billAt(0).id, 1);
}

TEST_F(SearchPresenterTest, AFailedQueryIsReportedAsFailedNotAsNoResult) {
    login();
    save({searchBill(1, 5)});
    const auto presenter = makePresenter();
    EXPECT_EQ(searchFor(*presenter, QString()), QList<qint64>{1});
    EXPECT_FALSE(presenter->failed());
    // The provider's connection is closed first so that it holds no lock on the file when the
    // table is dropped through the path.
    DBProvider::db().close();
    dbtest::exec(dbPath(), QStringLiteral("DROP TABLE user_bill;"));
    // The successful search above has already delivered a list, so the check compares counts
    // instead of expecting none.
    const qsizetype delivered = view.delivered.size();
    // The earlier result does not stay on show as this search's.
    EXPECT_TRUE(searchFor(*presenter, QStringLiteral("taxi")).isEmpty());
    EXPECT_FALSE(presenter->loading());
    EXPECT_TRUE(presenter->failed());
    EXPECT_EQ(view.failures, QStringList{QStringLiteral("taxi")});
    EXPECT_EQ(view.delivered.size(), delivered) << "no empty list is handed over as the result";

    // A later search that succeeds clears the failure.
    presenter->setRunner([](QString, QString, SearchCriteria) -> QCoro::Task<QList<std::shared_ptr<Bill>>> {
        co_return QList<std::shared_ptr<Bill>>{std::make_shared<Bill>(searchBill(2, 1))};
    });
    // The table is still gone, so this success comes from the replaced runner. It has to clear the
    // failed state without adding a second failure.
    EXPECT_EQ(searchFor(*presenter, QStringLiteral("taxi")), QList<qint64>{2});
    EXPECT_FALSE(presenter->failed());
    EXPECT_EQ(view.failures.size(), 1);
}

TEST_F(SearchPresenterTest, TheFilterBarTitlesFollowTheCriteria) {
    const auto presenter = makePresenter();
    EXPECT_EQ(presenter->dateEntryTitle(), QStringLiteral("All"));
    presenter->onDateFilter(DateFilter::create(2024, 6));
    EXPECT_EQ(presenter->dateEntryTitle(), QStringLiteral("Current month"));
    DateFilter twoYears;
    // Counts back from the frozen clock: in June 2024 the two years are 2023 and 2024.
    twoYears.convertThis2Year();
    presenter->onDateFilter(twoYears);
    EXPECT_EQ(presenter->dateEntryTitle(), QStringLiteral("2023~2024"));
    EXPECT_EQ(SearchPresenterImpl::keywordHint(), QStringLiteral("Search: category, remark, amount"));
    // The hint is built anew on each call, so the switch changes its text without a new presenter.
    UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 1);
    EXPECT_EQ(SearchPresenterImpl::keywordHint(), QStringLiteral("Keywords(category, remark, amount, tags)"));
}

}  // namespace
