/*
 * Runs the refund presenter from its static checks through to a full submission, then compares the
 * local tables, the recorded events, the requests and the state held by the test server. The
 * fixture chains amount, payload and submit as one call, and reads the stored refund back so that
 * it can serve as the bill being edited in the next call. Toasts and events pile up in lists
 * shared through the base fixture, so a test clears them before the step it judges. Later tests
 * make the server or the database fail, or call the server directly without the presenter.
 */
#include <gtest/gtest.h>

#include "baoxiao/baoxiao_test_support.h"
#include "core/database/sqlite_connection.h"
#include "refund/refund_submit_presenter_impl.h"

namespace {

using Json = nlohmann::ordered_json;
using bxtest::kBxUser;

class RefundSubmitPresenterTest : public bxtest::BxServerTest {
protected:
    // Sends a refund as the page does; the text is the amount field.
    bool refund(const Bill& source, const std::optional<Bill>& editing, const std::optional<Asset>& account,
                const QString& text, const std::optional<CurrencyValues>& values = std::nullopt) {
        // The amount is worked out first because the payload and submit() must carry the same
        // figure. An empty text becomes what is left of the source, so callers pass a freshly read
        // source once earlier refunds exist.
        const double money = RefundSubmitPresenterImpl::getRefundMoney(text, source);
        // The refund is dated 60 seconds after its source, so 1704110400 is sent as 1704110460.
        // The blanks around the remark show that it is trimmed: the request holds "back".
        const Json data = RefundSubmitPresenterImpl::buildRefundData(money, source.time + 60, QStringLiteral(" back "),
                                                                     editing, account, std::nullopt, values, {});
        RefundSubmitPresenterImpl presenter;
        // Waiting here lets the coroutine finish while the presenter is still alive, and callers
        // can read the tables as soon as this returns.
        return QCoro::waitFor(presenter.submit(source, editing, account, data, money, values));
    }
    // Finds the refund through the source id in its extra data. With several refunds of one source
    // the last in list order wins, so the tests call this only while there is one; with none it
    // returns a default Bill.
    static Bill refundOf(const Bill& source) {
        const Bill stored = localBill(source.id);
        Bill last;
        for (const Bill& r : localBillsOfType(Bill::kTypeRefund))
            if (r.extra && r.extra->refundsid == source.id) last = r;
        // The link has to exist in both directions: the refund names its source, and the source
        // carries a refund record. A failure is reported here but the bill is still returned.
        EXPECT_TRUE(stored.extra && stored.extra->rfds);
        return last;
    }
};

TEST_F(RefundSubmitPresenterTest, EntryIsRefusedWithItsToast) {
    Bill own = makeBill(1, Bill::kTypeSpend, 10, 1700000000);
    Bill other = own;
    other.userid = QStringLiteral("someone");
    Bill income = makeBill(2, Bill::kTypeIncome, 10, 1700000000);
    Bill reimbursable = makeBill(3, Bill::kTypeBaoxiao, 10, 1700000000);
    Bill aRefund = makeBill(4, Bill::kTypeRefund, 10, 1700000000);
    using Entry = RefundSubmitPresenterImpl::Entry;
    // An empty toast means that the entry must open silently.
    struct Case {
        const char* what;
        bool edit;
        Bill bill;
        Entry expected;
        QString toast;
    };
    const Case cases[] = {
        {"a spending", false, own, Entry::open, QString()},
        {"a reimbursable spending", false, reimbursable, Entry::open, QString()},
        {"an income", false, income, Entry::refused, S::current().refund_not_support_type()},
        {"another user's bill", false, other, Entry::refused, S::current().error_can_not_option_other_bill()},
        {"editing a refund", true, aRefund, Entry::open, QString()},
        {"editing a spending", true, own, Entry::refused, QStringLiteral("wrong refund bill type")},
        {"editing another user's refund", true, [&] { Bill b = aRefund; b.userid = QStringLiteral("x"); return b; }(),
         Entry::refused, S::current().error_can_not_option_other_bill()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toasts.texts.clear();
        const Entry entry = c.edit ? RefundSubmitPresenterImpl::checkEditRefund(c.bill)
                                   : RefundSubmitPresenterImpl::checkNewRefund(c.bill);
        EXPECT_EQ(entry, c.expected);
        // The whole list is compared, so a second or unexpected toast fails too. An empty
        // expectation becomes an empty list, not a list holding one empty string.
        EXPECT_EQ(toasts.texts, c.toast.isEmpty() ? QStringList() : QStringList{c.toast});
    }
    // Nobody logged in: neither page opens.
    AccountManager::resetForTests();
    // Both bills used below passed their checks while the user was logged in, so the refusals can
    // only come from the reset.
    toasts.texts.clear();
    EXPECT_EQ(RefundSubmitPresenterImpl::checkNewRefund(own), Entry::refused);
    EXPECT_EQ(RefundSubmitPresenterImpl::checkEditRefund(aRefund), Entry::refused);
    // Two refusals leave two toasts; their wording is not checked here.
    EXPECT_EQ(toasts.texts.size(), 2);
}

// Typed text is taken as it stands, even above the rest of the bill. Without text the result is
// the bill's money less what was refunded, but not below 0: 100 with 120 refunded gives 0, not
// -20.
TEST_F(RefundSubmitPresenterTest, AnEmptyAmountIsTheRestOfTheBillUnrounded) {
    auto refunded = [](double money, double before) {
        Bill b = makeBill(1, Bill::kTypeSpend, money, 1700000000);
        BillExtra extra;
        // The refund record is put straight into the bill in memory, so no refund with id 7 needs
        // to exist.
        extra.rfds = BillAmountMap{{7, before}};
        b.extra = extra;
        return b;
    };
    struct Case {
        const char* what;
        QString text;
        std::optional<Bill> source;
        double expected;
    };
    const Case cases[] = {
        {"100 less 30.1", QString(), refunded(100, 30.1), 100 - 30.1},
        // the plain difference, not rounded to cents
        {"0.3 less 0.1", QString(), refunded(0.3, 0.1), 0.3 - 0.1},
        {"blanks count as empty", QStringLiteral("  "), refunded(100, 30), 70},
        {"fully refunded", QString(), refunded(100, 100), 0},
        {"refunded beyond the bill", QString(), refunded(100, 120), 0},
        {"typed larger than the rest", QStringLiteral("150"), refunded(100, 30), 150},
        {"no source", QString(), std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The comparison is exact on purpose. In doubles 0.3 - 0.1 falls just short of 0.2, so a
        // result rounded to cents would fail here, while EXPECT_DOUBLE_EQ could let it through.
        EXPECT_EQ(RefundSubmitPresenterImpl::getRefundMoney(c.text, c.source), c.expected);
    }
}

// Values already set end the question, whatever the source and account are. Otherwise currency
// data on the source is enough to ask, even when it names the base currency, and a plain source
// asks only for an account in another currency.
TEST_F(RefundSubmitPresenterTest, AConversionIsAskedForSourcesWithCurrencyDataAndForeignAccounts) {
    const Bill plain = makeBill(1, Bill::kTypeSpend, 10, 1700000000);
    Bill foreign = plain;
    CurrencyExtra curr;
    curr.srcSymbol = QStringLiteral("USD");
    foreign.setCurrencyExtra(curr);
    Bill inBase = plain;
    CurrencyExtra baseCurr;
    baseCurr.srcSymbol = UserApiConfigs::getBaseCurrency();
    inBase.setCurrencyExtra(baseCurr);
    // Only the second account is given a currency; the one left as constructed stands for the base
    // currency.
    Asset base(kBxUser), dollars(kBxUser);
    dollars.currency = QStringLiteral("USD");
    // The arguments run as source, target and base, each a symbol with its value. The same USD to
    // CNY set also serves the plain bill going into dollars, so only its presence matters, not its
    // direction.
    const CurrencyValues set(QStringLiteral("USD"), 10, QStringLiteral("CNY"), 70, QStringLiteral("CNY"), 70);
    struct Case {
        const char* what;
        Bill source;
        std::optional<Asset> account;
        std::optional<CurrencyValues> values;
        bool expected;
    };
    const Case cases[] = {
        {"plain, no account", plain, std::nullopt, std::nullopt, false},
        {"plain into the base currency", plain, base, std::nullopt, false},
        {"plain into dollars", plain, dollars, std::nullopt, true},
        // A source with currency data always asks, whatever the account.
        {"a foreign source without account", foreign, std::nullopt, std::nullopt, true},
        {"a foreign source into the base currency", foreign, base, std::nullopt, true},
        {"a foreign source into its own currency", foreign, dollars, std::nullopt, true},
        {"base-currency data into the base currency", inBase, base, std::nullopt, true},
        {"values already set", foreign, base, set, false},
        {"values already set, plain into dollars", plain, dollars, set, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RefundSubmitPresenterImpl::needsCurrency(c.source, c.account, c.values), c.expected);
    }
    // With no values held, the dialog starts from the source's own currency and the refund amount,
    // and aims at the account's currency, here the base one.
    const CurrencyValues start = RefundSubmitPresenterImpl::currencyDialogValues(foreign, base, 12.5, std::nullopt);
    EXPECT_EQ(start.srcSymbol, QStringLiteral("USD"));
    EXPECT_EQ(start.srcValue, 12.5);
    EXPECT_EQ(start.targetSymbol, UserApiConfigs::getBaseCurrency());
    // Without an account there is no currency to aim at, so the target symbol stays unset.
    EXPECT_FALSE(RefundSubmitPresenterImpl::currencyDialogValues(plain, std::nullopt, 1, std::nullopt).targetSymbol);
}

// One source is refunded, edited three times and refunded again. Each step builds on the balances
// left by the one before, so the steps cannot be reordered without working out the figures again.
TEST_F(RefundSubmitPresenterTest, NewAndEditedRefundsMoveEachAccountOnceHereAndOnTheServer) {
    const Asset card = serverAsset(QStringLiteral("Card"), 1000);
    const Asset bank = serverAsset(QStringLiteral("Bank"), 500);
    const Asset cash = serverAsset(QStringLiteral("Cash"), 100);
    Bill source = syncedBill(makeBill(1704110400000100101, Bill::kTypeSpend, 100, 1704110400, card.assetId));
    // The spending of 100 has already lowered the card from 1000. This 900 is the baseline that
    // shows later that the refund left the card alone.
    ASSERT_DOUBLE_EQ(serverMoney(card.assetId), 900);

    // A new refund of 30 into the bank.
    ASSERT_TRUE(refund(source, std::nullopt, bank, QStringLiteral("30")));
    // The order counts as well as the content: the account events come before the bill events.
    EXPECT_EQ(events, (QStringList{"asset.detail_change_single", "asset.refresh_local", "bill.add",
                                   "bill.main_refresh_local"}));
    // The form field "v" holds JSON as text, so it is parsed a second time. last() picks the
    // newest request to this path, which matters once the edits have added more.
    const Json sent = Json::parse(requestsOf("bill/refund2").last()["form"].value("v", std::string()));
    // Comparing the dumps of ordered JSON also fixes the order of the keys and the number format,
    // 30.0 rather than 30. Without conversion values there is no "currency" key, while "images" is
    // present as null.
    EXPECT_EQ(sent.dump(), (Json{{"money", 30.0}, {"time", 1704110460}, {"remark", "back"},
                                 {"assetid", bank.assetId}, {"images", nullptr}})
                               .dump());
    Bill first = refundOf(source);
    EXPECT_DOUBLE_EQ(first.money, 30);
    EXPECT_EQ(first.assetid, bank.assetId);
    EXPECT_DOUBLE_EQ(localMoney(bank.assetId), 530);
    EXPECT_DOUBLE_EQ(serverMoney(bank.assetId), 530);
    // The source's own account is not touched.
    EXPECT_DOUBLE_EQ(serverMoney(card.assetId), 900);
    EXPECT_DOUBLE_EQ(localBill(source.id).getTotalRefundMoney(), 30);

    // Edited to 50 on the same account: it changes once, by the difference.
    events.clear();
    // The source is read again because the copy made above has no refund record. The bank goes
    // from 530 to 550: the new 50 less the 30 already booked.
    ASSERT_TRUE(refund(localBill(source.id), first, bank, QStringLiteral("50")));
    EXPECT_EQ(events.count(QStringLiteral("asset.detail_change_single")), 1);
    EXPECT_TRUE(events.contains(QStringLiteral("bill.edit")));
    EXPECT_DOUBLE_EQ(localMoney(bank.assetId), 550);
    EXPECT_DOUBLE_EQ(serverMoney(bank.assetId), 550);
    // Read again so that the next edit starts from the stored 50 in the bank, not from the earlier
    // 30.
    first = refundOf(source);

    // Edited to 20 into another account.
    ASSERT_TRUE(refund(localBill(source.id), first, cash, QStringLiteral("20")));
    // Changing the account undoes the old booking in full and makes a new one: the bank returns
    // from 550 to 500 and the cash rises from 100 to 120.
    EXPECT_DOUBLE_EQ(localMoney(bank.assetId), 500);
    EXPECT_DOUBLE_EQ(serverMoney(bank.assetId), 500);
    EXPECT_DOUBLE_EQ(localMoney(cash.assetId), 120);
    EXPECT_DOUBLE_EQ(serverMoney(cash.assetId), 120);
    first = refundOf(source);
    // The edits rewrote the one refund instead of adding rows.
    EXPECT_EQ(localBillsOfType(Bill::kTypeRefund).size(), 1);

    // Edited to no account: the cash gives the 20 back.
    ASSERT_TRUE(refund(localBill(source.id), first, std::nullopt, QStringLiteral("20")));
    EXPECT_DOUBLE_EQ(localMoney(cash.assetId), 100);
    EXPECT_DOUBLE_EQ(serverMoney(cash.assetId), 100);

    // A second refund for the rest: 100 less 20 is sent as 80.
    ASSERT_TRUE(refund(localBill(source.id), std::nullopt, bank, QString()));
    EXPECT_DOUBLE_EQ(Json::parse(requestsOf("bill/refund2").last()["form"].value("v", std::string()))["money"].get<double>(), 80);
    EXPECT_DOUBLE_EQ(localMoney(bank.assetId), 580);
    EXPECT_DOUBLE_EQ(serverMoney(bank.assetId), 580);
    EXPECT_EQ(localBillsOfType(Bill::kTypeRefund).size(), 2);
    // The pull brings both refunds and the source with both in its record.
    const auto [changed, deleted] = pulled();
    const Bill* pulledSource = find(changed, source.id);
    ASSERT_TRUE(pulledSource);
    EXPECT_DOUBLE_EQ(pulledSource->getTotalRefundMoney(), 100);
    // Looking up the local ids in the pulled bills shows that both sides know each refund by the
    // same id.
    for (const Bill& r : localBillsOfType(Bill::kTypeRefund)) EXPECT_TRUE(find(changed, r.id)) << r.id;
}

// The chosen account was removed here while the page was open: the refund
// is stored, the account is not brought back from the page's copy, and no
// account event goes out for it.
TEST_F(RefundSubmitPresenterTest, AnAccountGoneMeanwhileIsNotWrittenBack) {
    const Asset card = serverAsset(QStringLiteral("Card"), 1000);
    const Asset bank = serverAsset(QStringLiteral("Bank"), 500);
    const Bill source = syncedBill(makeBill(1704110400000100101, Bill::kTypeSpend, 100, 1704110400, card.assetId));
    // Only the local row goes; the Asset object keeps its old contents and is still handed to the
    // submission, as a page left open would do.
    ASSERT_TRUE(AssetDao().deleteById(bank.assetId));
    events.clear();
    ASSERT_TRUE(refund(source, std::nullopt, bank, QStringLiteral("30")));
    EXPECT_FALSE(AssetDao().findById(bank.assetId));
    // Compared with an ordinary new refund into an account, the two asset events are absent and
    // the bill events remain.
    EXPECT_EQ(events, (QStringList{"bill.add", "bill.main_refresh_local"}));
    EXPECT_DOUBLE_EQ(refundOf(source).money, 30);
}

TEST_F(RefundSubmitPresenterTest, AForeignAccountGetsTheInflowOfTheConversion) {
    const Asset dollars = serverAsset(QStringLiteral("Dollars"), 10, QStringLiteral("USD"));
    const Bill source = syncedBill(makeBill(1704110400000100111, Bill::kTypeSpend, 100, 1704110400));
    // 70 CNY arrive as 10 USD. The account must grow by the target value, from 10 to 20, and not
    // by the amount of 70 typed in the source's currency.
    const CurrencyValues values(QStringLiteral("CNY"), 70, QStringLiteral("USD"), 10, QStringLiteral("CNY"), 70);
    ASSERT_TRUE(refund(source, std::nullopt, dollars, QStringLiteral("70"), values));
    EXPECT_DOUBLE_EQ(localMoney(dollars.assetId), 20);
    EXPECT_DOUBLE_EQ(serverMoney(dollars.assetId), 20);
    // The exact string fixes the short keys, their order and the decimal form of whole numbers.
    EXPECT_EQ(Json::parse(requestsOf("bill/refund2").last()["form"].value("v", std::string()))["currency"].dump(),
              R"({"ss":"CNY","sv":70.0,"ts":"USD","tv":10.0,"bs":"CNY","bv":70.0})");
}

TEST_F(RefundSubmitPresenterTest, ARefusedOrUnwritableRefundChangesNothing) {
    const Asset bank = serverAsset(QStringLiteral("Bank"), 500);
    const Bill source = syncedBill(makeBill(1704110400000100121, Bill::kTypeSpend, 100, 1704110400));
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"the server refuses", [] { failPath("bill/refund2"); }, [] {}},
        {"the refund cannot be stored",
         [] {
             // The trigger aborts an insert into user_asset, so writing the account's new balance
             // fails. The checks below then demand that neither the refund nor the source's record
             // stays behind, so the local writes must stand or fall together.
             DBProvider::db().database().exec(QStringLiteral(
                 "CREATE TRIGGER refuse BEFORE INSERT ON user_asset BEGIN SELECT RAISE(ABORT, 'refused'); END"));
         },
         [] { DBProvider::db().database().exec(QStringLiteral("DROP TRIGGER refuse")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        c.arrange();
        // This must not be an ASSERT: a failure would leave the test before undo() and keep the
        // trigger in the database.
        EXPECT_FALSE(refund(source, std::nullopt, bank, QStringLiteral("30")));
        c.undo();
        EXPECT_TRUE(events.isEmpty());
        EXPECT_DOUBLE_EQ(localMoney(bank.assetId), 500);
        EXPECT_TRUE(localBillsOfType(Bill::kTypeRefund).isEmpty());
        EXPECT_FALSE(localBill(source.id).hasRefunded());
    }
}

// Calls the API directly, so the refusals are the server's own and do not depend on the
// presenter's checks.
TEST_F(RefundSubmitPresenterTest, TheServerRefusesRefundsItCannotBook) {
    const Bill income = syncedBill(makeBill(1704110400000100131, Bill::kTypeIncome, 100, 1704110400));
    const Bill spend = syncedBill(makeBill(1704110400000100132, Bill::kTypeSpend, 100, 1704110400));
    struct Case {
        const char* what;
        qint64 billId;
        Json v;
    };
    // The income bill plays two parts: a source that cannot be refunded, and an existing bill
    // passed as "billid" although it is no refund of the spending.
    const Case cases[] = {
        {"an income", income.id, {{"money", 10}, {"time", 1}}},
        {"an unknown bill", 42, {{"money", 10}, {"time", 1}}},
        {"no money", spend.id, {{"money", 0}, {"time", 1}}},
        {"a negative amount", spend.id, {{"money", -3}, {"time", 1}}},
        {"an asset of nobody", spend.id, {{"money", 3}, {"time", 1}, {"assetid", 77}}},
        {"editing a bill that is no refund of it", spend.id, {{"money", 3}, {"time", 1}, {"billid", income.id}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const APIResult result = QCoro::waitFor(BillAPI().refund(kBxUser, c.billId, c.v));
        EXPECT_EQ(result.ec, 400);
    }
    // Only the two bills from the setup come back, so none of the refused requests left a refund
    // on the server.
    EXPECT_TRUE(pulled().first.size() == 2);
}

}  // namespace
