// The detail pages of an account and a card in a window: the header card's
// texts and cells, the entry buttons with and without asset records, the
// in and out group headers (fold by tap and keyboard, the summary menu),
// the information sheet, and their pictures in the four looks.
#include <gtest/gtest.h>

#include "ui/widget/process_button.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

#include "asset/asset_detail_texts.h"
#include "bean/asset_diff_params.h"
#include "bean/billlist/abs_bill_group.h"
#include "core/config/user_api_configs.h"
#include "core/network/api/asset_api.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/currency_dao.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "ui/asset/credit/sharelimit/shared_limit_asset_list_sheet.h"
#include "ui/asset/detail/abs_asset_detail_page.h"
#include "ui/asset/preview/asset_row_model.h"
#include "ui/asset/detail/asset_info_sheet.h"
#include "ui/base/overlay_route.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/widget/server_picker_fixture.h"
#include "utils/date_utils.h"

namespace {

// Puts the detail pages into a window over a database filled through the DAOs and compares what
// the header, the bill list model and the sheets hold. A test opens the window, stores its assets
// and bills, builds the page, acts on it, and lets flush or waitFor run the event loop before it
// reads. Data has to be stored before the page is made, because the page is given a copy read from
// the table. Between two pages closeAll empties the window, so that lookups by type or object name
// find the present page. Finishing a debt also goes through the scripted server.
class AssetDetailPagesTest : public ServerPickerFixture {
protected:
    // A fatal failure in the base SetUp ends just that function, so it is asked for here before
    // anything else is set up.
    void SetUp() override {
        ServerPickerFixture::SetUp();
        if (HasFatalFailure()) return;
        ToastSink::install(&toasts);
    }
    // The sink is a member of this fixture, so its address is taken back before the base class
    // takes the window and server down.
    void TearDown() override {
        ToastSink::install(nullptr);
        ServerPickerFixture::TearDown();
    }

    // Writes the row under the given id and returns a separate copy. A caller that changes the
    // copy must pass it to AssetDao().update, or the table keeps the first values. Types other
    // than credit get the bank sub-type, so the debt tests overwrite stype themselves.
    static Asset detailAsset(qint64 id, const QString& name, int type, double money) {
        Asset a(QStringLiteral("u1"));
        a.assetId = id;
        a.name = name;
        a.type = type;
        a.stype = type == Asset::kTypeCredit ? Asset::kSTypeCreditBank : Asset::kSTypeBank;
        a.money = money;
        // Local time, so the information sheet can be compared with 2025-01-02 in whatever time
        // zone the test runs.
        a.createtime = QDateTime(QDate(2025, 1, 2), QTime(9, 0)).toSecsSinceEpoch();
        a.remark = QStringLiteral("Joint account");
        AssetExtra extra;
        extra.bank = QStringLiteral("River Bank");
        extra.initmoney = 100;
        a.extra = extra;
        // The card's limit and statement day come back as header cells: 20000 as a money text and
        // 5 as "05".
        if (type == Asset::kTypeCredit) {
            CreditInfo credit;
            credit.limit = 20000;
            credit.statedate = 5;
            credit.payDate = QStringLiteral("25");
            a.creditInfo = credit;
        }
        AssetDao().insertOrReplace(a);
        return a;
    }
    // An id of -1 leaves that link empty. A spend or income names its asset in assetId; a transfer
    // leaves it at -1 and fills fromId and targetId instead.
    static void detailBill(qint64 id, int type, double money, const QDate& day, qint64 assetId, qint64 fromId = -1,
                           qint64 targetId = -1, double fee = 0) {
        Bill b;
        b.id = id;
        b.userid = QStringLiteral("u1");
        b.type = type;
        b.money = money;
        // Noon keeps the bill on its calendar day when the seconds are turned back into a local
        // date.
        b.time = QDateTime(day, QTime(12, 0)).toSecsSinceEpoch();
        b.assetid = assetId;
        b.fromid = fromId;
        b.targetid = targetId;
        b.status = Bill::kStatusSynced;
        // A fee of 0 leaves extra unset. A negative fee is a coupon, which raises what the target
        // receives.
        if (fee != 0) {
            b.extra.emplace();
            b.extra->transfee = fee;
        }
        BillDao().insertOrReplace(b);
    }
    // Returns the first visible widget of the type, or null when there is none, so a false result
    // serves as the check that a sheet has closed.
    template <typename T>
    T* top() const {
        for (T* w : window->findChildren<T*>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The asset needs at least one bill: the header card and the closing space already make two
    // rows, and the wait is for a third. Without a bill it runs into its timeout and records a
    // failure, but the page is still returned.
    template <typename Page>
    Page* open(const Asset& asset) {
        auto* page = new Page(asset);
        gotoPage(window.get(), page);
        flush();
        // Loaded: a bill row between the header card and the space.
        EXPECT_TRUE(waitFor([page] { return page->billListView()->billModel()->rowCount() > 2; }));
        // The rows arrived during the wait, so pending events get another turn before the caller
        // looks at widgets.
        flush();
        return page;
    }
    static QString text(QWidget* page, const char* name) {
        auto* label = page->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    static QStringList rowKinds(const BillListModel* model) {
        QStringList out;
        for (const BillListRow& row : model->rows()) out << (row.isGroup() ? row.group->getTitle() : QStringLiteral("bill"));
        return out;
    }
    // Overlays go before the pages they lie over. The second loop also stops when pop() refuses,
    // since a page that will not leave would otherwise keep it running forever.
    void closeAll() {
        while (topRoute()) topRoute()->close();
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
    }
    // Account 1 gets two bills in June: 300 in and the transfer of 100 out. Card 2 gets a June
    // spend, the same transfer coming in, and an April spend. The balances are stored as given and
    // are not the sums of these bills.
    void cardWithBills() {
        detailAsset(1, QStringLiteral("Everyday"), Asset::kTypeMoney, 800);
        detailAsset(2, QStringLiteral("Travel card"), Asset::kTypeCredit, -1280.5);
        detailBill(10, Bill::kTypeSpend, 50, QDate(2025, 6, 10), 2);
        // One transfer serves both pages: account 1 counts 100 going out, card 2 counts 100 plus
        // the coupon of 3 coming in.
        detailBill(11, Bill::kTypeTransfer, 100, QDate(2025, 6, 12), -1, 1, 2, -3);
        detailBill(12, Bill::kTypeSpend, 20, QDate(2025, 4, 20), 2);
        detailBill(13, Bill::kTypeIncome, 300, QDate(2025, 6, 1), 1);
    }

    // Card 2 carries the limit that the hidden card 4 shares; card 5 keeps
    // its own.
    void sharedLimitCards() {
        cardWithBills();
        // detailAsset has already stored this card as visible with its own limit, so the changes
        // below reach the table through the update call.
        Asset shares = detailAsset(4, QStringLiteral("Second card"), Asset::kTypeCredit, -300);
        shares.status = Asset::kStatusHidden;
        shares.creditInfo->shareid = 2;
        // Without a limit of its own the card depends on the one of card 2, which shareid names.
        shares.creditInfo->limit.reset();
        AssetDao().update(shares);
        detailAsset(5, QStringLiteral("Own limit"), Asset::kTypeCredit, -10);
        // open waits for a bill row, so cards 4 and 5 need a bill each before their pages can be
        // opened.
        detailBill(30, Bill::kTypeSpend, 12, QDate(2025, 6, 3), 4);
        detailBill(31, Bill::kTypeSpend, 8, QDate(2025, 6, 4), 5);
    }
    // A row without an asset becomes -1, which makes the comparison fail instead of reading
    // through an empty pointer.
    QList<qint64> sheetIds(SharedLimitAssetListSheet* sheet) {
        QList<qint64> ids;
        for (const AssetRow& row : sheet->model()->rows()) ids << (row.asset ? row.asset->assetId : -1);
        return ids;
    }

    RecordingToastSink toasts;
};

}  // namespace

// Checks the header and the button row, then saves the asset record setting and builds the page
// again, because the second list of buttons is expected on a page made after the change.
TEST_F(AssetDetailPagesTest, CardHeaderShowsDebtCellsAndEntryButtons) {
    openWindow(QSize(1200, 700));
    cardWithBills();
    auto* page = open<CreditAssetDetailPage>(*AssetDao().findById(2));
    ASSERT_TRUE(page);
    const S& s = S::current();
    EXPECT_EQ(text(page, "AssetDetailCaption"), s.account_credit_debt());
    EXPECT_EQ(text(page, "AssetDetailMoney"), date_utils::formatMoney(-1280.5));
    QStringList cells;
    for (auto* value : page->findChildren<QLabel*>(QStringLiteral("AssetDetailCellValue"))) cells << value->text();
    // The first two cells are compared, the limit and the two-digit statement day; what follows
    // them is left open.
    EXPECT_EQ(cells.mid(0, 2), (QStringList{date_utils::formatMoney(20000), QStringLiteral("05")}));
    EXPECT_EQ(page->entryButtonNames(), (QStringList{"AssetDetailStat", "AssetDetailEdit"}));
    // The search also covers hidden children, so this asks that the button was not built at all.
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("AssetDetailInstallment")), nullptr);

    // With asset records on, Trend leads the row.
    closeAll();
    ASSERT_TRUE(UserApiConfigs::saveConfigs(UserApiConfigs::Json{{"assetrecord", true}}));
    // The earlier page was popped by closeAll, so the pointer is set to a new one before it is
    // used again.
    page = open<CreditAssetDetailPage>(*AssetDao().findById(2));
    EXPECT_EQ(page->entryButtonNames(), (QStringList{"AssetDetailTrend", "AssetDetailStat", "AssetDetailEdit"}));
}

// Works on account 1, whose list has one June group with two bills, and sends keys straight to the
// list. Folding is seen in the row count, the totals in the group's statSet and again in the popup
// menu's labels.
TEST_F(AssetDetailPagesTest, GroupsFoldByTapAndKeyboardAndTheirTotalsOpenTheSummary) {
    openWindow(QSize(1200, 700));
    cardWithBills();
    auto* page = open<CommonAssetDetailPage>(*AssetDao().findById(1));
    ASSERT_TRUE(page);
    BillListView* list = page->billListView();
    BillListModel* model = list->billModel();
    // The header card is the first row, a space of 64 the last.
    EXPECT_EQ(model->data(model->index(0), BillListModel::RowKindRole).toInt(), BillListModel::WidgetRow);
    // The header is a real widget inside the list's viewport, so it scrolls with the bills.
    EXPECT_TRUE(list->viewport()->isAncestorOf(page->findChild<QWidget*>(QStringLiteral("AssetDetailHeader"))));
    EXPECT_EQ(list->visualRect(model->index(model->rowCount() - 1)).height(), 64);
    // June is open, no older group here: the account has June's bills only.
    ASSERT_TRUE(model->rowAt(1).isGroup());
    // This is a reference into the group the model holds, so it is read before the keys below
    // change the rows.
    const StatSet& june = model->rowAt(1).group->statSet;
    EXPECT_DOUBLE_EQ(june.incomeIn, 300);
    EXPECT_DOUBLE_EQ(june.transferOut, 100);
    // Five rows: header card, June's group header, two bills, space.
    EXPECT_EQ(model->rowCount(), 5);

    // Enter on the header folds it, again unfolds it.
    list->setFocus();
    // The key acts on the current row, so the group header is made current first.
    list->setCurrentIndex(model->index(1));
    QTest::keyClick(list, Qt::Key_Return);
    flush();
    // Folding takes away the two bills and leaves the header card, the group header and the space.
    EXPECT_EQ(model->rowCount(), 3);
    QTest::keyClick(list, Qt::Key_Return);
    flush();
    EXPECT_EQ(model->rowCount(), 5);

    // The menu key opens the summary: title, divider, the inflow row, a
    // divider, the outflow row.
    QTest::keyClick(list, Qt::Key_Menu);
    flush();
    // The menu is a popup of its own and is asked from the application; the cast gives null if
    // another kind of popup is open.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QStringList rows;
    // The menu's texts are labels inside widget actions. An action without such a label is written
    // as "-", which puts the dividers into the compared list with their positions.
    for (QAction* action : menu->actions()) {
        auto* widgetAction = qobject_cast<QWidgetAction*>(action);
        auto* label = widgetAction ? qobject_cast<QLabel*>(widgetAction->defaultWidget()) : nullptr;
        rows << (label ? label->text() : QStringLiteral("-"));
        // Nothing in the summary can be chosen: the entries are there to be read.
        EXPECT_FALSE(action->isEnabled());
    }
    EXPECT_EQ(rows, (QStringList{S::current().asset_group_detail_title(), "-", S::current().income() + ": 300.00", "-",
                                 S::current().transfer_out() + ": 100.00"}));
    // An open popup takes the input meant for the widgets below it, so it is closed before the
    // next page is shown.
    menu->close();
    flush();

    // The card's transfer in counts with its coupon.
    closeAll();
    auto* card = open<CreditAssetDetailPage>(*AssetDao().findById(2));
    model = card->billListView()->billModel();
    ASSERT_TRUE(model->rowAt(1).isGroup());
    // Row 1 is the card's newest group, June. Its transfer of 100 with a fee of -3 gives 100 + 3 =
    // 103; the 50 spent in the same month is no inflow.
    EXPECT_DOUBLE_EQ(model->rowAt(1).group->statSet.getInflow(), 103);
}

// Opens the sheet through the page's own handler and compares it with the values detailAsset
// stored: bank, initial amount, creation day and remark.
TEST_F(AssetDetailPagesTest, InformationSheetListsTheAssetAndCopiesItsRemark) {
    openWindow(QSize(1200, 700));
    cardWithBills();
    auto* page = open<CommonAssetDetailPage>(*AssetDao().findById(1));
    page->_onSetting();
    flush();
    auto* sheet = top<AssetInfoSheet>();
    ASSERT_TRUE(sheet);
    const S& s = S::current();
    QStringList titles;
    for (const auto& [title, value] : sheet->rows()) titles << title;
    // The whole list is compared, so a new, missing or moved row fails here. The order also makes
    // index 2 below the creation time.
    EXPECT_EQ(titles, (QStringList{s.common_bank(), s.asset_init_value(), s.common_create_time(), s.account_in_count(),
                                   s.remark()}));
    EXPECT_EQ(sheet->rows()[2].second, QStringLiteral("2025-01-02"));
    sheet->copyRemark();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Joint account"));
    // Delete closes the sheet and asks first.
    sheet->deleteButton()->click();
    flush();
    EXPECT_FALSE(top<AssetInfoSheet>());
    // A remaining route is the question, and the asset still being in the table shows that nothing
    // is deleted before it is answered.
    EXPECT_TRUE(topRoute());
    EXPECT_TRUE(AssetDao().findById(1));
    closeAll();
}

// Follows one debt through a refused finish, an accepted one and its reversal. The debt is created
// on the server first, because finishing sends a request about it there.
TEST_F(AssetDetailPagesTest, DebtPageFinishesAndReopensThroughTheServer) {
    openWindow(QSize(1200, 700));
    Asset bob(QStringLiteral("u1"));
    // -1 stands for an asset without an id; the server gives it one, which is why the debt is
    // listed again below.
    bob.assetId = -1;
    bob.name = QStringLiteral("Bob");
    bob.type = Asset::kTypeDebtLoan;
    bob.stype = Asset::kSTypeDebt;
    // The balance agrees with the loan's figures: -500 borrowed plus 200 paid leaves -300.
    bob.money = -300;
    LoanInfo loan;
    loan.money = -500;
    loan.totalpay = 200;
    loan.startdate = QStringLiteral("2025-01-10");
    bob.loanInfo = loan;
    ASSERT_TRUE(QCoro::waitFor(AssetAPI().submit(QStringLiteral("u1"), bob, std::nullopt, std::nullopt)).isSuccess());
    const APIResult listed = QCoro::waitFor(AssetAPI().listLoan(QStringLiteral("u1"), Asset::kSTypeDebt, 0));
    const auto* list = listed.dataAs<QList<Asset>>();
    ASSERT_TRUE(list && !list->isEmpty());
    bob = list->first();
    // The local table gets the server's copy with its real id, so that the later findById reads
    // the same debt the page works on.
    AssetDao().update(bob);

    // The page is made by hand because no bill was stored for this debt, and open would wait for
    // one.
    auto* page = new DebtAssetDetailPage(bob);
    gotoPage(window.get(), page);
    flush();
    auto* header = page->findChild<DebtAssetDetailHeader*>();
    ASSERT_TRUE(header);
    // A cell's text is its title, "=" and its value. The stored -300 appears as a positive amount
    // still to pay.
    EXPECT_EQ(header->cellTexts().first(), S::current().title_debtloan_left_pay_amount() + "=300.00");
    EXPECT_TRUE(page->findChild<QPushButton*>(QStringLiteral("DebtDetailPay")));

    // Refused: the debt stays active and the page stops loading.
    ASSERT_TRUE(_server->script({{"path", "asset/finish"}, {"times", 1}, {"ec", 500}, {"em", "busy"}}));
    // The request is only started here. Loading is read at once, before the event loop can deliver
    // the refusal; the scripted error counts for one request, so the second attempt gets the
    // server's normal answer.
    page->_doFinish(QDate(2025, 6, 1));
    EXPECT_TRUE(page->loading());
    // The finish button turns into its spinner meanwhile.
    auto* busy = page->findChild<ProcessButton*>(QStringLiteral("DebtDetailFinish"));
    ASSERT_TRUE(busy);
    EXPECT_TRUE(busy->loading());
    ASSERT_TRUE(waitFor([page] { return !page->loading(); }));
    EXPECT_FALSE(page->asset().isFinished());

    page->_doFinish(QDate(2025, 6, 1));
    // Both conditions are waited for together, so the checks below do not depend on whether the
    // asset or the loading flag changes first.
    ASSERT_TRUE(waitFor([page] { return page->asset().isFinished() && !page->loading(); }));
    flush();
    EXPECT_TRUE(AssetDao().findById(bob.assetId)->isFinished());
    // The button is looked up again by name and not through busy, so the check does not rely on
    // the old widget having outlived the change.
    auto* finish = page->findChild<ProcessButton*>(QStringLiteral("DebtDetailFinish"));
    ASSERT_TRUE(finish);
    EXPECT_EQ(finish->label(), S::current().title_debtloan_finish_status());
    EXPECT_FALSE(finish->loading());
    // Passes when the pay button is gone as well as when it is merely hidden.
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("DebtDetailPay")) &&
                 page->findChild<QPushButton*>(QStringLiteral("DebtDetailPay"))->isVisible());
    header = page->findChild<DebtAssetDetailHeader*>();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->cellTexts().last(), S::current().debtloan_finish_date() + "=2025-06-01");

    // Taking it back.
    page->_doFinish(std::nullopt);
    // The same handler goes both ways: a date finishes the debt, nullopt makes it active again.
    ASSERT_TRUE(waitFor([page] { return !page->asset().isFinished() && !page->loading(); }));
}

// Bills of one account or statement on different days tell apart by their
// dates: month and day on the account and card pages, the year too on the
// debt page.
TEST_F(AssetDetailPagesTest, BillRowsCarryTheirDates) {
    openWindow(QSize(1200, 700));
    cardWithBills();
    const auto datesOf = [](AbsAssetDetailPage* page) {
        QStringList out;
        const BillListModel* model = page->billListView()->billModel();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->rowAt(row).bill) out << model->billRowAt(row).dateText.value_or(QStringLiteral("<none>"));
        return out;
    };
    auto* card = open<CreditAssetDetailPage>(*AssetDao().findById(2));
    // A bill that is not listed gives a negative row, which is caught before it is used as an
    // index.
    const int june = card->billListView()->billModel()->rowOfBill(10);
    ASSERT_GE(june, 0);
    EXPECT_EQ(card->billListView()->billModel()->billRowAt(june).dateText,
              date_utils::time2ShortDate(QDateTime(QDate(2025, 6, 10), QTime(12, 0)).toSecsSinceEpoch()));
    EXPECT_TRUE(card->billListView()->billModel()->billRowAt(june).options.asset);
    EXPECT_FALSE(datesOf(card).contains(QStringLiteral("<none>")));
    closeAll();

    Asset bob = detailAsset(7, QStringLiteral("Bob"), Asset::kTypeDebtLoan, -300);
    bob.stype = Asset::kSTypeDebt;
    AssetDao().update(bob);
    // A day in another year than the other bills shows that the debt page writes the year. The
    // bill is also the row that open waits for.
    detailBill(40, Bill::kTypeSpend, 20, QDate(2024, 12, 30), 7);
    auto* debt = open<DebtAssetDetailPage>(bob);
    EXPECT_EQ(datesOf(debt), QStringList{QStringLiteral("2024-12-30")});
}

// On a phone the three buttons of an active debt show their whole labels.
TEST_F(AssetDetailPagesTest, DebtButtonsKeepTheirLabelsAt420) {
    openWindow(QSize(420, 800));
    Asset bob = detailAsset(7, QStringLiteral("Bob"), Asset::kTypeDebtLoan, -300);
    bob.stype = Asset::kSTypeDebt;
    AssetDao().update(bob);
    // Built without open, since this debt has no bills to wait for.
    auto* page = new DebtAssetDetailPage(bob);
    gotoPage(window.get(), page);
    flush();
    for (const char* name : {"DebtDetailPay", "DebtDetailAppend", "DebtDetailFinish"}) {
        SCOPED_TRACE(name);
        auto* button = page->findChild<ProcessButton*>(QLatin1String(name));
        ASSERT_TRUE(button);
        auto* label = button->findChild<QLabel*>(QStringLiteral("ProcessButtonText"));
        ASSERT_TRUE(label);
        // A label narrower than its size hint would have its text cut off; the text is printed
        // when the check fails.
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        EXPECT_LE(button->geometry().right(), page->width());
    }
}

// gridOf is a static function of window size and cell count, so this runs without the fixture, a
// window or a database.
TEST(DebtAssetDetailHeaderGridTest, ColumnsAndCellShapeFollowTheWindow) {
    struct Case {
        QSizeF window;
        int cells;
        int columns;
        double ratio;
    };
    // The same window appears with different counts to show that both inputs matter: at 800x1000
    // four cells give 2 columns with ratio 3, seven give 4 with 1.5. At 1200x700 both counts give
    // 4 columns with 3.2.
    const Case cases[] = {
        {QSizeF(800, 1000), 4, 2, 3},   {QSizeF(800, 1000), 7, 4, 1.5}, {QSizeF(1000, 700), 7, 4, 2.5},
        {QSizeF(1000, 700), 4, 2, 3},   {QSizeF(1200, 700), 7, 4, 3.2}, {QSizeF(1200, 700), 4, 4, 3.2},
        {QSizeF(420, 800), 7, 2, 3.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height() << " " << c.cells);
        const auto grid = DebtAssetDetailHeader::gridOf(c.window, c.cells);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_DOUBLE_EQ(grid.ratio, c.ratio);
    }
}

// Opens the list from either side of a shared limit and expects the same two cards, then takes a
// card with its own limit, where no cell opens anything.
TEST_F(AssetDetailPagesTest, SharedLimitCellListsTheCardsOnTheLimit) {
    openWindow(QSize(1200, 700));
    sharedLimitCards();
    struct Case {
        qint64 page;
        QList<qint64> listed;  // empty: no card shares the limit
    };
    const Case cases[] = {{4, {2, 4}}, {2, {2, 4}}, {5, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        auto* page = open<CreditAssetDetailPage>(*AssetDao().findById(c.page));
        ASSERT_TRUE(page);
        QToolButton* shared = nullptr;
        // The cells share one object name. The one that opens the list is told apart by its focus
        // policy, since it has to be reachable by keyboard.
        for (auto* cell : page->findChildren<QToolButton*>(QStringLiteral("AssetDetailCell")))
            if (cell->focusPolicy() == Qt::StrongFocus) shared = cell;
        if (c.listed.isEmpty()) {
            // Only a shared limit's cell opens the list.
            EXPECT_EQ(shared, nullptr);
            // The page is closed on this path too, or the next case would start on top of it.
            closeAll();
            continue;
        }
        ASSERT_TRUE(shared);
        shared->click();
        flush();
        auto* sheet = top<SharedLimitAssetListSheet>();
        ASSERT_TRUE(sheet);
        // The sheet keeps the card it was opened from, even when the limit belongs to another one.
        EXPECT_EQ(sheet->card().assetId, c.page);
        // The model can still be missing or empty just after the click, so its existence is part
        // of the condition.
        ASSERT_TRUE(waitFor([&] { return sheet->model() && sheet->model()->rowCount() == int(c.listed.size()); }));
        EXPECT_EQ(sheetIds(sheet), c.listed);
        // The combined balance expected below is card 2's -1280.5 plus card 4's -300, which is
        // -1580.5 on both rows.
        for (const AssetRow& row : sheet->model()->rows()) {
            ASSERT_TRUE(row.asset && row.asset->creditInfo);
            EXPECT_FALSE(row.multiple);
            EXPECT_TRUE(row.showHideLabel);
            // Every card on the limit carries the combined balance.
            EXPECT_DOUBLE_EQ(row.asset->creditInfo->shareMoney.value_or(0), -1580.5);
        }
        // The hidden card keeps its label; a row chooses nothing.
        EXPECT_TRUE(AssetRowDelegate::labelsOf(*sheet->model()->rows().last().asset, true)
                        .contains(S::current().common_hidden()));
        // Return would pick a row in a choosing list. Here the very same sheet must stay open, and
        // Escape is what closes it.
        QTest::keyClick(sheet->listView(), Qt::Key_Return);
        flush();
        EXPECT_EQ(top<SharedLimitAssetListSheet>(), sheet);
        QTest::keyClick(sheet->listView(), Qt::Key_Escape);
        flush();
        EXPECT_FALSE(top<SharedLimitAssetListSheet>());
        closeAll();
    }
}

// Tests the state object with a recording view in place of a page, then the loading of the group
// and its sums from the table.
TEST_F(AssetDetailPagesTest, OnlyACardsStateShowsTheSharedLimitList) {
    sharedLimitCards();
    // Stands in for the page and keeps the id and title of each call, so the test can see that the
    // list was asked for once or not at all.
    struct RecordingView : AbsAssetDetailView {
        QList<std::pair<qint64, QString>> shown;
        void showSharedLimitList(const Asset& card, const QString& title) override { shown.append({card.assetId, title}); }
    };
    struct Case {
        qint64 asset;
        bool shows;
    };
    // Card 5 has its own limit and still shows the list: the state asks for a card, while the
    // choice of which cell opens it lies with the header.
    for (const Case& c : {Case{4, true}, Case{5, true}, Case{1, false}}) {
        SCOPED_TRACE(c.asset);
        // Declared before the state, which is given its address, so it is destroyed after it.
        RecordingView view;
        AbsAssetDetailState state(*AssetDao().findById(c.asset), &view);
        EXPECT_EQ(state._showSharedLimitList(), c.shows);
        EXPECT_EQ(view.shown.size(), c.shows ? 1 : 0);
        if (c.shows) {
            EXPECT_EQ(view.shown.first().second, S::current().account_credit_limit_shared_list_title());
        }
    }
    // Without a view nothing is shown.
    AbsAssetDetailState alone(*AssetDao().findById(4));
    EXPECT_FALSE(alone._showSharedLimitList());
    // A stored copy, and the copy an event brings, take the shared limit's
    // figures from the table: the header shows the shared limit.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Taken anew in each round, because the change call at the end of the round brings in
        // another copy of the asset.
        const CreditInfo& credit = *alone.asset().creditInfo;
        EXPECT_DOUBLE_EQ(credit.shareMoney.value_or(0), -1580.5);
        ASSERT_TRUE(credit.shareAsset);
        EXPECT_EQ(credit.shareAsset->assetId, 2);
        EXPECT_TRUE(AssetDetailHeaderTexts::of(alone.asset(), QString()).cells.first().opensShared);
        // Ends the first round with a fresh copy from the table, so the second round repeats the
        // checks on what a change event leaves behind.
        ASSERT_TRUE(alone._onChangeAsset(*AssetDao().findById(4)));
    }
    // Card 5 shares with nobody, so no combined balance is filled in; unset is different from a
    // sum of 0.
    EXPECT_FALSE(AbsAssetDetailState(*AssetDao().findById(5)).asset().creditInfo->shareMoney);
    // The list of a card that nobody shares with is empty; the main card's
    // and the sharing card's are the same group.
    EXPECT_TRUE(AbsAssetDetailState::loadSharedLimitList(*AssetDao().findById(5)).isEmpty());
    QList<qint64> fromMain, fromShare;
    for (const Asset& a : AbsAssetDetailState::loadSharedLimitList(*AssetDao().findById(2))) fromMain << a.assetId;
    for (const Asset& a : AbsAssetDetailState::loadSharedLimitList(*AssetDao().findById(4))) fromShare << a.assetId;
    // Card 2, whose limit is shared, comes before the card that uses it.
    EXPECT_EQ(fromMain, (QList<qint64>{2, 4}));
    EXPECT_EQ(fromShare, fromMain);

    // A card in another currency counts on the limit at the stored prices,
    // in the main card's currency: -10 USD at 7.1 is -71.
    for (const auto& [code, price] : {std::pair<const char*, double>{"CNY", 1}, {"USD", 7.1}}) {
        Currency currency;
        currency.symbol = QLatin1String(code);
        currency.baseprice = price;
        CurrencyDao().insertOrReplace(currency);
    }
    // Card 5 joins the group by its shareid and changes currency. Its balance stays -10, now
    // counted in dollars.
    Asset dollars = *AssetDao().findById(5);
    dollars.currency = QStringLiteral("USD");
    dollars.creditInfo->shareid = 2;
    AssetDao().update(dollars);
    const QList<Asset> mixed = AbsAssetDetailState::loadSharedLimitList(*AssetDao().findById(2));
    ASSERT_EQ(mixed.size(), 3);
    for (const Asset& card : mixed) {
        SCOPED_TRACE(card.assetId);
        // -1280.5 - 300 - 71 = -1651.5, and the cards in the group agree on it whatever their own
        // currency is.
        EXPECT_DOUBLE_EQ(card.creditInfo->shareMoney.value_or(0), -1651.5);
    }
    EXPECT_EQ(mixed.last().creditInfo->shareAsset->assetId, 2);
}

// Each picture gets one function that builds the screen and one that clears it, so the pair can be
// run again for another look.
TEST_F(AssetDetailPagesTest, ScreenshotsOfTheDetailPages) {
    cardWithBills();
    renderLooks(QStringLiteral("asset_detail_card"), [&] { open<CreditAssetDetailPage>(*AssetDao().findById(2)); },
                [&] { closeAll(); });
    renderLooks(QStringLiteral("asset_detail_account"), [&] { open<CommonAssetDetailPage>(*AssetDao().findById(1)); },
                [&] { closeAll(); });
    Asset debt = detailAsset(3, QStringLiteral("Bob"), Asset::kTypeDebtLoan, -300);
    debt.stype = Asset::kSTypeDebt;
    debt.status = Asset::kStatusFinished;
    LoanInfo loan;
    loan.money = -500;
    loan.totalpay = 200;
    loan.startdate = QStringLiteral("2025-01-10");
    debt.loanInfo = loan;
    AssetDao().update(debt);
    // The repayment of 200 matches the loan's totalpay and leads from account 1 to the debt.
    detailBill(20, Bill::kTypeDebtRepay, 200, QDate(2025, 5, 2), 3, 1);
    for (const bool finished : {false, true}) {
        // The stored row is changed before the page is built, since the opener below reads the
        // debt from the table.
        debt.status = finished ? Asset::kStatusFinished : Asset::kStatusVisible;
        AssetDao().update(debt);
        renderLooks(finished ? QStringLiteral("asset_detail_debt_finished") : QStringLiteral("asset_detail_debt"), [&] {
            gotoPage(window.get(), new DebtAssetDetailPage(*AssetDao().findById(3)));
            flush();
        }, [&] { closeAll(); });
    }
    renderLooks(QStringLiteral("shared_limit_sheet"), [&] {
        // The sharing card is written inside the opener; insertOrReplace under the fixed id 4
        // makes a repeated run end with the same row.
        Asset shares = detailAsset(4, QStringLiteral("Second card"), Asset::kTypeCredit, -300);
        shares.status = Asset::kStatusHidden;
        shares.creditInfo->shareid = 2;
        AssetDao().update(shares);
        SharedLimitAssetListSheet::show(window.get(), *AssetDao().findById(4),
                                        S::current().account_credit_limit_shared_list_title());
        flush();
        // The rows are loaded after the sheet appears, so the picture waits for cards 2 and 4.
        waitFor([&] { auto* sheet = top<SharedLimitAssetListSheet>(); return sheet && sheet->model() && sheet->model()->rowCount() == 2; });
    }, [&] { closeAll(); });
    renderLooks(QStringLiteral("asset_info_sheet"), [&] {
        open<CommonAssetDetailPage>(*AssetDao().findById(1))->_onSetting();
        flush();
    }, [&] { closeAll(); });
}
