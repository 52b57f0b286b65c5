// The statistics page on a real database file: its first load, the
// summary card, the list rows and kind switch, the date bar's guard and
// the currency reset, reloads on bill events, and its looks.
#include <QElapsedTimer>
#include <QListView>
#include <QScrollArea>
#include <QTest>

#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "stat/stat_filter_providers.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "support/qt_printers.h"
#include "ui/chart/chart_support.h"
#include "ui/home/home_parts_fixture.h"
#include "ui/statistics/bill_stat_page.h"
#include "ui/statistics/chart_wrappers.h"
#include "ui/statistics/stat_detail_row_widget.h"
#include "ui/statistics/stat_filter_widgets.h"
#include "ui/statistics/stat_top_header.h"
#include "ui/statistics/sub_cate_stat_list_sheet.h"
#include "ui/bill/list/bill_list_by_category_sheet.h"
#include "ui/base/language_applier.h"
#include "ui/chart/pie_chart_view.h"
#include "ui/statistics/pie_chart_wrappers.h"
#include "ui/statistics/widget/date_filter_pick_widget.h"
#include "ui/sync/sync_ing_action_button.h"
#include "ui/widget/month_slider.h"
#include "ui/widget/date_picker_title_widget.h"
#include "ui/widget/switch_button.h"

namespace {

class BillStatPageTest : public HomePartsFixture {
protected:
    void SetUp() override {
        HomePartsFixture::SetUp();
        // The clock reads _nowMs on every call, so time stands still until advanceMs() moves it.
        // It is installed after the base SetUp, to be the one in force.
        zelto::clock::setForTests([this] { return _nowMs; });
        // Without animations a chart is in its final state as soon as it is built, which the
        // pictures need. The switch is shared by the process, so TearDown puts it back.
        chart_support::setAnimationsEnabled(false);
        login();
    }
    void TearDown() override {
        chart_support::setAnimationsEnabled(true);
        HomePartsFixture::TearDown();
    }
    void advanceMs(qint64 ms) { _nowMs += ms; }
    qint64 _nowMs = kNowMs;

    static qint64 at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)).toSecsSinceEpoch(); }

    // A synced bill of user u1 at the given time. The book is asked for at the moment of the call,
    // so login() must have run by then, as SetUp sees to.
    static Bill bill(qint64 id, int type, double money, qint64 time, qint64 cate) {
        Bill b;
        b.id = id;
        b.userid = QStringLiteral("u1");
        b.type = type;
        b.money = money;
        b.time = time;
        b.bookId = BookManager::instance().getCurrentBookId();
        b.cateid = cate;
        b.status = Bill::kStatusSynced;
        return b;
    }
    // March 2025 gets 30 + 70 = 100 of spending, 500 of income and a transfer of 40; February gets
    // 12 of spending. Call it before openPage(), whose first load reads the database; a test that
    // leaves it out gets the empty page.
    static void seed() {
        CategoryDao::List cates;
        for (const auto& [id, name, type] : {std::tuple{100, "Food", 0}, std::tuple{200, "Travel", 0},
                                             std::tuple{300, "Salary", 1}}) {
            auto c = std::make_shared<Category>(QString::fromUtf8(name), type);
            c->id = id;
            c->userid = QStringLiteral("u1");
            c->bookId = BookManager::instance().getCurrentBookId();
            cates.append(c);
        }
        CategoryDao().saveAll(cates);
        BillDao::List bills;
        for (const Bill& b : {bill(1, Bill::kTypeSpend, 30, at(2025, 3, 2), 100), bill(2, Bill::kTypeSpend, 70, at(2025, 3, 9), 200),
                              bill(3, Bill::kTypeIncome, 500, at(2025, 3, 10), 300),
                              bill(4, Bill::kTypeSpend, 12, at(2025, 2, 10), 100), bill(5, Bill::kTypeTransfer, 40, at(2025, 3, 3), 0)})
            bills.append(std::make_shared<Bill>(b));
        BillDao().saveAll(bills);
    }

    // Without a filter the page opens as it does from navigation and picks its own period. The
    // wait for the first load is included, so tests can read the figures at once.
    BillStatPage* openPage(const std::optional<DateFilter>& filter = std::nullopt) {
        auto* page = new BillStatPage(filter);
        nav()->push(page);
        waitLoaded(page);
        return page;
    }
    // Runs the event loop until the presenter has delivered more than deliveredBefore loads. The
    // default of 0 fits a new page; for a reload, read delivered() before setting it off,
    // otherwise the old load ends the wait. With 1 handed in it returns at 2. After five seconds
    // it gives up without failing, and the checks that follow tell.
    static void waitLoaded(BillStatPage* page, int deliveredBefore = 0) {
        QElapsedTimer timer;
        timer.start();
        while (page->presenter().delivered() <= deliveredBefore && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        flush();
    }
    static QStringList cellLabels(BillStatPage* page) {
        QStringList labels;
        for (auto* cell : page->summary()->cells()) labels << cell->label();
        return labels;
    }
};

TEST_F(BillStatPageTest, OpensOnTheHandedMonthWithSummaryChartAndRows) {
    seed();
    BillStatPage* page = openPage(DateFilter::create(2025, 3));
    ASSERT_TRUE(page->loaded());
    EXPECT_EQ(page->providers().statDateFilterProvider.value(), DateFilter::create(2025, 3));
    // 30 + 70 for March; February's 12 and the transfer of 40 are no part of it.
    EXPECT_EQ(page->statistics().statSet.totalSpend(), 100);
    EXPECT_EQ(cellLabels(page), (QStringList{"Expense", "Income", "Balance", "Average Expense", "Transfer"}));
    EXPECT_EQ(page->summary()->cells().at(0)->value(), QStringLiteral("100.00"));
    ASSERT_NE(page->timeChart(), nullptr);
    // A month is drawn day by day, a year month by month.
    EXPECT_EQ(page->timeChart()->kind(), BaseChartWrapper::Kind::day);

    // Spending first, largest first, then the daily table with its average.
    StatListModel* model = page->listModel();
    ASSERT_GE(model->rowCount(), 2);
    EXPECT_EQ(model->rowTexts(0), (QStringList{"Travel", " 70.0%", "70.00"}));
    EXPECT_EQ(model->rowTexts(1), (QStringList{"Food", " 30.0%", "30.00"}));
    EXPECT_EQ(model->rowTexts(2).first(), QStringLiteral("Daily report"));
    EXPECT_EQ(model->rowTexts(model->rowCount() - 1).first(), QStringLiteral("Average"));
    EXPECT_TRUE(page->kindSwitch()->isVisible());

    page->switchKind(1);
    EXPECT_EQ(page->listModel()->rowTexts(0), (QStringList{"Salary", " 100.0%", "500.00"}));
    shot(QStringLiteral("bill_stat_month"));
}

TEST_F(BillStatPageTest, ACategoryWithSubcategoriesOpensTheirSheetAndThenTheChosenBills) {
    seed();
    // Level 2 and parentId make Snacks a child of Food, and the bill of 50 below is filed under
    // Snacks. The page adds it to Food: 30 + 50 = 80 of 150 is 53.33%, which moves Food ahead of
    // Travel with 70, or 46.67%.
    auto snacks = std::make_shared<Category>(QStringLiteral("Snacks"), 0);
    snacks->id = 101;
    snacks->userid = QStringLiteral("u1");
    snacks->bookId = BookManager::instance().getCurrentBookId();
    snacks->level = 2;
    snacks->parentId = 100;
    CategoryDao().saveAll({snacks});
    BillDao().saveAll({std::make_shared<Bill>(bill(6, Bill::kTypeSpend, 50, at(2025, 3, 4), 101))});

    BillStatPage* page = openPage(DateFilter::create(2025, 3));
    StatListModel* model = page->listModel();
    ASSERT_EQ(model->rowTexts(0), (QStringList{"Food", " 53.33%", "80.00"}));
    EXPECT_EQ(model->rowTexts(1), (QStringList{"Travel", " 46.67%", "70.00"}));
    page->openRow(model->index(0));
    flush();
    auto* sheet = topRoute() ? topRoute()->findChild<SubCateStatListSheet*>() : nullptr;
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->titleWidget()->titleLabel()->text(), QStringLiteral("Food - Subcategories"));
    const QList<CategoryStatWidget>& rows = sheet->rowsModel()->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).stat.title(), QStringLiteral("Snacks"));
    // In the sheet the shares are of the parent's 80, not of the month's 150: 50 / 80 = 62.5%.
    EXPECT_EQ(rows.at(0).percentText(), QStringLiteral(" 62.5%"));
    EXPECT_EQ(rows.at(1).stat.title(), QStringLiteral("Food"));
    EXPECT_EQ(rows.at(1).value, 30) << "the parent's own bills";
    shot(QStringLiteral("bill_stat_sub_sheet"));

    // Enter on the parent's own row lists its own bills, not the subcategory's.
    sheet->listView()->setFocus();
    // Row 1 is Food itself, after Snacks with its larger amount.
    sheet->listView()->setCurrentIndex(sheet->listView()->model()->index(1, 0));
    QTest::keyClick(sheet->listView(), Qt::Key_Return);
    flush();
    auto* bills = topRoute() ? topRoute()->findChild<BillListByCategorySheet*>() : nullptr;
    ASSERT_NE(bills, nullptr);
    QElapsedTimer timer;
    timer.start();
    while (bills->items().isEmpty() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QList<qint64> ids;
    for (const Bill& b : bills->items()) ids << b.id;
    // Bill 6 belongs to Snacks and bill 4, though Food's, lies in February.
    EXPECT_EQ(ids, (QList<qint64>{1}));
}

// The app bar carries the sync spinner first; the side filter panel takes
// a third of the page within each width's range.
// A language switch loads the period again and shows it in the new
// language, keeping the kind shown; the category ring built for it fills
// its view on a phone width, where its first height is not its last.
TEST_F(BillStatPageTest, ALanguageSwitchKeepsTheKindShown) {
    seed();
    window->resize(420, 800);
    LanguageProvider::resetForTests();
    LanguageApplier applier;
    BillStatPage* page = openPage(DateFilter::create(2025, 3));
    page->switchKind(1);
    const QStringList salary{"Salary", " 100.0%", "500.00"};
    ASSERT_EQ(page->listModel()->rowTexts(0), salary);
    // The numbers are places in languageChoices(). Going there and back covers both directions and
    // leaves the test in English again.
    for (const int choice : {0, 3}) {  // Chinese, then English again
        SCOPED_TRACE(languageChoices().at(choice).name.toStdString());
        // Read before the switch, so that waitLoaded() waits for the load the switch sets off and
        // not for one already in.
        const int delivered = page->presenter().delivered();
        ASSERT_TRUE(chooseLanguage(languageChoices().at(choice)));
        waitLoaded(page, delivered);
        EXPECT_EQ(page->kind(), 1);
        ASSERT_NE(page->kindSwitch(), nullptr);
        EXPECT_EQ(page->kindSwitch()->selectedIndex(), 1);
        // A category name is the user's data, so Salary stays as it is while the labels around it
        // change.
        EXPECT_EQ(page->listModel()->rowTexts(0), salary);
        EXPECT_EQ(cellLabels(page).value(0), S::current().spend());
        const QStringList table = page->listModel()->rowTexts(1);
        EXPECT_EQ(table.value(0), S::current().stat_title_table_daily());
        auto* pie = page->categoryPie()->findChild<PieChartView*>();
        ASSERT_NE(pie, nullptr);
        EXPECT_EQ(pie->chart()->size().toSize(), pie->viewport()->size());
    }
    LanguageProvider::resetForTests();
}

TEST_F(BillStatPageTest, SyncSpinnerAndSidePanelWidth) {
    struct Case {
        QSizeF window;
        int page;
        int width;
    };
    // A third of the page, held within limits that depend on the window. 960 / 3 = 320 stands; 600
    // / 3 = 200 is raised to 250; 1380 / 3 = 460 is cut to 350. On the 900 x 700 window 300 stands
    // and 400 is cut to 320, and on 800 x 400 a third of 500, about 167, is raised to 200.
    const Case cases[] = {
        {QSizeF(1200, 700), 960, 320}, {QSizeF(1200, 700), 600, 250}, {QSizeF(1600, 900), 1380, 350},
        {QSizeF(900, 700), 900, 300},  {QSizeF(900, 700), 1200, 320}, {QSizeF(800, 400), 500, 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BillStatPage::filterPanelWidth(c.window, c.page), c.width) << c.window.width() << " " << c.page;
    BillStatPage* page = openPage();
    EXPECT_NE(page->findChild<SyncIngActionButton*>(), nullptr);
}

TEST_F(BillStatPageTest, FromNavigationTheCurrentMonthAndAnEmptyPage) {
    // Nothing is seeded. The month comes from the fixed clock, and with no bills the average and
    // transfer cells, the time chart and the rows are left out, without a notice.
    BillStatPage* page = openPage();
    EXPECT_EQ(page->providers().statDateFilterProvider.value(), DateFilter::create(2025, 3));
    EXPECT_EQ(cellLabels(page), (QStringList{"Expense", "Income", "Balance"}));
    EXPECT_EQ(page->timeChart(), nullptr);
    EXPECT_EQ(page->listModel()->rowCount(), 0);
    EXPECT_FALSE(page->notice()->isVisible());
}

TEST_F(BillStatPageTest, DateBarGuardAndCurrencyReset) {
    seed();
    BillStatPage* page = openPage(DateFilter::create(2025, 3));
    CurrencyFilter usd;
    usd.currency = QStringLiteral("USD");
    page->providers().setCurrency(usd);
    int delivered = page->presenter().delivered();
    page->dateBar()->bar()->previousArrow()->click();
    EXPECT_EQ(page->providers().statDateFilterProvider.value(), DateFilter::create(2025, 2));
    EXPECT_FALSE(page->providers().statCurrencyFilterProvider.value());
    // A second step within 300 ms is dropped; at 300 ms it is taken.
    advanceMs(299);
    // The clock stands still between steps, so this press comes exactly 299 ms after the first.
    page->dateBar()->bar()->previousArrow()->click();
    EXPECT_EQ(page->providers().statDateFilterProvider.value(), DateFilter::create(2025, 2));
    waitLoaded(page, delivered);
    EXPECT_EQ(page->statistics().statSet.totalSpend(), 12);
    // Now it is 300 ms after the step that was taken. The press in between did not start the wait
    // over; had it done so, the key press below would be dropped after 1 ms.
    advanceMs(1);
    QTest::keyClick(page->dateBar()->bar()->centre(), Qt::Key_Left);
    EXPECT_EQ(page->providers().statDateFilterProvider.value(), DateFilter::create(2025, 1));

    // The title switch gives the year.
    page->titleWidget()->titleSwitch()->segments()->tapSegment(1);
    // Segment 1 is the year, taken from January 2025. The clock has not moved since the last step,
    // so the guard on the bar does not hold back the title switch.
    EXPECT_EQ(page->providers().statDateFilterProvider.value(), DateFilter::newYearFilter(2025));
    delivered = page->presenter().delivered();
    waitLoaded(page, delivered);
    ASSERT_NE(page->timeChart(), nullptr);
    EXPECT_EQ(page->timeChart()->kind(), BaseChartWrapper::Kind::month);
    shot(QStringLiteral("bill_stat_year"));
}

TEST_F(BillStatPageTest, BillEventsReload) {
    seed();
    BillStatPage* page = openPage(DateFilter::create(2025, 3));
    // No bill changes here: the event alone has to set off a load.
    for (const QLatin1String name : {EventNames::billAdd, EventNames::billEdit, EventNames::billDelete,
                                     EventNames::billOnSyncSuccess}) {
        SCOPED_TRACE(name.data());
        const int before = page->presenter().delivered();
        EventBus::instance().sendEvent(QString(name));
        waitLoaded(page, before);
        // Equal, not at least: one event must not load twice.
        EXPECT_EQ(page->presenter().delivered(), before + 1);
    }
}

TEST_F(BillStatPageTest, TimeRowValues) {
    // 2500000 is shortened to 2.50M, while a small amount keeps its two decimals and its minus
    // sign.
    EXPECT_EQ(StatDetailRowWidget::getValue(2500000, std::nullopt), QStringLiteral("2.50M"));
    EXPECT_EQ(StatDetailRowWidget::getValue(-20, std::nullopt), QStringLiteral("-20.00"));
    DayStat day;
    day.label = QStringLiteral("3/5");
    // The columns are label, income, spending and balance: 0 - 20 gives -20.00, and with 50 of
    // income 50 - 20 gives +30.00, its plus sign written out.
    day.statSet.addPureSpend(20);
    EXPECT_EQ(StatDetailRowWidget::texts(day, std::nullopt),
              (QStringList{"3/5", "0.00", "20.00", "-20.00"}));
    day.statSet.addPureIncome(50);
    EXPECT_EQ(StatDetailRowWidget::texts(day, std::nullopt).last(), QStringLiteral("+30.00"));
}

// Large amounts at every width: each summary cell shows its amount whole
// and stays inside its card, in both themes.
TEST_F(BillStatPageTest, LargeAmountsShowWholeInTheSummary) {
    seed();
    // On top of the seed this makes spending 100 + 1234567.89 = 1234667.89 and income 500 +
    // 2217.75 = 2717.75, long amounts for cells side by side.
    BillDao().insertOrReplace(bill(11, Bill::kTypeSpend, 1234567.89, at(2025, 3, 12), 200));
    BillDao().insertOrReplace(bill(12, Bill::kTypeIncome, 2217.75, at(2025, 3, 13), 300));
    for (const QSize size : {QSize(800, 600), QSize(1280, 800), QSize(420, 800)}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light").toStdString());
            openWindow(size);
            setDark(dark);
            BillStatPage* page = openPage(DateFilter::create(2025, 3));
            ASSERT_FALSE(page->summary()->cells().isEmpty());
            for (auto* cell : page->summary()->cells()) {
                if (!cell->isVisible()) continue;
                SCOPED_TRACE(cell->value().toStdString());
                EXPECT_TRUE(cell->valueShownWhole());
                // Inside the summary's card, not cut off at its edge.
                const QRect inCard(cell->mapTo(page->summary(), QPoint(0, 0)), cell->size());
                // inCard is the cell's rectangle moved into the summary's coordinates, so
                // contains() compares like with like.
                EXPECT_TRUE(page->summary()->rect().contains(inCard));
            }
            shot(QStringLiteral("bill_stat_amounts_%1x%2_%3").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light"));
            nav()->pop();
            flush();
        }
    }
}

TEST_F(BillStatPageTest, Looks) {
    seed();
    const bool save = qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR");
    for (const ShellLook& look : kShellLooks) {
        openWindow(look.size);
        setDark(look.dark);
        // March 2024 has no seeded bill, so that filter shows the page without figures.
        for (const auto& [name, filter] : {std::pair{"month", DateFilter::create(2025, 3)},
                                           std::pair{"year", DateFilter::newYearFilter(2025)},
                                           std::pair{"empty", DateFilter::create(2024, 3)}}) {
            BillStatPage* page = openPage(filter);
            const QImage image = shot(QStringLiteral("bill_stat_%1_%2").arg(QLatin1String(name), QLatin1String(look.name)));
            EXPECT_FALSE(image.isNull());
            EXPECT_LE(page->summary()->width(), window->width());
            nav()->pop();
            flush();
        }
    }
    (void)save;
}

}  // namespace
