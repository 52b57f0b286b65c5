// The assets tab, the hidden assets, the sort page, the choose-asset, type
// and bank sheets and the grace-period list in a window against
// zelto-server: what they show, keyboard use, and their pictures in the
// four looks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "asset/asset_list_presenter_impl.h"
#include "bean/asset_diff_params.h"
#include "core/config/user_api_configs.h"
#include "core/network/api/asset_api.h"
#include "database/asset_dao.h"
#include "database/bank_dao.h"
#include "support/recording_toasts.h"
#include "support/window_click.h"
#include "ui/asset/asseticon/choose_bank_sheet_widget.h"
#include "ui/asset/assettype/choose_asset_type_sheet_widget.h"
#include "ui/asset/credit/graceperiod/credit_grace_period_entry.h"
#include "ui/asset/debtloan/submit/submit_loan_page.h"
#include "ui/asset/detail/abs_asset_detail_page.h"
#include "ui/asset/credit/graceperiod/grace_period_list_page.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/asset/preview/asset_row_model.h"
#include "ui/asset/preview/asset_sort_page.h"
#include "ui/asset/preview/hide_asset_list_page.h"
#include "ui/asset/submit/choose_asset_sheet_widget.h"
#include "ui/base/app_pages.h"
#include "ui/base/placeholder_page.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/server_picker_fixture.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/zt_dialog_react.h"
#include "utils/date_utils.h"

namespace {

// Runs each test in a window from ServerPickerFixture with a recording toast sink installed.
// Assets are created through the server API for the user "u1", not written to the local database,
// so a test that opens a sheet or reads AssetDao directly awaits a refresh first.
class AssetPagesTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here before going on with a half-built fixture.
        if (HasFatalFailure()) return;
        ToastSink::install(&toasts);
    }
    void TearDown() override {
        // The sink is a member of this fixture, so the global pointer to it is cleared before the
        // base tears down the window and before the member dies.
        ToastSink::install(nullptr);
        ServerPickerFixture::TearDown();
    }

    // Submits one asset for "u1" and returns the id the server gave it, or -1 if it can't be
    // found. The id comes from listing the assets again and matching the name, so names within one
    // test have to be unique.
    qint64 serverAsset(const QString& name, int type, double money, int status = 0, std::optional<CreditInfo> credit = {}) {
        Asset a(QStringLiteral("u1"));
        a.assetId = -1;
        a.name = name;
        // Icon and subtype follow from the type: type 1 gives "assettype_11.png" and subtype 11,
        // type 2 gives 21. Debt/loan assets take the fixed debt subtype instead.
        a.icon = QStringLiteral("assettype_%1.png").arg(type * 10 + 1);
        a.type = type;
        a.stype = type == Asset::kTypeDebtLoan ? Asset::kSTypeDebt : type * 10 + 1;
        a.money = money;
        a.status = status;
        a.creditInfo = credit;
        const APIResult made = QCoro::waitFor(AssetAPI().submit(QStringLiteral("u1"), a, std::nullopt, std::nullopt));
        EXPECT_TRUE(made.isSuccess());
        // The list is asked for with the same status the asset was submitted with; otherwise a
        // hidden asset would be missing from the reply.
        const APIResult listReply = QCoro::waitFor(AssetAPI().list(QStringLiteral("u1"), status));
        const auto* list = listReply.dataAs<QList<Asset>>();
        // A reply without a list is treated as an empty one, so the loop is skipped and the result
        // is -1 instead of a null dereference.
        for (const Asset& stored : list ? *list : QList<Asset>())
            if (stored.name == name) return stored.assetId;
        return -1;
    }
    // The common data set: two cards, two cash accounts, one recharge asset and one hidden cash
    // account. Tests rely on these exact counts, names and amounts, so a change here also changes
    // the expected net sum, the row lists and the item counts further down.
    void serverAssets() {
        CreditInfo credit;
        credit.statedate = 5;
        credit.payDate = QStringLiteral("25");
        credit.limit = 20000;
        serverAsset(QStringLiteral("Travel card"), Asset::kTypeCredit, -1280.5, 0, credit);
        serverAsset(QStringLiteral("Grocery card"), Asset::kTypeCredit, -320, 0, credit);
        serverAsset(QStringLiteral("Wallet"), Asset::kTypeMoney, 260);
        serverAsset(QStringLiteral("Salary account with a rather long name"), Asset::kTypeMoney, 18250.75);
        serverAsset(QStringLiteral("Transit card"), Asset::kTypeRecharge, 45);
        serverAsset(QStringLiteral("Old savings"), Asset::kTypeMoney, 900, Asset::kStatusHidden);
    }
    // Finds the first visible T anywhere below the window, or null. Hidden instances are passed
    // over, so a null result means that no such page or sheet is showing, not that none exists.
    template <typename T>
    T* top() const {
        for (T* w : window->findChildren<T*>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Opens a fresh assets page and waits until it has neither a refresh nor a row conversion
    // running and has rows to show. It needs at least one asset on the server; the test without
    // assets builds its page by hand for that reason.
    AssetListPage* showList() {
        auto* page = new AssetListPage();
        gotoPage(window.get(), page);
        flush();
        // This is an EXPECT because the ASSERT macros return without a value, which doesn't
        // compile in a function that returns a pointer.
        EXPECT_TRUE(waitFor([page] {
            return !page->presenter()->refreshing() && !page->presenter()->converting() && !rowsOf(page->model()).isEmpty();
        }));
        flush();
        return page;
    }
    // The painted rows (the cards the page places in rows left out).
    static QStringList rowsOf(AssetRowModel* model) {
        QStringList out;
        for (const AssetRow& row : model->rows())
            if (row.kind != AssetRow::Kind::Widget)
                out << (row.kind == AssetRow::Kind::Header ? QStringLiteral("[%1]").arg(row.type)
                    : row.kind == AssetRow::Kind::Asset ? row.asset->name
                                                        : QStringLiteral("-"));
        return out;
    }
    // The model row of the n-th painted row.
    static int modelRow(AssetRowModel* model, int painted) {
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->rowAt(i)->kind != AssetRow::Kind::Widget && painted-- == 0) return i;
        return -1;
    }
    void closeAll() {
        while (topRoute()) topRoute()->close();
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
    }

    RecordingToastSink toasts;
};

// Covers order, net sum, folding, opening details and hiding on one data set. Each step builds on
// the state the previous one left, including the current row.
TEST_F(AssetPagesTest, TheListShowsTheServersAssetsFoldsGroupsAndOpensDetailsByKeyboard) {
    serverAssets();
    AssetListPage* page = showList();
    ASSERT_TRUE(page);
    EXPECT_EQ(rowsOf(page->model()), (QStringList{"[2]", "Travel card", "Grocery card", "[1]", "Wallet",
                                                  "Salary account with a rather long name", "[3]", "Transit card"}));
    ASSERT_TRUE(waitFor([page] { return !page->presenter()->converting(); }));
    // The sum of the visible assets: 260 + 18250.75 + 45 - 1280.5 - 320 = 16955.25. The hidden 900
    // of "Old savings" is not part of it.
    EXPECT_EQ(page->topHeader()->netLabel()->text(), date_utils::formatMoney(16955.25));
    // Enter on the card header folds it (and keeps that for the next visit).
    page->listView()->setFocus();
    // Painted row 0 is the card header, but the model also holds widget rows, so its real index
    // has to be looked up.
    page->listView()->setCurrentIndex(page->model()->index(modelRow(page->model(), 0), 0));
    QTest::keyClick(page->listView(), Qt::Key_Return);
    flush();
    EXPECT_EQ(rowsOf(page->model()).mid(0, 2), (QStringList{"[2]", "[1]"}));
    // Down to Wallet, Enter: its details open.
    QTest::keyClick(page->listView(), Qt::Key_Down);
    // With the cards folded, the painted rows begin "[2]", "[1]", "Wallet", so two steps down from
    // the card header reach Wallet.
    QTest::keyClick(page->listView(), Qt::Key_Down);
    QTest::keyClick(page->listView(), Qt::Key_Return);
    flush();
    auto* details = qobject_cast<CommonAssetDetailPage*>(nav()->currentPage());
    ASSERT_TRUE(details);
    // Hiding moves it to the hidden page at once.
    closeAll();
    page = showList();
    // indexOf gives a position among the painted rows, while actionsOf and rowAt need a model row.
    // A missing Wallet passes through as -1 and is caught by the next assertion.
    const int wallet = modelRow(page->model(), int(rowsOf(page->model()).indexOf(QStringLiteral("Wallet"))));
    ASSERT_GE(wallet, 0);
    EXPECT_TRUE(page->actionsOf(wallet).contains(QStringLiteral("hide")));
    AssetListState::toggleVisible(*page->model()->rowAt(wallet)->asset);
    // The page isn't reopened: the list already on screen has to drop the row by itself.
    ASSERT_TRUE(waitFor([page] { return !rowsOf(page->model()).contains(QStringLiteral("Wallet")); }));
}

TEST_F(AssetPagesTest, WithoutAssetsTheListMakesWayForAddingTheFirst) {
    auto* page = new AssetListPage();
    gotoPage(window.get(), page);
    flush();
    // Only the end of the refresh is awaited, since without assets there are no asset rows to wait
    // for.
    ASSERT_TRUE(waitFor([page] { return !page->presenter()->refreshing(); }));
    flush();
    auto* addFirst = page->findChild<QPushButton*>(QStringLiteral("AssetListAddFirst"));
    ASSERT_NE(addFirst, nullptr);
    EXPECT_TRUE(addFirst->isVisible());
    // The cards stay; the way to add the first asset is the list's last row.
    EXPECT_TRUE(page->listView()->isVisible());
    EXPECT_TRUE(page->listView()->viewport()->isAncestorOf(addFirst));
    addFirst->click();
    flush();
    EXPECT_NE(top<ChooseAssetTypeSheetWidget>(), nullptr);
    closeAll();
    // The first asset brings the list back.
    serverAssets();
    page = showList();
    EXPECT_TRUE(page->listView()->isVisible());
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("AssetListNoAssets"))->isVisible());
}

// Goes through the type sheet once for each form. Both names lead to the same SubmitLoanPage
// class, so isDebt() is what tells the two results apart.
TEST_F(AssetPagesTest, DebtAndLoanInTheTypeSheetOpenTheirForms) {
    serverAssets();
    AssetListPage* page = showList();
    for (const QString& name : {QStringLiteral("Debt"), QStringLiteral("Loan")}) {
        SCOPED_TRACE(name.toStdString());
        page->addAsset();
        flush();
        auto* sheet = top<ChooseAssetTypeSheetWidget>();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(waitFor([sheet] { return !sheet->loading(); }));
        flush();
        QToolButton* cell = nullptr;
        for (QWidget* w : sheet->typeCells())
            if (auto* b = qobject_cast<QToolButton*>(w); b && b->text() == name) cell = b;
        ASSERT_TRUE(cell);
        // Scrolls every enclosing scroll area until the cell is in view, because the click is made
        // in the window and a cell clipped by a viewport couldn't receive it.
        for (QWidget* up = cell->parentWidget(); up; up = up->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(up)) scroll->ensureWidgetVisible(cell);
        flush();
        clickInWindow(cell);
        flush();
        EXPECT_EQ(top<ChooseAssetTypeSheetWidget>(), nullptr);
        auto* form = top<SubmitLoanPage>();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->isDebt(), name == QStringLiteral("Debt"));
        EXPECT_FALSE(form->isEdit());
        closeAll();
        // closeAll() has popped the old list page, so the next round needs a new one and must not
        // go on using the previous pointer.
        page = showList();
    }
}

TEST_F(AssetPagesTest, ChooseAssetSheetAsksTheModeThenPicksByKeyboard) {
    serverAssets();
    QCoro::waitFor(AssetListState(nullptr, AssetListState::Kind::List).doRefresh(true));
    // The outer optional tells whether the callback ran at all, the inner one whether an asset was
    // chosen. An empty inner value is a real answer, so a single optional couldn't tell it from
    // silence.
    std::optional<std::optional<Asset>> picked;
    app_pages::openChooseAssetSheet(window.get(), S::current().choose_asset_for_outcome(), true,
                                    [&](const std::optional<Asset>& asset) { picked = asset; });
    flush();
    auto* sheet = top<ChooseAssetSheetWidget>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([sheet] { return !sheet->loading(); }));
    EXPECT_TRUE(sheet->showChooseMode());
    EXPECT_TRUE(sheet->modeChooser()->isVisible());
    sheet->chooseMode(ChooseAssetPresenterImpl::kModeList);
    flush();
    EXPECT_TRUE(sheet->listView()->isVisible());
    // 1 + 2 + 3 = 6. The hidden "Old savings" is left out, since this sheet lists visible assets
    // only.
    ASSERT_EQ(sheet->items().size(), 6);  // "No Account", two cards, three others
    EXPECT_TRUE(sheet->items().first().isNone);
    sheet->listView()->setFocus();
    // Starts on "No Account" at row 0, so one step down lands on the first card, "Travel card".
    sheet->listView()->setCurrentIndex(sheet->listView()->model()->index(0, 0));
    QTest::keyClick(sheet->listView(), Qt::Key_Down);
    QTest::keyClick(sheet->listView(), Qt::Key_Return);
    flush();
    ASSERT_TRUE(picked.has_value());
    ASSERT_TRUE(picked->has_value());
    EXPECT_EQ((*picked)->name, QStringLiteral("Travel card"));
    EXPECT_FALSE(top<ChooseAssetSheetWidget>());
    // The next sheet opens straight in list mode; the switch goes to grid.
    app_pages::openChooseAssetSheet(window.get(), S::current().choose_asset_for_outcome(), false, {});
    flush();
    sheet = top<ChooseAssetSheetWidget>();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->showChooseMode());
    sheet->_switchShowMode();
    flush();
    EXPECT_TRUE(sheet->gridView()->isVisible());
    // The key goes to the widget with focus, as a real key press would, and to the sheet itself if
    // nothing has focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet, Qt::Key_Escape);
    flush();
    EXPECT_FALSE(top<ChooseAssetSheetWidget>());
}

// Checks the multiple-choice form of the sheet: ticking only changes the selection, and the
// callback runs just on "Confirm", with the whole set.
TEST_F(AssetPagesTest, ChooseAssetSheetOfSeveralHandsOverTheTickedSetOnceOnConfirm) {
    serverAssets();
    QCoro::waitFor(AssetListState(nullptr, AssetListState::Kind::List).doRefresh(true));
    // Visible and hidden assets are refreshed separately. Both must be stored locally before
    // listAllAssets with status -1 can return the complete set.
    QCoro::waitFor(AssetListState(nullptr, AssetListState::Kind::Hidden).doRefreshHidden(true));
    // One entry for each run of the callback, so the size shows how often the sheet confirmed and
    // not only what it handed over last.
    QList<QList<Asset>> confirmed;
    // Opens the sheet with the named assets ticked; the sheet, loaded.
    const auto open = [&](const QStringList& ticked) -> ChooseAssetSheetWidget* {
        ChooseAssetSheetOptions options;
        options.title = QStringLiteral("Related Asset");
        options.assetStatus = -1;
        // The ticked assets are looked up by name in the local database, whatever their status.
        // The selection therefore starts in the database's order, not in the order of the given
        // names.
        for (const AssetDao::Ptr& asset : AssetDao().listAllAssets(QStringLiteral("u1"), -1))
            if (ticked.contains(asset->name)) options.multipleSelects.append(*asset);
        options.onMultipleConfirmed = [&confirmed](const QList<Asset>& assets) { confirmed.append(assets); };
        ChooseAssetSheetWidget::pick(window.get(), std::move(options));
        flush();
        auto* sheet = top<ChooseAssetSheetWidget>();
        if (sheet) {
            EXPECT_TRUE(waitFor([sheet] { return !sheet->loading(); }));
        }
        return sheet;
    };
    // Returns the row of the named asset, or -1. The asset is tested first because an item may
    // have none, as the "No Account" item does in the single-choice sheet.
    const auto rowOf = [](ChooseAssetSheetWidget* sheet, const QString& name) {
        for (int i = 0; i < sheet->items().size(); ++i)
            if (sheet->items().at(i).asset && sheet->items().at(i).asset->name == name) return i;
        return -1;
    };
    // Gives the button only if the sheet has exactly one action button and it reads "Confirm". A
    // second action or another label gives null, so asserting on the result checks both.
    const auto confirmOf = [](ChooseAssetSheetWidget* sheet) {
        const QList<ListSheetActionButton*> buttons = sheet->findChildren<ListSheetActionButton*>();
        return buttons.size() == 1 && buttons.first()->textLabel() && buttons.first()->textLabel()->text() == "Confirm"
                   ? buttons.first()
                   : nullptr;
    };
    const auto names = [](const QList<Asset>& assets) {
        QStringList out;
        for (const Asset& asset : assets) out << asset.name;
        return out;
    };

    // A list with ticks, no mode question or switch, one "Confirm" action;
    // every status is listed and the given assets start ticked.
    ChooseAssetSheetWidget* sheet = open({QStringLiteral("Wallet")});
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->showChooseMode());
    EXPECT_TRUE(sheet->listView()->isVisible());
    EXPECT_FALSE(sheet->findChild<QToolButton*>(QStringLiteral("ChooseAssetModeSwitch")));
    ASSERT_TRUE(confirmOf(sheet));
    // "Old savings" is hidden, so finding it proves that status -1 lists hidden assets too.
    ASSERT_GE(rowOf(sheet, QStringLiteral("Old savings")), 0);
    EXPECT_EQ(names(sheet->selected()), QStringList{QStringLiteral("Wallet")});
    // Ticks by keyboard and by tap, unticks the preselected one; two clicks
    // on "Confirm" close the sheet once with the set.
    sheet->listView()->setFocus();
    sheet->listView()->setCurrentIndex(sheet->listView()->model()->index(rowOf(sheet, QStringLiteral("Travel card")), 0));
    QTest::keyClick(sheet->listView(), Qt::Key_Return);
    sheet->tapItem(rowOf(sheet, QStringLiteral("Old savings")));
    // The selection goes from Wallet to Wallet, Travel card, Old savings, and this tap takes
    // Wallet out again, which leaves the two names expected below.
    sheet->tapItem(rowOf(sheet, QStringLiteral("Wallet")));
    EXPECT_TRUE(confirmed.isEmpty()) << "ticks are no confirmation";
    // The button is looked up once and clicked twice with no flush between, so the second click
    // arrives before the closing of the sheet has been worked through. One entry in the list shows
    // that it was ignored.
    ListSheetActionButton* confirm = confirmOf(sheet);
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTest::mouseClick(confirm, Qt::LeftButton);
    flush();
    EXPECT_FALSE(top<ChooseAssetSheetWidget>());
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(names(confirmed.first()), (QStringList{QStringLiteral("Travel card"), QStringLiteral("Old savings")}));

    // Confirmed untouched: the preselected set; closed without a confirm:
    // nothing, whatever was ticked.
    sheet = open({QStringLiteral("Wallet"), QStringLiteral("Transit card")});
    ASSERT_TRUE(sheet);
    QTest::mouseClick(confirmOf(sheet), Qt::LeftButton);
    flush();
    ASSERT_EQ(confirmed.size(), 2);
    EXPECT_EQ(names(confirmed.last()), (QStringList{QStringLiteral("Wallet"), QStringLiteral("Transit card")}));
    sheet = open({});
    ASSERT_TRUE(sheet);
    sheet->tapItem(rowOf(sheet, QStringLiteral("Wallet")));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet, Qt::Key_Escape);
    flush();
    EXPECT_FALSE(top<ChooseAssetSheetWidget>());
    // Still the two sets from before: Escape threw away the tick on Wallet without running the
    // callback.
    EXPECT_EQ(confirmed.size(), 2);
}

TEST_F(AssetPagesTest, BankSheetSearchesAfterTheTypingStops) {
    std::optional<Bank> chosen;
    ChooseBankSheetWidget::show(window.get(), QString(), [&](const Bank& bank, QWidget*) { chosen = bank; });
    flush();
    auto* sheet = top<ChooseBankSheetWidget>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([sheet] { return !sheet->loading() && !sheet->items().isEmpty(); }));
    // The length of the full list is the yardstick: a shorter list means a search has taken
    // effect, an equal one that none has or that it was cleared.
    const int all = int(sheet->items().size());
    sheet->searchInput()->field()->setFocus();
    QTest::keyClicks(sheet->searchInput()->field(), QStringLiteral("China "));
    // Nothing is searched until the typing has paused.
    delays.advance(SearchBankInputWidget::kDebounceMs - 1);
    flush();
    EXPECT_EQ(int(sheet->items().size()), all);
    delays.advance(1);
    // "China" was searched while the blank followed; "China " never is.
    ASSERT_TRUE(waitFor([sheet, all] { return sheet->items().size() < all; }));
    for (const Bank& bank : sheet->items()) EXPECT_TRUE(bank.name.contains(QStringLiteral("China"))) << bank.name.toStdString();
    // Kept so that the same search, typed again after clearing, can be checked against the same
    // number of hits.
    const int found = int(sheet->items().size());
    // Clearing the field shows the whole list again.
    sheet->searchInput()->field()->selectAll();
    QTest::keyClick(sheet->searchInput()->field(), Qt::Key_Backspace);
    // Clearing the field is debounced like typing, so the time has to be moved on before the full
    // list returns.
    delays.advance(SearchBankInputWidget::kDebounceMs);
    ASSERT_TRUE(waitFor([sheet, all] { return sheet->items().size() == all; }));
    QTest::keyClicks(sheet->searchInput()->field(), QStringLiteral("China"));
    delays.advance(SearchBankInputWidget::kDebounceMs);
    ASSERT_TRUE(waitFor([sheet, found] { return sheet->items().size() == found; }));
    sheet->tapRow(0);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->name.contains(QStringLiteral("China")));
}

// The assets page stays open beneath the sort page throughout, so that the end of the test can
// check that it picks up the saved order without being reopened.
TEST_F(AssetPagesTest, SortPageMovesByKeyboardAndSavesWhatTheServerTakes) {
    serverAssets();
    QCoro::waitFor(AssetListState(nullptr, AssetListState::Kind::List).doRefresh(true));
    AssetListPage* list = showList();
    ASSERT_TRUE(list);
    AssetSortPage::start(window.get(), Asset::kTypeMoney, -1, Asset::kStatusVisible);
    flush();
    AssetSortPage* sort = top<AssetSortPage>();
    ASSERT_TRUE(sort);
    ASSERT_TRUE(waitFor([sort] { return sort->presenter().loaded(); }));
    ASSERT_EQ(sort->presenter().assets().size(), 2);  // the shown cash accounts only
    // The account is remembered by id, because its position is what the test changes.
    const qint64 last = sort->presenter().assets().at(1).assetId;
    EXPECT_EQ(sort->actionState(), QStringLiteral("none"));
    sort->listView()->setFocus();
    sort->listView()->setCurrentIndex(sort->listView()->model()->index(1, 0));
    // Control+Up moves the current row itself, not just the selection: row 1 becomes row 0, and
    // the action turns from "none" to "save".
    QTest::keyClick(sort->listView(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(sort->presenter().assets().at(0).assetId, last);
    EXPECT_EQ(sort->actionState(), QStringLiteral("save"));

    // A refused order stays on the page to try again.
    ASSERT_TRUE(_server->script({{"path", "asset/reorder"}, {"times", 1}, {"ec", 500}, {"em", "busy"}}));
    sort->save();
    ASSERT_TRUE(waitFor([sort] { return sort->actionState() == QLatin1String("save"); }));
    EXPECT_TRUE(top<AssetSortPage>());
    auto* save = sort->findChild<QWidget*>(QStringLiteral("AssetSortSave"));
    ASSERT_TRUE(save);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitFor([this] { return !top<AssetSortPage>(); }));
    // The first position is stored as 0, so the moved account must now hold it in the local
    // database.
    EXPECT_EQ(AssetDao().findById(last)->sort, 0);
    // The list hears the change and shows the new order.
    ASSERT_TRUE(waitFor([list, last] {
        for (const AssetRow& row : list->model()->rows())
            if (row.asset && row.asset->type == Asset::kTypeMoney) return row.asset->assetId == last;
        return false;
    }));
}

TEST_F(AssetPagesTest, GracePeriodSettingsHideACardAndTheSwitchNeedsTheServer) {
    CreditInfo credit;
    credit.statedate = 5;
    credit.payDate = QStringLiteral("25");
    serverAsset(QStringLiteral("Travel card"), Asset::kTypeCredit, -100, 0, credit);
    // The same struct is filled again for the second card. Its pay day, 10, comes before its
    // statement day, 20, while the first card has them the other way round.
    credit.statedate = 20;
    credit.payDate = QStringLiteral("10");
    serverAsset(QStringLiteral("Grocery card"), Asset::kTypeCredit, -50, 0, credit);
    QCoro::waitFor(AssetListState(nullptr, AssetListState::Kind::List).doRefresh(true));
    GracePeriodListPage::show(window.get());
    flush();
    GracePeriodListPage* page = top<GracePeriodListPage>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->rows());
    ASSERT_EQ(page->listView()->model()->rowCount(), 2);
    EXPECT_FALSE(page->featureSwitch()->isVisible());
    // Settings: Enter on the first card unticks it; Confirm stores it.
    page->setSettingsMode(true);
    flush();
    EXPECT_TRUE(page->featureSwitch()->isVisible());
    // The text of the first row is noted instead of assuming which card comes first; after saving,
    // the one remaining row has to differ from it.
    const QString first = page->listView()->model()->index(0, 0).data().toString();
    page->listView()->setFocus();
    page->listView()->setCurrentIndex(page->listView()->model()->index(0, 0));
    QTest::keyClick(page->listView(), Qt::Key_Return);
    EXPECT_EQ(page->listView()->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    ASSERT_TRUE(page->_saveConfigs());
    EXPECT_FALSE(page->settingsMode());
    ASSERT_EQ(page->listView()->model()->rowCount(), 1);
    EXPECT_NE(page->listView()->model()->index(0, 0).data().toString(), first);

    // The server refuses the switch-off: the page keeps the feature on.
    page->setSettingsMode(true);
    // Scripted only now, after the card settings were stored, so that the single refusal meets the
    // request sent by the switch.
    ASSERT_TRUE(_server->script({{"path", "user/updateconfig"}, {"times", 1}, {"ec", 500}, {"em", "busy"}}));
    page->featureSwitch()->setChecked(false);
    flush();
    // Unchecking the switch asks for confirmation first. The dialog is reached through the top
    // route's panel, and the cast gives null if something else is on top.
    auto* ask = topRoute() ? qobject_cast<ZTDialogReact*>(topRoute()->panel()) : nullptr;
    ASSERT_TRUE(ask);
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    // The switch was unchecked above, so seeing it checked again shows that the page put it back
    // after the refusal.
    ASSERT_TRUE(waitFor([page] { return page->featureSwitch()->isChecked(); }));
    EXPECT_TRUE(top<GracePeriodListPage>());
    EXPECT_TRUE(UserApiConfigs::isGracePeriodEnabled());
}

// Each renderLooks call gets one step that opens the page and one that closes it. Both run for
// each look, so the first must wait until the content is there and the second must leave the
// window empty for the next.
TEST_F(AssetPagesTest, ScreenshotsOfTheAssetPages) {
    serverAssets();
    renderLooks(QStringLiteral("asset_list"), [&] { showList(); }, [&] { closeAll(); });
    renderLooks(QStringLiteral("asset_hidden"), [&] {
        HideAssetListPage::start(window.get());
        flush();
        auto* page = top<HideAssetListPage>();
        if (page) waitFor([page] { return !page->presenter()->refreshing() && page->model()->rowCount() > 0; });
        flush();
    }, [&] { closeAll(); });
    renderLooks(QStringLiteral("asset_sort"), [&] {
        AssetSortPage::start(window.get(), Asset::kTypeMoney, -1, 0);
        flush();
        QCoreApplication::processEvents();
        // Moves the second account to the top without saving, so the picture shows a page with a
        // changed order.
        if (auto* sort = top<AssetSortPage>()) sort->listView()->moveRow(1, 0);
        flush();
    }, [&] { closeAll(); });
    renderLooks(QStringLiteral("asset_choose"), [&] {
        // The mode is saved before the sheet opens, so the picture shows the list. The next block
        // uses the same key to get the grid.
        KV::saveUserInt(QStringLiteral("choose_asset_mode"), ChooseAssetPresenterImpl::kModeList);
        app_pages::openChooseAssetSheet(window.get(), S::current().choose_asset_for_outcome(), true, {});
        flush();
        // The sheet is looked up afresh on each poll and tested for null first, so loading() is
        // only called once a sheet is showing.
        waitFor([this] { return top<ChooseAssetSheetWidget>() && !top<ChooseAssetSheetWidget>()->loading(); });
        flush();
    }, [&] { closeAll(); });
    renderLooks(QStringLiteral("asset_choose_grid"), [&] {
        KV::saveUserInt(QStringLiteral("choose_asset_mode"), ChooseAssetPresenterImpl::kModeGrid);
        app_pages::openChooseAssetSheet(window.get(), S::current().choose_asset_for_outcome(), true, {});
        flush();
        waitFor([this] { return top<ChooseAssetSheetWidget>() && !top<ChooseAssetSheetWidget>()->loading(); });
        flush();
    }, [&] { closeAll(); });
    renderLooks(QStringLiteral("asset_type"), [&] {
        ChooseAssetTypeSheetWidget::show(window.get(), {}, true);
        flush();
        waitFor([this] { return top<ChooseAssetTypeSheetWidget>() && !top<ChooseAssetTypeSheetWidget>()->loading(); });
        flush();
    }, [&] { closeAll(); });
    renderLooks(QStringLiteral("asset_bank"), [&] {
        ChooseBankSheetWidget::show(window.get(), QString(), {});
        flush();
        waitFor([this] { return top<ChooseBankSheetWidget>() && !top<ChooseBankSheetWidget>()->loading(); });
        flush();
    }, [&] { closeAll(); });
    // The list gets its content from the two credit cards of serverAssets(), both with statement
    // day 5 and pay day 25.
    renderLooks(QStringLiteral("asset_grace"), [&] {
        GracePeriodListPage::show(window.get());
        flush();
    }, [&] { closeAll(); });
}

}  // namespace
