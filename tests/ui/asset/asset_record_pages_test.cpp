// The asset record pages in a window against zelto-server: the trend's
// start and its set-up, the trend page with its chart, tips card and month
// cards, a month's balance sheet, the asset line while adjusting, keyboard
// use, and their pictures in the four looks.
#include <gtest/gtest.h>

#include <QListView>
#include <QPushButton>
#include <QTest>

#include "asset/records/asset_record_init_presenter_impl.h"
#include "asset/records/asset_trend_chart_data.h"
#include "asset/records/asset_trend_tips.h"
#include "bean/asset.h"
#include "bean/asset_snapshot.h"
#include "bean/bill.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/network/api/asset_api.h"
#include "database/asset_dao.h"
#include "database/asset_snapshot_dao.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "ui/assetrecord/assetline/asset_line_chart_widget.h"
#include "ui/assetrecord/assetline/asset_line_page.h"
#include "ui/assetrecord/assetline/asset_snapshot_item_widget.h"
#include "ui/assetrecord/assettrend/asset_trend_chart_wrapper.h"
#include "ui/assetrecord/assettrend/asset_trend_page.h"
#include "ui/assetrecord/assettrend/asset_trend_tips_widget.h"
#include "ui/assetrecord/balancesheet/debtratio/debt_ratio_sheet.h"
#include "ui/assetrecord/balancesheet/detail/balance_sheet_detail_page.h"
#include "ui/assetrecord/balancesheet/home/balance_sheet_widget_style1.h"
#include "ui/assetrecord/balancesheet/start/asset_record_setting_page.h"
#include "ui/assetrecord/asset_record_ui_support.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/chart/line_chart_view.h"
#include "ui/widget/range_year_switch_widget.h"
#include "ui/widget/server_picker_fixture.h"
#include "utils/date_time_extension.h"

namespace {

using Json = nlohmann::ordered_json;

// Drives the asset record pages in the fixture's window, over books written straight into the
// local database, and checks what the models, widgets and presenters then show. A test stores the
// books, sets the switch and the set-up time where a page depends on them, opens the page and
// finds it again with top(). The bank's expected balances follow from its opening 3000 and the
// bills in storeBooks(). Pages load asynchronously, so openTrend() and openLine() wait before a
// test reads rows, and closeAll() clears the window between openings.
class AssetRecordPagesTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        if (HasFatalFailure()) return;
        // The stored snapshots count as fresh: no list call on opening.
        functions::recordExpire(QStringLiteral("asset_snap_ref"));
    }
    // The last visible match in child order wins, so of several stacked pages the one added latest
    // is returned; null when none is visible. A hidden page that is still in the tree is not
    // reported.
    template <typename T>
    T* top() const {
        T* found = nullptr;
        for (T* w : window->findChildren<T*>())
            if (w->isVisible()) found = w;
        return found;
    }
    // Overlays go first, then pages down to the root one. The loop also ends when pop() refuses,
    // so a page that won't leave can't hang the test.
    void closeAll() {
        while (topRoute()) topRoute()->close();
        while (nav()->pageCount() > 1 && nav()->pop()) {}
        flush();
    }
    static qint64 at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)).toSecsSinceEpoch(); }
    // A bank account from last autumn, a credit card and a finished loan
    // without finish date, with a few bills; in June 2025.
    Asset storeBooks() {
        // The month-end balances follow from the opening 3000 and the flows below: 3850 in
        // October, 3530 in November, 4430 in January, 4020 in March, 4250 in May. The current
        // money of 4200 is a separate figure and not their sum.
        Asset bank(QStringLiteral("u1"));
        bank.assetId = 1;
        bank.name = QStringLiteral("Everyday account");
        bank.type = Asset::kTypeMoney;
        bank.stype = Asset::kSTypeBank;
        bank.money = 4200;
        bank.createtime = at(2024, 9, 2);
        bank.extra.emplace();
        bank.extra->initmoney = 3000;
        // Card and loan start as copies of the bank account and share its creation time in
        // September 2024; what differs has to be set again, or the bank's value would stand.
        Asset card = bank;
        card.assetId = 2;
        card.name = QStringLiteral("Travel card");
        card.type = Asset::kTypeCredit;
        card.stype = Asset::kSTypeCreditBank;
        card.money = -650;
        // -200 less the two card bills of 150 and 300 gives -650, the card's current money.
        card.extra->initmoney = -200;
        Asset lent = bank;
        lent.assetId = 3;
        lent.name = QStringLiteral("Lent to Sam");
        lent.type = Asset::kTypeDebtLoan;
        lent.stype = Asset::kSTypeLoan;
        lent.status = Asset::kStatusFinished;
        lent.money = 500;
        lent.extra->initmoney = 500;
        AssetDao().saveAll({std::make_shared<Asset>(bank), std::make_shared<Asset>(card), std::make_shared<Asset>(lent)});
        BillDao::List bills;
        // The sign picks the bill type below: 850 becomes an income of 850, -320 a spend of 320.
        const struct {
            qint64 asset;
            double money;
            int y, m, d;
        } flows[] = {{1, 850, 2024, 10, 5}, {1, -320, 2024, 11, 9}, {1, 900, 2025, 1, 15}, {1, -410, 2025, 3, 2},
                     {2, -150, 2024, 12, 20}, {2, -300, 2025, 2, 14}, {1, 230, 2025, 5, 3}};
        qint64 id = 100;
        for (const auto& f : flows) {
            auto b = std::make_shared<Bill>();
            b->id = ++id;
            b->userid = QStringLiteral("u1");
            b->type = f.money >= 0 ? Bill::kTypeIncome : Bill::kTypeSpend;
            b->money = std::abs(f.money);
            b->time = at(f.y, f.m, f.d);
            b->createtime = b->time;
            b->updatetime = b->time;
            b->assetid = f.asset;
            b->status = Bill::kStatusSynced;
            bills.append(b);
        }
        BillDao().saveAll(bills);
        return bank;
    }
    // Two separate gates: the user's switch, and the set-up time, where 0 stands for not set up.
    // With the switch on and a time of 0 the trend's start leads to the introduction.
    void switchOn(bool setUp) {
        UserApiConfigs::updateUserSwitch(QStringLiteral("assetrecord"), 1);
        KV::saveUserInt(QStringLiteral("asset_record_init_time"), setUp ? 1700000000 : 0);
    }
    // gtest's ASSERT macros can't be used in a function that returns a value, so failures are
    // recorded with EXPECT and callers check the pointer. It waits for at least one card, so it
    // doesn't suit a range without values.
    AssetTrendPage* openTrend() {
        AssetTrendPage::start(window.get(), nullptr);
        flush();
        AssetTrendPage* page = top<AssetTrendPage>();
        EXPECT_TRUE(page);
        EXPECT_TRUE(waitFor([page] { return page && !page->presenter().isLoading() && page->model()->rowCount() > 0; }));
        flush();
        return page;
    }
    // Works without switchOn(): the line test opens this page with the feature's switch still off.
    AssetLinePage* openLine(const Asset& asset) {
        AssetLinePage::start(window.get(), asset);
        flush();
        AssetLinePage* page = top<AssetLinePage>();
        EXPECT_TRUE(page);
        EXPECT_TRUE(waitFor([page] { return page && page->presenter().loaded(); }));
        flush();
        return page;
    }
};

TEST_F(AssetRecordPagesTest, TheTrendsStartAndTheSetUp) {
    storeBooks();
    // Switch off: nothing opens.
    const int pages = nav()->pageCount();
    // switchOn() hasn't run yet, so start() has to return without pushing a page.
    AssetTrendPage::start(window.get(), nullptr);
    flush();
    EXPECT_EQ(nav()->pageCount(), pages);

    // Not set up: the introduction; "Close" sets nothing up.
    switchOn(false);
    AssetTrendPage::start(window.get(), nullptr);
    flush();
    AssetRecordSettingPage* intro = top<AssetRecordSettingPage>();
    ASSERT_TRUE(intro);
    const S& s = S::current();
    EXPECT_EQ(intro->nextButton()->text(), s.common_next());
    // The introduction's pages are 0 to 2. The arrow key and the button both step forward, and the
    // button's text changes on the last page.
    QTest::keyClick(intro, Qt::Key_Right);
    EXPECT_EQ(intro->index(), 1);
    EXPECT_EQ(intro->nextButton()->text(), s.common_next());
    intro->nextButton()->click();
    EXPECT_EQ(intro->index(), 2);
    EXPECT_EQ(intro->nextButton()->text(), s.asset_record_start());
    intro->closeButton()->click();
    flush();
    EXPECT_FALSE(top<AssetRecordSettingPage>());
    EXPECT_FALSE(top<AssetTrendPage>());
    EXPECT_FALSE(AssetRecordInitPresenterImpl::isSetUp());
    EXPECT_EQ(requestsTo("assetline/init", 0).size(), 0);

    // A refused set-up shows why, with a second try that succeeds; then
    // the trend opens once, and later starts open it directly.
    ASSERT_TRUE(_server->script({{"path", "assetline/init"}, {"ec", 500}, {"em", "busy"}, {"times", 1}}));
    // The script refuses one call, so the first set-up fails with "busy" and the retry gets the
    // server's ordinary answer.
    AssetTrendPage::start(window.get(), nullptr);
    flush();
    intro = top<AssetRecordSettingPage>();
    ASSERT_TRUE(intro);
    // Jumps to the last page, where the button starts the set-up instead of turning a page.
    intro->_onPageChanged(2);
    intro->nextButton()->click();
    flush();
    AssetRecordInitPage* init = top<AssetRecordInitPage>();
    ASSERT_TRUE(init);
    EXPECT_FALSE(top<AssetRecordSettingPage>());
    ASSERT_TRUE(waitFor([init] { return init->presenter().state() == AssetRecordInitPresenterImpl::State::Failed; }));
    flush();
    EXPECT_TRUE(init->retryButton()->isVisible());
    EXPECT_TRUE(init->backButton()->isVisible());
    EXPECT_EQ(init->reasonLabel()->text(), QStringLiteral("busy"));
    EXPECT_FALSE(top<AssetTrendPage>());
    QTest::keyClick(init->retryButton(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([this] { return top<AssetTrendPage>() != nullptr; }));
    flush();
    EXPECT_FALSE(top<AssetRecordInitPage>());
    // Counted over the whole tree, because top() would not reveal a second trend page lying below
    // the first.
    EXPECT_EQ(window->findChildren<AssetTrendPage*>().size(), 1);
    EXPECT_TRUE(AssetRecordInitPresenterImpl::isSetUp());
    EXPECT_TRUE(UserApiConfigs::isAssetRecordOpened());
    closeAll();
    AssetTrendPage::start(window.get(), nullptr);
    flush();
    EXPECT_TRUE(top<AssetTrendPage>());
    EXPECT_FALSE(top<AssetRecordSettingPage>());
    // The refused call and the retry make two. The later start added none, since the set-up was
    // stored by then.
    EXPECT_EQ(requestsTo("assetline/init", 2).size(), 2);
}

TEST_F(AssetRecordPagesTest, TheTrendPageChartCardsAndTips) {
    storeBooks();
    switchOn(true);
    AssetTrendPage* page = openTrend();
    ASSERT_TRUE(page);
    // This year's months up to May, newest first.
    ASSERT_EQ(page->model()->rowCount(), 5);
    // Row 0 is May: the running month, June, gets no card.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(page->model()->sheetAt(0)->timeInSec).date().month(), 5);
    AssetTrendChartWrapper* chart = page->chartWrapper();
    ASSERT_TRUE(chart->line());
    EXPECT_EQ(chart->series(), AssetTrendChartData::kSeriesNet);
    // The chart runs oldest first, the reverse of the cards, and labels just its two ends; the
    // three months between have empty labels.
    EXPECT_EQ(chart->line()->labels(), (QStringList{"2025/01", QString(), QString(), QString(), "2025/05"}));
    const QList<double> net = chart->line()->values();
    // Keys step through the series.
    chart->segment(AssetTrendChartData::kSeriesNet)->setFocus();
    // The key goes to the segment that is current at the time, so the second press is sent to the
    // Assets segment.
    QTest::keyClick(chart->segment(AssetTrendChartData::kSeriesNet), Qt::Key_Right);
    EXPECT_EQ(chart->series(), AssetTrendChartData::kSeriesAssets);
    QTest::keyClick(chart->segment(AssetTrendChartData::kSeriesAssets), Qt::Key_Right);
    EXPECT_EQ(chart->series(), AssetTrendChartData::kSeriesDebt);
    ASSERT_TRUE(chart->line());
    // Debts are drawn as negative amounts. By its bills the card stands at -350 in January and at
    // -650 from February on.
    for (double v : chart->line()->values()) EXPECT_LE(v, 0);
    EXPECT_NE(chart->line()->values(), net);
    // The finished loan without finish date brings the tip, until "Got it".
    ASSERT_TRUE(page->tipsWidget()->isVisible());
    page->tipsWidget()->_openTips();
    flush();
    ASSERT_TRUE(topRoute());
    page->tipsWidget()->_acknowledge();
    topRoute()->close();
    flush();
    EXPECT_FALSE(page->tipsWidget()->isVisible());
    closeAll();
    // A new page shows that the acknowledgement was stored and not just kept in the old widget.
    page = openTrend();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->tipsWidget()->isVisible());
    // Enter on a month opens its balance sheet.
    page->list()->setFocus();
    // Row 1 is April, as row 0 is May; hence the filter for April 2025 below.
    page->list()->setCurrentIndex(page->model()->index(1));
    QTest::keyClick(page->list(), Qt::Key_Return);
    flush();
    BalanceSheetDetailPage* detail = top<BalanceSheetDetailPage>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->presenter().dateFilter(), DateFilter::create(2025, 4));
    // A range without values: "No data" and no cards.
    closeAll();
    page = openTrend();
    ASSERT_TRUE(page);
    // 2020 lies before the accounts' creation in September 2024, so no month has a value. The wait
    // looks at isLoading() alone, since no rows will come.
    page->_onDateChanged(DateFilter::newYearFilter(2020));
    ASSERT_TRUE(waitFor([page] { return !page->presenter().isLoading(); }));
    flush();
    EXPECT_EQ(page->model()->rowCount(), 0);
    EXPECT_TRUE(page->chartWrapper()->emptyLabel()->isVisible());
    EXPECT_FALSE(page->chartWrapper()->line());
    EXPECT_EQ(AssetTrendPage::rangeTitle(DateFilter().setTimeRangeFilter(QDateTime(QDate(2023, 3, 1), QTime(0, 0)),
                                                                       QDateTime(QDate(2024, 6, 30), QTime(0, 0)))),
              DateTimeExtension::formattedMonth(QDateTime(QDate(2023, 3, 1), QTime(0, 0))) + QStringLiteral(" ~ ") +
                  DateTimeExtension::formattedMonth(QDateTime(QDate(2024, 6, 30), QTime(0, 0))));
    // Logged out: no refresh button, and the page still loads.
    closeAll();
    ASSERT_TRUE(AccountManager::instance().onLogout());
    // Pushed by hand and not by start(), whose checks could keep the page from opening.
    gotoPage(window.get(), new AssetTrendPage(nullptr));
    flush();
    AssetTrendPage* loggedOut = top<AssetTrendPage>();
    ASSERT_TRUE(loggedOut);
    EXPECT_FALSE(loggedOut->refreshButton());
    EXPECT_TRUE(waitFor([loggedOut] { return !loggedOut->presenter().isLoading(); }));
    // Covers the logged-in openings of this test too: SetUp() marked the snapshots as fresh.
    EXPECT_EQ(requestsTo("assetline/list", 0).size(), 0);
}

TEST_F(AssetRecordPagesTest, TheDetailPageHeaderAndTheRowSpinner) {
    storeBooks();
    // The sheet handed over has no snapshots although the books do have April values, so rows that
    // appear later must come from a reload and not from the caller.
    auto empty = std::make_shared<BalanceSheet>(AssetSnapshot::getDataTimeInSec(2025, 4));
    empty->reGroup();
    BalanceSheetDetailPage::start(window.get(), empty);
    flush();
    BalanceSheetDetailPage* page = top<BalanceSheetDetailPage>();
    ASSERT_TRUE(page);
    // An empty sheet: the header and the end only.
    EXPECT_EQ(page->model()->rowCount(), 2);
    // With no assets there is nothing to divide by, and the ratio still has to read 0.00%.
    EXPECT_EQ(page->model()->data(page->model()->index(0)).toString(), S::current().debt_ratio() + QStringLiteral(" 0.00%"));
    // The refresh of asset 1 spins in its row until April is read again.
    eventBus().sendEvent(QString(EventNames::assetTrendRefresh), QVariant::fromValue(qint64(1)));
    ASSERT_TRUE(waitFor([page] { return !page->presenter().loadingAssetId(); }));
    EXPECT_GT(page->model()->rowCount(), 2);
    bool sawBank = false;
    for (int row = 0; row < page->model()->rowCount(); ++row)
        if (page->model()->data(page->model()->index(row)).toString().startsWith(QStringLiteral("Everyday account"))) sawBank = true;
    EXPECT_TRUE(sawBank);
    // Enter on the header opens the debt-ratio sheet.
    page->list()->setFocus();
    page->list()->setCurrentIndex(page->model()->index(0));
    QTest::keyClick(page->list(), Qt::Key_Return);
    flush();
    ASSERT_TRUE(topRoute());
    EXPECT_TRUE(topRoute()->findChild<DebtRatioSheet*>());
}

TEST_F(AssetRecordPagesTest, TheAssetLineByKeyboard) {
    const Asset bank = storeBooks();
    AssetLinePage* page = openLine(bank);
    ASSERT_TRUE(page);
    // September 2024 to May 2025, and June in real time.
    ASSERT_EQ(page->model()->rowCount(), 10);
    // Rows run oldest first here: 0 is September 2024, 1 October, 2 November and 9 the live June
    // value, which has no difference to show.
    EXPECT_TRUE(page->model()->snapAt(9)->isRealtimeValue);
    EXPECT_EQ(AssetSnapshotItemWidget::diffText(*page->model()->snapAt(9)), QStringLiteral("--"));
    // October rises from 3000 to 3850 through the one income of 850.
    EXPECT_EQ(AssetSnapshotItemWidget::diffBillType(*page->model()->snapAt(1)), 1);
    // The hint sits on the first row and goes away once a month's bills have been opened, as
    // checked below.
    EXPECT_TRUE(page->model()->showsTapHint(0));
    EXPECT_FALSE(page->model()->showsTapHint(1));
    auto* chart = page->chartCard()->findChild<AssetLineChartWidget*>();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->chart()->lines().first().dotRadius, 2.5);
    // Outside adjusting mode Enter shows the month's bills.
    page->list()->setFocus();
    page->list()->setCurrentIndex(page->model()->index(1));
    QTest::keyClick(page->list(), Qt::Key_Return);
    flush();
    ASSERT_TRUE(topRoute());
    topRoute()->close();
    flush();
    EXPECT_FALSE(page->presenter().tapHint());
    // Adjusting: Enter edits the month, the typed value carries forward.
    page->presenter().startAdjust();
    flush();
    EXPECT_FALSE(page->yearSwitch()->isVisible());
    page->list()->setFocus();
    page->list()->setCurrentIndex(page->model()->index(1));
    QTest::keyClick(page->list(), Qt::Key_Return);
    flush();
    // Without an overlay the pointer stays null, and the assertion below fails instead of a crash.
    auto* dialog = topRoute() ? topRoute()->findChild<TextFieldAlertDialog*>() : nullptr;
    ASSERT_TRUE(dialog);
    dialog->field()->setText(QStringLiteral("5000"));
    dialog->confirm();
    flush();
    EXPECT_TRUE(page->presenter().changed());
    EXPECT_EQ(page->model()->snapAt(1)->getDisplayValue(), 5000);
    // November is worked out again from the typed October value: 5000 - 320 = 4680, where it was
    // 3530 before.
    EXPECT_EQ(page->model()->snapAt(2)->getDisplayValue(), 4680);
    // Escape leaves adjusting mode and drops the edits; the page stays.
    while (topRoute()) topRoute()->close();
    QTest::keyClick(page->list(), Qt::Key_Escape);
    flush();
    EXPECT_FALSE(page->presenter().adjusting());
    EXPECT_EQ(top<AssetLinePage>(), page);
    // Back to 3000 + 850 = 3850, the value before the edit.
    EXPECT_EQ(page->model()->snapAt(1)->getDisplayValue(), 3850);
    EXPECT_TRUE(page->yearSwitch()->isVisible());
}

TEST_F(AssetRecordPagesTest, ScreenshotsOfTheAssetRecordPages) {
    const Asset bank = storeBooks();
    switchOn(true);
    // Empties the window after a picture, so that the next opener starts from the root page.
    const auto close = [this] { closeAll(); };
    renderLooks(QStringLiteral("asset_trend"), [this] { openTrend(); }, close);
    renderLooks(QStringLiteral("asset_balance_sheet"), [this] {
        if (AssetTrendPage* page = openTrend()) {
            // Row 1 is April 2025. Its details load after the page opens, so the picture waits for
            // more rows than the header and the end.
            page->_openSheet(page->model()->sheetAt(1));
            flush();
            if (auto* detail = top<BalanceSheetDetailPage>())
                waitFor([detail] { return detail->model()->rowCount() > 2; });
        }
    }, close);
    renderLooks(QStringLiteral("asset_debt_ratio"), [this] {
        if (AssetTrendPage* page = openTrend()) {
            page->_openSheet(page->model()->sheetAt(1));
            flush();
            DebtRatioSheet::show(window.get());
            QTest::qWait(300);
        }
    }, close);
    renderLooks(QStringLiteral("asset_record_intro"), [this] {
        AssetRecordSettingPage::open(window.get(), {});
        flush();
        // Shows the middle page. The introduction is opened directly, because start() would go to
        // the trend now that the set-up time is stored.
        if (auto* intro = top<AssetRecordSettingPage>()) intro->_onPageChanged(1);
    }, close);
    renderLooks(QStringLiteral("asset_line_adjusting"), [this, bank] {
        if (AssetLinePage* page = openLine(bank)) {
            page->presenter().startAdjust();
            // Row 3 is December 2024, 3530 by the bills; typing 4000 gives the picture a changed
            // month. No save is asked for.
            page->presenter().editMonth(page->model()->snapAt(3), 4000);
            flush();
        }
    }, close);
}

}  // namespace
