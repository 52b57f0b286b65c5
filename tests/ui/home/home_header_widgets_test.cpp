// The home header card, the desktop book entry, the period title, the
// desktop month bar and the sync controls, each in a plain host page.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/eventbus/event_names.h"
#include "home_parts_fixture.h"
#include "ui/base/placeholder_page.h"
#include "ui/home/appbar/appbar_choose_month_widget.h"
#include "ui/book/list/book_list_page.h"
#include "ui/home/book_entry_for_pc.h"
#include "ui/home/calendar/dashboard_calendar_header_view.h"
#include "ui/home/main_header_widget.h"
#include "ui/sync/sync_entry_widget.h"
#include "ui/sync/sync_ing_action_button.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_date_picker_item_widget.h"
#include "ui/widget/zt_month_picker.h"
#include "ui/widget/zt_year_month_picker.h"
#include "ui/widget/zt_year_picker.h"

namespace {

using fixtures::localTime;

// Tests each control of the home header on its own, without a home page around it. A test usually
// logs in, sets a book, period or sync state, hosts the widget, then changes that state and reads
// the widget back. The state lives in shared objects such as BookManager, homeTimeProvider(),
// syncStateProvider() and the event bus, so most changes are made there and the widget has to
// follow. Where a book is needed, login() comes before setBook(). Sync starts go to a counting
// fake instead of a real sync.
class HomeHeaderWidgetsTest : public HomePartsFixture {
protected:
    void TearDown() override {
        // The installed functions capture this fixture, so they are dropped before it is torn
        // down.
        SyncEntrySyncer::setForTests({});
        HomePartsFixture::TearDown();
    }

    // Makes a March 2025 list with one income bill and one spending bill, so the balance is income
    // minus spend: 10 and 25.4 give -15.40.
    std::shared_ptr<HomePageDataList> monthList(double income, double spend) {
        const DateFilter march = DateFilter::create(2025, 3);
        auto list = std::make_shared<HomePageDataList>(march);
        list->refresh(QList<Bill>{bill(1, 1, income, localTime(2025, 3, 2)), bill(2, 0, spend, localTime(2025, 3, 3))},
                      march);
        return list;
    }
    void shotLooks(const QString& name, int width) {
        for (const ShellLook& look : kShellLooks) {
            if (look.size.width() != width) continue;
            setDark(look.dark);
            shot(QStringLiteral("%1_%2").arg(name, QLatin1String(look.name)));
        }
        // Goes back to the light theme, so the steps after the pictures do not depend on which
        // look came last.
        setDark(false);
    }
    // Installs a syncer that counts its starts, with that last pull time.
    void fakeSyncer(qint64 lastPull) {
        lastPullTime = lastPull;
        // The first function reads the field at each call, so a test can move the last pull by
        // assigning lastPullTime, without installing the fake again.
        SyncEntrySyncer::setForTests({[this] { return lastPullTime; }, [this] { ++syncStarts; }});
    }

    // In seconds, like kNowMs / 1000; 0 stands for no pull yet.
    qint64 lastPullTime = 0;
    int syncStarts = 0;
};

TEST_F(HomeHeaderWidgetsTest, HeaderOverACoverPictureWithTheBookButton) {
    login();
    setBook(QStringLiteral("Travel"), QStringLiteral("https://img.example/cover.jpg"));
    auto* header = host(new MainHeaderWidget(monthList(5000, 3200.5)), 420);
    EXPECT_TRUE(header->hasPicture());
    EXPECT_EQ(header->shownCover(), "https://img.example/cover.jpg");
    EXPECT_TRUE(images.requested.contains("https://img.example/cover.jpg"));
    // 5000 - 3200.5, shown with two decimals.
    EXPECT_EQ(header->texts().balanceValue, "1799.50");
    EXPECT_EQ(header->accessibleName(),
              "Home Statistics: Balance 1799.50 " + header->texts().incomeSpendLine);
    EXPECT_EQ(header->texts().incomeSpendLine, "Income: 5000.00  Expense: 3200.50");
    // The ratio 347 to 140 at the width it gets.
    EXPECT_NEAR(double(header->width()) / header->height(), 347.0 / 140.0, 0.02);
    MainHeaderBookPill* pill = header->bookEntry();
    ASSERT_TRUE(pill->isVisible());
    EXPECT_EQ(pill->text(), "Travel");
    EXPECT_EQ(pill->accessibleName(), "Current book");
    // In a header 420 wide, the button's last pixel column may be at most 404.
    EXPECT_LE(pill->geometry().right(), header->width() - 16);
    shotLooks(QStringLiteral("home_header_picture"), 420);

    // The card's own tap and the book button are apart.
    int taps = 0;
    header->setOnTap([&] { ++taps; });
    // Near the lower left corner, clear of the book button, so only the card's own tap can answer.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(30, header->height() - 10));
    EXPECT_EQ(taps, 1);
    pill->click();
    flush();
    // Still 1: the button's click opened the book list without also counting as a tap on the card.
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(window->findChildren<BookListPage*>().isEmpty());
}

TEST_F(HomeHeaderWidgetsTest, LoggedOutAndPlainCovers) {
    // Logged out: the default picture, no book button, an empty desktop entry.
    auto* header = new MainHeaderWidget(monthList(10, 25.4));
    auto* entry = new BookEntryForPC;
    // The preview gets no month data and a fixed plain cover. It has to keep that cover and hide
    // its book button even after the login and rebuild below.
    auto* preview = new MainHeaderWidget(nullptr, QStringLiteral("-"), true);
    hostMany({header, entry, preview}, 420);
    EXPECT_EQ(header->shownCover(), Book::DEFAULT_COVER());
    EXPECT_TRUE(header->hasPicture());
    EXPECT_TRUE(header->bookEntry()->isHidden());
    EXPECT_EQ(header->texts().balanceValue, "-15.40");
    EXPECT_TRUE(entry->isHidden());
    // An empty size hint as well as being hidden, so the entry asks for no room in the bar.
    EXPECT_EQ(entry->sizeHint(), QSize(0, 0));
    EXPECT_TRUE(preview->bookEntry()->isHidden());

    // A plain cover: the card background, theme colours, a grey thumbnail.
    login();
    setBook(QStringLiteral("Home"), QStringLiteral("--"));
    // The desktop entry is not rebuilt by hand in this test, so this event has to make it appear;
    // the two headers get explicit rebuild() calls.
    eventBus().sendEvent(EventNames::accountChange, true);
    header->rebuild();
    preview->rebuild();
    EXPECT_FALSE(header->hasPicture());
    EXPECT_FALSE(header->bookEntry()->isHidden());
    EXPECT_FALSE(entry->isHidden());
    EXPECT_TRUE(entry->thumbnailIsPlain());
    EXPECT_EQ(entry->text(), "Home");
    // The preview shows its background only: here the plain one it was given.
    EXPECT_FALSE(preview->hasPicture());
    EXPECT_TRUE(preview->bookEntry()->isHidden());
    flush();
    shotLooks(QStringLiteral("home_header_plain"), 420);

    // The owner's cover choice.
    header->state().setCover(QStringLiteral("https://img.example/other.jpg"));
    // The chosen cover shows without a rebuild() call, although the current book was set up with a
    // plain one.
    EXPECT_EQ(header->shownCover(), "https://img.example/other.jpg");
    EXPECT_TRUE(header->hasPicture());
}

TEST_F(HomeHeaderWidgetsTest, SavingTheCurrentBookRebuildsHeaderAndEntry) {
    login();
    setBook(QStringLiteral("Daily"), QStringLiteral("https://img.example/a.jpg"));
    auto* header = new MainHeaderWidget(monthList(1, 2));
    auto* entry = new BookEntryForPC;
    hostMany({header, entry}, 420);
    // Counted after hosting, so builds made while the widgets were first shown are not taken for
    // reactions to the events below.
    const int headerBuilds = header->buildCount();
    const int entryBuilds = entry->buildCount();

    Book other(555, QStringLiteral("u1"));
    other.name = QStringLiteral("Someone else's");
    eventBus().sendEvent(EventNames::bookSubmit, QVariant::fromValue(other));
    // A payload that is not a Book must be ignored, just like a book that is not the current one.
    eventBus().sendEvent(EventNames::bookSubmit, QVariant(QStringLiteral("not a book")));
    EXPECT_EQ(header->buildCount(), headerBuilds);
    EXPECT_EQ(entry->buildCount(), entryBuilds);

    Book renamed = *BookManager::instance().currentBook();
    renamed.name = QStringLiteral("Holidays");
    renamed.cover = QStringLiteral("-");
    // The manager is updated before the event goes out, so a widget that reads the current book
    // while handling it finds the new name and cover.
    ASSERT_TRUE(BookManager::instance().updateCurrentBook(renamed));
    eventBus().sendEvent(EventNames::bookSubmit, QVariant::fromValue(renamed));
    EXPECT_EQ(header->bookEntry()->text(), "Holidays");
    EXPECT_FALSE(header->hasPicture());
    EXPECT_EQ(entry->text(), "Holidays");
    EXPECT_TRUE(entry->thumbnailIsPlain());

    // A logout empties the desktop entry.
    static_cast<void>(AccountManager::instance().onPreLogin(std::nullopt, std::nullopt));
    // The account is already cleared when this is sent, so the entry finds no user and hides.
    eventBus().sendEvent(EventNames::accountChange, false);
    EXPECT_TRUE(entry->isHidden());
}

TEST_F(HomeHeaderWidgetsTest, BookEntryOpensTheBookList) {
    login();
    setBook(QStringLiteral("A book with a rather long name for the bar"), QStringLiteral("https://img.example/b.jpg"));
    auto* entry = host(new BookEntryForPC, 420);
    EXPECT_EQ(entry->shownCover(), "https://img.example/b.jpg");
    // The terms add up to 286 pixels. A long name has to fit within that instead of widening the
    // entry.
    EXPECT_LE(entry->sizeHint().width(), 8 + 22 + 8 + 220 + 4 + 16 + 8);
    shotLooks(QStringLiteral("home_book_entry_pc"), 420);
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Space);
    flush();
    EXPECT_FALSE(window->findChildren<BookListPage*>().isEmpty());
}

TEST_F(HomeHeaderWidgetsTest, PeriodTitleShowsThePeriodAndReportsPicks) {
    login();
    // Each pair holds the period shown when the picker was used, then the period picked.
    QList<std::pair<DateFilter, DateFilter>> picks;
    auto* title = host(new AppBarChoseMonthWidget(
                           [&](const DateFilter& shown, const DateFilter& picked) { picks.append({shown, picked}); },
                           DateFilter::create(2025, 3)),
                       420);
    EXPECT_EQ(title->accessibleName(), "Current month");
    EXPECT_FALSE(title->text().isEmpty());
    EXPECT_TRUE(title->text().contains("2025"));
    // A default DateFilter means all time.
    title->setFilter(DateFilter());
    EXPECT_EQ(title->text(), "All");
    DateFilter range;
    // Nine days in January are neither a whole month nor a whole year, so the title has no name
    // for them and shows dashes.
    range.setTimeRangeFilter(QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 1, 9), QTime(0, 0)));
    title->setFilter(range);
    EXPECT_EQ(title->text(), "--");
    // This is the last period set, so it is the one the pick below must report as shown.
    title->setFilter(DateFilter::create(2024));
    EXPECT_TRUE(title->text().contains("2024"));

    title->setFocus();
    QTest::keyClick(title, Qt::Key_Space);
    flush();
    // Without an open route the picker becomes null, and the assertion below ends the test instead
    // of a crash.
    auto* picker = topRoute() ? topRoute()->findChild<ZTYearMonthPicker*>() : nullptr;
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker->yearPicker(), nullptr);
    // The test's clock stands in 2025, so the first year offered is 2025 + 10.
    EXPECT_EQ(picker->yearPicker()->model()->yearAt(0), 2035);  // ten years ahead
    EXPECT_NE(picker->rangeLayout(), nullptr);                   // with the book's range choice
    picker->yearPicker()->tapYear(2022);
    flush();
    // One tap on a year is enough: it closes the picker and reports exactly one pick.
    EXPECT_EQ(topRoute(), nullptr);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0].first, DateFilter::create(2024));
    EXPECT_EQ(picks[0].second, DateFilter::create(2022));
}

TEST_F(HomeHeaderWidgetsTest, MonthBarStepsTheHomePeriod) {
    homeTimeProvider().set(DateFilter::create(2024, 12));
    auto* bar = host(new DashBoardCalendarHeaderView, 420);
    struct Step {
        DateFilter from;
        bool next;
        DateFilter to;
    };
    // The rows cross the year's end in both directions, step a year filter by whole years, and
    // step from all time by taking the current month as the start: March 2025 leads to April or
    // February.
    const QList<Step> steps{
        {DateFilter::create(2024, 12), true, DateFilter::create(2025, 1)},
        {DateFilter::create(2025, 1), false, DateFilter::create(2024, 12)},
        {DateFilter::create(2024), true, DateFilter::create(2025)},
        {DateFilter::create(2024), false, DateFilter::create(2023)},
        {DateFilter(), true, DateFilter::create(2025, 4)},  // from all time on 15 March 2025
        {DateFilter(), false, DateFilter::create(2025, 2)},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.from.getValue().toStdString() + (s.next ? " next" : " previous"));
        // Each row sets its own start, so a failed step does not spoil the rows after it.
        homeTimeProvider().set(s.from);
        (s.next ? bar->nextButton() : bar->previousButton())->click();
        EXPECT_EQ(homeTimeProvider().value(), s.to);
        // The title has to follow the provider, since the step itself only goes through the arrow.
        EXPECT_EQ(bar->title()->filter(), s.to);
    }
    // The arrows name where they go; the keyboard steps too.
    homeTimeProvider().set(DateFilter::create(2025));
    // With the year 2025 shown, the next arrow has to name 2026.
    EXPECT_TRUE(bar->nextButton()->accessibleName().contains("2026"));
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(homeTimeProvider().value(), DateFilter::create(2024));

    // A pick keeps its kind: a month, a year, all time.
    bar->_callbackMonthChanged(2023, 7);
    EXPECT_EQ(homeTimeProvider().value(), DateFilter::create(2023, 7));
    bar->_callbackMonthChanged(2021, -1);
    EXPECT_EQ(homeTimeProvider().value(), DateFilter::create(2021));
    bar->_callbackMonthChanged(-1, -1);
    EXPECT_TRUE(homeTimeProvider().value().isAll());
    EXPECT_EQ(bar->title()->text(), "All");

    // Every set tells the listeners, even of the same period.
    int heard = 0;
    // Added before the set below, so that set is the first call heard.
    const int id = homeTimeProvider().addListener([&] { ++heard; });
    homeTimeProvider().set(DateFilter::create(2025, 3));
    bar->title()->openPicker();
    flush();
    auto* picker = topRoute()->findChild<ZTYearMonthPicker*>();
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker->monthPicker(), nullptr);
    // The cells count from 0, so index 2 is March, the month already shown.
    picker->monthPicker()->monthCells().at(2)->click();  // March again
    flush();
    // The listener holds a reference to the local counter, so it has to go before the test
    // returns.
    homeTimeProvider().removeListener(id);
    // One call from the direct set and one from picking the same month again.
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(homeTimeProvider().value(), DateFilter::create(2025, 3));
}

TEST_F(HomeHeaderWidgetsTest, SyncEntryFollowsTheSyncState) {
    login();
    fakeSyncer(0);
    auto* entry = host(new SyncEntryWidget, 420);
    struct Case {
        SyncState state;
        QString text;
        bool indicator;
    };
    const QString syncing = S::current().sync_ing();
    // A count of 0 is left out of the text, while 37 appears in brackets. The indicator follows
    // the running flag, not the count.
    const QList<Case> cases{
        {{false, 0}, QStringLiteral("Tap to start syncing"), false},
        {{true, 0}, syncing + "...", true},
        {{true, 37}, syncing + "(37)...", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        syncStateProvider().setState(c.state);
        EXPECT_TRUE(entry->isVisible());
        EXPECT_EQ(entry->text(), c.text);
        EXPECT_EQ(entry->showsIndicator(), c.indicator);
        if (c.state.count == 37) shotLooks(QStringLiteral("home_sync_entry_syncing"), 420);
    }
    // The run's end records a pull: the card is gone for good.
    lastPullTime = kNowMs / 1000 - 5;
    // Assigning lastPullTime tells nobody; this state change is what makes the entry look at the
    // pull time again.
    syncStateProvider().setState({false, 0});
    EXPECT_FALSE(entry->isVisible());
    // Even a new run with a count does not bring the card back once a pull is recorded.
    syncStateProvider().setState({true, 3});
    EXPECT_FALSE(entry->isVisible());
}

TEST_F(HomeHeaderWidgetsTest, SyncEntryClicksAndDoubleClicks) {
    login();
    fakeSyncer(0);
    syncStateProvider().setState({false, 0});
    auto* entry = host(new SyncEntryWidget, 420);
    shotLooks(QStringLiteral("home_sync_entry"), 420);
    const QPoint middle = entry->rect().center();

    // A click counts once no second click follows.
    QTest::mouseClick(entry, Qt::LeftButton, {}, middle);
    // The click is held back until the double click interval has passed, so nothing has started
    // yet.
    EXPECT_EQ(syncStarts, 0);
    // One millisecond past the interval on the fixture's own delays, so the test does not really
    // wait.
    delays.advance(QApplication::doubleClickInterval() + 1);
    EXPECT_EQ(syncStarts, 1);

    // A double click starts once, and is not also a click.
    QTest::mouseDClick(entry, Qt::LeftButton, {}, middle);
    // Letting the interval pass shows that no single click was left pending; otherwise the count
    // would be 3.
    delays.advance(QApplication::doubleClickInterval() + 1);
    EXPECT_EQ(syncStarts, 2);

    // Within 2 seconds of the last pull a click only asks to wait; a double
    // click still starts.
    lastPullTime = kNowMs / 1000 - 2;
    // An age of exactly 2 seconds is still refused. At 3 seconds, further down, a tap starts a
    // sync again, so the limit itself counts as too soon.
    entry->tap();
    EXPECT_EQ(syncStarts, 2);
    EXPECT_EQ(toasts.texts.value(toasts.texts.size() - 1), "Do not operate frequently");
    // The double click does not look at the wait, so it starts a sync at the same age of 2
    // seconds.
    entry->doubleTap();
    EXPECT_EQ(syncStarts, 3);
    lastPullTime = kNowMs / 1000 - 3;
    entry->tap();
    EXPECT_EQ(syncStarts, 4);

    // Enter clicks at once.
    lastPullTime = 0;
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Return);
    // The delays are not advanced here, so the key cannot have gone through the double click wait.
    EXPECT_EQ(syncStarts, 5);
}

TEST_F(HomeHeaderWidgetsTest, SyncingActionShowsOnlyDuringASync) {
    auto* action = host(new SyncIngActionButton, 420);
    EXPECT_FALSE(action->isVisible());
    syncStateProvider().setState({true, 0});
    EXPECT_TRUE(action->isVisible());
    EXPECT_TRUE(action->indicator()->isVisible());
    action->click();
    // The whole list is compared, so the click must give this one message and no other.
    EXPECT_EQ(toasts.texts, QStringList{"Syncing..."});
    syncStateProvider().setState({false, 0});
    EXPECT_FALSE(action->isVisible());
}

}  // namespace
