// The bills behind one asset's month-end values, read from the bill table
// for one asset or for several in one pass: each month sums as the asset's
// month-grouped bill list sums it (every kind of bill, fees and coupons,
// currency data, uncounted fees, legacy reimbursements, rows the bill
// lists cannot read), and a bill belongs to its local month across month
// ends and daylight-saving changes.
#include <gtest/gtest.h>

#include <QMap>

#include <qcoro/qcorotask.h>

#include "asset/records/asset_flow_reader.h"
#include "asset/records/asset_line_presenter_impl.h"
#include "asset/records/asset_records_test_support.h"
#include "bean/billlist/range_bill_lists.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "support/qt_printers.h"
#include "utils/decimal.h"

namespace recordstest {
namespace {

class AssetFlowReaderTest : public AssetRecordsTest {
protected:
    static DateFilter month(int y, int m) { return DateFilter::create(y, m); }
    static QString keyOf(qint64 time) { return AssetLinePresenterImpl::_getMapKeyOfTime(time); }

    // Each month's inflow less outflow as the month-grouped list of the
    // asset's bills (as the bill lists load them) sums it.
    static QMap<QString, double> groupedFlows(const Asset& asset) {
        RangeBillListMonth grouped(asset);
        grouped.refreshShared(BillDao().listByAsset(kRecordsUser, asset.assetId), true);
        QMap<QString, double> out;
        for (qsizetype row = 0; row < grouped.items.size(); ++row) {
            if (const BillGroupMonth* g = grouped.groupAt(row))
                out.insert(keyOf(g->time), Decimal::sub(g->statSet.getInflow(), g->statSet.getOutflow()));
        }
        return out;
    }
    // "2024_3=value/diff" per month.
    static QStringList lineOf(const AssetLinePresenterImpl::SnapList& snaps) {
        QStringList out;
        for (const AssetSnapshotPtr& s : snaps)
            out << QStringLiteral("%1=%2/%3").arg(keyOf(s->time)).arg(s->value).arg(s->diff);
        return out;
    }
    // The same months with the same values to the last bit.
    static void expectSameLine(const AssetLinePresenterImpl::SnapList& a, const AssetLinePresenterImpl::SnapList& b) {
        ASSERT_EQ(a.size(), b.size());
        for (qsizetype i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i]->time, b[i]->time) << i;
            EXPECT_EQ(a[i]->dataId, b[i]->dataId) << i;
            EXPECT_EQ(a[i]->value, b[i]->value) << i;
            EXPECT_EQ(a[i]->diff, b[i]->diff) << i;
            EXPECT_EQ(a[i]->valueInBase, b[i]->valueInBase) << i;
            EXPECT_EQ(a[i]->isAutoValue, b[i]->isAutoValue) << i;
        }
    }
    static AssetLinePresenterImpl::SnapList lineFromDb(const Asset& asset, DateFilter first, DateFilter last) {
        return QCoro::waitFor(AssetLinePresenterImpl().getSnapListOfAsset(CurrencyPriceMap(), asset, first, last));
    }
    static void execSql(const QString& sql, const SqlArgs& args) {
        SqliteStatement statement(DBProvider::db().database(), sql);
        statement.bindAll(args);
        statement.execute();
    }

    static std::shared_ptr<Bill> bill(qint64 id, int type, double money, qint64 time, qint64 assetId,
                                      qint64 fromId = -1, qint64 targetId = -1) {
        auto b = flow(id, bank(assetId), money, time);
        b->type = type;
        b->money = money;
        b->fromid = fromId;
        b->targetid = targetId;
        return b;
    }
    static CurrencyExtra currency(const char* src, double srcValue, const char* target, double targetValue,
                                  double baseValue) {
        CurrencyExtra c;
        c.srcSymbol = QString::fromLatin1(src);
        c.srcValue = srcValue;
        c.targetSymbol = QString::fromLatin1(target);
        c.targetValue = targetValue;
        c.baseSymbol = QStringLiteral("CNY");
        c.baseValue = baseValue;
        return c;
    }
};

// Every kind of bill between a base-currency account, a dollar account, a
// card and a debt, over two months, each of them read from the table.
TEST_F(AssetFlowReaderTest, EachMonthSumsAsTheGroupedBillList) {
    const Asset cash = created(bank(1), at(2024, 1, 1), 0);
    const Asset dollars = created(bank(2, 0, QStringLiteral("USD")), at(2024, 1, 1), 0);
    const Asset visa = created(card(3), at(2024, 1, 1), 0);
    const Asset owed = created(debt(4), at(2024, 1, 1), 0);
    storeAssets({cash, dollars, visa, owed});

    BillDao::List bills;
    const auto add = [&](std::shared_ptr<Bill> b) {
        bills.append(b);
        return b;
    };
    add(bill(1, Bill::kTypeSpend, 10.5, at(2024, 1, 5), 1));
    add(bill(2, Bill::kTypeIncome, 0.125, at(2024, 1, 6), 1));  // below a cent
    // Cash to dollars with a fee, dollars to cash with a coupon, the bill's
    // own account being the paying one.
    add(bill(3, Bill::kTypeTransfer, 700, at(2024, 1, 7), 1, 1, 2))->setFeeOrCoupon(2);
    bills.last()->setCurrencyExtra(currency("CNY", 700, "USD", 100, 700));
    add(bill(4, Bill::kTypeTransfer, 355, at(2024, 1, 8), 2, 2, 1))->setFeeOrCoupon(-3);
    bills.last()->setCurrencyExtra(currency("USD", 50, "CNY", 355, 355));
    add(bill(5, Bill::kTypeCreditRepay, 500, at(2024, 1, 9), 1, 1, 3))->setFeeOrCoupon(1);
    // An uncounted repayment: its fee is left out.
    add(bill(6, Bill::kTypeCreditRepay, 200, at(2024, 1, 10), 1, 1, 3))->setFeeOrCoupon(5);
    bills.last()->setFlag(BillExtra::kFlagNotCount);
    // A card's reimbursable spending, reimbursed into cash the legacy way:
    // part of it, and a whole one.
    add(bill(7, Bill::kTypeBaoxiao, 80, at(2024, 1, 11), 3, -1, 1))->setFlag(0);
    bills.last()->extra->baoxiaoed = 1;
    bills.last()->extra->baoxiaov = 60;
    add(bill(8, Bill::kTypeBaoxiao, 40, at(2024, 1, 12), 3, -1, 1))->setFlag(0);
    bills.last()->extra->baoxiaoed = 1;
    add(bill(9, Bill::kTypeRefund, 5, at(2024, 1, 13), 1));
    add(bill(10, Bill::kTypeBaoxiaoed, 60.004, at(2024, 1, 14), 1));
    // Borrowing into cash and repaying it, lending and getting it back.
    add(bill(11, Bill::kTypeDebtBorrow, 1000, at(2024, 2, 1), 1, -1, 4));
    add(bill(12, Bill::kTypeDebtRepay, 300, at(2024, 2, 2), 1, 4, -1));
    add(bill(13, Bill::kTypeDebtLend, 70, at(2024, 2, 3), 1, 4, -1));
    add(bill(14, Bill::kTypeDebtReceive, 20, at(2024, 2, 4), 1, -1, 4));
    add(bill(15, Bill::kTypeInterestPaid, 12.34, at(2024, 2, 5), 1));
    add(bill(16, Bill::kTypeInterestReceived, 7.1, at(2024, 2, 6), 2))->setCurrencyExtra(currency("USD", 1, "USD", 1, 7.1));
    add(bill(17, Bill::kTypeSpend, 9, at(2024, 2, 7), 2))->setCurrencyExtra(currency("CNY", 63, "USD", 9, 63));
    // Same time: the order of pack and id.
    add(bill(18, Bill::kTypeIncome, 1.111, at(2024, 2, 8), 1));
    add(bill(19, Bill::kTypeIncome, 2.226, at(2024, 2, 8), 1))->packId = 5;
    // Left out: deleted, another user's, before time 0.
    add(bill(20, Bill::kTypeIncome, 1000, at(2024, 2, 9), 1))->status = Bill::kStatusDeleted;
    add(bill(21, Bill::kTypeIncome, 1000, at(2024, 2, 9), 1))->userid = QStringLiteral("someone");
    add(bill(22, Bill::kTypeIncome, 1000, -5, 1));
    // Rows the narrow reading hands to the bill lists' reader: extra data
    // that is no JSON, a time with a fraction, money stored as text; blank
    // extra data is none.
    add(bill(23, Bill::kTypeIncome, 4, at(2024, 2, 10), 1));
    add(bill(24, Bill::kTypeIncome, 8, at(2024, 2, 11), 1));
    add(bill(25, Bill::kTypeIncome, 16, at(2024, 2, 12), 1));
    add(bill(26, Bill::kTypeIncome, 32, at(2024, 2, 13), 1))->setFlag(0);
    storeBills(bills);
    execSql(QStringLiteral("UPDATE user_bill SET extra='not json' WHERE id=23"), {});
    execSql(QStringLiteral("UPDATE user_bill SET time=? WHERE id=24"), {double(at(2024, 2, 11)) + 0.5});
    execSql(QStringLiteral("UPDATE user_bill SET money='abc' WHERE id=25"), {});
    execSql(QStringLiteral("UPDATE user_bill SET extra='  ' WHERE id=26"), {});

    const QList<Asset> assets = {cash, dollars, visa, owed};
    const QList<AssetLinePresenterImpl::SnapList> together =
        AssetLinePresenterImpl().getSnapListsOfAssets(CurrencyPriceMap(), assets, month(2024, 1), month(2024, 3));
    ASSERT_EQ(together.size(), assets.size());
    for (qsizetype i = 0; i < assets.size(); ++i) {
        const Asset& asset = assets[i];
        SCOPED_TRACE(qPrintable(asset.name));
        const QMap<QString, double> grouped = groupedFlows(asset);
        EXPECT_FALSE(grouped.isEmpty());
        const AssetLinePresenterImpl::SnapList line = lineFromDb(asset, month(2024, 1), month(2024, 3));
        ASSERT_EQ(line.size(), 3);
        for (const AssetSnapshotPtr& s : line) EXPECT_EQ(s->diff, grouped.value(keyOf(s->time), 0.0)) << qPrintable(keyOf(s->time));
        // The pass over all the assets gives each one's own line.
        expectSameLine(together[i], line);
    }
    // The figures themselves, for the cash account: January 0.13 (the
    // income below a cent, rounded in the month's sum) - 10.5 - 702 + 358
    // - 501 - 200 + 60 + 40 + 5 + 60 = -890.37; February 1000 + 20 + 32 +
    // 2.23 + 1.11 - 300 - 70 - 12.34 = 673: the three unreadable rows are
    // left out, as the bill lists leave them out.
    EXPECT_EQ(lineOf(lineFromDb(cash, month(2024, 1), month(2024, 2))),
              (QStringList{"2024_1=-890.37/-890.37", "2024_2=-217.37/673"}));
}

// The local month of a bill, at the edges of months and of daylight saving
// in Berlin (summer time from 31 March, winter time from 27 October 2024).
TEST_F(AssetFlowReaderTest, ABillCountsInItsLocalMonth) {
    const Asset asset = created(bank(1), at(2023, 1, 1), 0);
    storeAssets({asset});
    const qint64 fallBack = QDateTime(QDate(2024, 10, 27), QTime(0, 0)).toSecsSinceEpoch() + 3 * 3600;  // 02:00 again
    struct Case {
        const char* name;
        qint64 time;
        QString month;
    };
    const Case cases[] = {
        {"the last second of a year", dayStart(2024, 1, 1) - 1, "2023_12"},
        {"the first second of a year", dayStart(2024, 1, 1), "2024_1"},
        {"00:00 of the last day, the month's data time", dayStart(2024, 2, 29), "2024_2"},
        {"the last second of the day summer time starts", dayStart(2024, 4, 1) - 1, "2024_3"},
        {"the first second after it", dayStart(2024, 4, 1), "2024_4"},
        {"the repeated hour when winter time starts", fallBack + 1800, "2024_10"},
        {"the last second of the month winter time starts", dayStart(2024, 11, 1) - 1, "2024_10"},
        {"the first second after it", dayStart(2024, 11, 1), "2024_11"},
    };
    qint64 id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        execSql(QStringLiteral("DELETE FROM user_bill"), {});
        storeBills({flow(++id, asset, 1, c.time)});
        const auto line = lineFromDb(asset, month(2023, 12), month(2024, 11));
        QStringList moved;
        for (const AssetSnapshotPtr& s : line)
            if (s->diff != 0) moved << keyOf(s->time);
        EXPECT_EQ(moved, QStringList{c.month});
        EXPECT_EQ(groupedFlows(asset).keys(), QStringList{c.month});
        // The pass over several assets sees the same month.
        const auto together = AssetLinePresenterImpl().getSnapListsOfAssets(CurrencyPriceMap(), {asset}, month(2023, 12),
                                                                           month(2024, 11));
        ASSERT_EQ(together.size(), 1);
        expectSameLine(together[0], line);
    }
}

// A bill between two counted assets moves both in the trend: the paying
// one by the amount and the fee, the receiving one by the amount and the
// coupon; a bill whose own account is also its paying one counts once.
TEST_F(AssetFlowReaderTest, ATransferMovesBothCountedAssets) {
    const Asset from = created(bank(1), at(2024, 1, 1), 1000);
    const Asset to = created(bank(2), at(2024, 1, 1), 0);
    storeAssets({from, to});
    struct Case {
        const char* name;
        double fee;  // > 0 a fee, < 0 a coupon
        QStringList lines;
    };
    const Case cases[] = {
        {"plain", 0, {"2024_1=1000/1000", "2024_2=900/-100", "|", "2024_1=0/0", "2024_2=100/100"}},
        {"a fee paid by the sender", 2.5, {"2024_1=1000/1000", "2024_2=897.5/-102.5", "|", "2024_1=0/0", "2024_2=100/100"}},
        {"a coupon the receiver gets", -3, {"2024_1=1000/1000", "2024_2=900/-100", "|", "2024_1=0/0", "2024_2=103/103"}},
    };
    qint64 id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        execSql(QStringLiteral("DELETE FROM user_bill"), {});
        auto transfer = bill(++id, Bill::kTypeTransfer, 100, at(2024, 2, 10), 1, 1, 2);
        if (c.fee != 0) transfer->setFeeOrCoupon(c.fee);
        storeBills({transfer});
        const auto lines =
            AssetLinePresenterImpl().getSnapListsOfAssets(CurrencyPriceMap(), {from, to}, month(2024, 1), month(2024, 2));
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lineOf(lines[0]) + QStringList{"|"} + lineOf(lines[1]), c.lines);
        expectSameLine(lineFromDb(from, month(2024, 1), month(2024, 2)), lines[0]);
        expectSameLine(lineFromDb(to, month(2024, 1), month(2024, 2)), lines[1]);
    }
}

// Entries made from loaded bills: null items go, and the rest come newest
// first by time, pack id and id, bills of the same place in their order.
TEST_F(AssetFlowReaderTest, EntriesOfLoadedBillsComeNewestFirst) {
    const Asset asset = bank(1);
    // Income of `money` (its mark in the result) at a day of January.
    const auto at2 = [&](qint64 id, int day, double money, qint64 packId = -1) {
        auto b = flow(id, asset, money, at(2024, 1, day));
        b->packId = packId;
        return b;
    };
    struct Case {
        const char* name;
        BillDao::List bills;
        std::vector<double> marks;
    };
    const Case cases[] = {
        {"mixed, with a null item", {at2(1, 1, 1), nullptr, at2(2, 2, 2), at2(3, 2, 3, 9), at2(4, 2, 4)}, {3, 4, 2, 1}},
        {"oldest first", {at2(1, 1, 1), at2(2, 2, 2), at2(3, 3, 3)}, {3, 2, 1}},
        {"newest first already", {at2(3, 3, 3), at2(2, 2, 2), at2(1, 1, 1)}, {3, 2, 1}},
        {"two of the same place keep their order", {at2(1, 1, 1), at2(2, 2, 2), at2(2, 2, 5)}, {2, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> marks;
        for (const AssetFlowEntry& e : AssetFlowReader::fromBills(c.bills, asset)) marks.push_back(e.value[0]);
        EXPECT_EQ(marks, c.marks);
    }
}

}  // namespace
}  // namespace recordstest
