// Asset snapshots.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

#include "bean/asset_snapshot.h"
#include "bean/json_utils.h"
#include "support/json_text.h"
#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/clock.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

// The same row is the input and the expected output of both writers, so a field lost, added or
// changed on the way in or out fails here. The asset id is larger than a double can hold exactly:
// passed through one, 1700000000000123456 would come back as 1700000000000123392.
TEST(AssetSnapshot, ReaderAndRow) {
    const Json row = J(R"({"dataid":"170000000000012345620240331","userid":"u1","assetid":1700000000000123456,
        "time":1711814400,"value":-12.5})");
    const AssetSnapshot s = *AssetSnapshot::fromJson(row);
    EXPECT_EQ(s.assetId, 1700000000000123456LL);
    EXPECT_EQ(s.value, -12.5);
    EXPECT_FALSE(s.asset);
    EXPECT_EQ(s.toJson(), row);
    EXPECT_EQ(s.toDbJson(), row);

    // A server item may carry its asset; the row form never does.
    Json withAsset = row;
    withAsset["asset"] = J(R"({"id":1700000000000123456,"userid":"u1","name":"Card","icon":null,"money":-5,
        "incount":1,"type":2,"stype":21})");
    // The integer 300 is read into a double, which is why the dump below ends in 300.0.
    withAsset["value"] = 300;
    const AssetSnapshot nested = *AssetSnapshot::fromJson(withAsset);
    ASSERT_TRUE(nested.asset);
    EXPECT_EQ(nested.asset->assetId, 1700000000000123456LL);
    EXPECT_EQ(nested.asset->type, 2);
    EXPECT_EQ(nested.toJson().dump(),
              R"({"dataid":"170000000000012345620240331","userid":"u1","assetid":1700000000000123456,)"
              R"("time":1711814400,"value":300.0})");

    // A null map, or one without "time" or "assetid", gives an empty result and does not throw.
    const char* none[] = {"null", R"({"dataid":"d","userid":"u","assetid":1,"value":1})",
                          R"({"dataid":"d","userid":"u","time":1,"value":1})"};
    for (const char* map : none) {
        SCOPED_TRACE(map);
        EXPECT_FALSE(AssetSnapshot::fromJson(J(map)));
    }
    // These throw instead. The line between the two lists is fine: a missing "assetid" means no
    // snapshot, but one that is present and null is an error. Numbers written as text are refused
    // for both "assetid" and "value".
    const char* broken[] = {
        R"({"userid":"u","assetid":1,"time":1,"value":1})",
        R"({"dataid":"d","userid":"u","assetid":null,"time":1,"value":1})",
        R"({"dataid":"d","userid":"u","assetid":"1","time":1,"value":1})",
        R"({"dataid":"d","userid":"u","assetid":1,"time":1,"value":"1"})",
        R"({"dataid":"d","userid":"u","assetid":1,"time":1})",
        // A nested asset that cannot be read fails the snapshot too.
        R"({"dataid":"d","userid":"u","assetid":1,"time":1,"value":1,"asset":{"id":1}})",
    };
    for (const char* map : broken) {
        SCOPED_TRACE(map);
        EXPECT_THROW(AssetSnapshot::fromJson(J(map)), JsonReadError);
    }
}

// Month ends and data ids in a zone with daylight saving: 31 March 2024 is
// the day the clocks go forward in Berlin, and the month end is its 00:00.
class AssetSnapshotTimeTest : public ::testing::Test {
protected:
    // The clock override outlives a single test, so an empty function is passed to drop it before
    // the next one runs.
    void TearDown() override { zelto::clock::setForTests({}); }
    // Midnight is taken in the local zone, so the result depends on _zone being set first. Each
    // date gets its own offset from UTC.
    static qint64 midnight(int y, int m, int d) { return QDate(y, m, d).startOfDay().toSecsSinceEpoch(); }
    // As a fixture member it is built before each test body, so every local date in the body is
    // computed in Berlin time.
    ScopedTimeZone _zone{"Europe/Berlin"};
};

// A data id is the asset id followed directly by the local date, so asset 42 on 31 March 2024
// gives "42" + "20240331". That day has only 23 hours: going back 24 hours from 1 April 00:00
// would land on 30 March 23:00 and produce the wrong id.
TEST_F(AssetSnapshotTimeTest, MonthEndsAndDataIds) {
    Asset asset(QStringLiteral("u1"));
    asset.assetId = 42;
    struct Case {
        int year, month;
        int lastDay;
        const char* dataId;
    };
    const Case cases[] = {
        {2024, 3, 31, "4220240331"},  // the daylight-saving day itself
        {2024, 2, 29, "4220240229"},  // leap February
        {2023, 2, 28, "4220230228"},
        {2024, 10, 31, "4220241031"},  // the day the clocks go back
        {2024, 12, 31, "4220241231"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataId);
        const qint64 time = AssetSnapshot::getDataTimeInSec(DateFilter::create(c.year, c.month));
        EXPECT_EQ(time, midnight(c.year, c.month, c.lastDay));
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(time).time(), QTime(0, 0));
        EXPECT_EQ(AssetSnapshot::newDataId(asset, time), QString::fromLatin1(c.dataId));
    }
    // Late on the last day is still that day's id.
    EXPECT_EQ(AssetSnapshot::newDataId(asset, midnight(2024, 4, 1) - 1), QStringLiteral("4220240331"));
}

TEST_F(AssetSnapshotTimeTest, TheRealtimeSnapshotIsDatedTheFirstOfTheMonth) {
    const qint64 now = QDateTime(QDate(2024, 3, 15), QTime(18, 30)).toMSecsSinceEpoch();
    // The test clock returns milliseconds, while snapshot times are in seconds.
    zelto::clock::setForTests([now] { return now; });
    Asset card(QStringLiteral("u1"));
    card.assetId = 7;
    card.type = Asset::kTypeCredit;
    card.money = -1000;
    // The plan keeps its default status and fee and still counts, so the card's -1000 becomes
    // -1000 - 300 = -1300.
    Installment plan;
    plan.inCount = 1;
    plan.money = 300;
    card.installmentList = QList<Installment>{plan};
    const AssetSnapshot snap = AssetSnapshot::newRealtimeSnap(card);
    // The clock stands at 15 March 18:30, yet the time is cut back to 1 March 00:00 and the id
    // follows it: "7" + "20240301". The different day keeps this id apart from the month-end id
    // checked last.
    EXPECT_EQ(snap.time, midnight(2024, 3, 1));
    EXPECT_EQ(snap.dataId, QStringLiteral("720240301"));
    EXPECT_EQ(snap.value, card.getMoneyWithInstalment());
    EXPECT_EQ(snap.value, -1300);
    EXPECT_TRUE(snap.isRealtimeValue);
    EXPECT_TRUE(snap.isAutoValue);
    EXPECT_FALSE(snap.valueInBase);
    ASSERT_TRUE(snap.asset);
    EXPECT_EQ(snap.userId, QStringLiteral("u1"));
    // The month-end snapshot of the same month is dated the 31st.
    EXPECT_EQ(AssetSnapshot::newDataId(card, AssetSnapshot::getDataTimeInSec(2024, 3)), QStringLiteral("720240331"));
}

TEST(AssetSnapshot, DisplayValues) {
    // The type is derived from the subtype, so this relies on the debt and loan subtypes being
    // above 50 and the bank one not.
    const auto withStype = [](int stype) {
        Asset a(QStringLiteral("u1"));
        a.type = stype > 50 ? Asset::kTypeDebtLoan : Asset::kTypeMoney;
        a.stype = stype;
        return std::optional<Asset>(a);
    };
    struct Case {
        const char* name;
        std::optional<Asset> asset;
        double value;
        std::optional<double> adjust;
        double shown;
    };
    // A debt is shown negative and a loan positive whatever sign was stored; other assets, and
    // snapshots without an asset, keep their sign. An adjusted value overrides all of this and is
    // shown as it stands. An adjustment of 0.0 counts as set, so 300 is shown as 0 and not as
    // -300.
    const Case cases[] = {
        {"debt of 300", withStype(Asset::kSTypeDebt), 300, std::nullopt, -300},
        {"debt of -300", withStype(Asset::kSTypeDebt), -300, std::nullopt, -300},
        {"loan of -300", withStype(Asset::kSTypeLoan), -300, std::nullopt, 300},
        {"bank overdrawn", withStype(Asset::kSTypeBank), -20.5, std::nullopt, -20.5},
        {"no asset", std::nullopt, -8, std::nullopt, -8},
        {"adjusted to 0", withStype(Asset::kSTypeDebt), 300, 0.0, 0.0},
        {"adjusted loan keeps the typed sign", withStype(Asset::kSTypeLoan), 300, -5.0, -5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssetSnapshot s(1, QStringLiteral("120240131"), false, 0, QStringLiteral("u1"), c.value, c.asset);
        s.adjustValue = c.adjust;
        EXPECT_EQ(s.getDisplayValue(), c.shown);
    }
}

}  // namespace
