// Paying a plan off early: the checks before the preview, the conversions
// for accounts in other currencies, the request value and the two preview
// bills, and the save that ends the plan on zelto-server and stores its
// answer, on a real database.
#include "cycle/installment/installment_pre_pay_presenter_impl.h"

#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "installment_test_support.h"

namespace {

using namespace insttest;

// Storing the accounts is a separate step, so a test can begin with an empty asset table or give
// either account a foreign currency. An account without a currency counts as being in the base
// currency.
class InstallmentPrePayPresenterTest : public InstallmentServerTest {
protected:
    // The user's card and cash account as the local table holds them.
    void storeAssets(const std::optional<QString>& cardCurrency = std::nullopt,
                     const std::optional<QString>& cashCurrency = std::nullopt) {
        card = Asset(kInstTestUser);
        card.assetId = kInstCard;
        card.name = QStringLiteral("Card");
        card.type = Asset::kTypeCredit;
        card.currency = cardCurrency;
        cash = Asset(kInstTestUser);
        cash.assetId = kInstCash;
        cash.name = QStringLiteral("Cash");
        cash.currency = cashCurrency;
        // A failed ASSERT leaves this helper but not the calling test, which would run on with an
        // account missing from the table.
        ASSERT_TRUE(AssetDao().insertOrReplace(card));
        ASSERT_TRUE(AssetDao().insertOrReplace(cash));
    }
    // A running plan with 1,200 left of its principal and 24 of its fee.
    static Installment runningPlan() {
        Installment plan = newPlan("Phone", instSecs(2024, 1, 10), 12, 1200, 24);
        // This id comes back as "dataid" in the request value, so the expected values below depend
        // on it.
        plan.dataId = 5201;
        plan.money = 1200;
        plan.fee = 24;
        return plan;
    }
    // Folds the outcome into one text, so a table row can name either the exact refusal or the
    // step that follows. The return after the switch covers a value outside the enum.
    static QString kind(const InstallmentPrePayPresenterImpl::Next& next) {
        switch (next.kind) {
        case InstallmentPrePayPresenterImpl::Next::Kind::refused: return next.toast;
        case InstallmentPrePayPresenterImpl::Next::Kind::askCurrency: return QStringLiteral("currency");
        case InstallmentPrePayPresenterImpl::Next::Kind::preview: return QStringLiteral("preview");
        }
        return {};
    }

    // Both stay available after storing, so a test can pass the same cash account as the repayment
    // account or change a copy of it.
    Asset card;
    Asset cash;
};

// One presenter goes through all the rows, and each change stays in force for the next. A row
// reaches its own check only because the rows before it have satisfied the earlier ones, so the
// rows cannot be reordered or run alone.
TEST_F(InstallmentPrePayPresenterTest, NextStepChecksInOrderAndKeepsEveryEntry) {
    InstallmentPrePayPresenterImpl presenter(runningPlan());
    EXPECT_EQ(presenter.remark(), QStringLiteral("Prepayment of Installments"));
    EXPECT_FALSE(presenter.withTime());
    EXPECT_FALSE(presenter.loadInstallmentAsset());  // not stored yet
    // The excluded id is known even while the card is missing from the table, so it cannot depend
    // on the card having been loaded.
    EXPECT_EQ(presenter.excludedAssetId(), kInstCard);
    // Built by hand because storeAssets would also store the card, and the second row needs the
    // card to be missing.
    Asset outside(kInstTestUser);
    outside.assetId = kInstCash;
    outside.name = QStringLiteral("Cash");
    struct Step {
        const char* what;
        std::function<void()> change;
        bool imagesReady;
        const char* expected;
    };
    // The rows follow the order of the checks: repayment account, the plan's card, amount, fee,
    // images. After the third row stores the assets nobody calls loadInstallmentAsset again, so
    // next has to find the card by itself.
    const Step steps[] = {
        {"no repayment account", [] {}, true, "Please select which asset to pay"},
        {"the plan's card is not stored here", [&] { presenter.setRepaymentAsset(outside); }, true, "The installment's asset was not found"},
        {"no amount", [&] { storeAssets(); }, true, "Please enter an amount"},
        {"an amount of 0", [&] { presenter.setAmountText(QStringLiteral("0.00")); }, true, "Please enter an amount"},
        {"a negative amount", [&] { presenter.setAmountText(QStringLiteral("-5")); }, true, "Please enter an amount"},
        {"text that is no amount", [&] { presenter.setAmountText(QStringLiteral("abc")); }, true, "Please enter an amount"},
        {"a negative fee", [&] {
             // Blanks around the number and the grouping comma are accepted: this text reads as
             // 1200.5 below.
             presenter.setAmountText(QStringLiteral(" 1,200.50 "));
             presenter.setFeeText(QStringLiteral("-1"));
         }, true, "Please input correct interest/charges"},
        {"an image still uploading", [&] { presenter.setFeeText(QString()); }, false, "Image is still uploading"},
        {"all set", [] {}, true, "preview"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(kind(presenter.next(step.imagesReady, {})), QString::fromUtf8(step.expected));
    }
    // The entries stay as typed through every refusal.
    EXPECT_DOUBLE_EQ(presenter.getTransferMoney(), 1200.5);
    // The fee text was emptied in the image row, and an empty fee counts as 0 where an empty
    // amount is refused.
    EXPECT_DOUBLE_EQ(presenter.getTransferFee(), 0);
    ASSERT_TRUE(presenter.installmentAsset());
    EXPECT_EQ(presenter.installmentAsset()->name, QStringLiteral("Card"));
    // This shows what the plan still owes, principal plus fee with two decimals, and not the typed
    // 1200.5.
    EXPECT_EQ(presenter.principalText(), QStringLiteral("1200.00+24.00"));
}

TEST_F(InstallmentPrePayPresenterTest, ValueAndPreviewBillsInTheBaseCurrency) {
    storeAssets();
    InstallmentPrePayPresenterImpl presenter(runningPlan());
    ASSERT_TRUE(presenter.loadInstallmentAsset());
    presenter.setRepaymentAsset(cash);
    presenter.setAmountText(QStringLiteral("1230"));
    presenter.setFeeText(QStringLiteral("6.5"));
    presenter.setTime(QDateTime::fromSecsSinceEpoch(instSecs(2024, 3, 15, 12)));
    const qint64 time = instSecs(2024, 3, 15, 12);
    // The request must name the book that is current, so the expected value reads it from the same
    // place instead of fixing a number.
    const qint64 book = BookManager::instance().getCurrentBookId();
    struct Case {
        const char* what;
        QString remark;
        QStringList images;
        // Compared as dumped text, so key order, number form and missing keys all count: 1230.0
        // would not match an integer 1230.
        Json value;
        std::optional<QString> billRemark;
    };
    // A blank remark leaves out the "remark" key and an empty image list leaves out "images";
    // neither is sent as an empty value.
    const Case cases[] = {
        {"a remark with blanks around it", QStringLiteral("  early  "), {},
         Json{{"dataid", 5201}, {"bookid", book}, {"time", time}, {"fee", 6.5}, {"money", 1230.0}, {"fromid", kInstCash},
              {"remark", "early"}},
         QStringLiteral("early")},
        {"no remark, two images", QStringLiteral("   "), {QStringLiteral("k/1.jpg"), QStringLiteral("k/2.jpg")},
         Json{{"dataid", 5201}, {"bookid", book}, {"time", time}, {"fee", 6.5}, {"money", 1230.0}, {"fromid", kInstCash},
              {"images", {"k/1.jpg", "k/2.jpg"}}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The presenter is shared by both rows, so the second one also shows that the first remark
        // does not linger.
        presenter.setRemark(c.remark);
        const InstallmentPrePayPresenterImpl::Next next = presenter.next(true, c.images);
        ASSERT_EQ(kind(next), QStringLiteral("preview"));
        // Neither account is foreign: no conversion is asked or sent.
        EXPECT_EQ(next.value.dump(), c.value.dump());
        ASSERT_EQ(next.bills.size(), 2);
        const Bill& spend = next.bills[0];
        const Bill& repay = next.bills[1];
        // Both bills are made in one go, and their ids must still differ.
        EXPECT_NE(spend.id, repay.id);
        // The spending is what is left of the principal, whatever is typed.
        EXPECT_EQ(spend.type, Bill::kTypeSpend);
        EXPECT_DOUBLE_EQ(spend.money, 1200);
        EXPECT_EQ(spend.assetid, kInstCard);
        EXPECT_EQ(spend.descinfo, QStringLiteral("Card"));
        ASSERT_TRUE(spend.extra);
        // The fee of 6.5 belongs to the repayment alone. There it stands beside the 1230 and is
        // not added to it.
        EXPECT_EQ(spend.extra->transfee, 0);
        EXPECT_FALSE(spend.extra->curr);
        EXPECT_EQ(repay.type, Bill::kTypeCreditRepay);
        EXPECT_DOUBLE_EQ(repay.money, 1230);
        EXPECT_DOUBLE_EQ(repay.extra->transfee, 6.5);
        EXPECT_FALSE(repay.extra->curr);
        EXPECT_EQ(repay.fromid, kInstCash);
        EXPECT_EQ(repay.fromact, QStringLiteral("Cash"));
        EXPECT_EQ(repay.targetid, kInstCard);
        EXPECT_EQ(repay.targetact, QStringLiteral("Card"));
        EXPECT_EQ(repay.descinfo, QStringLiteral("Cash->Card"));
        EXPECT_TRUE(repay.isLastInGroup);
        EXPECT_FALSE(spend.isLastInGroup);
        for (const Bill& bill : next.bills) {
            EXPECT_EQ(bill.status, Bill::kStatusSynced);
            EXPECT_EQ(bill.time, time);
            EXPECT_EQ(bill.userid, kInstTestUser);
            EXPECT_EQ(bill.remark, c.billRemark);
            // A missing image list and an empty one count as equal here.
            EXPECT_EQ(bill.images.value_or(QStringList()), c.images);
        }
    }
}

TEST_F(InstallmentPrePayPresenterTest, AForeignRepaymentAccountAsksOnceForItsConversion) {
    storeAssets(std::nullopt, QStringLiteral("USD"));
    const QString base = UserApiConfigs::getBaseCurrency();
    // With USD as the base currency the account would not be foreign, and the rest of the test
    // would prove nothing.
    ASSERT_NE(base, QStringLiteral("USD"));
    InstallmentPrePayPresenterImpl presenter(runningPlan());
    ASSERT_TRUE(presenter.loadInstallmentAsset());
    presenter.setRepaymentAsset(cash);
    presenter.setAmountText(QStringLiteral("0.1"));
    presenter.setFeeText(QStringLiteral("0.2"));
    EXPECT_EQ(kind(presenter.next(true, {})), QStringLiteral("currency"));
    // The dialog starts from amount + fee in dollars into the card's currency.
    CurrencyValues start = presenter.currencyDialogValues();
    EXPECT_EQ(start.srcSymbol, QStringLiteral("USD"));
    // Compared exactly on purpose: 0.1 + 0.2 in plain doubles gives 0.30000000000000004, so the
    // sum has to be rounded or made in decimals to equal 0.3.
    EXPECT_EQ(start.srcValue, 0.3);
    EXPECT_EQ(start.srcFeeOrCoupon, 0.2);
    EXPECT_EQ(start.targetSymbol, base);
    EXPECT_EQ(start.baseSymbol, base);
    EXPECT_FALSE(start.srcEditable);
    EXPECT_FALSE(start.feeEditable);

    // A conversion to nothing is not taken.
    CurrencyValues confirmed = start;
    // The target value is still the one the dialog started with. No conversion is kept, so next
    // asks for the currency again.
    presenter.onCurrencyConfirmed(confirmed);
    EXPECT_FALSE(presenter.transferCurrency());
    EXPECT_EQ(kind(presenter.next(true, {})), QStringLiteral("currency"));
    confirmed.targetValue = 2.1;
    confirmed.baseValue = 2.1;
    presenter.onCurrencyConfirmed(confirmed);
    // The card is in the base currency: no spending conversion.
    EXPECT_FALSE(presenter.spendCurrency());
    // Changing the amount afterwards does not renew the conversion.
    presenter.setAmountText(QStringLiteral("0.15"));
    InstallmentPrePayPresenterImpl::Next next = presenter.next(true, {});
    ASSERT_EQ(kind(next), QStringLiteral("preview"));
    // The conversion was confirmed for 0.1 + 0.2, and the repayment bill keeps that 0.3. The
    // request's own "money" follows the new text, 0.15, so the two differ after a late change.
    EXPECT_EQ(next.bills[1].money, 0.3);
    EXPECT_EQ(next.value["money"], 0.15);
    // The qualified call writes just the CurrencyExtra part, leaving out what CurrencyValues adds
    // for the dialog.
    EXPECT_EQ(next.value["transferCurrency"].dump(), confirmed.CurrencyExtra::toJson().dump());
    EXPECT_FALSE(next.value.contains("spendCurrency"));
    EXPECT_EQ(next.bills[1].extra->curr, CurrencyExtra(confirmed));

    // The same account again keeps it; another one drops it.
    presenter.setRepaymentAsset(cash);
    EXPECT_EQ(kind(presenter.next(true, {})), QStringLiteral("preview"));
    Asset other = cash;
    // The copy differs in its id alone, so the id decides whether the conversion is kept.
    other.assetId = kInstCash + 1;
    presenter.setRepaymentAsset(other);
    EXPECT_FALSE(presenter.transferCurrency());
    EXPECT_EQ(kind(presenter.next(true, {})), QStringLiteral("currency"));
    // A fresh dialog starts from the current texts, 0.15 + 0.2, and not from the dropped
    // conversion's 0.3.
    EXPECT_EQ(presenter.currencyDialogValues().srcValue, 0.35);
}

TEST_F(InstallmentPrePayPresenterTest, AForeignCardGetsTheSpendingConvertedAtTheRepaymentsRate) {
    storeAssets(QStringLiteral("USD"));
    const QString base = UserApiConfigs::getBaseCurrency();
    InstallmentPrePayPresenterImpl presenter(runningPlan());
    ASSERT_TRUE(presenter.loadInstallmentAsset());
    presenter.setRepaymentAsset(cash);
    presenter.setAmountText(QStringLiteral("8414.76"));
    // The cash account is in the base currency here; a foreign card is enough to make next ask.
    EXPECT_EQ(kind(presenter.next(true, {})), QStringLiteral("currency"));
    CurrencyValues confirmed = presenter.currencyDialogValues();
    EXPECT_EQ(confirmed.srcSymbol, base);
    EXPECT_EQ(confirmed.targetSymbol, QStringLiteral("USD"));
    // 8,414.76 of the base currency pay 1,200 dollars: 7.0123 a dollar.
    confirmed.targetValue = 1200;
    confirmed.baseValue = 8414.76;
    presenter.onCurrencyConfirmed(confirmed);
    ASSERT_TRUE(presenter.spendCurrency());
    // The spending runs the opposite way to the repayment: the plan's 1,200 dollars are the
    // source, and at 8414.76 / 1200 = 7.0123 they give 8414.76 in the base currency. As the target
    // is the base currency, both values are the same.
    const CurrencyValues& spend = *presenter.spendCurrency();
    EXPECT_EQ(spend.srcSymbol, QStringLiteral("USD"));
    EXPECT_EQ(spend.srcValue, 1200);
    EXPECT_EQ(spend.targetSymbol, base);
    EXPECT_EQ(spend.targetValue, 8414.76);
    EXPECT_EQ(spend.baseSymbol, base);
    EXPECT_EQ(spend.baseValue, 8414.76);
    const InstallmentPrePayPresenterImpl::Next next = presenter.next(true, {});
    ASSERT_EQ(kind(next), QStringLiteral("preview"));
    EXPECT_EQ(next.value["spendCurrency"].dump(), spend.CurrencyExtra::toJson().dump());
    EXPECT_EQ(next.bills[0].money, 1200);
    EXPECT_EQ(next.bills[0].extra->curr, CurrencyExtra(spend));
    // The key order of the request value.
    QStringList keys;
    for (auto it = next.value.begin(); it != next.value.end(); ++it) keys << QString::fromStdString(it.key());
    // "remark" is present although the test sets none, because the default text is sent. "images"
    // is absent as there are none.
    EXPECT_EQ(keys, (QStringList{"dataid", "bookid", "time", "fee", "money", "fromid", "remark", "spendCurrency",
                                 "transferCurrency"}));
}

TEST_F(InstallmentPrePayPresenterTest, SaveEndsThePlanAndStoresItsBillsOrNothingWhenRefused) {
    storeAssets();
    // Started in January: three periods are booked by 15 March.
    const Installment plan = serverPlan(newPlan("Phone", instSecs(2024, 1, 10, 9), 12, 1200, 24));
    ASSERT_EQ(plan.count, 3);
    ASSERT_TRUE(plan.packId);
    InstallmentPrePayPresenterImpl form(plan);
    form.setRepaymentAsset(cash);
    form.setAmountText(QStringLiteral("900"));
    form.setFeeText(QStringLiteral("2.5"));
    form.setTime(QDateTime::fromSecsSinceEpoch(instSecs(2024, 3, 15, 11)));
    const InstallmentPrePayPresenterImpl::Next next = form.next(true, {});
    ASSERT_EQ(kind(next), QStringLiteral("preview"));
    // The expected principal is read from the server's plan, so it follows whatever the booked
    // periods have left.
    EXPECT_EQ(next.bills[0].money, plan.money);
    // The count before any save is the mark for both outcomes: unchanged after a refusal, two more
    // after a success.
    const qint64 packBills = BillDao().listByPackId(kInstTestUser, *plan.packId).size();

    // Refused: nothing stored, no event, the save can be tried again.
    InstallmentPrePayPreviewPresenterImpl preview;
    // The failure has to hit one request only, since the next save succeeds with nothing reset in
    // between.
    failPath("installment/prepay");
    events.clear();
    EXPECT_FALSE(QCoro::waitFor(preview.save(next.value)));
    // The flag must drop after a refusal too. A save that finds it set returns false without
    // sending, so the form could never be sent again.
    EXPECT_FALSE(preview.saving());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(InstallmentDao().findById(*plan.dataId)->status, Installment::kStatusRunning);
    EXPECT_EQ(BillDao().listByPackId(kInstTestUser, *plan.packId).size(), packBills);

    // A second press while the first save runs sends nothing.
    const qsizetype sentBefore = requestsOf("installment/prepay").size();
    // A QCoro task starts running when it is called, up to its first wait, so the flag is already
    // set on the next line. The task is kept and awaited last, which lets the second press fall
    // inside the first save.
    QCoro::Task<bool> first = preview.save(next.value);
    EXPECT_TRUE(preview.saving());
    EXPECT_FALSE(QCoro::waitFor(preview.save(next.value)));
    EXPECT_TRUE(QCoro::waitFor(std::move(first)));
    EXPECT_EQ(requestsOf("installment/prepay").size(), sentBefore + 1);
    // The value travels as JSON text in the form field "v". Comparing the dumps shows that it
    // arrives unchanged, key order included.
    const Json sent = Json::parse(requestsOf("installment/prepay").last()["form"].value("v", std::string()));
    EXPECT_EQ(sent.dump(), next.value.dump());

    // The refused save and the ignored second press added no events, so this list is exactly what
    // one successful save posts, in order.
    EXPECT_EQ(events, (QStringList{"asset.refresh_force", "bill.main_refresh_local", "install_refresh_loc",
                                   "install_refresh_details"}));
    ASSERT_TRUE(detailsPlan);
    EXPECT_EQ(detailsPlan->status, Installment::kStatusDone);
    const auto stored = InstallmentDao().findById(*plan.dataId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, Installment::kStatusDone);
    EXPECT_EQ(stored->money, 0);
    ASSERT_TRUE(stored->data && stored->data->prepay);
    // The plan keeps the time chosen on the form, in seconds, and not the moment of the save.
    EXPECT_EQ(*stored->data->prepay, instSecs(2024, 3, 15, 11));
    // The server's two bills join the plan's bills here.
    const BillDao::List bills = BillDao().listByPackId(kInstTestUser, *plan.packId);
    ASSERT_EQ(bills.size(), packBills + 2);
    QList<std::pair<int, double>> made;
    // The chosen time, 15 March 11:00, tells the two new bills from those booked for the periods.
    for (const BillDao::Ptr& bill : bills)
        if (bill->time == instSecs(2024, 3, 15, 11)) made.append({bill->type, bill->money});
    // Sorting by type and then money makes the comparison independent of the order the table
    // returns.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (QList<std::pair<int, double>>{{Bill::kTypeSpend, plan.money}, {Bill::kTypeCreditRepay, 900}}));
    // An ended plan is not prepaid twice: the server refuses, nothing changes.
    events.clear();
    // A new presenter is used so that the refusal cannot come from state left in the first one.
    InstallmentPrePayPreviewPresenterImpl again;
    EXPECT_FALSE(QCoro::waitFor(again.save(next.value)));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(BillDao().listByPackId(kInstTestUser, *plan.packId).size(), packBills + 2);
}

}  // namespace
