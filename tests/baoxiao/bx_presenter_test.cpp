/*
 * Checks reimbursing from the arithmetic up to the server: how an amount is split over bills, how
 * the selection counts and notifies, and what a reimbursement or its cancelling does to accounts
 * and bills. The split and the selection are tested on bills in memory. For the rest the fixture
 * passes a selection to BxPresenterImpl, then compares the request, the local rows, the events and
 * the next pull. A run that fails must leave the local side as it was.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "baoxiao/bx_presenter_impl.h"
#include "baoxiao/select_bill_notifier.h"
#include "baoxiao/baoxiao_test_support.h"
#include "core/database/sqlite_connection.h"
#include "core/network/api/baoxiao_api.h"

namespace {

using Json = nlohmann::ordered_json;
using bxtest::kBxUser;

// 1 January 2024 plus the days, noon UTC.
qint64 bxDay(int days) { return 1704110400 + qint64(days) * 86400; }

// A bill in memory only, already marked as synchronised. The pack id matters just for the order of
// bills with equal times.
Bill bxBill(qint64 id, double money, qint64 time, qint64 packId = -1) {
    Bill b;
    b.id = id;
    b.userid = kBxUser;
    b.type = Bill::kTypeBaoxiao;
    b.money = money;
    b.time = time;
    b.packId = packId;
    b.status = Bill::kStatusSynced;
    return b;
}

// Records the refund twice, as an amount in the extra data and as an attached bill with the same
// id. It starts from a new BillExtra, so apply it before the helpers that add reimbursements or
// currency data.
Bill withRefunded(Bill b, double refunded) {
    BillExtra extra;
    extra.rfds = BillAmountMap{{9001, refunded}};
    b.extra = extra;
    Bill refund;
    refund.id = 9001;
    refund.type = Bill::kTypeRefund;
    refund.money = refunded;
    b.refundBills = QList<Bill>{refund};
    return b;
}

Bill withReimbursed(Bill b, double reimbursed) {
    // Keeps extra data that is already there, so a bill can be refunded and reimbursed at once.
    BillExtra extra = b.extra.value_or(BillExtra());
    extra.bxs = BillAmountMap{{9002, reimbursed}};
    b.extra = extra;
    Bill received;
    received.id = 9002;
    received.type = Bill::kTypeBaoxiaoed;
    received.money = reimbursed;
    b.baoxiaoBills = QList<Bill>{received};
    return b;
}

Bill withCurrency(Bill b, const QString& symbol) {
    CurrencyExtra curr;
    curr.srcSymbol = symbol;
    curr.srcValue = b.money;
    BillExtra extra = b.extra.value_or(BillExtra());
    extra.curr = curr;
    b.extra = extra;
    return b;
}

// Keyed by bill id, so a bill given twice is selected once.
SelectBillNotifier::Selection selectionOf(const QList<Bill>& bills) {
    SelectBillNotifier::Selection out;
    for (const Bill& b : bills) out.insert(b.id, b);
    return out;
}

// ---------------------------------------------------------------------------
// The share-out of a reimbursed amount over the selected bills.

TEST(BxAmountsTest, MoneyIsSharedOldestFirstAndTheLastBillTakesTheRest) {
    struct Case {
        const char* what;
        QList<Bill> bills;  // in any order
        double amount;
        Json expected;
    };
    // Out of order on purpose: by time the bills run 1, 2, 3 with 30, 50 and 20 open.
    const QList<Bill> abc{bxBill(3, 20, bxDay(60)), bxBill(1, 30, bxDay(0)), bxBill(2, 50, bxDay(31))};
    // Each bill takes up to its open amount, oldest first, and the last one takes what remains,
    // even beyond its own. 90 gives 30, 50 and 10; 120 gives 30, 50 and 40. Bills that get nothing
    // stay in the result with 0. In the rounding row the rest goes 100, 66.67, 33.34, so the last
    // bill gets 33.34 instead of 33.333.
    const Case cases[] = {
        {"less than the open total", abc, 90, {{"1", {{"money", 30.0}}}, {"2", {{"money", 50.0}}}, {"3", {{"money", 10.0}}}}},
        {"more than the open total", abc, 120, {{"1", {{"money", 30.0}}}, {"2", {{"money", 50.0}}}, {"3", {{"money", 40.0}}}}},
        {"less than the oldest bill", abc, 20, {{"1", {{"money", 20.0}}}, {"2", {{"money", 0.0}}}, {"3", {{"money", 0.0}}}}},
        {"one bill takes it all", {bxBill(7, 30, bxDay(0))}, 45, {{"7", {{"money", 45.0}}}}},
        {"equal times: the smaller pack id first, then the smaller id",
         {bxBill(10, 30, bxDay(5), 2), bxBill(12, 30, bxDay(5), 1), bxBill(11, 30, bxDay(5), 1)},
         40,
         {{"11", {{"money", 30.0}}}, {"12", {{"money", 10.0}}}, {"10", {{"money", 0.0}}}}},
        {"a bill refunded beyond its amount is open 0",
         {withRefunded(bxBill(1, 10, bxDay(0)), 15), bxBill(2, 50, bxDay(1))},
         20,
         {{"1", {{"money", 0.0}}}, {"2", {{"money", 20.0}}}}},
        {"what was reimbursed before is not open",
         {withReimbursed(bxBill(1, 30, bxDay(0)), 25), bxBill(2, 50, bxDay(1))},
         20,
         {{"1", {{"money", 5.0}}}, {"2", {{"money", 15.0}}}}},
        {"rests are rounded to cents, the last bill takes the difference",
         {bxBill(1, 33.333, bxDay(0)), bxBill(2, 33.333, bxDay(1)), bxBill(3, 33.333, bxDay(2))},
         100,
         {{"1", {{"money", 33.333}}}, {"2", {{"money", 33.333}}}, {"3", {{"money", 33.34}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing the text also checks the order of the bills and that amounts are written as
        // decimals.
        EXPECT_EQ(BxPresenterImpl::buildAmounts(c.bills, c.amount, std::nullopt).dump(), c.expected.dump());
    }
}

// With a conversion the source amount is split as before, and the target and base amounts follow
// by its rates. 30 of 100 CNY into 15 USD gives 30 * 0.15 = 4.5.
TEST(BxAmountsTest, AConversionSharesItsThreeAmountsAndIgnoresTheAmountArgument) {
    // One expected entry with the source, target and base amounts, for the common case of CNY into
    // USD with CNY as base.
    auto curr = [](double sv, double tv, double bv) {
        return Json{{"curr", {{"ss", "CNY"}, {"sv", sv}, {"ts", "USD"}, {"tv", tv}, {"bs", "CNY"}, {"bv", bv}}}};
    };
    struct Case {
        const char* what;
        QList<Bill> bills;
        CurrencyValues values;
        Json expected;
    };
    const QList<Bill> abc{bxBill(1, 30, bxDay(0)), bxBill(2, 50, bxDay(31)), bxBill(3, 20, bxDay(60))};
    // In the row of thirds each share is 3.333, rounded to 3.33, and the last takes 10 - 6.66 =
    // 3.34. A rest of exactly 0 still gives an entry with zeros; a rest below 0 gives none.
    const Case cases[] = {
        {"by the rates of the conversion", abc, CurrencyValues(QStringLiteral("CNY"), 100, QStringLiteral("USD"), 15,
                                                               QStringLiteral("CNY"), 100),
         {{"1", curr(30, 4.5, 30)}, {"2", curr(50, 7.5, 50)}, {"3", curr(20, 3, 20)}}},
        {"thirds: the last bill takes the rounding", {bxBill(1, 10, bxDay(0)), bxBill(2, 10, bxDay(1)), bxBill(3, 10, bxDay(2))},
         CurrencyValues(QStringLiteral("CNY"), 30, QStringLiteral("USD"), 10, QStringLiteral("CNY"), 30),
         {{"1", curr(10, 3.33, 10)}, {"2", curr(10, 3.33, 10)}, {"3", curr(10, 3.34, 10)}}},
        {"a source amount below the oldest bill leaves 0 for the others", abc,
         CurrencyValues(QStringLiteral("CNY"), 20, QStringLiteral("USD"), 3, QStringLiteral("CNY"), 20),
         {{"1", curr(20, 3, 20)}, {"2", curr(0, 0, 0)}, {"3", curr(0, 0, 0)}}},
        // Each half cent of the target rounds up, so the target rest is
        // -0.01 before the last bill: it is left out, not sent with zeros.
        {"a target rest rounded below 0 leaves the last bill out",
         {bxBill(1, 1, bxDay(0)), bxBill(2, 1, bxDay(1)), bxBill(3, 5, bxDay(2))},
         CurrencyValues(QStringLiteral("CNY"), 2, QStringLiteral("USD"), 0.01, QStringLiteral("CNY"), 2),
         {{"1", curr(1, 0.01, 1)}, {"2", curr(1, 0.01, 1)}}},
        {"a base rest rounded below 0 leaves the last bill out",
         {bxBill(1, 1, bxDay(0)), bxBill(2, 1, bxDay(1)), bxBill(3, 5, bxDay(2))},
         CurrencyValues(QStringLiteral("USD"), 2, QStringLiteral("USD"), 2, QStringLiteral("CNY"), 0.01),
         {{"1", Json{{"curr", {{"ss", "USD"}, {"sv", 1.0}, {"ts", "USD"}, {"tv", 1.0}, {"bs", "CNY"}, {"bv", 0.01}}}}},
          {"2", Json{{"curr", {{"ss", "USD"}, {"sv", 1.0}, {"ts", "USD"}, {"tv", 1.0}, {"bs", "CNY"}, {"bv", 0.01}}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 999 fits none of the conversions, so any use of the amount argument would show in the
        // result.
        EXPECT_EQ(BxPresenterImpl::buildAmounts(c.bills, 999, c.values).dump(), c.expected.dump());
    }
}

// ---------------------------------------------------------------------------
// The selection.

TEST(SelectBillNotifierTest, EachChangeNotifiesOnceAndTheTotalsFollowTheOpenAmounts) {
    // The counter rises per call and not per bill, which matters to a page that rebuilds on each
    // notification.
    SelectBillNotifier selection;
    int notified = 0;
    selection.addListener([&notified] { ++notified; });
    const Bill a = bxBill(1, 30, bxDay(0));
    const Bill refundedBeyond = withRefunded(bxBill(2, 10, bxDay(1)), 15);
    // Open are 50.25 - 20.1 = 30.15; the 20.1 count towards the total already reimbursed.
    const Bill partly = withReimbursed(bxBill(3, 50.25, bxDay(2)), 20.1);

    EXPECT_TRUE(selection.toggle(a));
    EXPECT_EQ(notified, 1);
    // Three bills with one already selected: one notification, and the size becomes 3 and not 4.
    selection.addAll({refundedBeyond, partly, a});
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(selection.size(), 3);
    // 30 + 30.15; the bill refunded beyond its amount adds nothing.
    EXPECT_DOUBLE_EQ(selection.totalMoney(), 60.15);
    EXPECT_DOUBLE_EQ(selection.totalEDMoney(), 20.1);
    EXPECT_TRUE(selection.hasAnyBaoxiaoed());

    // toggle returns whether the bill is selected afterwards.
    EXPECT_FALSE(selection.toggle(a));
    EXPECT_FALSE(selection.contains(1));
    selection.removeAll({partly});
    // Two toggles, one addAll and one removeAll. What stays selected is the refunded bill, which
    // has nothing reimbursed.
    EXPECT_EQ(notified, 4);
    EXPECT_FALSE(selection.hasAnyBaoxiaoed());
    EXPECT_DOUBLE_EQ(selection.totalEDMoney(), 0);
    selection.clear();
    EXPECT_EQ(notified, 5);
    EXPECT_TRUE(selection.isEmpty());
    EXPECT_DOUBLE_EQ(selection.totalMoney(), 0);
}


// Holders at the same time get the same selection, so a page and its panel agree. Once the last
// holder is gone the selection goes with it, and a later visit does not start with old bills.
TEST(SelectBillNotifierTest, TheProviderIsSharedWhileUsedAndStartsEmptyAfterwards) {
    {
        auto page = baoxiaoSelectProvider();
        auto panel = baoxiaoSelectProvider();
        EXPECT_EQ(page.get(), panel.get());
        page->toggle(bxBill(1, 30, bxDay(0)));
        EXPECT_TRUE(panel->contains(1));
    }
    // Both holders ended with the block above, so this call makes a new selection.
    EXPECT_TRUE(baoxiaoSelectProvider()->isEmpty());
}

// ---------------------------------------------------------------------------
// Reimbursing and cancelling against zelto-server.

class BxPresenterTest : public bxtest::BxServerTest {
protected:
    // Both a reimbursement and a cancelling announce these three, in this order; a failed run
    // announces none.
    const QStringList kEvents{QStringLiteral("asset.refresh_local"), QStringLiteral("bill.main_refresh_local"),
                              QStringLiteral("bill.baoxiao_change")};

    bool reimburse(const QList<Bill>& bills, std::optional<Asset> into, double amount,
                   std::optional<CurrencyValues> values = std::nullopt, QString remark = QString(),
                   std::optional<QStringList> tags = std::nullopt) {
        // A new presenter for each call, so nothing carries over between steps. The 30 seconds
        // past noon let the request check show that the time is sent to the second.
        return QCoro::waitFor(BxPresenterImpl().doBaoxiao(into, selectionOf(bills), amount,
                                                          QDateTime::fromSecsSinceEpoch(bxDay(90) + 30), values,
                                                          std::nullopt, remark, tags));
    }
    bool cancel(const QList<qint64>& ids) {
        QList<Bill> bills;
        // Read from the database and not taken from the test's own copies, because only the stored
        // bills know their received bills after a reimbursement.
        for (qint64 id : ids) bills.append(localBill(id));
        return QCoro::waitFor(BxPresenterImpl().cancelBaoXiao(selectionOf(bills)));
    }
    // The reimbursements received of the source bill, stored locally.
    static QList<Bill> receivedOf(qint64 sourceId) {
        QList<Bill> out;
        // A received bill names its source in the extra data; this is the link back from the
        // source's own amount map.
        for (const Bill& b : localBillsOfType(Bill::kTypeBaoxiaoed))
            if (b.extra && b.extra->bxsid == sourceId) out.append(b);
        return out;
    }
};

// Follows one reimbursement there and back. Both sides have to move the account by the same sum
// exactly once, although the server books it and the local side applies the answer on its own
// database.
TEST_F(BxPresenterTest, ReimbursingAndCancellingMoveTheAccountOnceHereAndOnTheServer) {
    const Asset bank = serverAsset(QStringLiteral("Bank"), 1000);
    const Bill a = syncedBill(makeBill(1704110400000100001, Bill::kTypeBaoxiao, 30, bxDay(0)));
    const Bill b = syncedBill(makeBill(1706788800000100002, Bill::kTypeBaoxiao, 50, bxDay(31)));
    const Bill c = syncedBill(makeBill(1709294400000100003, Bill::kTypeBaoxiao, 20, bxDay(60)));
    // Stays out of the reimbursement and joins only the cancelling, which must leave it untouched.
    const Bill open = syncedBill(makeBill(1709294400000100004, Bill::kTypeBaoxiao, 70, bxDay(61)));

    // The 90 cover 30 and 50 in full and leave 10 for the 20 of the newest bill.
    ASSERT_TRUE(reimburse({c, a, b}, bank, 90, std::nullopt, QStringLiteral("trip"), QStringList{QStringLiteral("t1")}));
    EXPECT_EQ(events, kEvents);

    // What was asked of the server.
    const QList<Json> sent = requestsOf("baoxiao/baoxiao");
    ASSERT_EQ(sent.size(), 1);
    const Json& form = sent[0]["form"];
    EXPECT_EQ(Json::parse(form.value("v", std::string())).dump(),
              (Json{{std::to_string(a.id), {{"money", 30.0}}},
                    {std::to_string(b.id), {{"money", 50.0}}},
                    {std::to_string(c.id), {{"money", 10.0}}}})
                  .dump());
    EXPECT_EQ(form.value("remark", std::string()), "trip");
    // Tags go out as JSON text, and images that are not given go out as the text null.
    EXPECT_EQ(form.value("tags", std::string()), R"(["t1"])");
    EXPECT_EQ(form.value("images", std::string()), "null");
    EXPECT_EQ(form.value("did", std::string()), std::to_string(bank.assetId));
    EXPECT_EQ(form.value("bxtime", std::string()), std::to_string(bxDay(90) + 30));

    // The account rose once, here and there; each bill has its received
    // bill, all of one pack.
    EXPECT_DOUBLE_EQ(localMoney(bank.assetId), 1090);
    EXPECT_DOUBLE_EQ(serverMoney(bank.assetId), 1090);
    // Gathers the pack ids in a set; a size of 1 afterwards proves that the received bills share
    // one pack.
    QSet<qint64> packs;
    for (const auto& [source, share] : {std::pair{a, 30.0}, {b, 50.0}, {c, 10.0}}) {
        SCOPED_TRACE(source.id);
        const QList<Bill> received = receivedOf(source.id);
        ASSERT_EQ(received.size(), 1);
        EXPECT_DOUBLE_EQ(received[0].money, share);
        EXPECT_EQ(received[0].assetid, bank.assetId);
        packs.insert(received[0].packId);
        const Bill stored = localBill(source.id);
        ASSERT_TRUE(stored.extra && stored.extra->bxs);
        // The source points to its received bill by id and amount. Cancelling needs this link to
        // know what to take back.
        EXPECT_EQ(*stored.extra->bxs, (BillAmountMap{{received[0].id, share}}));
    }
    EXPECT_EQ(packs.size(), 1);
    // The next pull brings the same bills.
    const auto [changed, deleted] = pulled();
    for (const Bill& received : localBillsOfType(Bill::kTypeBaoxiaoed)) EXPECT_TRUE(find(changed, received.id));
    const Bill* pulledA = find(changed, a.id);
    ASSERT_TRUE(pulledA);
    EXPECT_TRUE(pulledA->hasBaoxiaoEdV2());

    // Cancelling, with a bill that was never reimbursed in the selection.
    events.clear();
    // Taken before cancelling, since the local rows are gone afterwards and their ids are needed
    // to check the deletions in the pull.
    const QList<Bill> received = localBillsOfType(Bill::kTypeBaoxiaoed);
    ASSERT_TRUE(cancel({a.id, b.id, c.id, open.id}));
    EXPECT_EQ(events, kEvents);
    // The open bill is sent along too, so 4 entries and not 3.
    EXPECT_EQ(Json::parse(requestsOf("baoxiao/cancelbaoxiao")[0]["form"].value("v", std::string())).size(), 4u);
    EXPECT_DOUBLE_EQ(localMoney(bank.assetId), 1000);
    EXPECT_DOUBLE_EQ(serverMoney(bank.assetId), 1000);
    EXPECT_TRUE(localBillsOfType(Bill::kTypeBaoxiaoed).isEmpty());
    for (const Bill& source : {a, b, c, open}) EXPECT_FALSE(localBill(source.id).hasBaoxiaoedCompat()) << source.id;
    EXPECT_DOUBLE_EQ(localBill(open.id).money, 70);
    const auto [changedAfter, deletedAfter] = pulled();
    for (const Bill& r : received) EXPECT_TRUE(deletedAfter.contains(r.id)) << r.id;
    ASSERT_TRUE(find(changedAfter, a.id));
    EXPECT_FALSE(find(changedAfter, a.id)->hasBaoxiaoEdV2());
}

// The account is kept in USD, so it must move by the target amount of 14 and not by the 100 CNY of
// the bills.
TEST_F(BxPresenterTest, AForeignCurrencyAccountGetsAndLosesTheTargetAmount) {
    const Asset dollars = serverAsset(QStringLiteral("Dollars"), 100, QStringLiteral("USD"));
    const Bill a = syncedBill(makeBill(1704110400000100011, Bill::kTypeBaoxiao, 60, bxDay(0)));
    const Bill b = syncedBill(makeBill(1704110400000100012, Bill::kTypeBaoxiao, 40, bxDay(1)));
    const CurrencyValues values(QStringLiteral("CNY"), 100, QStringLiteral("USD"), 14, QStringLiteral("CNY"), 100);

    ASSERT_TRUE(reimburse({a, b}, dollars, 100, values));
    EXPECT_DOUBLE_EQ(localMoney(dollars.assetId), 114);
    EXPECT_DOUBLE_EQ(serverMoney(dollars.assetId), 114);
    ASSERT_EQ(receivedOf(a.id).size(), 1);
    ASSERT_TRUE(receivedOf(a.id)[0].getCurrencyExtra());
    // 60 of 100 CNY at 14 USD per 100 gives 8.4.
    EXPECT_DOUBLE_EQ(receivedOf(a.id)[0].getCurrencyExtra()->targetValue, 8.4);

    ASSERT_TRUE(cancel({a.id, b.id}));
    EXPECT_DOUBLE_EQ(localMoney(dollars.assetId), 100);
    EXPECT_DOUBLE_EQ(serverMoney(dollars.assetId), 100);
    EXPECT_TRUE(localBillsOfType(Bill::kTypeBaoxiaoed).isEmpty());
}

// A run can fail before the request, at the server or on its answer. In each case accounts, bills
// and events must stay as they were.
TEST_F(BxPresenterTest, ARefusedOrEmptyReimbursementChangesNothing) {
    const Asset bank = serverAsset(QStringLiteral("Bank"), 1000);
    const Bill a = syncedBill(makeBill(1704110400000100021, Bill::kTypeBaoxiao, 30, bxDay(0)));
    struct Case {
        const char* what;
        // Prepares the server for the case. It runs after the reset in the loop, which would
        // otherwise wipe it out.
        std::function<void()> arrange;
        double amount;
        std::optional<CurrencyValues> values;
        bool toast;
        bool sent;
    };
    // The amounts are refused locally, with a toast and without a request. A conversion is judged
    // by its target, so 30 CNY into 0 USD is refused although the amount itself is 30. An answer
    // without data fails with no toast.
    const Case cases[] = {
        // The request frame shows the server's message.
        {"the server refuses", [] { failPath("baoxiao/baoxiao"); }, 30, std::nullopt, true, true},
        {"an answer without data",
         [] { ASSERT_TRUE(_server->script({{"path", "baoxiao/baoxiao"}, {"ec", 200}, {"times", 1}})); }, 30,
         std::nullopt, false, true},
        {"an amount of 0", [] {}, 0, std::nullopt, true, false},
        {"a negative amount", [] {}, -5, std::nullopt, true, false},
        {"a conversion into 0", [] {}, 30,
         CurrencyValues(QStringLiteral("CNY"), 30, QStringLiteral("USD"), 0, QStringLiteral("CNY"), 30), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also empties the request log, so the count below belongs to this case alone.
        ASSERT_TRUE(_server->reset());
        events.clear();
        toasts.texts.clear();
        c.arrange();
        EXPECT_FALSE(reimburse({a}, bank, c.amount, c.values));
        EXPECT_TRUE(events.isEmpty());
        EXPECT_EQ(!toasts.texts.isEmpty(), c.toast);
        EXPECT_EQ(requestsOf("baoxiao/baoxiao").size(), c.sent ? 1 : 0);
        EXPECT_DOUBLE_EQ(localMoney(bank.assetId), 1000);
        EXPECT_TRUE(localBillsOfType(Bill::kTypeBaoxiaoed).isEmpty());
        EXPECT_FALSE(localBill(a.id).hasBaoxiaoedCompat());
    }
}

// The local part of a cancelling writes bills and the account, and it has to take effect as a
// whole or not at all. A trigger makes one of the writes fail in each case.
TEST_F(BxPresenterTest, ACancelThatCannotBeWrittenLeavesBalancesAndBillsAsTheyWere) {
    const Asset bank = serverAsset(QStringLiteral("Bank"), 1000);
    const Bill a = syncedBill(makeBill(1704110400000100031, Bill::kTypeBaoxiao, 30, bxDay(0)));
    const Bill b = syncedBill(makeBill(1704110400000100032, Bill::kTypeBaoxiao, 50, bxDay(1)));
    ASSERT_TRUE(reimburse({a, b}, bank, 80));
    ASSERT_DOUBLE_EQ(localMoney(bank.assetId), 1080);

    struct Case {
        const char* what;
        const char* trigger;
    };
    // The first trigger blocks removing received bills, the second blocks writing the account.
    // Between them they show that neither kind of write stays behind when the other fails.
    const Case cases[] = {
        {"the received bills cannot be deleted",
         "CREATE TRIGGER refuse BEFORE DELETE ON user_bill BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        {"the account cannot be written",
         "CREATE TRIGGER refuse BEFORE INSERT ON user_asset BEGIN SELECT RAISE(ABORT, 'refused'); END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SqliteConnection& db = DBProvider::db().database();
        db.exec(QString::fromLatin1(c.trigger));
        events.clear();
        // Not fatal, so that the trigger is dropped in any event; its name is used again in the
        // next case.
        EXPECT_FALSE(cancel({a.id, b.id}));
        db.exec(QStringLiteral("DROP TRIGGER refuse"));
        EXPECT_TRUE(events.isEmpty());
        EXPECT_DOUBLE_EQ(localMoney(bank.assetId), 1080);
        EXPECT_EQ(receivedOf(a.id).size(), 1);
        // The status is unchanged too, so the failed run leaves no bill waiting for sync.
        EXPECT_EQ(receivedOf(a.id)[0].status, Bill::kStatusSynced);
        EXPECT_TRUE(localBill(a.id).hasBaoxiaoEdV2());
        EXPECT_TRUE(localBill(b.id).hasBaoxiaoEdV2());
    }
}

}  // namespace

namespace {

// Sends its own JSON straight through the API, past the presenter, because the server has to
// refuse bad requests by itself.
TEST_F(BxPresenterTest, TheServerRefusesReimbursementsItCannotBook) {
    const Asset bank = serverAsset(QStringLiteral("Bank"), 1000);
    const Bill spend = syncedBill(makeBill(1704110400000100041, Bill::kTypeSpend, 30, bxDay(0)));
    const Bill a = syncedBill(makeBill(1704110400000100042, Bill::kTypeBaoxiao, 30, bxDay(0)));
    auto key = [](const Bill& b) { return std::to_string(b.id); };
    struct Case {
        const char* what;
        Json v;
        qint64 assetId;
    };
    // Each row has one thing wrong: the bill's type, its id, the sign of its share, a conversion
    // without amounts, or the account.
    const Case cases[] = {
        {"a spending", {{key(spend), {{"money", 10}}}}, bank.assetId},
        {"an unknown bill", {{"42", {{"money", 10}}}}, bank.assetId},
        {"a negative share", {{key(a), {{"money", -1}}}}, bank.assetId},
        {"a conversion without amounts", {{key(a), {{"curr", {{"ss", "CNY"}}}}}}, bank.assetId},
        {"an asset of nobody", {{key(a), {{"money", 10}}}}, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const APIResult result =
            QCoro::waitFor(BaoxiaoAPI().baoxiao(kBxUser, c.assetId, bxDay(3), {}, c.v, QString(), std::nullopt));
        EXPECT_EQ(result.ec, 400);
    }
    EXPECT_DOUBLE_EQ(serverMoney(bank.assetId), 1000);
    // Only the two bills pushed above come back, so no refused request left a received bill
    // behind.
    EXPECT_EQ(pulled().first.size(), 2);
}

// Older reimbursements exist only as marks on the source bill. The upgrade has to turn them into a
// received bill of their own, linked in both directions.
TEST_F(BxPresenterTest, TheUpgradeGivesLegacyReimbursementsTheirReceivedBills) {
    const Asset bank = serverAsset(QStringLiteral("Bank"), 1000);
    Bill legacy = makeBill(1704110400000100051, Bill::kTypeBaoxiao, 30, bxDay(0));
    legacy.targetid = bank.assetId;
    BillExtra extra;
    // The old form: a mark, the amount received, and the account in targetid. Only 20 of the 30
    // were reimbursed, so the new bill must carry 20.
    extra.baoxiaoed = 1;
    extra.baoxiaov = 20;
    legacy.extra = extra;
    syncedBill(legacy);
    const Bill open = syncedBill(makeBill(1704110400000100052, Bill::kTypeBaoxiao, 50, bxDay(1)));

    const APIResult result = QCoro::waitFor(BaoxiaoAPI().upgradeV2(kBxUser));
    ASSERT_TRUE(result.isSuccess());
    ASSERT_TRUE(result.dataAs<qint64>());
    // The open bill has nothing to upgrade and is not counted.
    EXPECT_EQ(*result.dataAs<qint64>(), 1);
    const auto [changed, deleted] = pulled();
    const Bill* source = find(changed, legacy.id);
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->hasBaoxiaoEdV2());
    EXPECT_DOUBLE_EQ(source->getBaoXiaoedMoneyCompat(), 20);
    // The id comes from the source's new amount map, whose entries are pairs of bill id and
    // amount.
    const Bill* received = find(changed, source->extra->bxs->first().first);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->type, Bill::kTypeBaoxiaoed);
    EXPECT_EQ(received->extra->bxsid, legacy.id);
    // The account moves from the source's targetid to the received bill's assetid.
    EXPECT_EQ(received->assetid, bank.assetId);
    EXPECT_FALSE(find(changed, open.id)->hasBaoxiaoedCompat());
}

TEST_F(BxPresenterTest, ABillWithoutCurrencyDataCountsInTheBaseCurrency) {
    const QString base = UserApiConfigs::getBaseCurrency();
    const Bill plain = bxBill(1, 30, bxDay(0));
    const Bill inBase = withCurrency(bxBill(2, 30, bxDay(0)), base);
    const Bill usd = withCurrency(bxBill(3, 30, bxDay(0)), QStringLiteral("USD"));
    // A bill without currency data and one that names the base currency give a single symbol, so
    // they can be reimbursed as one currency.
    EXPECT_EQ(SelectBillNotifier::sourceSymbols({plain, inBase}), QList<QString>{base});
    EXPECT_EQ(SelectBillNotifier::sourceSymbols({plain, usd}), (QList<QString>{base, QStringLiteral("USD")}));
    // Each symbol is listed once, and the base currency is not added when no bill counts in it.
    EXPECT_EQ(SelectBillNotifier::sourceSymbols({usd, usd}), QList<QString>{QStringLiteral("USD")});
}

}  // namespace
