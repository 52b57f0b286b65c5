// The asset DAO and its companions on small fixture databases: the asset
// lists, the preview save, shared credit limits and the interest-free
// periods of credit cards with a fixed clock.
#include <gtest/gtest.h>

#include <QDateTime>

#include "bean/grace_period.h"
#include "database/asset_dao.h"
#include "database/bank_dao.h"
#include "database/db_test_support.h"
#include "database/grace_period_disable_dao.h"
#include "database/installment_dao.h"
#include "support/qt_printers.h"
#include "utils/clock.h"
#include "utils/session_test_support.h"

namespace {

const QString kAssetUser = QStringLiteral("u1");

// The id doubles as creation time and every sort value is 0, so a higher id means a newer asset.
// The order of ids the tests expect from the lists rests on this.
Asset makeAsset(qint64 id, int type, int stype = Asset::kSTypeBank, int status = Asset::kStatusVisible,
                const QString& user = kAssetUser) {
    Asset a(user);
    a.assetId = id;
    a.name = QStringLiteral("Asset %1").arg(id);
    a.icon = QStringLiteral("icon");
    a.type = type;
    a.stype = stype;
    a.status = status;
    a.createtime = id;
    a.sort = 0;
    return a;
}

// A shareid holds the asset id of the main card whose limit this card uses. The main card itself
// carries none, and a card without a payDate has no payment day.
Asset makeCard(qint64 id, int statedate, std::optional<QString> payDate, std::optional<qint64> shareid = std::nullopt) {
    Asset a = makeAsset(id, Asset::kTypeCredit, Asset::kSTypeCreditBank);
    a.creditInfo = CreditInfo();
    a.creditInfo->statedate = statedate;
    a.creditInfo->payDate = payDate;
    a.creditInfo->shareid = shareid;
    return a;
}

// With no fee and a count of 1 on a running plan, the plan's money is the exact amount it adds to
// what a card owes, which keeps the sums in the tests simple.
Installment makePlan(qint64 id, qint64 assetId, double money) {
    Installment p = Installment::newInstance();
    p.dataId = id;
    p.userid = kAssetUser;
    p.assetid = assetId;
    p.money = money;
    p.fee = 0;
    p.inCount = 1;
    p.status = Installment::kStatusRunning;
    return p;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the
// selection.
QList<qint64> assetIds(const AssetDao::List& assets) {
    QList<qint64> out;
    for (const auto& a : assets) out.append(a->assetId);
    return out;
}

class AssetDaoTest : public dbtest::DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        _session.userId = kAssetUser;
    }
    void TearDown() override {
        // The clock is a setting shared by the whole program. Without this reset, a time fixed by
        // one test would still apply in the tests run after it.
        zelto::clock::setForTests({});
        DbFixture::TearDown();
    }
    // Hands the DAO copies, so the test's own objects stay as they were built and can be passed to
    // other calls later.
    static void save(const QList<Asset>& assets) {
        AssetDao::List list;
        for (const Asset& a : assets) list.append(std::make_shared<Asset>(a));
        AssetDao().saveAll(list);
    }
    FakeLoginSession _session;
};

TEST_F(AssetDaoTest, ListsByStatusTypeAndDebtLoan) {
    Asset hidden = makeAsset(2, Asset::kTypeMoney, Asset::kSTypeBank, Asset::kStatusHidden);
    Asset notCounted = makeAsset(3, Asset::kTypeMoney);
    notCounted.incount = 0;
    Asset debt = makeAsset(4, Asset::kTypeDebtLoan, Asset::kSTypeDebt);
    Asset settled = makeAsset(5, Asset::kTypeDebtLoan, Asset::kSTypeDebt, Asset::kStatusFinished);
    Asset loan = makeAsset(6, Asset::kTypeDebtLoan, Asset::kSTypeLoan);
    Asset debt2 = makeAsset(7, Asset::kTypeDebtLoan, Asset::kSTypeDebt);
    // Asset 9 is visible and of an ordinary type, so only the check on the user can keep it out of
    // the lists below.
    save({makeAsset(1, Asset::kTypeMoney), hidden, notCounted, debt, settled, loan, debt2, makeCard(8, 5, "20"),
          makeAsset(9, Asset::kTypeMoney, Asset::kSTypeBank, 0, QStringLiteral("u2"))});
    InstallmentDao().saveAll({std::make_shared<Installment>(makePlan(100, 8, 50))});

    const AssetDao dao;
    // A status of -1 takes visible and hidden assets alike, while 0 takes the visible ones and
    // drops asset 2. Debts and loans stay out of both lists unless asked for.
    EXPECT_EQ(assetIds(dao.listAllAssets(kAssetUser, -1)), (QList<qint64>{1, 2, 3, 8}));
    EXPECT_EQ(assetIds(dao.listAllAssets(kAssetUser, 0)), (QList<qint64>{1, 3, 8}));
    // The 1 keeps only counted assets, which drops asset 3. The final true appends debts and then
    // loans, each oldest first, including the settled debt 5.
    EXPECT_EQ(assetIds(dao.listAllAssets(kAssetUser, -1, 1, std::nullopt, true)), (QList<qint64>{1, 2, 8, 4, 5, 7, 6}));
    EXPECT_EQ(assetIds(dao.listAllAssets(kAssetUser, 0, -1, Asset::kTypeCredit)), QList<qint64>{8});
    EXPECT_EQ(assetIds(dao.listDebtLoan(kAssetUser, true, false)), (QList<qint64>{7, 4}));  // newest first
    // The last argument chooses between open and settled entries and never mixes them: debt 5
    // appears here and is missing from the line before.
    EXPECT_EQ(assetIds(dao.listDebtLoan(kAssetUser, true, true)), QList<qint64>{5});
    EXPECT_EQ(assetIds(dao.listDebtLoan(kAssetUser, false, false)), QList<qint64>{6});
    // Unlike listDebtLoan, this goes by the subtype alone, so open and settled debts come
    // together, oldest first.
    EXPECT_EQ(assetIds(dao.listBySType(kAssetUser, Asset::kSTypeDebt)), (QList<qint64>{4, 5, 7}));

    // Finding a card by id also attaches its stored plans, here plan 100. An id of 0 or no id at
    // all finds nothing.
    const AssetDao::Ptr card = dao.findById(8);
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->installmentList.has_value());
    EXPECT_EQ(card->installmentList->size(), 1);
    EXPECT_FALSE(dao.findById(0));
    EXPECT_FALSE(dao.findById(std::nullopt));
}

TEST_F(AssetDaoTest, PreviewSaveReplacesOneStatusAndKeepsPaymentTimes) {
    Asset card = makeCard(1, 5, "20");
    card.lastPayTime = 1700000000;
    save({card, makeAsset(2, Asset::kTypeMoney, Asset::kSTypeBank, Asset::kStatusHidden),
          makeAsset(3, Asset::kTypeMoney), makeAsset(4, Asset::kTypeMoney, Asset::kSTypeBank, 0, QStringLiteral("u2"))});
    InstallmentDao().saveAll({std::make_shared<Installment>(makePlan(100, 1, 50)),
                              std::make_shared<Installment>(makePlan(101, 3, 20))});

    Asset fromServer = makeCard(1, 6, "21");  // no last payment time in the server's list
    fromServer.installmentList = QList<Installment>{makePlan(102, 1, 30)};
    const auto listed = std::make_shared<Asset>(fromServer);
    AssetDao().savePreviewList(kAssetUser, {listed}, Asset::kStatusVisible);
    // The listed record itself gets it too: what the page shows is what is stored.
    EXPECT_EQ(listed->lastPayTime, 1700000000);

    // The save replaces only the visible assets of u1. Asset 3 was visible but not listed, so it
    // goes; asset 2 stays because it is hidden, and asset 4 because it belongs to u2, though its
    // status is the replaced one.
    EXPECT_EQ(dbtest::query(dbPath(), QStringLiteral("SELECT id, status, lastpaytime FROM user_asset ORDER BY id")),
              (QStringList{"1|0|1700000000", "2|2|NULL", "4|0|NULL"}));
    // Plans that come with a listed asset are added to the stored ones: 102 joins 100. Plan 101
    // stays too, although the row of its asset 3 is gone.
    EXPECT_EQ(dbtest::query(dbPath(), QStringLiteral("SELECT id, assetid FROM user_installment ORDER BY id")),
              (QStringList{"100|1", "101|3", "102|1"}));

    // An asset listed without plans loses its stored plans.
    AssetDao().savePreviewList(kAssetUser, {std::make_shared<Asset>(makeCard(1, 6, "21"))}, Asset::kStatusVisible);
    // Only the plans of listed assets are cleared, so 100 and 102 go, while 101 belongs to asset
    // 3, which is not in the list.
    EXPECT_EQ(dbtest::query(dbPath(), QStringLiteral("SELECT id FROM user_installment ORDER BY id")),
              QStringList{"101"});
}

TEST_F(AssetDaoTest, SharedCreditLimitGroups) {
    Asset main = makeCard(1, 5, "20");
    main.money = -100;
    Asset second = makeCard(2, 5, "20", 1);
    second.money = -50.1;
    Asset third = makeCard(3, 5, "20", 1);
    third.money = -0.2;
    save({main, second, third, makeCard(4, 5, "20")});
    InstallmentDao().saveAll({std::make_shared<Installment>(makePlan(100, 2, 10))});

    const AssetDao dao;
    // The group must be the same from either end: the main card is found through the cards that
    // name it, the second card through its own shareid. Every member carries the total of the
    // whole group.
    for (const Asset& asked : {main, second}) {
        const std::optional<AssetDao::List> group = dao.loadSharedLimitAsset(asked);
        ASSERT_TRUE(group.has_value());
        ASSERT_EQ(assetIds(*group), (QList<qint64>{1, 2, 3}));
        for (const auto& card : *group) {
            ASSERT_TRUE(card->creditInfo->shareMoney.has_value());
            EXPECT_DOUBLE_EQ(*card->creditInfo->shareMoney, -160.3);  // -100 - 50.1 - 10 - 0.2
        }
        // Only the sharing cards point to the main card; the main card points to none.
        EXPECT_EQ(group->at(0)->creditInfo->shareAsset, nullptr);
        ASSERT_NE(group->at(1)->creditInfo->shareAsset, nullptr);
        EXPECT_EQ(group->at(1)->creditInfo->shareAsset->assetId, group->at(0)->assetId);
    }
    // The result tells two cases apart: a credit card that shares with nobody gives an empty list,
    // an asset that is not a credit card gives no list at all.
    const std::optional<AssetDao::List> alone = dao.loadSharedLimitAsset(makeCard(4, 5, "20"));
    ASSERT_TRUE(alone.has_value());
    EXPECT_TRUE(alone->isEmpty());
    EXPECT_FALSE(dao.loadSharedLimitAsset(makeAsset(9, Asset::kTypeMoney)).has_value());
    // The main card is gone: the others still form the group, without a main card.
    const std::optional<AssetDao::List> orphans = dao.loadSharedLimitAsset(makeCard(5, 5, "20", 99));
    // Neither card 5 nor a card 99 is stored, and no stored card names 99, so the list is present
    // but empty.
    ASSERT_TRUE(orphans.has_value());
    EXPECT_TRUE(orphans->isEmpty());
}

TEST(GracePeriodTest, DaysFromTodayAndLongest) {
    struct Case {
        const char* name;
        QDate today;
        int statedate;
        // A plain number is a day of the month; with a "d" it counts days after the statement.
        // Statement day 10 with "20d" is due on 30 March.
        const char* payDate;
        // Decides where a bill made on the statement day goes: 0 puts it on the next statement, 1
        // on the one closing that day. On 5 March this moves the due date from 20 April to 20
        // March, 47 days against 16.
        int statein;
        // Today and the payment day both count: from 3 to 20 March is 18 days, not 17.
        int current;
        // The longest period runs from the first day of a statement's cycle to its payment day.
        // With statein 0 that is 5 March to 20 April, 47 days; with 1 the cycle starts on 6 March,
        // which leaves 46.
        int max;
    };
    const Case cases[] = {
        // Statement on the 5th, payment on the 20th of the statement's month.
        {"before the statement day", {2024, 3, 3}, 5, "20", 0, 18, 47},
        {"on the statement day, closing next month", {2024, 3, 5}, 5, "20", 0, 47, 47},
        {"on the statement day, closing this one", {2024, 3, 5}, 5, "20", 1, 16, 46},
        {"after the statement day", {2024, 3, 6}, 5, "20", 0, 46, 47},
        {"payment 20 days after the statement", {2024, 3, 3}, 10, "20d", 0, 28, 52},
        {"payment in the statement month", {2024, 1, 2}, 3, "25", 0, 24, 54},
        // Payment day 5 comes before statement day 15: the month after.
        {"across the year end", {2024, 12, 20}, 15, "5", 0, 48, 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreditInfo credit;
        credit.statedate = c.statedate;
        credit.payDate = QString::fromLatin1(c.payDate);
        credit.statein = c.statein;
        EXPECT_EQ(GracePeriod::currentGracePeriodOn(credit, c.today), c.current);
        EXPECT_EQ(GracePeriod::maxGracePeriodOn(credit, c.today), c.max);
    }
}

TEST_F(AssetDaoTest, GracePeriodListUsesTheClockAndTheSwitchedOffCards) {
    const QDateTime now(QDate(2024, 3, 3), QTime(12, 0));
    // The lambda holds its own copy of the time, because the clock keeps the function until
    // TearDown, after the locals of this test are gone.
    zelto::clock::setForTests([now] { return now.toMSecsSinceEpoch(); });
    Asset hidden = makeCard(4, 5, "20");
    hidden.status = Asset::kStatusHidden;
    save({makeCard(1, 5, "20"), makeCard(2, 2, "20"), makeCard(3, 5, std::nullopt), hidden});
    GracePeriodDisableDao().saveAll({std::make_shared<GracePeriodDisable>(2)}, true);

    const QList<GracePeriod> list = AssetDao().loadGracePeriodList();
    ASSERT_EQ(list.size(), 2);  // the card without a payment day and the hidden card are left out
    EXPECT_EQ(list[0].asset.assetId, 2);  // statement passed: next month's, the most days
    // From 3 March to 20 April, both days counted: the statement of 2 March has closed, so the
    // next one is on 2 April.
    EXPECT_EQ(list[0].current, 49);
    // A switched-off card stays in the list and keeps its place by days; only its show flag
    // changes.
    EXPECT_FALSE(list[0].show);
    EXPECT_EQ(list[1].asset.assetId, 1);
    EXPECT_EQ(list[1].current, 18);
    EXPECT_TRUE(list[1].show);
}

TEST_F(AssetDaoTest, BankSearchTakesTheKeywordLiterally) {
    Bank a = Bank::fromJson({{"name", "North Bank"}, {"name2", "NB"}, {"type2", ""}});
    Bank b = Bank::fromJson({{"name", "100% Credit"}, {"type2", ""}});
    Bank c = Bank::fromJson({{"name", "1000 Savings"}, {"name3", "south_east"}, {"type2", ""}});
    BankDao().saveAll({std::make_shared<Bank>(a), std::make_shared<Bank>(b), std::make_shared<Bank>(c)}, true);
    auto names = [](const BankDao::List& banks) {
        QStringList out;
        for (const auto& bank : banks) out.append(bank->name);
        return out;
    };
    EXPECT_EQ(names(BankDao().search(QString())).size(), 3);
    // The match ignores case and covers the other name fields too: "nb" is found in name2.
    EXPECT_EQ(names(BankDao().search(QStringLiteral("nb"))), QStringList{"North Bank"});
    // Were the percent sign a wildcard, "1000 Savings" would match as well.
    EXPECT_EQ(names(BankDao().search(QStringLiteral("100%"))), QStringList{"100% Credit"});
    EXPECT_EQ(names(BankDao().search(QStringLiteral("h_e"))), QStringList{"1000 Savings"});
    // In "south_east" an h stands between the t and the underscore, so the keyword occurs in no
    // name.
    EXPECT_TRUE(BankDao().search(QStringLiteral("t_e")).isEmpty());
}

}  // namespace
