// The asset list's cards and the debt and loan pages in a window against
// zelto-server: the totals card while rates are missing, the total-debt
// dialog, the credit group's installment line, the balance-sheet card and
// its hiding, the debt and loan entry, the debt list with its summary ring,
// its finished list and its sort page, and their pictures in four looks.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "asset/asset_list_presenter_impl.h"
#include "asset/asset_list_texts.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "home/home_switch_providers.h"
#include "core/kv/kv.h"
#include "core/network/api/asset_api.h"
#include "database/asset_dao.h"
#include "support/recording_toasts.h"
#include "ui/asset/assettype/asset_type_group_widget.h"
#include "ui/asset/credit/graceperiod/credit_grace_period_entry.h"
#include "ui/asset/assettype/choose_asset_type_sheet_widget.h"
#include "ui/asset/debtloan/home/debt_loan_entry_widget.h"
#include "ui/asset/debtloan/home/debt_loan_header_widget.h"
#include "ui/asset/debtloan/home/debt_loan_home_page.h"
#include "ui/asset/debtloan/home/debt_loan_item_widget.h"
#include "ui/asset/detail/abs_asset_detail_page.h"
#include "ui/asset/preview/asset_balance_sheet_widget.h"
#include "ui/asset/preview/asset_labels.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/asset/preview/asset_row_model.h"
#include "ui/asset/preview/asset_sort_page.h"
#include "ui/asset/preview/hide_asset_list_page.h"
#include "ui/asset/submit/choose_asset_sheet_widget.h"
#include "ui/asset/submit/set_credit_limit_widget.h"
#include "ui/asset/submit/set_credit_pay_date_sheet.h"
#include "ui/asset/submit/submit_asset_common_widget.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/placeholder_page.h"
#include "ui/cycle/repeat_task_tab_page.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/server_picker_fixture.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_simple_dialog.h"
#include "ui/widget/zt_tap_surface.h"
#include "utils/date_utils.h"

namespace {

// The helpers fall into three groups: some create accounts and debts through the API, some open a
// page and wait for its load, and some turn a row model into strings to compare. A test seeds
// first and opens the page afterwards, because showList() waits for a list that has rows. The
// toast sink and the balance-sheet switch live outside the fixture, so they are set up and put
// back around every test.
class AssetListCardsTest : public ServerPickerFixture {
protected:
    // The base comes first, since it provides the window and server that the tests use. A failed
    // ASSERT in the base only returns from the base's own SetUp, so the failure has to be asked
    // for here before going on.
    void SetUp() override {
        ServerPickerFixture::SetUp();
        if (HasFatalFailure()) return;
        ToastSink::install(&toasts);
        balanceSheetSwitchProvider().resetForTests();
    }
    // Runs even when SetUp stopped early. The sink is a plain pointer to the toasts member, so it
    // is taken out here, before the fixture and that member are destroyed. Resetting the switch
    // keeps a value read in one test from reaching the next.
    void TearDown() override {
        balanceSheetSwitchProvider().resetForTests();
        ToastSink::install(nullptr);
        ServerPickerFixture::TearDown();
    }

    // Sends the asset as a new one and returns the id from the server's reply, or -1 when the
    // reply holds no asset. The parameter is a copy, so the caller's asset keeps its own id. The
    // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    static qint64 submit(Asset a) {
        a.assetId = -1;
        // waitFor runs the event loop until the coroutine has finished, so the account exists on
        // the server when submit() returns.
        const APIResult made = QCoro::waitFor(AssetAPI().submit(QStringLiteral("u1"), a, std::nullopt, std::nullopt));
        EXPECT_TRUE(made.isSuccess());
        const auto* reply = made.dataAs<SubmitAssetWrapper>();
        return reply && reply->asset ? reply->asset->assetId : -1;
    }
    // Makes an account of the first subtype of its type: type 1 gives subtype 11 and the icon
    // assettype_11.png, type 2 gives 21. Money is signed, so what is owed on a card is passed as a
    // negative amount.
    static qint64 serverAccount(const QString& name, int type, double money) {
        Asset a(QStringLiteral("u1"));
        a.name = name;
        a.icon = QStringLiteral("assettype_%1.png").arg(type * 10 + 1);
        a.type = type;
        a.stype = type * 10 + 1;
        a.money = money;
        // Other tests rely on these values: the limit of 10000 is read back in the editor, and
        // statement day 5 with payment day 25 decides the repayment state. The payment day is text
        // because it can also be a number of days, such as "20d".
        if (type == Asset::kTypeCredit) {
            CreditInfo credit;
            credit.limit = 10000;
            credit.statedate = 5;
            credit.payDate = QStringLiteral("25");
            a.creditInfo = credit;
        }
        return submit(a);
    }
    // Here money is what is still open and principal is the full sum, both negative for a debt and
    // positive for a loan. For example -150 of -600 means 450 is repaid. An incount of 0 keeps the
    // entry in the list but out of the sums. Pass createtime when the order of the rows matters.
    static qint64 serverDebt(const QString& name, int stype, double money, double principal, int incount = 1,
                             qint64 createtime = 0) {
        Asset a(QStringLiteral("u1"));
        a.name = name;
        a.createtime = createtime;
        a.type = Asset::kTypeDebtLoan;
        a.stype = stype;
        a.money = money;
        a.incount = incount;
        LoanInfo loan;
        loan.money = principal;
        loan.totalpay = 0;
        loan.startdate = QStringLiteral("2025-03-01");
        a.loanInfo = loan;
        return submit(a);
    }
    // Searches the whole object tree under the window and returns the first visible widget of the
    // type, or null. The order is that of the tree, not of stacking, so it suits types of which
    // one is visible at a time. Asking for null is also how tests check that a sheet has closed.
    template <typename T>
    T* top() const {
        for (T* w : window->findChildren<T*>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Opens a new asset page and returns once its refresh and currency conversion are over and at
    // least one painted row exists. With no account seeded the last condition cannot come true and
    // the wait fails. The page is returned even then, as the check is an EXPECT.
    AssetListPage* showList() {
        auto* page = new AssetListPage();
        gotoPage(window.get(), page);
        flush();
        EXPECT_TRUE(waitFor([page] {
            return !page->presenter()->refreshing() && !page->presenter()->converting() && !kindsOf(page->model()).isEmpty();
        }));
        flush();
        return page;
    }
    // Opens the list of one kind, with status 0 for the running entries and 1 for the finished
    // ones. It waits only until the list has been requested. The rows may come later, so callers
    // that need them wait on the model's row count as well.
    DebtLoanHomePage* showDebts(int stype, int status) {
        auto* page = new DebtLoanHomePage(stype, status);
        gotoPage(window.get(), page);
        flush();
        waitFor([] { return requestsTo("asset/listloan", 1).size() >= 1; });
        flush();
        return page;
    }
    // Null when no overlay is open, and also when the top overlay holds something other than this
    // dialog. To check that nothing at all is open, test topRoute() instead.
    ZTDialogReact* topDialog() const { return topRoute() ? qobject_cast<ZTDialogReact*>(topRoute()->panel()) : nullptr; }
    // The painted rows (the cards the page places in rows left out).
    static QStringList kindsOf(AssetRowModel* model) {
        // Each row becomes a short string: a header gives its type in brackets, an installment
        // line its amount, an asset its name and any other kind a dash. One comparison then covers
        // both content and order, as in "[2]", "Travel card", "[1]", "Wallet".
        QStringList out;
        for (const AssetRow& row : model->rows())
            if (row.kind != AssetRow::Kind::Widget)
                out << (row.kind == AssetRow::Kind::Header        ? QStringLiteral("[%1]").arg(row.type)
                    : row.kind == AssetRow::Kind::Installment ? QStringLiteral("installment ") + row.trailing
                    : row.kind == AssetRow::Kind::Asset       ? row.asset->name
                                                              : QStringLiteral("-"));
        return out;
    }
    // Turns a position among the painted rows into a row of the model, where the placed cards
    // count too. The countdown moves only on painted rows, because && skips it for widget rows.
    // With two cards in front, painted row 1 passes rows 0 and 1, counts down at row 2 and returns
    // 3. Returns -1 when there are too few painted rows.
    static int modelRow(AssetRowModel* model, int painted) {
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->rowAt(i)->kind != AssetRow::Kind::Widget && painted-- == 0) return i;
        return -1;
    }
    // Keeps the order of the rows and skips those without an asset, such as headers and cards, so
    // the result can be compared with a plain list of names.
    static QStringList namesOf(AssetRowModel* model) {
        QStringList out;
        for (const AssetRow& row : model->rows())
            if (row.asset) out << row.asset->name;
        return out;
    }
    // Closes the overlays before the pages under them. The tests call it between two looks or
    // window sizes, so that the next page starts from an empty stack.
    void closeAll() {
        while (topRoute()) topRoute()->close();
        // pop() can refuse, and its result then ends the loop instead of letting it run forever.
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
    }

    RecordingToastSink toasts;
};

TEST_F(AssetListCardsTest, TotalsCardWaitsForRatesAndTheDebtDialogShowsBothParts) {
    serverAccount(QStringLiteral("Wallet"), Asset::kTypeMoney, 1000);
    serverAccount(QStringLiteral("Travel card"), Asset::kTypeCredit, -300.25);
    // The open 200 counts towards the total debt, not the principal of 500. Together with the
    // card's 300.25 that makes the -500.25 expected below.
    serverDebt(QStringLiteral("Bob"), Asset::kSTypeDebt, -200, -500);
    AssetListPage* page = showList();
    ASSERT_TRUE(page);
    AssetTopHeaderWidget* header = page->topHeader();
    // The cards are the list's first rows: they scroll away with it.
    EXPECT_EQ(page->model()->rowAt(0)->kind, AssetRow::Kind::Widget);
    EXPECT_TRUE(page->listView()->viewport()->isAncestorOf(header));
    EXPECT_TRUE(page->listView()->viewport()->isAncestorOf(page->debtLoanEntry()));
    // The widget row takes its height from the card's size hint. A fixed height would cut the card
    // off or leave a gap under it.
    EXPECT_EQ(page->listView()->visualRect(page->model()->index(0)).height(), header->sizeHint().height());
    EXPECT_EQ(header->debtLabel()->text(), QStringLiteral("-500.25"));
    header->openDebtDetail();
    flush();
    ZTDialogReact* dialog = topDialog();
    ASSERT_TRUE(dialog);
    QStringList texts;
    // The dialog's texts are gathered from all its labels, so the checks do not depend on which
    // label carries which line.
    for (QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(S::current().asset_total_debt()));
    EXPECT_TRUE(texts.contains(AssetTopHeaderTexts::debtDetailMessage(page->presenter()->stat()))) << texts.join("|").toStdString();
    // The message above is expected from the same helper the app has for it, so a wrong figure in
    // the helper would go unnoticed. This literal pins the debt half to Bob's open 200.
    EXPECT_TRUE(texts.join("|").contains(QStringLiteral(": -200.00")));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    flush();
    EXPECT_FALSE(topDialog());

    // A currency without a rate: the two halves wait and the debt tap does
    // nothing, while the net figure stays and the total still breaks down.
    AssetStat& stat = page->presenter()->stat();
    CurrencyPriceMap prices;
    // The currency is known but has no rate. That is an entry with an empty value, not a missing
    // entry.
    prices.insert(QStringLiteral("CNY"), std::nullopt);
    prices.insert(QStringLiteral("USD"), std::nullopt);
    stat.setPriceMap(prices);
    // This is the page's own showList(), not the fixture's helper. It rebuilds the rows and the
    // header from the changed figures without asking the server, which would bring other prices.
    page->showList();
    const QString converting = S::current().currency_converting();
    EXPECT_EQ(header->netLabel()->text(), AssetTopHeaderTexts::of(stat, false).net);
    // The expected text above comes from the app's own helper, so this line makes sure that the
    // two are not equal merely because both show the waiting text.
    EXPECT_NE(header->netLabel()->text(), converting);
    EXPECT_EQ(header->totalLabel()->text(), converting);
    EXPECT_EQ(header->debtLabel()->text(), converting);
    for (const AssetRow& row : page->model()->rows())
        if (row.kind == AssetRow::Kind::Header) {
            // A group's sum needs the rates as well, so its header stays blank until they arrive.
            EXPECT_EQ(row.trailing, QString());
        }
    header->openDebtDetail();
    flush();
    // Checks for any overlay at all, not only for the dialog, so nothing else may open in its
    // place either.
    EXPECT_FALSE(topRoute());
    header->openTotalDetail();
    flush();
    EXPECT_TRUE(topRoute());
}

TEST_F(AssetListCardsTest, CreditGroupShowsItsInstallmentLineOnlyWhileOpenAndOwed) {
    serverAccount(QStringLiteral("Travel card"), Asset::kTypeCredit, -1000);
    serverAccount(QStringLiteral("Wallet"), Asset::kTypeMoney, 50);
    AssetListPage* page = showList();
    ASSERT_TRUE(page);
    // The bracketed numbers are the types: 2 for credit and 1 for money. No installment line
    // appears, because the card has no plan yet.
    EXPECT_EQ(kindsOf(page->model()), (QStringList{"[2]", "Travel card", "[1]", "Wallet"}));

    // The card carries a running plan of 300.
    QList<Asset> assets = page->presenter()->stat().assetList;
    // The accounts came from the server without a plan, so one is put into a copy of the list and
    // the copy is handed back to the presenter below.
    for (Asset& asset : assets)
        if (asset.type == Asset::kTypeCredit) {
            Installment plan;
            plan.inCount = 1;
            plan.money = 300;
            asset.installmentList = QList<Installment>{plan};
        }
    CurrencyPriceMap prices;
    prices.insert(QStringLiteral("CNY"), std::nullopt);
    page->presenter()->stat().setAssetList(assets, 0, true, true, prices, false);
    page->showList();
    // The plan's 300 is money owed, so the line shows it as -300.00. It stands between the group's
    // header and its first card.
    EXPECT_EQ(kindsOf(page->model()), (QStringList{"[2]", "installment -300.00", "Travel card", "[1]", "Wallet"}));
    // Enter on the line opens the installment plans.
    page->listView()->setFocus();
    // Painted row 1 is the installment line. Its row in the model is higher because the cards
    // placed at the top are rows too, hence modelRow().
    page->listView()->setCurrentIndex(page->model()->index(modelRow(page->model(), 1), 0));
    QTest::keyClick(page->listView(), Qt::Key_Return);
    flush();
    auto* plans = qobject_cast<RepeatTaskTabPage*>(nav()->currentPage());
    ASSERT_TRUE(plans);
    EXPECT_EQ(plans->currentIndex(), 0);
    popRoute(plans);
    flush();
    // Folded, the group shows its header only.
    page->tapRow(modelRow(page->model(), 0));
    EXPECT_EQ(kindsOf(page->model()), (QStringList{"[2]", "[1]", "Wallet"}));
    // With nothing open under it the header is a card of its own, so its bottom corners are
    // rounded as well as the top ones. The local name top hides the fixture's top<T>() from here
    // to the end of this test.
    const auto [top, bottom] = AssetRowDelegate::roundedCorners(*page->model()->rowAt(modelRow(page->model(), 0)));
    EXPECT_TRUE(top);
    EXPECT_TRUE(bottom);
}

// The cards of an account come after its page was made (a login, a
// reload): the grace-period entry under the credit group reads them with
// the list it sits in.
TEST_F(AssetListCardsTest, TheGracePeriodEntryFollowsTheCardsALoginBrings) {
    serverAccount(QStringLiteral("Wallet"), Asset::kTypeMoney, 50);
    AssetListPage* page = showList();
    ASSERT_TRUE(page);
    // The entry is part of the page even when there is no credit card, and is then only hidden.
    // That is why the test looks for it first and asks for its visibility separately.
    auto* grace = page->findChild<CreditGracePeriodEntry*>();
    ASSERT_NE(grace, nullptr);
    // isVisibleTo() asks whether the entry would show if the page did, so the answer does not
    // depend on the state of the window.
    EXPECT_FALSE(grace->isVisibleTo(page));

    serverAccount(QStringLiteral("Travel card"), Asset::kTypeCredit, -1000);
    // The card was added through the API while the page was already open. The account event makes
    // the page load its list again, and the entry has to change along with it.
    eventBus().sendEvent(EventNames::accountChange, QVariant(true));
    ASSERT_TRUE(waitFor([page] { return namesOf(page->model()).contains(QStringLiteral("Travel card")); }));
    flush();
    EXPECT_TRUE(grace->isVisibleTo(page));
    EXPECT_EQ(grace->nameText(), QStringLiteral("Travel card"));
}

TEST_F(AssetListCardsTest, RowLabelsFollowTheAssetAndTheHiddenPageLeavesItsOwnOut) {
    Asset card(QStringLiteral("u1"));
    card.type = Asset::kTypeCredit;
    card.creditInfo = CreditInfo();
    // An id other than 0 says that the card uses another card's limit, which brings the
    // shared-limit label. Not being counted and being hidden each add one more.
    card.creditInfo->shareid = 7;
    card.incount = 0;
    card.status = Asset::kStatusHidden;
    const auto kinds = [](const QList<AssetLabels::Kind>& labels) {
        QStringList out;
        for (AssetLabels::Kind kind : labels) out << AssetLabels::textOf(kind);
        return out;
    };
    const S& s = S::current();
    // With true the hidden label is included and stands between the other two. With false, as on
    // the page of hidden accounts, only that label is dropped and the order of the rest stays.
    EXPECT_EQ(kinds(AssetLabels::ofCredit(card, true)),
              (QStringList{s.credit_limit_share_short(), s.common_hidden(), s.asset_not_count()}));
    EXPECT_EQ(kinds(AssetLabels::ofCredit(card, false)), (QStringList{s.credit_limit_share_short(), s.asset_not_count()}));
    Asset debt(QStringLiteral("u1"));
    debt.type = Asset::kTypeDebtLoan;
    debt.status = Asset::kStatusFinished;
    // A finished debt gets no label from this list. The finished mark is a widget of its own,
    // checked below.
    EXPECT_EQ(kinds(AssetLabels::ofDebtLoan(debt)), QStringList());
    EXPECT_EQ(AssetLabels::colorOf(AssetLabels::Kind::Hidden), QColor(0xFF884A39));
    EXPECT_EQ(AssetLabels::colorOf(AssetLabels::Kind::SharedLimit), QColor(0xFF3792FA));
    EXPECT_EQ(AssetFinishedLabel().text(), s.title_debtloan_finish_status());
    // This label takes its colour from the theme, while the two kinds above have fixed colours. It
    // is therefore compared with the current theme and not with a literal.
    EXPECT_EQ(AssetNotInCountLabel().color(), base::theme().hintColor);

    // Built by hand because serverAccount() has no parameter for the status.
    Asset old(QStringLiteral("u1"));
    old.name = QStringLiteral("Old savings");
    old.type = Asset::kTypeMoney;
    old.stype = 11;
    old.status = Asset::kStatusHidden;
    submit(old);
    HideAssetListPage::start(window.get());
    flush();
    auto* hidden = top<HideAssetListPage>();
    ASSERT_TRUE(hidden);
    ASSERT_TRUE(waitFor([hidden] { return namesOf(hidden->model()).contains(QStringLiteral("Old savings")); }));
    for (const AssetRow& row : hidden->model()->rows())
        if (row.asset) {
            // On a page where every account is hidden the label would say nothing, so no row may
            // carry it.
            EXPECT_FALSE(row.showHideLabel);
        }
    // With rows the page offers its help; the refresh stays.
    EXPECT_TRUE(hidden->findChild<QToolButton*>(QStringLiteral("HideAssetHelp")));
    EXPECT_TRUE(hidden->findChild<QWidget*>(QStringLiteral("AssetListRefresh")));
    // Shown again, the asset leaves the page and the help goes with the rows.
    ASSERT_TRUE(QCoro::waitFor(AssetListState::toggleVisible(*AssetDao().findById(
        hidden->model()->rows().last().asset->assetId))));
    ASSERT_TRUE(waitFor([hidden] { return namesOf(hidden->model()).isEmpty(); }));
    flush();
    // findChild() also finds hidden widgets, so a null result means that the button has been
    // removed and not merely hidden.
    EXPECT_FALSE(hidden->findChild<QToolButton*>(QStringLiteral("HideAssetHelp")));
}

TEST_F(AssetListCardsTest, BalanceSheetCardShowsTheRatioAndHidesForGood) {
    serverAccount(QStringLiteral("Wallet"), Asset::kTypeMoney, 1000);
    serverAccount(QStringLiteral("Travel card"), Asset::kTypeCredit, -355);
    // Off by default: no card.
    AssetListPage* page = showList();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->balanceSheetEntry()->isVisible());
    closeAll();

    // The order matters: store the switch, make the provider read it again, then build the page. A
    // page made before the reset would still get the old value.
    UserApiConfigs::updateUserSwitch(QStringLiteral("assetrecord"), 1);
    balanceSheetSwitchProvider().resetForTests();
    page = showList();
    AssetBalanceSheetWidget* card = page->balanceSheetEntry();
    ASSERT_TRUE(card->isVisible());
    // Debts of 355 against assets of 1000 give 35.50%. The bar below takes the same ratio as the
    // fraction 0.355.
    EXPECT_EQ(card->ratioLabel()->text(), QStringLiteral("35.50%"));
    // One asset and one debt, since the wallet and the card each count on their own side.
    EXPECT_EQ(card->countLabel()->text(), QStringLiteral("1") + S::current().asset_summary_count_one_1() +
                                              QStringLiteral(" | 1") + S::current().asset_summary_count_one_2());
    EXPECT_DOUBLE_EQ(card->bar()->ratio(), 0.355);

    // More, "Hide", then Cancel: the card stays.
    QTest::mouseClick(card->moreButton(), Qt::LeftButton);
    flush();
    // The options are found by type. Cancel has a type of its own, so this is the "Hide" entry,
    // which its text confirms.
    auto* hide = top<ZTSimpleDialogOption>();
    ASSERT_TRUE(hide);
    EXPECT_EQ(hide->text(), S::current().asset_balance_sheet_entry_hide_title());
    EXPECT_TRUE(top<ZTSimpleDialogOptionCancel>());
    hide->tap();
    flush();
    ASSERT_TRUE(topDialog());
    QTest::mouseClick(topDialog()->cancelButton(), Qt::LeftButton);
    flush();
    // Neither the card nor the stored switch may change before the confirmation, so both are
    // checked after Cancel.
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(UserApiConfigs::isAssetRecordOpened());

    // Again, and Confirm: gone at once, the switch stored off, the server told.
    card->_showOptionDialog();
    flush();
    top<ZTSimpleDialogOption>()->tap();
    flush();
    ASSERT_TRUE(topDialog());
    QTest::mouseClick(topDialog()->confirmButton(), Qt::LeftButton);
    flush();
    EXPECT_FALSE(card->isVisible());
    EXPECT_FALSE(UserApiConfigs::isAssetRecordOpened());
    const QList<Json> sent = requestsTo("user/updateconfig", 1);
    ASSERT_EQ(sent.size(), 1);
    // The switches travel as JSON text inside the form field v, so the test looks for the piece of
    // text that says 0. A missing field falls back to an empty string and fails here without
    // throwing.
    EXPECT_NE(sent.first()["form"].value("v", std::string()).find("\"assetrecord\":0"), std::string::npos);

    // An account change reads the stored switch again.
    UserApiConfigs::updateUserSwitch(QStringLiteral("assetrecord"), 1);
    eventBus().sendEvent(QStringLiteral("account.change"));
    flush();
    EXPECT_TRUE(card->isVisible());
}

TEST_F(AssetListCardsTest, DebtLoanEntryOpensItsKindByKeyboardAndNeedsALogin) {
    serverAccount(QStringLiteral("Wallet"), Asset::kTypeMoney, 1000);
    serverDebt(QStringLiteral("Bob"), Asset::kSTypeDebt, -250, -1000);
    serverDebt(QStringLiteral("Ann"), Asset::kSTypeLoan, 80, 100);
    AssetListPage* page = showList();
    ASSERT_TRUE(page);
    DebtLoanEntryWidget* entry = page->debtLoanEntry();
    ASSERT_TRUE(entry->isVisible());
    // Both halves show the open amount without a sign: 250 of Bob's 1000 and 80 of Ann's 100.
    EXPECT_EQ(entry->debtValue()->text(), QStringLiteral("250.00"));
    EXPECT_EQ(entry->loanValue()->text(), QStringLiteral("80.00"));
    // Each half takes the focus by itself, so Return on this one must open the loans and not the
    // debts.
    entry->loanHalf()->setFocus();
    QTest::keyClick(entry->loanHalf(), Qt::Key_Return);
    flush();
    auto* loans = qobject_cast<DebtLoanHomePage*>(nav()->currentPage());
    ASSERT_TRUE(loans);
    EXPECT_FALSE(loans->_isDebt());
    EXPECT_FALSE(loans->_isFinishedList());
    closeAll();

    AccountManager::instance().onLogout();
    flush();
    DebtLoanEntryWidget logged;
    EXPECT_TRUE(logged.isHidden());
}

TEST_F(AssetListCardsTest, DebtListSummarisesOpensRowsAndListsTheFinishedApart) {
    serverDebt(QStringLiteral("Bob"), Asset::kSTypeDebt, -150, -600);
    serverDebt(QStringLiteral("Carol"), Asset::kSTypeDebt, -100, -400);
    // With an incount of 0 Dave is listed but not summed. If he were, the card would show 1150
    // open in place of 250.
    serverDebt(QStringLiteral("Dave"), Asset::kSTypeDebt, -900, -900, 0);
    DebtLoanHomePage* page = showDebts(Asset::kSTypeDebt, 0);
    ASSERT_TRUE(page);
    // The summary card, the three debts and the space under them.
    ASSERT_TRUE(waitFor([page] { return page->model()->rowCount() == 5; }));
    EXPECT_EQ(page->model()->rowAt(0)->kind, AssetRow::Kind::Widget);
    EXPECT_TRUE(page->listView()->viewport()->isAncestorOf(page->header()));
    // The space at the end is shorter by one item gap, so that this row and a gap make 64
    // together.
    EXPECT_EQ(page->listView()->visualRect(page->model()->index(4)).height(), 64 - DebtLoanItemWidget::kGap);
    EXPECT_EQ(page->_getTitle(), S::current().title_debt_list());
    ASSERT_TRUE(page->header());
    // Dave is not counted: listed, but the card sums Bob and Carol.
    EXPECT_EQ(page->header()->summary().leftText(), QStringLiteral("250.00"));
    // Bob and Carol owe 250 of 1000, so 750 is repaid, which is 75%. With Dave's untouched 900 it
    // would be 750 of 1900, about 39%.
    EXPECT_EQ(page->header()->summary().shareText(), QStringLiteral("75.00%"));
    // Unlike the sums, the count includes Dave.
    EXPECT_EQ(page->header()->summary().count, 3);
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("DebtLoanSort")));
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("DebtLoanHelp")));
    ASSERT_TRUE(page->findChild<QPushButton*>(QStringLiteral("DebtLoanAdd")));
    EXPECT_EQ(DebtLoanItemWidget::amountText(*page->model()->rowAt(1)->asset).isEmpty(), false);

    // Down, Enter: the second debt's page opens.
    page->listView()->setFocus();
    // Row 0 is the summary card, so the first debt is row 1 and Down leads to row 2.
    page->listView()->setCurrentIndex(page->model()->index(1, 0));
    QTest::keyClick(page->listView(), Qt::Key_Down);
    // The name is read from the row before Return is pressed. These debts are made without a
    // creation time, so the test does not settle which of them comes second.
    const QString second = page->model()->rowAt(2)->asset->name;
    QTest::keyClick(page->listView(), Qt::Key_Return);
    flush();
    auto* detail = qobject_cast<DebtAssetDetailPage*>(nav()->currentPage());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->asset().name, second);
    popRoute(detail);
    flush();

    // The finished list: no card, no actions, no buttons, its own empty text.
    page->findChild<QPushButton*>(QStringLiteral("DebtLoanFinished"))->click();
    flush();
    auto* finished = qobject_cast<DebtLoanHomePage*>(nav()->currentPage());
    ASSERT_TRUE(finished);
    EXPECT_TRUE(finished->_isFinishedList());
    // The debt list under this page has already sent the first request, so the finished list's own
    // is the second.
    ASSERT_TRUE(waitFor([] { return requestsTo("asset/listloan", 2).size() >= 2; }));
    flush();
    EXPECT_EQ(finished->_getTitle(), S::current().title_debtloan_finished());
    EXPECT_FALSE(finished->header());
    // A null result means that the buttons are not there at all on the finished list. Hidden ones
    // would still be found.
    EXPECT_FALSE(finished->findChild<QToolButton*>(QStringLiteral("DebtLoanSort")));
    EXPECT_FALSE(finished->findChild<QPushButton*>(QStringLiteral("DebtLoanAdd")));
    EXPECT_TRUE(finished->emptyView()->isVisible());
    EXPECT_EQ(finished->emptyView()->hintLabel()->text(), S::current().empty_debtloan_finished());
}

TEST_F(AssetListCardsTest, SortingDebtsSavesAndTellsTheDebtList) {
    // Made a minute apart: the server's list and the stored one both put
    // the newest first, so the page shows one order whichever it read.
    serverDebt(QStringLiteral("Bob"), Asset::kSTypeDebt, -150, -600, 1, 1749981000);
    serverDebt(QStringLiteral("Carol"), Asset::kSTypeDebt, -100, -400, 1, 1749981060);
    DebtLoanHomePage* page = showDebts(Asset::kSTypeDebt, 0);
    // The summary card, two debts and the space under them make four rows.
    ASSERT_TRUE(waitFor([page] { return page->model()->rowCount() == 4; }));
    const QStringList before = namesOf(page->model());
    ASSERT_EQ(before, (QStringList{QStringLiteral("Carol"), QStringLiteral("Bob")}));
    page->openSort();
    flush();
    AssetSortPage* sort = top<AssetSortPage>();
    ASSERT_TRUE(sort);
    // The key press below needs the rows, so the test waits until the sort page has loaded them.
    ASSERT_TRUE(waitFor([sort] { return sort->presenter().loaded(); }));
    EXPECT_TRUE(qobject_cast<DebtLoanItemDelegate*>(sort->listView()->itemDelegate()));
    sort->listView()->setFocus();
    // Row 1 is Bob, and Ctrl+Up moves him above Carol. The focus has to be on the list for the key
    // to count.
    sort->listView()->setCurrentIndex(sort->listView()->model()->index(1, 0));
    QTest::keyClick(sort->listView(), Qt::Key_Up, Qt::ControlModifier);
    QStringList heard;
    // The listener is in place before save(), which sends the event while it runs. Registered
    // later, it would hear nothing.
    eventBus().addListener(EventNames::assetRefreshDebtLocal,
                           EventBus::makeListener([&](const QVariant& v) { heard << v.toString(); }));
    ASSERT_TRUE(QCoro::waitFor(sort->presenter().save()));
    // Exactly one event is expected, so telling the debt list twice would fail as well.
    EXPECT_EQ(heard, QStringList{QStringLiteral("51")});
    // The debt list is still open under the sort page. It has to take the new order, Bob before
    // Carol, without being opened again.
    ASSERT_TRUE(waitFor([page, before] { return namesOf(page->model()) == QStringList{before[1], before[0]}; }));
}

TEST_F(AssetListCardsTest, ChooseAssetGridPutsEachTypeInItsBlockAndPicksByKeyboard) {
    serverAccount(QStringLiteral("Travel card"), Asset::kTypeCredit, -100);
    serverAccount(QStringLiteral("Wallet"), Asset::kTypeMoney, 20);
    serverAccount(QStringLiteral("Bank"), Asset::kTypeMoney, 500);
    // The sheet opens in the mode stored for the user, so the grid has to be stored before the
    // sheet is made.
    KV::saveUserInt(QStringLiteral("choose_asset_mode"), ChooseAssetPresenterImpl::kModeGrid);
    // The outer optional tells whether the callback ran, the inner one which account it brought.
    // An empty inner value means "no account", which is a valid choice.
    std::optional<std::optional<Asset>> picked;
    app_pages::openChooseAssetSheet(window.get(), S::current().choose_asset_for_outcome(), true,
                                    [&](const std::optional<Asset>& asset) { picked = asset; });
    flush();
    auto* sheet = top<ChooseAssetSheetWidget>();
    ASSERT_TRUE(sheet);
    // Three accounts and the "No Account" entry make four items.
    ASSERT_TRUE(waitFor([sheet] { return !sheet->loading() && sheet->items().size() == 4; }));
    flush();
    AssetGridWidget* grid = sheet->gridView();
    ASSERT_TRUE(grid->isVisible());
    // "No Account" alone, the card, the two cash accounts.
    AssetGridLineModel* lines = grid->lineModel();
    ASSERT_EQ(lines->rowCount(), 3);
    EXPECT_EQ(lines->lineAt(0)->entries, QList<int>{0});
    EXPECT_EQ(lines->lineAt(2)->entries, (QList<int>{2, 3}));
    EXPECT_EQ(lines->columns(), 5);
    // Down twice to the cash block, Right, Enter: the second cash account.
    const QString second = sheet->items().at(3).asset->name;
    grid->setFocus();
    // From entry 0, Down goes to the card at 1, Down again to the first cash account at 2, and
    // Right to 3. Return picks that one.
    grid->setCurrentEntry(0);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Return);
    flush();
    // Both levels are checked: the callback ran, and it brought an account.
    ASSERT_TRUE(picked && *picked);
    EXPECT_EQ((*picked)->name, second);
    EXPECT_FALSE(top<ChooseAssetSheetWidget>());
    // The no-account cell picks none.
    picked.reset();
    app_pages::openChooseAssetSheet(window.get(), S::current().choose_asset_for_outcome(), true,
                                    [&](const std::optional<Asset>& asset) { picked = asset; });
    flush();
    sheet = top<ChooseAssetSheetWidget>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([sheet] { return !sheet->loading() && sheet->items().size() == 4; }));
    flush();
    grid = sheet->gridView();
    lines = grid->lineModel();
    const QRect first = grid->visualRect(lines->index(0));
    // A line is one row of the model with all its cells in it, so its middle may be empty. A point
    // just inside the top left corner lands on the first cell.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first.topLeft() + QPoint(10, 10));
    ASSERT_TRUE(picked);
    // The callback ran, as checked above, and brought no account.
    EXPECT_FALSE(picked->has_value());
    closeAll();

    // A tablet-wide window: eight columns.
    openWindow(QSize(800, 800));
    app_pages::openChooseAssetSheet(window.get(), S::current().choose_asset_for_outcome(), false, {});
    flush();
    sheet = top<ChooseAssetSheetWidget>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([sheet] { return !sheet->loading(); }));
    flush();
    EXPECT_EQ(sheet->gridView()->lineModel()->columns(), 8);
    closeAll();

    // The type sheet in English: four wide cells a line, the name in each.
    ChooseAssetTypeSheetWidget::show(window.get(), {}, false);
    flush();
    auto* types = top<ChooseAssetTypeSheetWidget>();
    ASSERT_TRUE(types);
    ASSERT_TRUE(waitFor([types] { return !types->loading() && !types->typeCells().isEmpty(); }));
    EXPECT_EQ(AssetTypeGroupWidget::columns(), 4);
    EXPECT_DOUBLE_EQ(AssetTypeGroupWidget::cellRatio(), 1.5);
    auto* group = types->findChild<AssetTypeGroupWidget*>();
    ASSERT_TRUE(group);
    auto* cellGrid = group->findChild<QGridLayout*>();
    ASSERT_TRUE(cellGrid);
    // An upper bound only, as a group with few types may use fewer columns.
    EXPECT_LE(cellGrid->columnCount(), 4);
    const QWidget* cell = types->typeCells().first();
    EXPECT_GE(cell->width(), cell->height());
}

// A card with a statement due and part of it repaid this month on this
// device: the asset page and the account chooser tell the same repayment
// state, from the stored cards and after the server's list, which does not
// carry the last payment time; the stored card keeps it through both.
TEST_F(AssetListCardsTest, ACardsRepaymentStateIsTheSameOnTheAssetPageAndInTheChooser) {
    // Statement on the 5th, payment on the 25th; the clock is at 15 June.
    const qint64 cardId = serverAccount(QStringLiteral("Travel card"), Asset::kTypeCredit, -1560);
    serverAccount(QStringLiteral("Bank"), Asset::kTypeMoney, 5000);
    // Loading from the server also fills the stored accounts, which findById() reads below.
    QCoro::waitFor(AssetListState(nullptr, AssetListState::Kind::List).doRefresh(true));
    ASSERT_TRUE(AssetDao().findById(cardId));
    // 500 of it repaid on 10 June.
    Asset repaid = *AssetDao().findById(cardId);
    // 500 off the debt of 1560 leaves -1060. This and the payment time go into the device's store
    // only, so the server still has -1560 and knows nothing of the payment.
    repaid.money = -1060;
    repaid.lastPayTime = QDateTime(QDate(2025, 6, 10), QTime(9, 0)).toSecsSinceEpoch();
    ASSERT_TRUE(AssetDao().insertOrReplace(repaid));
    const QString expected = AssetPayReminder::of(repaid).text;
    // Everything below is compared with this text, so it is first pinned to the repaid state.
    // Otherwise all places could agree on a wrong one.
    ASSERT_EQ(expected, S::current().asset_credit_has_pay());
    // Without its last payment time the same card reads otherwise.
    Asset bare = repaid;
    bare.lastPayTime = -1;
    ASSERT_NE(AssetPayReminder::of(bare).text, expected);

    const auto cardIn = [cardId](const QList<Asset>& list) -> std::optional<Asset> {
        for (const Asset& a : list)
            if (a.assetId == cardId) return a;
        return std::nullopt;
    };
    // The stored cards go first, because loading the server's list writes to the store. In the
    // other order the stored round would no longer see the card as it was saved above.
    for (const bool fromServer : {false, true}) {
        SCOPED_TRACE(fromServer ? "the server's list" : "the stored cards");
        AssetListState page(nullptr, AssetListState::Kind::List);
        QCoro::waitFor(page.doRefresh(fromServer));
        const std::optional<Asset> shown = cardIn(page.stat().assetList);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->lastPayTime, repaid.lastPayTime);
        EXPECT_EQ(AssetPayReminder::of(*shown).text, expected);

        ChooseAssetPresenterImpl chooser(ChooseAssetOptions{});
        // A failed load from the server becomes an empty list, so the test stops at the missing
        // card below and does not read an absent value.
        const QList<ChooseAssetItem> items =
            fromServer ? QCoro::waitFor(chooser.loadFromAPI()).value_or(QList<ChooseAssetItem>()) : chooser.loadFromDB();
        QList<Asset> offered;
        // An item can stand for "no account" and then has no asset to compare.
        for (const ChooseAssetItem& item : items)
            if (item.asset) offered.append(*item.asset);
        const std::optional<Asset> picked = cardIn(offered);
        ASSERT_TRUE(picked);
        EXPECT_EQ(AssetPayReminder::of(*picked).text, expected);
        // Read from the store again in each round, since a load that overwrote the payment time
        // would spoil the next start of the app even if this page still looked right.
        EXPECT_EQ(AssetDao().findById(cardId)->lastPayTime, repaid.lastPayTime);
    }
    // The sheet the bill pages open shows the same card the same way.
    app_pages::openChooseAssetSheet(window.get(), S::current().choose_asset_for_outcome(), false, {});
    flush();
    auto* sheet = top<ChooseAssetSheetWidget>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([sheet] { return !sheet->loading(); }));
    QList<Asset> offered;
    for (const ChooseAssetItem& item : sheet->items())
        if (item.asset) offered.append(*item.asset);
    ASSERT_TRUE(cardIn(offered));
    EXPECT_EQ(AssetPayReminder::of(*cardIn(offered)).text, expected);
    closeAll();
}

TEST_F(AssetListCardsTest, PayDateSheetSwitchesItsKindAndACardOthersShareOnlyExplains) {
    std::optional<QString> chosen;
    // In the stored text a trailing d means a number of days, so "20d" opens the sheet in that
    // mode with 20 marked. A bare number such as "3" is a fixed day of the month.
    SetCreditPayDateSheet::show(window.get(), QStringLiteral("20d"), [&](const QString& text) { chosen = text; });
    flush();
    auto* sheet = top<SetCreditPayDateSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->segment(SetCreditPayDateState::kModeDays)->isChecked());
    EXPECT_EQ(sheet->marked(), 20);
    // The other kind clears the mark; a day picks "3" and closes the sheet.
    QTest::mouseClick(sheet->segment(SetCreditPayDateState::kModeFixed), Qt::LeftButton);
    // A count of days has no meaning as a day of the month, so the mark is dropped and -1 stands
    // for none.
    EXPECT_EQ(sheet->marked(), -1);
    sheet->dayButton(3)->setFocus();
    QTest::keyClick(sheet->dayButton(3), Qt::Key_Space);
    flush();
    EXPECT_EQ(chosen, QStringLiteral("3"));
    EXPECT_FALSE(top<SetCreditPayDateSheet>());

    // Another card uses this card's limit: choosing a shared card only explains.
    const qint64 mainId = serverAccount(QStringLiteral("Main card"), Asset::kTypeCredit, -100);
    // Built by hand, because the cards serverAccount() makes do not share a limit. The id in
    // shareid ties this one to the main card.
    Asset member(QStringLiteral("u1"));
    member.name = QStringLiteral("Member card");
    member.type = Asset::kTypeCredit;
    member.stype = 21;
    member.creditInfo = CreditInfo();
    member.creditInfo->shareid = mainId;
    submit(member);
    // The editor is given the stored card, so both cards have to be in the store before it opens.
    QCoro::waitFor(AssetListState(nullptr, AssetListState::Kind::List).doRefresh(true));
    SubmitAssetCommonWidget::show(window.get(), std::nullopt, std::nullopt, *AssetDao().findById(mainId));
    flush();
    auto* editor = top<SubmitAssetCommonWidget>();
    ASSERT_TRUE(editor);
    // Whether other cards share the limit is known only after a lookup. Choosing before that would
    // not take the path tested here.
    ASSERT_TRUE(waitFor([editor] { return editor->presenter().state().sharedByOthers; }));
    editor->_chooseShareLimitAsset();
    flush();
    ZTDialogReact* tip = topDialog();
    ASSERT_TRUE(tip);
    // The tip has nothing to decide. Either the cancel button does not exist or it is not shown.
    EXPECT_FALSE(tip->cancelButton() && tip->cancelButton()->isVisible());
    QStringList texts;
    for (QLabel* label : tip->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(S::current().credit_limit_has_been_shared()));
    QTest::mouseClick(tip->confirmButton(), Qt::LeftButton);
    flush();
    // After the tip the account chooser must not follow, and no shared card may have been set.
    EXPECT_FALSE(top<ChooseAssetSheetWidget>());
    EXPECT_FALSE(editor->presenter().state().shareLimitAsset);
    EXPECT_EQ(editor->limitValue()->valueLabel()->text(), date_utils::formatMoney(10000));
    // The statement and payment days clear with their icons.
    auto* clearState = editor->findChild<QToolButton*>(QStringLiteral("SubmitAssetStateDateClear"));
    auto* clearPay = editor->findChild<QToolButton*>(QStringLiteral("SubmitAssetPayDateClear"));
    ASSERT_TRUE(clearState && clearPay);
    ASSERT_TRUE(clearState->isVisible());
    QTest::mouseClick(clearState, Qt::LeftButton);
    QTest::mouseClick(clearPay, Qt::LeftButton);
    // An unset statement day is -1, while an unset payment day is an empty optional. The clear
    // icon goes away with its value.
    EXPECT_EQ(editor->presenter().state().stateDate, -1);
    EXPECT_FALSE(editor->presenter().state().payDate);
    EXPECT_FALSE(clearState->isVisible());
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("SubmitAssetStateDate"))->text(), S::current().common_to_select());
}

// The cards of a page that is open while the theme changes take the new
// theme's text colours, both ways.
TEST_F(AssetListCardsTest, TheCardsTextsFollowAThemeSwitch) {
    serverAccount(QStringLiteral("Wallet"), Asset::kTypeMoney, 1000);
    serverAccount(QStringLiteral("Travel card"), Asset::kTypeCredit, -355);
    serverDebt(QStringLiteral("Bob"), Asset::kSTypeDebt, -150, -600);
    UserApiConfigs::updateUserSwitch(QStringLiteral("assetrecord"), 1);
    openWindow(QSize(420, 800));
    // The provider is reset after the switch is stored and before the page is made, so that the
    // balance-sheet card is on the page.
    balanceSheetSwitchProvider().resetForTests();
    AssetListPage* page = showList();
    ASSERT_TRUE(page);
    // Finds a label by its exact text among those not hidden on the page. It is called again after
    // every switch, so a page that builds new labels is checked as well.
    const auto textOf = [page](const QString& text) -> QLabel* {
        for (QLabel* label : page->findChildren<QLabel*>())
            if (label->text() == text && label->isVisibleTo(page)) return label;
        return nullptr;
    };
    // Three rounds, so that each direction of the switch is covered on the same open page: into
    // dark, back to light, and into dark once more.
    for (bool dark : {true, false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setDark(dark);
        flush();
        shot(QStringLiteral("asset_list_theme_switch_%1").arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
        // Read after the switch, so this is the new theme's colour.
        const QColor main = base::theme().textMain;
        // The two figures follow from the accounts above: debts of 355 and 150 against assets of
        // 1000 give 50.50%, and 150.00 is what Bob's debt has left.
        for (const QString& text : {S::current().asset_balance_sheet_title(), S::current().grace_period_today(),
                                    QStringLiteral("50.50%"), QStringLiteral("150.00")}) {
            QLabel* label = textOf(text);
            // A missing label is recorded and skipped, where an ASSERT would end the test and
            // leave the other texts and themes unchecked.
            if (!label) {
                ADD_FAILURE() << "no label " << text.toStdString();
                continue;
            }
            // The colour is taken from the role the label draws its text with, which need not be
            // the default one.
            EXPECT_EQ(label->palette().color(label->foregroundRole()), main) << text.toStdString();
        }
    }
}

// Large amounts on the asset page at every width, in both themes: the
// totals show whole on one line inside the page.
TEST_F(AssetListCardsTest, LargeAmountsShowWholeOnTheAssetPage) {
    serverAccount(QStringLiteral("Savings account with a long name"), Asset::kTypeMoney, 1234567.89);
    serverAccount(QStringLiteral("Travel card"), Asset::kTypeCredit, -2217.75);
    // With the card's 2217.75 the total debt is 1236785.64, so the net comes to just -2217.75. The
    // total and the debt are the long figures here.
    serverDebt(QStringLiteral("Bob"), Asset::kSTypeDebt, -1234567.89, -1234567.89);
    const ShellLook looks[] = {{QSize(800, 600), false, "800_light"},  {QSize(800, 600), true, "800_dark"},
                               {QSize(1280, 800), false, "1280_light"}, {QSize(1280, 800), true, "1280_dark"},
                               {QSize(420, 800), false, "420_light"},  {QSize(420, 800), true, "420_dark"}};
    for (const ShellLook& look : looks) {
        SCOPED_TRACE(look.name);
        // Window and page are made anew for each look, so the page is laid out at its width from
        // the start and not resized into it.
        openWindow(look.size);
        setDark(look.dark);
        AssetListPage* page = showList();
        int checked = 0;
        for (const char* name : {"AssetNet", "AssetTotal", "AssetDebt"}) {
            auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr) << name;
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_FALSE(label->wordWrap());
            // Without word wrap, a label at least as wide as its size hint has room for the whole
            // text. The position is then turned into window coordinates to see that no part lies
            // outside.
            EXPECT_GE(label->width(), label->sizeHint().width());
            const QRect shown(label->mapTo(window.get(), QPoint(0, 0)), label->size());
            EXPECT_TRUE(window->rect().contains(shown));
            ++checked;
        }
        EXPECT_EQ(checked, 3);
        shot(QStringLiteral("asset_list_amounts_%1").arg(QLatin1String(look.name)));
        closeAll();
    }
}

TEST_F(AssetListCardsTest, ScreenshotsOfTheAssetCardsAndDebtPages) {
    serverAccount(QStringLiteral("Wallet"), Asset::kTypeMoney, 1000);
    serverAccount(QStringLiteral("Travel card"), Asset::kTypeCredit, -355);
    serverDebt(QStringLiteral("Bob"), Asset::kSTypeDebt, -150, -600);
    // A long name and an entry that is not counted, so both show up in the pictures of the debt
    // list.
    serverDebt(QStringLiteral("Carol with a rather long name for a debt"), Asset::kSTypeDebt, -100, -400, 0);
    UserApiConfigs::updateUserSwitch(QStringLiteral("assetrecord"), 1);
    renderLooks(QStringLiteral("asset_list_cards"), [&] {
        // Done for each look, so that the balance-sheet card is on every picture.
        balanceSheetSwitchProvider().resetForTests();
        showList();
    }, [&] { closeAll(); });
    renderLooks(QStringLiteral("debt_list_home"), [&] {
        DebtLoanHomePage* page = showDebts(Asset::kSTypeDebt, 0);
        // The summary card, two debts and the space under them. The request alone, which
        // showDebts() waits for, would not ensure that the rows are there.
        waitFor([page] { return page->model()->rowCount() == 4; });
        // Keeps the event loop running a little longer once the rows are in, so that timed drawing
        // can go on before the picture.
        QTest::qWait(600);
    }, [&] { closeAll(); });
    // No finished debt was made, so these pictures show the empty list.
    renderLooks(QStringLiteral("debt_finished"), [&] { showDebts(Asset::kSTypeDebt, 1); }, [&] { closeAll(); });
    renderLooks(QStringLiteral("asset_grid_blocks"), [&] {
        KV::saveUserInt(QStringLiteral("choose_asset_mode"), ChooseAssetPresenterImpl::kModeGrid);
        app_pages::openChooseAssetSheet(window.get(), S::current().choose_asset_for_outcome(), true, {});
        flush();
        // The sheet is looked up on each try, as it may not exist yet at the first one. The null
        // check has to come before loading().
        waitFor([this] { return top<ChooseAssetSheetWidget>() && !top<ChooseAssetSheetWidget>()->loading(); });
        flush();
    }, [&] { closeAll(); });
    renderLooks(QStringLiteral("asset_pay_date"), [&] {
        SetCreditPayDateSheet::show(window.get(), QStringLiteral("20d"), {});
        flush();
    }, [&] { closeAll(); });
    renderLooks(QStringLiteral("asset_editor_card_fields"), [&] {
        // The card is made inside the setup step, so each run adds another one. The editor is
        // opened by the new id, not by the name, which is then no longer unique.
        const qint64 id = serverAccount(QStringLiteral("Fields card"), Asset::kTypeCredit, -10);
        QCoro::waitFor(AssetListState(nullptr, AssetListState::Kind::List).doRefresh(true));
        SubmitAssetCommonWidget::show(window.get(), std::nullopt, std::nullopt, *AssetDao().findById(id));
        flush();
    }, [&] { closeAll(); });
    renderLooks(QStringLiteral("debt_sort"), [&] {
        AssetSortPage::start(window.get(), Asset::kTypeDebtLoan, Asset::kSTypeDebt, 0);
        flush();
        QCoreApplication::processEvents();
        flush();
    }, [&] { closeAll(); });
}

}  // namespace
