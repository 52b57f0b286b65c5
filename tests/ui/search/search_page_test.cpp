// The search page in a window on a real database: the first search, typing
// a keyword, the filter bar and its two panels, the book chooser, the
// events that search again, keyboard use, the summary card (here and on the
// import batch page) and the pictures in the four looks.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

#include "account/account_manager.h"
#include "asset/asset_list_presenter_impl.h"
#include "bean/category.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "search/search_presenter_impl.h"
#include "bean/billlist/abs_bill_group.h"
#include "core/locale/language_manager.h"
#include "ui/base/language_applier.h"
#include "ui/base/language_choice_of.h"
#include "utils/date_time_extension.h"
#include "support/asset_fixtures.h"
#include "support/qt_printers.h"
#include "support/recording_toasts.h"
#include "support/test_home.h"
#include "ui/asset/submit/choose_asset_sheet_widget.h"
#include "ui/base/app_pages.h"
#include "ui/bill/bill_list_by_import_pack.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/book/choose/choose_book_sheet.h"
#include "ui/search/bill_list_stat_summary_widget.h"
#include "ui/search/date_filter_panel.h"
#include "ui/search/filter_date_period_button.h"
#include "ui/search/more_filter_panel.h"
#include "ui/search/search_page.h"
#include "ui/search/search_result_list.h"
#include "ui/statistics/stat_top_header.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/picker_fixture.h"
#include "ui/widget/search_widget_in_list.h"

namespace {

// One id for the logged-in user, the category and the bills, so that what the fixture saves
// belongs to the account the page searches for.
const QString kPageUser = QStringLiteral("p1");

// Builds a synced spending or income bill in the default book with category 50, the id SetUp gives
// to Food. The day comes from the id as 3 + id % 20, so it stays between 3 and 22 and is valid in
// every month: bill 11 falls on the 14th, bill 200 on the 3rd. Noon keeps the date well away from
// midnight.
Bill pageBill(qint64 id, double money, const QString& remark, int type = Bill::kTypeSpend, int month = 5) {
    Bill b;
    b.id = id;
    b.userid = kPageUser;
    b.type = type;
    b.money = money;
    b.remark = remark;
    b.bookId = Book::kDefaultBookId;
    b.cateid = 50;
    b.status = Bill::kStatusSynced;
    b.time = QDateTime(QDate(2025, month, 3 + int(id % 20)), QTime(12, 0)).toSecsSinceEpoch();
    return b;
}

// Gives each test a logged-in user, one category and twelve bills, then opens the page through the
// same route helper as the app. Two kinds of waiting are involved: delays.advance moves the
// fixture's delays on without real time passing, as for the pause after typing, while settle
// really waits, because the panels slide in real time. After either one, flush lets the started
// search finish before anything is checked.
class SearchPageTest : public PickerFixture {
protected:
    void SetUp() override {
        PickerFixture::SetUp();
        // The page never calls the server; the book chooser's own refresh
        // goes nowhere.
        qputenv("ZELTO_API_HOST", "http://127.0.0.1:9");
        // The reset comes before KV::init and the login, because it would undo both. It clears
        // what an earlier test in the same process may have left in the shared managers.
        resetAll();
        KV::init();
        User user;
        user.id = kPageUser;
        user.time = 1600000000;
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
        BookManager::instance().init();
        ToastSink::install(&toasts);
        Category food(QStringLiteral("Food"), 0);
        food.id = 50;
        food.userid = kPageUser;
        food.level = 1;
        food.parentId = -1;
        CategoryDao().saveAll({std::make_shared<Category>(food)});
        QList<Bill> bills;
        // The tests count on this mix. Ids 3, 6, 9 and 12 are the four taxi bills, in March; the
        // eight lunch bills are in April (1, 4, 7, 10) and May (2, 5, 8, 11). Ids 5 and 10 are
        // income. Amounts run from 10 to 120.
        for (int i = 1; i <= 12; ++i) {
            const QString remark = i % 3 == 0 ? QStringLiteral("taxi to the airport %1").arg(i) : QStringLiteral("lunch %1").arg(i);
            bills.append(pageBill(i, 10 * i, remark, i % 5 == 0 ? Bill::kTypeIncome : Bill::kTypeSpend, 3 + i % 3));
        }
        save(bills);
    }
    void TearDown() override {
        while (topRoute()) topRoute()->close();
        // The loop also ends when pop refuses, otherwise a page that cannot be popped would keep
        // it running for good. Pages go before the managers are reset, since they still use them.
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
        // The sink is a member of this fixture, so it has to be uninstalled before the fixture is
        // destroyed.
        ToastSink::install(nullptr);
        PickerFixture::TearDown();
        resetAll();
        qunsetenv("ZELTO_API_HOST");
    }
    // These managers are shared by the whole process, so both SetUp and TearDown call this: a test
    // neither inherits state nor leaves any behind. The database is closed too, so that the next
    // test opens its own.
    static void resetAll() {
        AccountManager::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        EventBus::resetForTests();
        DBProvider::db().close();
        KV::resetForTests();
    }
    static void save(const QList<Bill>& bills) {
        BillDao::List list;
        for (const Bill& b : bills) list.append(std::make_shared<Bill>(b));
        BillDao().saveAll(list);
    }
    // Opens the page and lets its first search finish. The delays are not advanced here, so the
    // check on loading also shows that the first search does not wait for the typing pause.
    // Returns null, with a failure recorded, when the current page is not a search page; callers
    // have to check.
    SearchPage* openPage(const QString& keyword = QString()) {
        app_pages::openSearch(window.get(), keyword);
        flush();
        auto* page = qobject_cast<SearchPage*>(nav()->currentPage());
        EXPECT_NE(page, nullptr);
        if (page) {
            EXPECT_FALSE(page->presenter().loading());
        }
        return page;
    }
    // Replaces the whole text, because the first key overwrites the selection, then moves past the
    // pause the box waits for after the last key. Without that step the search would not have
    // started when flush runs.
    void type(SearchPage* page, const QString& text) {
        QLineEdit* field = page->keywordBox()->controller();
        field->selectAll();
        QTest::keyClicks(field, text);
        delays.advance(SearchWidgetInList::kSettleMs);
        flush();
    }
    // Counts what the list shows rather than what the presenter holds. Month headers are rows of
    // the same model and have to be left out: the twelve bills span three months, so the model has
    // more than twelve rows.
    static int billRows(SearchPage* page) {
        int n = 0;
        const BillListModel* bills = page->resultList()->resultModel()->bills();
        for (int i = 0; i < bills->rowCount(); ++i)
            if (!bills->rowAt(i).isGroup()) ++n;
        return n;
    }
    void settle() {
        // The extra 80 ms give the animation's last step time to run, so that visibility is read
        // after the panel has come to rest.
        QTest::qWait(BaseFilterPanelState::kAnimationMs + 80);
        flush();
    }

    TestHome home;
    RecordingToastSink toasts;
};

TEST_F(SearchPageTest, TypingSearchesAndTheListHoldsTheBoxTheSummaryAndTheMonths) {
    SearchPage* page = openPage();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->keywordBox()->controller()->hasFocus());
    EXPECT_EQ(page->presenter().result().billCount(), 12);
    EXPECT_EQ(billRows(page), 12);
    SearchResultListView* list = page->resultList();
    // The first two rows of the list are widgets, not bills: the keyword box and then the summary
    // card. The bills have a model of their own, whose row 0 is shown below these two.
    EXPECT_EQ(list->indexWidget(list->resultModel()->index(0)), page->keywordBox());
    EXPECT_EQ(list->indexWidget(list->resultModel()->index(1)), page->summary());
    EXPECT_TRUE(list->resultModel()->bills()->rowAt(0).isGroup());  // a month header first
    EXPECT_FALSE(page->summary()->isEmptyCard());
    // The trailing space is part of the label's text, so the comparison has to include it.
    EXPECT_EQ(page->summary()->countLabel()->text(), QStringLiteral("12 txns "));
    // The card has its row, as high as the card.
    const QRect summaryRow = list->visualRect(list->resultModel()->index(SearchResultModel::kSummaryRow));
    EXPECT_EQ(summaryRow.height(), page->summary()->heightForWidth(list->viewport()->width()));
    EXPECT_GT(summaryRow.height(), 60);
    EXPECT_EQ(page->summary()->geometry(), summaryRow);
    EXPECT_EQ(page->summary()->cells().size(), 3);
    EXPECT_FALSE(page->emptyHint()->isVisible());
    EXPECT_EQ(page->keywordBox()->controller()->placeholderText(), QStringLiteral("Search: category, remark, amount"));

    type(page, QStringLiteral("taxi"));
    EXPECT_EQ(page->presenter().result().billCount(), 4);
    EXPECT_EQ(billRows(page), 4);
    // The box kept its widget, text and focus through the new result.
    EXPECT_EQ(list->indexWidget(list->resultModel()->index(0)), page->keywordBox());
    EXPECT_EQ(page->keywordBox()->controller()->text(), QStringLiteral("taxi"));
    EXPECT_TRUE(page->keywordBox()->controller()->hasFocus());
    EXPECT_EQ(page->summary()->countLabel()->text(), QStringLiteral("4 txns "));

    type(page, QStringLiteral("no such bill"));
    EXPECT_TRUE(page->summary()->isEmptyCard());
    // With nothing found the card asks for no height, so its row leaves no gap above the hint.
    EXPECT_EQ(page->summary()->heightForWidth(600), 0);
    EXPECT_TRUE(page->emptyHint()->isVisible());
    EXPECT_EQ(page->emptyHint()->titleLabel()->text(), QStringLiteral("No bill data"));

    // The clear icon searches at once with no keyword.
    page->keywordBox()->clear();
    flush();
    EXPECT_EQ(page->presenter().result().billCount(), 12);
}

// A paste longer than a keyword is cut where it went in, with a word that
// says so, and searches for what is left; a search whose query fails says
// it failed instead of showing "No bill data".
TEST_F(SearchPageTest, ALongPasteIsCutWithAWordAndAFailedSearchSaysSo) {
    SearchPage* page = openPage();
    ASSERT_TRUE(page);
    QLineEdit* field = page->keywordBox()->controller();
    const QString limit = QString::number(BillDao::kSearchKeywordMaxLength);
    struct Case {
        const char* name;
        QString before;  // the box's text, the cursor after "ta"
        QString paste;
        QString after;
        bool cut;
    };
    // The first paste goes in between "ta" and "xi". Those four characters stay, so the limit
    // minus four of the 32767 percent signs fit, and the text ends up exactly at the limit. The
    // second paste stays below the limit and gives "ta to thexi" with no toast.
    const Case cases[] = {
        {"a paste of the whole field", QStringLiteral("taxi"), QString(32767, QLatin1Char('%')),
         QStringLiteral("ta") + QString(BillDao::kSearchKeywordMaxLength - 4, QLatin1Char('%')) + QStringLiteral("xi"),
         true},
        {"a paste that fits", QStringLiteral("taxi"), QStringLiteral(" to the"), QStringLiteral("ta to thexi"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.texts.clear();
        field->setText(c.before);
        field->setCursorPosition(2);
        QGuiApplication::clipboard()->setText(c.paste);
        field->paste();
        EXPECT_EQ(field->text(), c.after);
        // The two characters after the cursor are "xi" in both cases, so the expected position is
        // the length less two: in the second case 9 of 11.
        EXPECT_EQ(field->cursorPosition(), c.after.size() - 2) << "the cursor stays after what was put in";
        EXPECT_EQ(toasts.texts, c.cut ? QStringList{QStringLiteral("Keywords are limited to %1 characters; the rest was left out.").arg(limit)}
                                      : QStringList{});
        delays.advance(SearchWidgetInList::kSettleMs);
        flush();
        EXPECT_FALSE(page->presenter().failed());
        EXPECT_EQ(page->presenter().keyword(), c.after);
    }

    // Typing at the limit is refused the same way.
    field->setText(QString(BillDao::kSearchKeywordMaxLength, QLatin1Char('a')));
    // Cleared after setText, so that the one toast expected below can only come from the key
    // press.
    toasts.texts.clear();
    QTest::keyClick(field, Qt::Key_B);
    EXPECT_EQ(field->text(), QString(BillDao::kSearchKeywordMaxLength, QLatin1Char('a')));
    EXPECT_EQ(toasts.texts.size(), 1);

    page->presenter().setRunner([](QString, QString, SearchCriteria) -> QCoro::Task<QList<std::shared_ptr<Bill>>> {
        throw std::runtime_error("database disk image is malformed");
        // This line is not reached, but the co_return makes the lambda a coroutine. The exception
        // is then kept in the task and comes out where the presenter awaits it, as with a real
        // query; without it the lambda would throw at the call itself.
        co_return QList<std::shared_ptr<Bill>>{};
    });
    type(page, QStringLiteral("taxi"));
    EXPECT_TRUE(page->presenter().failed());
    EXPECT_FALSE(page->presenter().loading());
    EXPECT_TRUE(page->summary()->isEmptyCard());
    EXPECT_TRUE(page->emptyHint()->isVisible());
    EXPECT_EQ(page->emptyHint()->titleLabel()->text(), QStringLiteral("The search failed. Please try again."));
    // Puts the real query back. The same keyword has to search again after a failure and take the
    // failure hint away.
    page->presenter().setRunner(&SearchPresenterImpl::searchLocalBills);
    type(page, QStringLiteral("taxi"));
    EXPECT_EQ(page->presenter().result().billCount(), 4);
    EXPECT_FALSE(page->emptyHint()->isVisible());
}

TEST_F(SearchPageTest, TheSortIconFlipsTheOrder) {
    SearchPage* page = openPage();
    ASSERT_TRUE(page);
    // Newest first is the starting order, so this is bill 11 of 14 May. After the flip the first
    // one is bill 3 of 6 March.
    const qint64 newest = page->presenter().result().billAt(0).time;
    page->summary()->sortButton()->click();
    flush();
    EXPECT_FALSE(page->presenter().criteria().sortDesc);
    EXPECT_FALSE(page->summary()->sortDescending());
    EXPECT_LT(page->presenter().result().billAt(0).time, newest);
}

// A language switch searches again for the same keyword, order and
// filters, shows the new result where the list was scrolled to and makes
// the count and the month headers in the new language.
TEST_F(SearchPageTest, ALanguageSwitchKeepsTheKeywordTheOrderAndTheScroll) {
    LanguageProvider::resetForTests();
    LanguageApplier applier;
    // A small window, so that the eight lunch bills do not fit and the list can scroll. The check
    // on the bar's maximum below guards this, since with no range the scroll position would prove
    // nothing.
    openWindow(QSize(420, 560));
    SearchPage* page = openPage();
    ASSERT_TRUE(page);
    type(page, QStringLiteral("lunch"));
    page->summary()->sortButton()->click();
    flush();
    ASSERT_EQ(page->presenter().result().billCount(), 8);
    ASSERT_FALSE(page->presenter().criteria().sortDesc);
    QScrollBar* bar = page->resultList()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    const qint64 oldest = page->presenter().result().billAt(0).time;
    const BillListModel* rows = page->resultList()->resultModel()->bills();
    // Reads the header from the model on each call instead of keeping a pointer, because the
    // search after the switch replaces the groups. It gives null when there are no rows or the
    // first one is not a month header.
    const auto firstHeader = [rows]() -> const BillGroupMonth* {
        return rows->rowCount() > 0 ? dynamic_cast<const BillGroupMonth*>(rows->rowAt(0).group.get()) : nullptr;
    };
    ASSERT_NE(firstHeader(), nullptr);
    const QString englishHeader = firstHeader()->getTitle();

    const LanguageChoice* chinese = languageChoiceOf(QStringLiteral("zh"), QStringLiteral("CN"));
    const LanguageChoice* english = languageChoiceOf(QStringLiteral("en"));
    ASSERT_TRUE(chinese && english);
    ASSERT_TRUE(chooseLanguage(*chinese));
    flush();

    EXPECT_EQ(page->keywordBox()->controller()->text(), QStringLiteral("lunch"));
    EXPECT_EQ(page->presenter().result().billCount(), 8);
    EXPECT_FALSE(page->presenter().criteria().sortDesc);
    EXPECT_EQ(page->presenter().result().billAt(0).time, oldest);
    EXPECT_EQ(bar->value(), scrolled);
    // The count is made again in the new language, not kept from the old result. The text is not
    // ASCII, hence fromUtf8.
    EXPECT_EQ(page->summary()->countLabel()->text(), QString::fromUtf8("共8笔 "));
    ASSERT_NE(firstHeader(), nullptr);
    EXPECT_NE(firstHeader()->getTitle(), englishHeader);
    // The expected title is formatted now, under the new language, from the header's own time, so
    // the test does not spell out a Chinese month.
    EXPECT_EQ(firstHeader()->getTitle(),
              DateTimeExtension::formattedMonth(QDateTime::fromSecsSinceEpoch(firstHeader()->time)));

    ASSERT_TRUE(chooseLanguage(*english));
    flush();
    EXPECT_EQ(firstHeader()->getTitle(), englishHeader);
    EXPECT_EQ(page->summary()->countLabel()->text(), QStringLiteral("8 txns "));
    // The chosen language outlives the page and the window, and other tests compare English texts.
    LanguageProvider::resetForTests();
}

TEST_F(SearchPageTest, TheDatePanelHandsOverAPeriodAndCloses) {
    SearchPage* page = openPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->dateEntry()->text(), QStringLiteral("All"));
    page->dateEntry()->click();
    settle();
    EXPECT_TRUE(page->datePanelOpen());
    EXPECT_TRUE(page->datePanel()->isVisible());
    EXPECT_TRUE(page->outsideArea()->isVisible());
    EXPECT_TRUE(page->dateEntry()->isOpen());
    // The month before the fixed clock's June.
    page->datePanel()->chip(DateFilterChoice::Chip::lastMonth)->click();
    settle();
    EXPECT_FALSE(page->datePanelOpen());
    EXPECT_FALSE(page->datePanel()->isVisible());
    // A chip that names a period applies it with one click and closes the panel; no Confirm is
    // needed. Last month is held as year and month, not as a time range.
    EXPECT_EQ(page->presenter().criteria().dateFilter, DateFilter::create(2025, 5));
    EXPECT_EQ(page->dateEntry()->text(), QStringLiteral("Last month"));
    for (qsizetype i = 0; i < page->presenter().result().billCount(); ++i)
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(page->presenter().result().billAt(i).time).date().month(), 5);

    // A custom range is handed over only by its Confirm chip.
    page->dateEntry()->click();
    settle();
    DateFilterState* panel = page->datePanel();
    // One end alone is not a range, so Confirm stays hidden until the second day is picked. Even
    // then the page keeps searching May until Confirm is clicked.
    panel->onDayPicked(true, QDate(2025, 3, 1));
    EXPECT_FALSE(panel->confirmChip()->isVisible());
    panel->onDayPicked(false, QDate(2025, 4, 30));
    EXPECT_TRUE(panel->confirmChip()->isVisible());
    EXPECT_EQ(page->presenter().criteria().dateFilter, DateFilter::create(2025, 5));
    panel->confirmChip()->click();
    settle();
    EXPECT_TRUE(page->presenter().criteria().dateFilter.isTimeRange());
    EXPECT_EQ(page->dateEntry()->text(), QStringLiteral("Custom Date"));
}

TEST_F(SearchPageTest, TheMorePanelConfirmsItsWorkingSet) {
    SearchPage* page = openPage();
    ASSERT_TRUE(page);
    page->moreEntry()->click();
    settle();
    MoreFilterState* panel = page->morePanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->assetsRow()->isVisible());  // logged in, assets on
    EXPECT_FALSE(panel->tagsRow()->isVisible());   // tags off
    // A minimum of 50 above a maximum of 20 is a range that no amount can meet. The panel accepts
    // it while it is typed and deals with it on Confirm.
    QTest::keyClicks(panel->minField(), QStringLiteral("50"));
    QTest::keyClicks(panel->maxField(), QStringLiteral("20"));
    EXPECT_TRUE(panel->moneyClear()->isVisible());
    panel->chip(QStringLiteral("type"), SearchPresenterImpl::kLoanDebtType)->click();
    EXPECT_TRUE(panel->chip(QStringLiteral("type"), SearchPresenterImpl::kLoanDebtType)->selected());
    EXPECT_FALSE(panel->chip(QStringLiteral("type"), -1)->selected());
    panel->confirmButton()->click();
    settle();
    // The reversed range is dropped and its fields emptied.
    EXPECT_TRUE(panel->minField()->text().isEmpty());
    EXPECT_TRUE(panel->maxField()->text().isEmpty());
    ASSERT_TRUE(page->presenter().criteria().moneyFilter);
    // The filter object is still there after the range was dropped; -1 is how it says that no
    // minimum is set.
    EXPECT_EQ(page->presenter().criteria().moneyFilter->min, -1);
    // A single chip stands for several bill types, and the criteria hold the whole list in this
    // order. The saved bills are only spending and income, neither of which is in it, so the
    // search finds nothing.
    EXPECT_EQ(page->presenter().criteria().typesFilter.types, (QList<int>{679, 6, 7, 11, 10, 9, 4}));
    // The entry is highlighted because of the type alone, as the money range has been dropped.
    EXPECT_TRUE(page->moreEntry()->isHighlighted());
    EXPECT_FALSE(page->morePanelOpen());
    EXPECT_EQ(page->presenter().result().billCount(), 0);

    // Reset, then Confirm: every bill again.
    page->moreEntry()->click();
    settle();
    // The panel is the same widget as before, reopened, so the pointer taken at the first opening
    // still holds.
    panel->resetButton()->click();
    panel->confirmButton()->click();
    settle();
    EXPECT_FALSE(page->moreEntry()->isHighlighted());
    EXPECT_EQ(page->presenter().result().billCount(), 12);
}

TEST_F(SearchPageTest, KeyboardTabEscapeAndEnter) {
    SearchPage* page = openPage();
    ASSERT_TRUE(page);
    // Tab from the box reaches the filter bar.
    bool reached = false;
    // At most twelve presses, so a broken tab order fails the test instead of looping for ever.
    // Each key goes to the widget that has the focus at that moment, as it would for a user.
    for (int i = 0; i < 12 && !reached; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = qobject_cast<SearchFilterButton*>(QApplication::focusWidget()) != nullptr;
    }
    ASSERT_TRUE(reached);
    page->dateEntry()->setFocus();
    QTest::keyClick(page->dateEntry(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(page->datePanelOpen());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(page->datePanelOpen());
    // Escape from the keyword box closes the more panel too.
    page->moreEntry()->click();
    settle();
    page->keywordBox()->controller()->setFocus();
    QTest::keyClick(page->keywordBox()->controller(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(page->morePanelOpen());

    // Enter on a bill opens its preview.
    SearchResultListView* list = page->resultList();
    list->setFocus();
    // The first row after the head rows is a month header, which has no preview. One further is
    // the first bill.
    list->setCurrentIndex(list->resultModel()->index(SearchResultModel::kHeadRows + 1));
    ASSERT_EQ(topRoute(), nullptr);
    QTest::keyClick(list, Qt::Key_Return);
    flush();
    EXPECT_NE(topRoute(), nullptr);
}

TEST_F(SearchPageTest, BillEventsSearchAgainAndTheBookChooserRefusesNoBook) {
    SearchPage* page = openPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->booksEntry()->isVisible());
    EXPECT_EQ(page->booksEntry()->text(), QStringLiteral("Books"));
    qint64 id = 100;
    for (const QLatin1String name :
         {EventNames::billAdd, EventNames::billEdit, EventNames::billDelete, EventNames::billOnSyncSuccess}) {
        SCOPED_TRACE(name.data());
        const qsizetype before = page->presenter().result().billCount();
        // The bill has to be saved before the event goes out, since the search it starts reads the
        // database. The event carries no data, and even the delete event makes the count go up by
        // one: the page queries again and does not apply the event to its old result.
        save({pageBill(++id, 1, QStringLiteral("new"))});
        EventBus::instance().sendEvent(QString(name), QVariant());
        flush();
        EXPECT_EQ(page->presenter().result().billCount(), before + 1);
    }

    page->_chooseBook();
    flush();
    ASSERT_NE(topRoute(), nullptr);
    auto* state = topRoute()->findChild<ChooseBookState*>();
    ASSERT_NE(state, nullptr);
    page->presenter().setChooseBooks(state->selectAll());
    // The second call undoes the first and leaves no book ticked. Confirm then returns false,
    // shows a toast and leaves the sheet open for another choice.
    page->presenter().setChooseBooks(state->selectAll());
    EXPECT_FALSE(page->presenter().confirmChooseBook());
    EXPECT_TRUE(toasts.texts.contains(QStringLiteral("Please select at least one account book"))) << toasts.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_NE(topRoute(), nullptr);
}

TEST_F(SearchPageTest, TheImportBatchPageShowsTheSummaryCardWithCounts) {
    QList<Bill> bills;
    for (int i = 0; i < 3; ++i) {
        // Ids from 200 on stay clear of the twelve bills from SetUp. The pack id is what ties
        // these three to the batch page.
        Bill b = pageBill(200 + i, 10, QString());
        b.packId = 77;
        bills.append(b);
    }
    save(bills);
    BillListByImportPack pack(77);
    ASSERT_TRUE(pack.summary());
    ASSERT_GE(pack.summary()->cells().size(), 3);
    // The label carries a count only where there are bills of that kind: three expenses give
    // "Expense(3)", while Income stays bare.
    EXPECT_EQ(pack.summary()->cells().at(0)->label(), QStringLiteral("Expense(3)"));
    EXPECT_EQ(pack.summary()->cells().at(1)->label(), QStringLiteral("Income"));
    EXPECT_EQ(pack.summary()->countLabel()->text(), QStringLiteral("3 txns "));
    pack.summary()->sortButton()->click();
    EXPECT_FALSE(pack.newestFirst());
}

TEST_F(SearchPageTest, ScreenshotsOfTheSearchPage) {
    // Runs after the picture is taken, so that the next look starts without a page or sheet left
    // over from the last one.
    const auto closeAll = [this] {
        while (topRoute()) topRoute()->close();
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
    };
    renderLooks(QStringLiteral("search_results"), [this] { openPage(QStringLiteral("taxi")); }, closeAll);
    renderLooks(QStringLiteral("search_all"), [this] { openPage(); }, closeAll);
    renderLooks(QStringLiteral("search_date_panel"), [this] {
        SearchPage* page = openPage();
        if (!page) return;
        page->dateEntry()->click();
        settle();
    }, closeAll);
    renderLooks(QStringLiteral("search_more_panel"), [this] {
        SearchPage* page = openPage();
        if (!page) return;
        page->moreEntry()->click();
        settle();
        QTest::keyClicks(page->morePanel()->minField(), QStringLiteral("20"));
        page->morePanel()->chip(QStringLiteral("type"), Bill::kTypeSpend)->click();
    }, closeAll);
    // The more panel's asset sheet: accounts of every status, ticks, one
    // "Confirm", which takes the ticked account into the panel.
    fixtures::saveWalletAndHiddenSavings(kPageUser);
    // Looks for a visible sheet only, because one that has been closed may still be a child of the
    // window until it is deleted.
    const auto assetSheet = [this]() -> ChooseAssetSheetWidget* {
        for (auto* sheet : window->findChildren<ChooseAssetSheetWidget*>())
            if (sheet->isVisible()) return sheet;
        return nullptr;
    };
    renderLooks(QStringLiteral("search_more_assets"), [this, assetSheet] {
        SearchPage* page = openPage();
        if (!page) return;
        page->moreEntry()->click();
        settle();
        // The stored list is fresh: no server load, whose failure would toast.
        functions::recordExpire(QLatin1String(AssetListState::kRefreshKey));
        page->morePanel()->assetsRow()->setFocus();
        QTest::keyClick(page->morePanel()->assetsRow(), Qt::Key_Return);
        flush();
        ChooseAssetSheetWidget* sheet = assetSheet();
        ASSERT_TRUE(sheet);
        // The sheet loads its accounts in its own time, so this waits for real, up to five
        // seconds, and stops as soon as loading ends.
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->loading(); }, 5000));
        ASSERT_EQ(sheet->items().size(), 2);
        sheet->tapItem(0);
        QTest::qWait(400);
    }, [this, closeAll, assetSheet] {
        ListSheetActionButton* confirm = nullptr;
        // The sheet may have several buttons of this class, some without a label, so the right one
        // is found by its text.
        if (auto* sheet = assetSheet())
            for (auto* button : sheet->findChildren<ListSheetActionButton*>())
                if (button->textLabel() && button->textLabel()->text() == QStringLiteral("Confirm")) confirm = button;
        ASSERT_TRUE(confirm);
        QTest::mouseClick(confirm, Qt::LeftButton);
        flush();
        EXPECT_FALSE(assetSheet());
        auto* page = qobject_cast<SearchPage*>(nav()->currentPage());
        ASSERT_TRUE(page);
        // Shows that the tick reached the panel's choice and not just the sheet: tapping the first
        // of the two accounts and confirming gives asset 11.
        const QList<Asset> chosen = page->morePanel()->choice().assets();
        ASSERT_EQ(chosen.size(), 1);
        EXPECT_EQ(chosen.first().assetId, 11);
        closeAll();
    });
    QList<Bill> batch;
    // Amounts are 12.5, 25, 37.5 and 50. The last is income, so the card has 75 on one side and 50
    // on the other.
    for (int i = 0; i < 4; ++i) {
        Bill b = pageBill(300 + i, 12.5 * (i + 1), QStringLiteral("imported %1").arg(i), i == 3 ? Bill::kTypeIncome : 0);
        b.packId = 88;
        batch.append(b);
    }
    save(batch);
    renderLooks(QStringLiteral("import_batch_summary"), [this] { gotoPage(window.get(), new BillListByImportPack(88)); },
                closeAll);
    renderLooks(QStringLiteral("search_empty"), [this] {
        SearchPage* page = openPage(QStringLiteral("nothing at all"));
        (void)page;
    }, closeAll);
    renderLooks(QStringLiteral("search_failed"), [this] {
        SearchPage* page = openPage();
        if (!page) return;
        // The runner belongs to the page's presenter and each look opens a new page, so the
        // failing query is set every time. The first search has already succeeded by then; typing
        // starts the one that fails.
        page->presenter().setRunner([](QString, QString, SearchCriteria) -> QCoro::Task<QList<std::shared_ptr<Bill>>> {
            throw std::runtime_error("database disk image is malformed");
            co_return QList<std::shared_ptr<Bill>>{};
        });
        type(page, QStringLiteral("taxi"));
    }, closeAll);
}

}  // namespace
