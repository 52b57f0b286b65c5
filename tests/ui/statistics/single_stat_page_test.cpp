// The drill-down page on a real database: what opens it, the period its
// pages share, the card and its charts per period, the empty page, the
// period panel by mouse and keys, reloads on bill events, and its looks.
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "bean/billlist/range_bill_lists.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/bill/bill_page_links.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/chart/bar_chart_view.h"
#include "ui/chart/chart_support.h"
#include "ui/home/home_parts_fixture.h"
#include "ui/statistics/category/single_stat_bar_charts.h"
#include "ui/statistics/category/single_stat_page.h"
#include "ui/statistics/stat_top_header.h"
#include "ui/widget/category_date_provider.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_chip.h"

namespace {

// Runs with user u1 logged in. The expectations take 2025 as the current year and March as the
// current month, so the seeded dates and the fixture's clock must stay in step.
class SingleStatPageTest : public HomePartsFixture {
protected:
    void SetUp() override {
        HomePartsFixture::SetUp();
        chart_support::setAnimationsEnabled(false);
        login();
        // The period lives in one shared instance, so without this reset a test would start with
        // whatever period the previous one left.
        CategoryDateProvider::resetForTests();
    }
    void TearDown() override {
        chart_support::setAnimationsEnabled(true);
        HomePartsFixture::TearDown();
    }
    // Noon local time keeps a bill well away from midnight and so on the day it was given.
    static qint64 at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)).toSecsSinceEpoch(); }
    // The id, user and book here must match those of the seeded bills, or the page would find no
    // bills for this category.
    static Category food() {
        Category c(QStringLiteral("Food"), 0);
        c.id = 100;
        c.level = 1;
        c.parentId = -1;
        c.userid = QStringLiteral("u1");
        c.bookId = BookManager::instance().getCurrentBookId();
        return c;
    }
    // For 2025 this gives 30 + 70 in March and 2400 in January: three bills and 2500 in all. The
    // bill of 5 from June 2024 must stay out of every 2025 figure.
    static void seed() {
        CategoryDao::List cates{std::make_shared<Category>(food())};
        CategoryDao().saveAll(cates);
        BillDao::List bills;
        for (const auto& [id, money, time] : {std::tuple{1, 30.0, at(2025, 3, 2)}, std::tuple{2, 70.0, at(2025, 3, 9)},
                                              std::tuple{3, 2400.0, at(2025, 1, 9)}, std::tuple{4, 5.0, at(2024, 6, 1)}}) {
            Bill b;
            b.id = id;
            b.userid = QStringLiteral("u1");
            b.type = Bill::kTypeSpend;
            b.money = money;
            b.time = time;
            b.bookId = BookManager::instance().getCurrentBookId();
            b.cateid = 100;
            b.status = Bill::kStatusSynced;
            bills.append(std::make_shared<Bill>(b));
        }
        BillDao().saveAll(bills);
    }
    // Gives null when the page on top is of another type, which the first test uses to tell the
    // real page from a placeholder.
    SingleStatPage* top() const { return qobject_cast<SingleStatPage*>(nav()->currentPage()); }
    // The flush lets the page load, so callers can read its results at once.
    SingleStatPage* openFood() {
        app_pages::openSingleStat(window.get(), food());
        flush();
        return top();
    }
};

}  // namespace

TEST_F(SingleStatPageTest, OpensOnTheCurrentYearWithCardBarsAndBills) {
    seed();
    SingleStatPage* page = openFood();
    ASSERT_NE(page, nullptr) << "the real page, no placeholder";
    ASSERT_TRUE(page->loaded());
    EXPECT_EQ(CategoryDateProvider::instance().state(), DateFilter::newYearFilter(2025));
    EXPECT_EQ(page->titleText(), QStringLiteral("Category-Food"));
    EXPECT_TRUE(page->subtitleText().isEmpty());
    EXPECT_FALSE(page->isCustomFilter());
    ASSERT_NE(page->header(), nullptr);
    QStringList labels;
    for (auto* cell : page->header()->cells()) labels << cell->label();
    const S& s = S::current();
    EXPECT_EQ(labels, (QStringList{s.total_spend(), s.total_count(), s.average_per_count(), s.average_per_month()}));
    // The average divides by the months of the year so far, January to March, and not by twelve or
    // by the two months that have bills: 2500 / 3 = 833.33.
    EXPECT_EQ(page->header()->cells().at(3)->value(), QStringLiteral("833.33")) << "2500 over 3 months";
    ASSERT_NE(page->timeChart(), nullptr);
    ASSERT_NE(page->timeChart()->chart(), nullptr);
    // Every month of the year has its group, including those without bills.
    EXPECT_EQ(page->timeChart()->chart()->groups().size(), 12);
    EXPECT_EQ(page->timeChart()->kindSwitch(), nullptr) << "a category has no kind switch";
    EXPECT_TRUE(page->billList()->isVisible());
    EXPECT_FALSE(page->emptyText()->isVisible());
}

// The provider holds one period for all open pages. Setting it reloads the page on top and also
// the one below it, and a page opened after both are gone begins with the current year again.
TEST_F(SingleStatPageTest, PagesShareThePeriodAndTheFirstStartsAfresh) {
    seed();
    SingleStatPage* first = openFood();
    CategoryDateProvider::instance().setState(DateFilter::create(2025, 3));
    flush();
    EXPECT_TRUE(first->result().byDay());
    ASSERT_NE(first->timeChart()->chart(), nullptr);
    // A period of one month switches the bars from months to days, and March has 31.
    EXPECT_EQ(first->timeChart()->chart()->groups().size(), 31);

    SingleStatPage::startBookMember(first, BookMember(BookManager::instance().getCurrentBookId(), QStringLiteral("Me"),
                                                      QStringLiteral("u1")));
    flush();
    SingleStatPage* second = top();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->result().dateFilter, DateFilter::create(2025, 3)) << "the second page shows the first one's period";
    EXPECT_EQ(second->titleText(), QStringLiteral("Member Statistics-Me"));

    // A year and month of -1 stand for all time.
    CategoryDateProvider::instance().setState(DateFilter::create(-1, -1));
    flush();
    // The first page is covered by the second at this point and must still follow the change.
    EXPECT_EQ(first->result().dateFilter, DateFilter::create(-1, -1));
    EXPECT_EQ(second->subtitleText(), S::current().all_date());
    EXPECT_TRUE(second->isCustomFilter());
    // isVisibleTo tells whether the chart itself is hidden, whatever the state of the windows
    // around the page.
    EXPECT_FALSE(second->timeChart()->isVisibleTo(second)) << "all time has no bars";

    // Both pages must be popped: the period starts afresh only for the first page, not for one
    // opened on top of another.
    nav()->pop();
    nav()->pop();
    flush();
    SingleStatPage* again = openFood();
    EXPECT_EQ(again->result().dateFilter, DateFilter::newYearFilter(2025));
}

// The page opens before any bill exists, so it shows its text and builds no header at all.
TEST_F(SingleStatPageTest, EmptySubjectAndReloadOnNewBills) {
    SingleStatPage* page = openFood();
    EXPECT_TRUE(page->emptyText()->isVisible());
    EXPECT_EQ(page->emptyText()->text(), S::current().no_bill_data());
    EXPECT_EQ(page->header(), nullptr);
    seed();
    // Saving through the DAO does not by itself refresh the page in this test; the event does. It
    // carries an empty value, so the page has to read the bills again from the database.
    eventBus().sendEvent(EventNames::billAdd, QVariant());
    flush();
    EXPECT_NE(page->header(), nullptr);
    // Three and not four, because the 2024 bill lies outside the default year.
    EXPECT_EQ(page->result().list->billCount(), 3);
}

// A period chip applies at once and closes the panel, while typed dates wait for Confirm.
TEST_F(SingleStatPageTest, PeriodPanelByMouseAndKeys) {
    seed();
    SingleStatPage* page = openFood();
    page->filterButton()->click();
    flush();
    ASSERT_TRUE(page->panelOpen());
    EXPECT_TRUE(page->datePanel()->isVisible());
    page->datePanel()->periodChip(0)->click();
    flush();
    EXPECT_FALSE(page->panelOpen());
    EXPECT_EQ(page->result().dateFilter, DateFilter::create(2025, 3));

    page->togglePanel();
    // The last argument picks the end of the range: true sets the start, false the end.
    page->datePanel()->setPendingDate(QDateTime(QDate(2025, 1, 1), QTime(0, 0)), true);
    page->datePanel()->setPendingDate(QDateTime(QDate(2025, 1, 31), QTime(23, 59)), false);
    EXPECT_EQ(page->result().dateFilter, DateFilter::create(2025, 3)) << "nothing applies before Confirm";
    EXPECT_TRUE(page->datePanel()->confirmChip()->isVisibleTo(page->datePanel()));
    QTest::keyClick(page->datePanel()->confirmChip(), Qt::Key_Return);
    flush();
    // Only the 2400 bill of 9 January lies in the chosen range.
    EXPECT_EQ(page->result().list->billCount(), 1);
    EXPECT_EQ(page->subtitleText(), QStringLiteral("2025-01-01~2025-01-31"));

    page->togglePanel();
    QTest::keyClick(page->datePanel(), Qt::Key_Escape);
    EXPECT_FALSE(page->panelOpen());
}

// Checks the bar builder alone on an empty list first, then the month bars of a real page. Each
// group holds two values, the amount and the faint bar, and one of them is 0.
TEST_F(SingleStatPageTest, DayAndMonthBars) {
    RangeBillListDay none(false, false);
    none.refresh(QList<Bill>());
    const single_stat_bars::Bars feb = single_stat_bars::dayBars(none, 0, 2025, 2);
    EXPECT_EQ(feb.groups.size(), 28);
    EXPECT_TRUE(feb.empty);
    // Without bills the largest value falls back to 1000, which gives the faint bars a height.
    // That is why day 6 reads 0 and 1000 below.
    EXPECT_EQ(feb.largest, 1000);
    EXPECT_EQ(feb.groups.at(0).label, QStringLiteral("01"));
    EXPECT_EQ(feb.groups.at(13).label, QStringLiteral("14"));
    EXPECT_EQ(feb.groups.at(27).label, QStringLiteral("28"));
    EXPECT_EQ(feb.groups.at(5).values, (QList<double>{0, 1000}));
    // The middle label depends on the length of the month: the 14th for 28 days, the 15th for 31.
    EXPECT_EQ(single_stat_bars::dayBars(none, 0, 2025, 3).groups.at(14).label, QStringLiteral("15"));

    seed();
    SingleStatPage* page = openFood();
    BarChartView* months = page->timeChart()->chart();
    ASSERT_NE(months, nullptr);
    EXPECT_EQ(months->groups().at(0).values, (QList<double>{2400, 0}));
    // The faint bar is as high as the largest month, here January's 2400.
    EXPECT_EQ(months->groups().at(1).values, (QList<double>{0, 2400})) << "a month without bills: the faint bar";
    // The axis leaves a fifth of room above the largest bar: 2400 * 1.2 = 2880.
    EXPECT_EQ(months->options().maxY, 2880);
    EXPECT_TRUE(months->options().barLabel(0).endsWith(QStringLiteral("K")));
    EXPECT_TRUE(months->options().barLabel(1).isEmpty());
}

// Takes a picture of the page for a year and for a month in every shell look.
TEST_F(SingleStatPageTest, Looks) {
    seed();
    for (const ShellLook& look : kShellLooks) {
        openWindow(look.size);
        setDark(look.dark);
        CategoryDateProvider::resetForTests();
        for (const auto& [name, filter] : {std::pair{"year", DateFilter::newYearFilter(2025)},
                                           std::pair{"month", DateFilter::create(2025, 3)}}) {
            SingleStatPage* page = openFood();
            // Set after the page is open, since opening the first page puts the period back to the
            // current year.
            CategoryDateProvider::instance().setState(filter);
            flush();
            const QImage image = shot(QStringLiteral("single_stat_%1_%2").arg(QLatin1String(name), QLatin1String(look.name)));
            EXPECT_FALSE(image.isNull());
            EXPECT_LE(page->header()->width(), window->width());
            // Pops the page so that the next openFood starts from an empty stack again and does
            // not pile up pages.
            nav()->pop();
            flush();
        }
    }
}
