// The reimbursement page, its action panel and finish form, the upgrade
// prompt, the pack detail page and the refund page in a window against
// zelto-server: selection rules, reimbursing and cancelling, refunds by
// keyboard, and their pictures in the four looks.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "baoxiao/select_bill_notifier.h"
#include "bean/asset_diff_params.h"
#include "bean/billlist/abs_bill_group.h"
#include "bean/billlist/range_bill_lists.h"
#include "core/kv/kv.h"
#include "core/network/api/asset_api.h"
#include "core/network/api/bill_api.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "utils/money_test_support.h"
#include "ui/baoxiao/baoxiao_action_panel.h"
#include "ui/baoxiao/baoxiao_month_group_widget.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "ui/widget/switch_button.h"
#include "ui/baoxiao/boxiao_finish_sheet.h"
#include "ui/baoxiao/bx_manage_page.h"
#include "ui/baoxiao/bx_manage_page_before_upgrade.h"
#include "ui/base/overlay_route.h"
#include "ui/bill/baoxiao/baoxiao_pack_detail_page.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/currency/convertdialog/currency_convert_dialog.h"
#include "ui/refund/refund_submit_page.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/server_picker_fixture.h"
#include "ui/widget/zt_dialog_react.h"

namespace {

// Drives the reimbursement and refund pages in the fixture's window and checks the widgets, the
// local database and the stored settings. Bills go into the database with fixed ids, and to the
// server as well where a test needs them there; accounts come from the server. The selection
// decides what the action panel offers, and a completed reimbursement or cancellation empties it,
// which the tests wait for. SetUp() marks the upgrade as done, so a test about the prompt clears
// that mark before opening the page. Dates are noon in 2025, well clear of midnight.
qint64 bxAt(int month, int day) { return QDateTime(QDate(2025, month, day), QTime(12, 0)).toSecsSinceEpoch(); }

class BxPagesTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        if (HasFatalFailure()) return;
        // The sink is a member of this fixture, so TearDown() has to uninstall it before the
        // object goes.
        ToastSink::install(&toasts);
        KV::saveUserBool(QStringLiteral("bx_upgrade_v5"), true);
    }
    void TearDown() override {
        closeAll();
        ToastSink::install(nullptr);
        ServerPickerFixture::TearDown();
    }
    void closeAll() {
        while (topRoute()) {
            topRoute()->close();
            flush();
        }
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
    }

    // A bill stored locally as synchronised (and on the server with `push`).
    static Bill storedBill(qint64 id, int type, double money, qint64 time, qint64 assetId = -1, bool push = false,
                           const std::optional<QString>& currency = std::nullopt) {
        Bill b = Bill::newInstance(QStringLiteral("u1"), type, QStringLiteral("bill %1").arg(id), money, time, std::nullopt);
        b.id = id;
        b.assetid = assetId;
        // Source and target are the same currency and amount, so the bill carries currency data
        // without a conversion having taken place.
        if (currency) {
            CurrencyExtra curr;
            curr.srcSymbol = currency;
            curr.srcValue = money;
            curr.targetSymbol = currency;
            curr.targetValue = money;
            b.setCurrencyExtra(curr);
        }
        if (push) {
            // Pushed before the status is changed, so the server receives the bill as
            // newInstance() made it; the local copy is then stored as synchronised.
            EXPECT_TRUE(QCoro::waitFor(BillAPI().syncAll(QStringLiteral("u1"), {b}, {})).isSuccess());
        }
        b.status = Bill::kStatusSynced;
        BillDao().insertOrReplace(b);
        return b;
    }
    // The account is submitted, then looked up by name in the server's list to get it as the
    // server holds it, id included, and saved locally. The first match counts, so names must
    // differ within a test. If none is found, the failure is recorded and the unsaved account
    // returned.
    Asset serverAsset(const QString& name, double money, const std::optional<QString>& currency = std::nullopt) {
        Asset a(QStringLiteral("u1"));
        a.name = name;
        a.icon = QStringLiteral("assettype_11.png");
        a.money = money;
        a.currency = currency;
        EXPECT_TRUE(QCoro::waitFor(AssetAPI().submit(QStringLiteral("u1"), a, std::nullopt, std::nullopt)).isSuccess());
        const APIResult listed = QCoro::waitFor(AssetAPI().list(QStringLiteral("u1"), 0));
        for (const Asset& stored : listed.dataAs<QList<Asset>>() ? *listed.dataAs<QList<Asset>>() : QList<Asset>()) {
            if (stored.name != name) continue;
            AssetDao().insertOrReplace(stored);
            return stored;
        }
        ADD_FAILURE() << "no asset";
        return a;
    }
    // -1 means no such account; the balances expected here are positive, so it can't pass for one
    // of them.
    static double localMoney(qint64 id) {
        const auto found = AssetDao().findById(id);
        return found ? found->money : -1;
    }
    // Waits for the grouped list, so the page must get there without the upgrade prompt; the tests
    // about the prompt build the page themselves.
    BxManagePage* openPage() {
        auto* page = new BxManagePage;
        gotoPage(window.get(), page);
        flush();
        EXPECT_TRUE(waitFor([page] { return page->grouped() != nullptr; }));
        flush();
        return page;
    }
    // Looks in the topmost overlay alone, and is null when there is none or it holds another kind
    // of sheet.
    ZTDialogReact* topDialog() const { return topRoute() ? topRoute()->findChild<ZTDialogReact*>() : nullptr; }
    void confirmTopDialog() {
        // A failing ASSERT leaves just this helper and not the test, which then goes on with the
        // dialog unconfirmed.
        ASSERT_TRUE(waitFor([this] { return topDialog() && topDialog()->confirmButton(); }));
        topDialog()->confirmButton()->click();
        flush();
    }
    // Matches the month number without the year, which is enough as bxAt() stays in 2025. The
    // pointer belongs to the model's row, so ask for it anew after the list has been rebuilt.
    static const BillGroupMonth* monthRow(BxManagePage* page, int month) {
        for (const BillListRow& row : page->listView()->billModel()->rows())
            if (const auto* m = row.isGroup() ? dynamic_cast<const BillGroupMonth*>(row.group.get()) : nullptr;
                m && QDateTime::fromSecsSinceEpoch(m->time).date().month() == month)
                return m;
        return nullptr;
    }
    // Bills of folded months have no row, so this counts the bills on show and not the ones loaded
    // or selected.
    static int billRows(BxManagePage* page) {
        int n = 0;
        for (const BillListRow& row : page->listView()->billModel()->rows()) n += row.isGroup() ? 0 : 1;
        return n;
    }

    RecordingToastSink toasts;
};

TEST_F(BxPagesTest, MonthsFoldAndSelectWholeAndBillsKeepOneCurrency) {
    const Bill june1 = storedBill(1751000000000100001, Bill::kTypeBaoxiao, 30, bxAt(6, 1));
    const Bill june2 = storedBill(1751000000000100002, Bill::kTypeBaoxiao, 20, bxAt(6, 3));
    const Bill may = storedBill(1751000000000100003, Bill::kTypeBaoxiao, 50, bxAt(5, 9));
    const Bill april = storedBill(1751000000000100004, Bill::kTypeBaoxiao, 15, bxAt(4, 2), -1, false, QStringLiteral("USD"));
    // An ordinary spend in the open month: were it listed, June would show three rows.
    storedBill(1751000000000100005, Bill::kTypeSpend, 99, bxAt(6, 2));
    BxManagePage* page = openPage();

    // The newest month is open, the others folded; only reimbursable bills.
    ASSERT_TRUE(monthRow(page, 6) && monthRow(page, 5) && monthRow(page, 4));
    EXPECT_EQ(billRows(page), 2);
    EXPECT_EQ(BaoxiaoMonthGroupWidget::subtitle(*monthRow(page, 6), BXFilterType::not_), QStringLiteral("2 txns"));
    EXPECT_FALSE(page->bottomPanelShown());

    // A folded month's box selects its hidden bills too.
    page->_toggleGroupSelect(*monthRow(page, 5), true);
    EXPECT_TRUE(page->selection().contains(may.id));
    EXPECT_TRUE(page->bottomPanelShown());
    EXPECT_TRUE(page->actionPanel()->showsInlineForm());
    page->_toggleGroupSelect(*monthRow(page, 6), true);
    // Two bills of June and the one of May. Selected months are held apart from the bills, by
    // their collapse keys.
    EXPECT_EQ(page->selection().size(), 3);
    EXPECT_EQ(page->selectedMonths().size(), 2);
    // Unchecking one bill turns its month off; checking it again does not
    // turn the month back on.
    page->_toggleBillSelect(june1);
    EXPECT_FALSE(page->selectedMonths().contains(monthRow(page, 6)->getCollapseKey()));
    page->_toggleBillSelect(june1);
    EXPECT_FALSE(page->selectedMonths().contains(monthRow(page, 6)->getCollapseKey()));

    // A bill in another currency is refused with the dialog.
    EXPECT_FALSE(page->checkCanSelect(april));
    EXPECT_TRUE(waitFor([this] { return topDialog() != nullptr; }));
    confirmTopDialog();
    // The chosen bills carry no currency data and neither does june2, so it is accepted where the
    // dollar bill was not.
    EXPECT_TRUE(page->checkCanSelect(june2));

    // Typing clears the selection, and the panel slides out.
    QTest::keyClicks(page->searchBox()->controller(), QStringLiteral("bill"));
    // The search box waits until typing has settled; moving the fixture's delays 10 ms past that
    // limit replaces a real wait.
    delays.advance(SearchWidgetInList::kSettleMs + 10);
    flush();
    EXPECT_TRUE(page->selection().isEmpty());
    EXPECT_FALSE(page->bottomPanelShown());
    EXPECT_TRUE(page->selectedMonths().isEmpty());
    page->searchBox()->clear();
    flush();
    EXPECT_EQ(billRows(page), 2);

    // By keyboard: Space on a month row selects the month, on a bill the bill.
    page->listView()->setFocus();
    // Row 0 is June's month row and row 1 its first bill. Space selects both bills, then takes one
    // out again: 2, then 1.
    page->listView()->setCurrentIndex(page->listView()->billModel()->index(0));
    QTest::keyClick(page->listView(), Qt::Key_Space);
    EXPECT_EQ(page->selection().size(), 2);
    page->listView()->setCurrentIndex(page->listView()->billModel()->index(1));
    QTest::keyClick(page->listView(), Qt::Key_Space);
    EXPECT_EQ(page->selection().size(), 1);

    // A change of filter clears the selection.
    page->_onFilterTypeChanged(BXFilterType::all);
    EXPECT_TRUE(page->selection().isEmpty());
    // The segments stand in the order unreimbursed, reimbursed, all, at 0 to 2.
    EXPECT_EQ(page->segments()->selectedIndex(), 2);
}

TEST_F(BxPagesTest, ReimbursingFromTheInlineFormAndCancellingMoveTheAccount) {
    const Asset bank = serverAsset(QStringLiteral("Bank"), 1000);
    // Both bills are pushed, since the reimbursement and its cancellation run against the server,
    // which has to know them.
    const Bill a = storedBill(1751000000000100011, Bill::kTypeBaoxiao, 30, bxAt(6, 1), -1, true);
    const Bill b = storedBill(1751000000000100012, Bill::kTypeBaoxiao, 20, bxAt(6, 3), -1, true);
    BxManagePage* page = openPage();
    page->_toggleGroupSelect(*monthRow(page, 6), true);
    BoxiaoFinishSheet* form = page->actionPanel()->inlineForm();
    EXPECT_EQ(form->amountLabel()->text(), QStringLiteral("50.00"));
    form->setAsset(bank);

    // Enter completes; the confirmation names the account.
    QTest::keyClick(page->listView(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([this] { return topDialog() != nullptr; }));
    confirmTopDialog();
    // The selection empties when the reimbursement has gone through, so the balance is read after
    // that: 1000 + 30 + 20 = 1050.
    ASSERT_TRUE(waitFor([page] { return page->selection().isEmpty(); }));
    EXPECT_DOUBLE_EQ(localMoney(bank.assetId), 1050);
    EXPECT_EQ(KV::getUserInt(QStringLiteral("bx_last_in_asset"), -1), bank.assetId);
    EXPECT_TRUE(waitFor([page] { return billRows(page) == 0; }));

    // Reimbursed bills offer "Reimburse Again" and the cancellation.
    page->_onFilterTypeChanged(BXFilterType::onlyHas);
    ASSERT_TRUE(waitFor([page] { return billRows(page) == 2; }));
    page->_toggleGroupSelect(*monthRow(page, 6), true);
    // For reimbursed bills the panel shows options in place of the form, and the cancellation
    // names the sum it will take back.
    EXPECT_TRUE(page->actionPanel()->showsOptions());
    EXPECT_EQ(page->actionPanel()->cancelItem()->titleLabel()->text(), S::current().baoxiao_cancel() + QStringLiteral("(50.00)"));
    shot(QStringLiteral("bx_reimbursed_selection"));
    page->actionPanel()->_onUnDo();
    confirmTopDialog();
    ASSERT_TRUE(waitFor([page] { return page->selection().isEmpty(); }));
    // The cancellation takes the 50 out again, and both bills lose their reimbursed mark.
    EXPECT_DOUBLE_EQ(localMoney(bank.assetId), 1000);
    EXPECT_FALSE(BillDao().findById(a.id)->hasBaoxiaoedCompat());
    EXPECT_FALSE(BillDao().findById(b.id)->hasBaoxiaoedCompat());
}

TEST_F(BxPagesTest, TheFormAsksForAConversionOnlyWhereCurrenciesDiffer) {
    const Asset dollars = serverAsset(QStringLiteral("Dollars"), 10, QStringLiteral("USD"));
    const Asset bank = serverAsset(QStringLiteral("Bank"), 10);
    const Bill plain = storedBill(1751000000000100021, Bill::kTypeBaoxiao, 30, bxAt(6, 1));
    const Bill euros = storedBill(1751000000000100022, Bill::kTypeBaoxiao, 30, bxAt(6, 2), -1, false, QStringLiteral("EUR"));
    const Bill dollarBill = storedBill(1751000000000100023, Bill::kTypeBaoxiao, 5, bxAt(6, 3), -1, false, QStringLiteral("USD"));
    BxManagePage* page = openPage();
    BoxiaoFinishSheet* form = page->actionPanel()->inlineForm();
    struct Case {
        const char* what;
        QList<Bill> bills;
        std::optional<Asset> asset;
        bool passes;
        bool conversion;
    };
    // A row gives the outcome of _checkCurrency(): a pass, a refusal that opens the conversion,
    // or, with both flags false, a refusal with a plain dialog.
    const Case cases[] = {
        {"no currency data, no account", {plain}, std::nullopt, true, false},
        {"no currency data into the base currency", {plain}, bank, true, false},
        {"no currency data into dollars", {plain}, dollars, false, true},
        {"euros into the base currency", {euros}, bank, false, true},
        // currency data always asks for a conversion, even into its own currency
        {"dollars into dollars", {dollarBill}, dollars, false, true},
        {"dollars without an account", {dollarBill}, std::nullopt, false, true},
        {"two currencies", {plain, euros}, bank, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page->selection().clear();
        // Filled directly, past checkCanSelect(), which would keep two currencies from coming
        // together on the page.
        page->selection().addAll(c.bills);
        form->setAsset(c.asset);
        // The cases share one form, so a conversion left from an earlier one has to be cleared.
        form->setCurrencyValues(std::nullopt);
        EXPECT_EQ(form->_checkCurrency(), c.passes);
        flush();
        EXPECT_EQ(topRoute() && topRoute()->findChild<CurrencyConvertDialog*>() != nullptr, c.conversion);
        // Expects the plain dialog for the case that neither passes nor converts. topDialog() is
        // asked first, so topRoute() can't be null behind it, and the conversion's overlay is
        // ruled out by its type.
        EXPECT_EQ(!c.passes && !c.conversion, topDialog() != nullptr && !topRoute()->findChild<CurrencyConvertDialog*>());
        // A dialog left open would be counted for the next case.
        while (topRoute()) {
            topRoute()->close();
            flush();
        }
    }
    // After a conversion the form goes on, and shows what the account gets.
    page->selection().clear();
    page->selection().addAll({plain});
    form->setAsset(dollars);
    // 30 CNY become 4.2 USD. This pair of bill and account was refused in the table; with values
    // present it passes. The custom amount takes the source's 30, not the 4.2 received.
    form->setCurrencyValues(CurrencyValues(QStringLiteral("CNY"), 30, QStringLiteral("USD"), 4.2, QStringLiteral("CNY"), 30));
    EXPECT_TRUE(form->_checkCurrency());
    EXPECT_TRUE(form->receiveLabel()->text().startsWith(QLatin1Char('+')));
    EXPECT_EQ(form->customMoney(), 30);
    // A custom amount beyond the limit is refused.
    EXPECT_FALSE(form->setCustomMoneyText(QStringLiteral("99999999999")));
    EXPECT_EQ(toasts.texts.last(), S::current().bill_money_too_large());
    // An empty text is accepted: the amount becomes 0, which is still a set value, and the
    // conversion is dropped with it.
    EXPECT_TRUE(form->setCustomMoneyText(QString()));
    EXPECT_EQ(form->customMoney(), 0);
    EXPECT_FALSE(form->currencyValues());
}

TEST_F(BxPagesTest, ANewUserMeetsTheListNotTheUpgrade) {
    // The mark is off, but no bill was reimbursed the old way, so the page counts as upgraded at
    // once. The prompt's own test adds such a bill to bring the prompt up.
    KV::saveUserBool(QStringLiteral("bx_upgrade_v5"), false);
    storedBill(1751000000000100032, Bill::kTypeBaoxiao, 30, bxAt(6, 1));
    auto* page = new BxManagePage;
    gotoPage(window.get(), page);
    flush();
    EXPECT_EQ(page->findChild<BaoxiaoUpgradeWidget*>(), nullptr);
    EXPECT_TRUE(page->upgraded());
    EXPECT_TRUE(waitFor([page] { return page->grouped(); }));
    EXPECT_EQ(billRows(page), 1);
}

// The statistics' reimbursed figures open the page on its second tab.
TEST_F(BxPagesTest, TabOneOpensOnTheReimbursedBills) {
    // The constructor's argument picks filter and segment together: 0 gives the unreimbursed
    // bills, 1 the reimbursed ones.
    for (const int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        auto* page = new BxManagePage(tab);
        gotoPage(window.get(), page);
        flush();
        EXPECT_EQ(page->filterType(), tab == 1 ? BXFilterType::onlyHas : BXFilterType::not_);
        EXPECT_EQ(page->segments()->selectedIndex(), tab);
        nav()->pop();
        flush();
    }
}

// Amounts typed in a locale whose decimal mark is a comma (de_DE) are read
// as typed: the point key types the decimal mark, never a group mark that
// would make 12.50 read as 1250, and the refund takes decimals.
TEST_F(BxPagesTest, TypedAmountsAreReadAsShownInEachLocale) {
    storedBill(1751000000000100061, Bill::kTypeBaoxiao, 30, bxAt(6, 1));
    const Bill source = storedBill(1751000000000100062, Bill::kTypeSpend, 100, bxAt(6, 2));
    BxManagePage* page = openPage();
    page->_toggleGroupSelect(*monthRow(page, 6), true);
    BoxiaoFinishSheet* form = page->actionPanel()->inlineForm();
    OptionItem* amountRow = nullptr;
    // Climbs from the label to the row that holds it, as the key press has to go to the row.
    for (QWidget* w = form->amountLabel(); w && !amountRow; w = w->parentWidget()) amountRow = qobject_cast<OptionItem*>(w);
    ASSERT_TRUE(amountRow);
    for (const char* name : {"en_US", "de_DE", "zh_CN"}) {
        SCOPED_TRACE(name);
        // Holds for one pass of the loop. The separator has to be read after this line: a comma
        // for de_DE, a point for the other two.
        ScopedSeparators separators{QLocale(QString::fromLatin1(name))};
        const QString sep = ZTMoneyFormatter::decimalSeparator();

        // The reimbursement's custom amount.
        QTest::keyClick(amountRow, Qt::Key_Space);
        QLineEdit* field = nullptr;
        // The condition also stores the field it finds, so the wait and the lookup are one step.
        ASSERT_TRUE(waitFor([&] { return topRoute() && (field = topRoute()->findChild<QLineEdit*>(QStringLiteral("BxCustomMoneyField"))); }));
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("12") + sep + QStringLiteral("50"));
        EXPECT_EQ(field->text(), QStringLiteral("12") + sep + QStringLiteral("50"));
        shot(QStringLiteral("bx_custom_amount_") + QString::fromLatin1(name));
        confirmTopDialog();
        ASSERT_TRUE(form->customMoney());
        EXPECT_DOUBLE_EQ(*form->customMoney(), 12.5);
        EXPECT_EQ(form->amountLabel()->text(), QStringLiteral("12") + sep + QStringLiteral("50"));

        // The refund amount, and what its edit shows.
        RefundSubmitPage::newRefund(window.get(), source);
        flush();
        auto* refund = window->findChild<RefundSubmitPage*>();
        ASSERT_TRUE(refund);
        QLineEdit* amount = refund->amountItem()->lineEdit();
        amount->setFocus();
        // The minus is typed on purpose: the field drops it and keeps the rest, so -30,1 in de_DE
        // shows as 30,1 and counts as 30.1.
        QTest::keyClicks(amount, QStringLiteral("-30") + sep + QStringLiteral("1"));
        EXPECT_EQ(amount->text(), QStringLiteral("30") + sep + QStringLiteral("1"));
        EXPECT_DOUBLE_EQ(RefundSubmitPresenterImpl::getRefundMoney(amount->text(), source), 30.1);
        shot(QStringLiteral("refund_amount_") + QString::fromLatin1(name));
        amount->clear();
        QTest::keyClicks(amount, QStringLiteral("7") + sep + QStringLiteral("25"));
        EXPECT_DOUBLE_EQ(RefundSubmitPresenterImpl::getRefundMoney(amount->text(), source), 7.25);
        // The refund page has to be gone before the next pass, which looks it up by type in the
        // window.
        nav()->pop();
        flush();
    }
}

TEST_F(BxPagesTest, TheUpgradeRunsOnceAndShowsTheListAtOnce) {
    KV::saveUserBool(QStringLiteral("bx_upgrade_v5"), false);
    storedBill(1751000000000100031, Bill::kTypeBaoxiao, 30, bxAt(6, 1));
    // A bill reimbursed the old way, by its own flag.
    Bill legacy = storedBill(1751000000000100033, Bill::kTypeBaoxiao, 12, bxAt(5, 1));
    legacy.extra.emplace();
    // This flag on a stored bill is what brings the prompt; the new user's test has no such bill
    // and meets none. The second save replaces the row written above.
    legacy.extra->baoxiaoed = 1;
    BillDao().insertOrReplace(legacy);
    struct Case {
        int v;
        bool upgraded;
    };
    // The order matters. An answer of 0 leaves the mark unset, so the prompt comes up again in the
    // second pass; 1 sets it.
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.v);
        ASSERT_TRUE(_server->script({{"path", "baoxiao/upgradev2"}, {"ec", 200}, {"data", {{"v", c.v}}}, {"times", 1}}));
        auto* page = new BxManagePage;
        gotoPage(window.get(), page);
        flush();
        auto* prompt = page->findChild<BaoxiaoUpgradeWidget*>();
        ASSERT_TRUE(prompt);
        if (c.v == 0) shot(QStringLiteral("bx_upgrade_prompt"));
        prompt->confirmButton()->click();
        EXPECT_TRUE(waitFor([page, c] { return page->upgraded() == c.upgraded && (!c.upgraded || page->grouped()); }));
        EXPECT_EQ(KV::getUserBool(QStringLiteral("bx_upgrade_v5"), false), c.upgraded);
        if (c.upgraded) {
            EXPECT_EQ(billRows(page), 1);
        }
        closeAll();
    }
}

TEST_F(BxPagesTest, PackTitlesCountFromSixAndListBySourceNewestFirst) {
    EXPECT_EQ(BaoxiaoPackDetailPage::titleFor(5), S::current().ed_baoxiao_pack_detail());
    EXPECT_EQ(BaoxiaoPackDetailPage::titleFor(6), S::current().ed_baoxiao_pack_detail() + QStringLiteral("(6)"));
    // The records are dated 10, 9 and 8 June, so by their own dates they would come as 100, 101,
    // 102. By source id, highest first, the order is 1749..., 1747..., 1746..., which gives 101,
    // 102, 100.
    QList<qint64> sources{1746000000000100001, 1749000000000100002, 1747000000000100003};
    for (int i = 0; i < sources.size(); ++i) {
        Bill r = storedBill(100 + i, Bill::kTypeBaoxiaoed, 10, bxAt(6, 10 - i), 7);
        r.packId = 55;
        r.extra.emplace();
        r.extra->bxsid = sources[i];
        BillDao().insertOrReplace(r);
    }
    // The pack is not stored; the page receives it in memory and reads the records of pack 55 from
    // the database.
    Bill pack;
    pack.type = Bill::kTypeBaoxiaoPack;
    pack.packId = 55;
    pack.assetid = 7;
    auto* page = new BaoxiaoPackDetailPage(pack);
    gotoPage(window.get(), page);
    flush();
    ASSERT_EQ(page->bills().size(), 3);
    EXPECT_EQ(page->bills()[0].id, 101);
    EXPECT_EQ(page->bills()[1].id, 102);
    EXPECT_EQ(page->bills()[2].id, 100);
    EXPECT_EQ(page->titleText(), S::current().ed_baoxiao_pack_detail());
    BillDao().deleteById(101);
    // No flush follows: the page has to reload while the event is being sent.
    eventBus().sendEvent(EventNames::billDelete);
    EXPECT_EQ(page->bills().size(), 2);
}

TEST_F(BxPagesTest, RefundEntryIsCheckedAndTheFormNeedsNoMouse) {
    const Asset bank = serverAsset(QStringLiteral("Bank"), 500);
    Bill source = storedBill(1751000000000100041, Bill::kTypeSpend, 100, bxAt(6, 1), -1, true);
    Bill income = storedBill(1751000000000100042, Bill::kTypeIncome, 100, bxAt(6, 1));
    // The same spend under another user, to be refused for its owner and not for its type.
    Bill other = source;
    other.userid = QStringLiteral("someone");
    const int pages = nav()->pageCount();
    for (const auto& [bill, toast] : {std::pair{income, S::current().refund_not_support_type()},
                                      {other, S::current().error_can_not_option_other_bill()}}) {
        toasts.texts.clear();
        RefundSubmitPage::newRefund(window.get(), bill);
        flush();
        EXPECT_EQ(nav()->pageCount(), pages);
        EXPECT_EQ(toasts.texts, QStringList{toast});
    }
    // A spend isn't a refund, so there is nothing to edit and no page opens.
    RefundSubmitPage::editRefund(window.get(), source);
    EXPECT_EQ(nav()->pageCount(), pages);

    // A new refund: the account by the picker's result, the amount and the
    // remark by keyboard, Enter to move on, the save button by Space.
    RefundSubmitPage::newRefund(window.get(), source);
    flush();
    auto* page = window->findChild<RefundSubmitPage*>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleText(), S::current().refund_title_add());
    // Nothing has been refunded yet, so the full 100 is offered.
    EXPECT_EQ(page->amountItem()->lineEdit()->placeholderText(), QStringLiteral("100.00"));
    page->_onChangeAsset(bank);
    page->amountItem()->lineEdit()->setFocus();
    QTest::keyClicks(page->amountItem()->lineEdit(), QStringLiteral("30.1"));
    QTest::keyClick(page->amountItem()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), page->remarkItem()->field());
    QTest::keyClicks(page->remarkItem()->field(), QStringLiteral("returned"));
    shot(QStringLiteral("refund_new"));
    page->saveButton()->setFocus();
    QTest::keyClick(page->saveButton(), Qt::Key_Space);
    // The page closes once the save has gone through; the balance is read after that: 500 + 30.1 =
    // 530.1.
    ASSERT_TRUE(waitFor([this] { return !window->findChild<RefundSubmitPage*>(); }));
    EXPECT_DOUBLE_EQ(localMoney(bank.assetId), 530.1);

    // The rest of the bill is 69.9; an edit starts from the refund's values.
    source = *BillDao().findById(source.id);
    EXPECT_DOUBLE_EQ(RefundSubmitPresenterImpl::getRefundMoney(QString(), source), 69.9);
    Bill refund;
    for (const auto& r : BillDao().listAll({QStringLiteral("type")}, {Bill::kTypeRefund})) refund = *r;
    // Tags and a conversion of the refund are not taken over by the edit.
    Tag kept;
    kept.id = QStringLiteral("t1");
    kept.name = QStringLiteral("kept");
    refund.tagList = QList<Tag>{kept};
    CurrencyExtra curr;
    curr.srcSymbol = UserApiConfigs::getBaseCurrency();
    curr.srcValue = refund.money;
    // Tags and conversion are put on the copy in memory; they are not written to the stored
    // refund.
    refund.setCurrencyExtra(curr);
    RefundSubmitPage::editRefund(window.get(), refund);
    flush();
    page = window->findChild<RefundSubmitPage*>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleText(), S::current().refund_title_edit());
    EXPECT_TRUE(page->tags().isEmpty());
    EXPECT_FALSE(page->currencyValues());
    EXPECT_EQ(page->amountItem()->text(), QStringLiteral("30.10"));
    // Source bill and account are looked up after the page opens, and the save is tried once both
    // are there.
    EXPECT_TRUE(waitFor([page] { return page->sourceBill().has_value() && page->account().has_value(); }));
    // The old refund is replaced, not added to: 530.1 - 30.1 + 40 = 540.
    page->amountItem()->setText(QStringLiteral("40"));
    page->_onSave();
    ASSERT_TRUE(waitFor([this] { return !window->findChild<RefundSubmitPage*>(); }));
    EXPECT_DOUBLE_EQ(localMoney(bank.assetId), 540);
}

TEST_F(BxPagesTest, PagesInTheFourLooks) {
    const Asset bank = serverAsset(QStringLiteral("Bank"), 1000);
    storedBill(1751000000000100051, Bill::kTypeBaoxiao, 30, bxAt(6, 1));
    storedBill(1751000000000100052, Bill::kTypeBaoxiao, 42.5, bxAt(6, 3));
    storedBill(1751000000000100053, Bill::kTypeBaoxiao, 18, bxAt(5, 9));
    const Bill source = storedBill(1751000000000100054, Bill::kTypeSpend, 100, bxAt(6, 4));
    // The opener builds the page from scratch and the closer empties the window, so a look starts
    // without the selection of the one before.
    renderLooks(QStringLiteral("bx_selection"), [&] {
        BxManagePage* page = openPage();
        page->_toggleGroupSelect(*monthRow(page, 6), true);
        page->actionPanel()->inlineForm()->setAsset(bank);
        // The panel's slide-in.
        QTest::qWait(350);
    }, [&] { closeAll(); });
    renderLooks(QStringLiteral("bx_finish_sheet"), [&] {
        BxManagePage* page = openPage();
        page->_toggleGroupSelect(*monthRow(page, 6), true);
        // Moves on from the panel to the finish sheet for the two bills of June, 72.5 together.
        page->actionPanel()->_onNext();
        QTest::qWait(350);
    }, [&] { closeAll(); });
    renderLooks(QStringLiteral("bx_amount_rules"), [&] {
        BxManagePage* page = openPage();
        page->_toggleGroupSelect(*monthRow(page, 6), true);
        page->actionPanel()->inlineForm()->_showMoneyTipsSheet();
        QTest::qWait(350);
    }, [&] { closeAll(); });
    renderLooks(QStringLiteral("refund_page"), [&] {
        // Nothing is typed and nothing was refunded before, so the picture shows the form with the
        // full 100 still on offer.
        RefundSubmitPage::newRefund(window.get(), source);
        QTest::qWait(300);
    }, [&] { closeAll(); });
}

}  // namespace
