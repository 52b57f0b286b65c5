#include <gtest/gtest.h>

#include <algorithm>

#include "account_flow_fixture.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/date_filter.h"
#include "billentry/submit_bill_presenter_impl.h"
#include "home/range_bill_list_presenter_impl.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/bill_dao.h"

namespace accountflowtest {
namespace {

// Bills recorded before the first sign-up become the new account's: on its
// home at once, pushed under its id, and never taken by a later account.
class GuestBillsTest : public AccountFlowFixture {
protected:
    void SetUp() override {
        AccountFlowFixture::SetUp();
        DataSyncerV2::resetForTests();
    }
    void TearDown() override {
        DataSyncerV2::resetForTests();
        AccountFlowFixture::TearDown();
    }

    // One spending bill of the amount, entered as a person enters it.
    static void record(const QString& amount) {
        SubmitBillPresenterImpl presenter(nullptr, {});
        presenter.initState();
        presenter.delayedFill();
        Category food(QStringLiteral("Food"), 0);
        food.id = 11;
        food.bookId = -1;
        presenter.state().chooseCategory.select(food);
        presenter.state().money.setValue(amount);
        ASSERT_TRUE(presenter._onSave(false));
    }

    // What the home shows of this month: the amounts and their owners.
    static QList<std::pair<double, QString>> homeBills() {
        QList<std::pair<double, QString>> out;
        const auto data = loadHomePageData(DateFilter::create(2026, 3));
        double total = 0;
        for (const auto& bill : BillDao().listByTime(AccountManager::instance().getLoginUserId(),
                                                     BookFilter(BookManager::instance().currentBook()),
                                                     DateFilter::create(2026, 3), nullptr)) {
            out.append({bill->money, bill->userid});
            total += bill->money;
        }
        // The home's own list says the same.
        EXPECT_EQ(data ? data->totalSpend() : -1, total);
        std::sort(out.begin(), out.end());
        return out;
    }

    void sync() {
        nowMs += 60000;
        ASSERT_TRUE(QCoro::waitFor(DataSyncerV2::instance().startSync()));
    }

    // The bills the pushes of the user sent, with the owner each carried.
    static QList<std::pair<double, QString>> pushedBy(const QString& userId) {
        QList<std::pair<double, QString>> out;
        for (const Json& request : requestsTo("bill/syncall")) {
            if (field(request, "uid") != userId) continue;
            const Json v = Json::parse(field(request, "v").toStdString());
            if (!v["bills"].contains("changelist")) continue;
            for (const Json& bill : Json::parse(v["bills"]["changelist"].get<std::string>()))
                out.append({bill["money"].get<double>(), QString::fromStdString(bill.value("userid", std::string()))});
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(GuestBillsTest, BillsOfTheGuestBelongToTheAccountSignedUpFirst) {
    record(QStringLiteral("12.5"));
    record(QStringLiteral("20"));
    record(QStringLiteral("7"));
    using Row = std::pair<double, QString>;
    EXPECT_EQ(homeBills(), (QList<Row>{{7, QString()}, {12.5, QString()}, {20, QString()}}));

    registerAccount(QStringLiteral("ann@example.com"), QStringLiteral("secret1"));
    const QString ann = AccountManager::instance().getLoginUserId();
    ASSERT_FALSE(ann.isEmpty());
    // Shown at once, before any sync.
    EXPECT_EQ(homeBills(), (QList<Row>{{7, ann}, {12.5, ann}, {20, ann}}));

    sync();
    EXPECT_EQ(pushedBy(ann), (QList<Row>{{7, ann}, {12.5, ann}, {20, ann}}));
    EXPECT_EQ(BillDao().getUnSyncCount(ann), 0);
    // The server holds them as the account's: a device that starts over
    // pulls them back under its id.
    BillDao().deleteSyncedData(ann);
    ASSERT_TRUE(homeBills().isEmpty());
    DataSyncerV2::instance().reset();
    sync();
    EXPECT_EQ(homeBills(), (QList<Row>{{7, ann}, {12.5, ann}, {20, ann}}));

    // After the logout they are no guest's bills again, and the next
    // account takes nothing.
    AccountManager::instance().onLogout();
    EXPECT_TRUE(homeBills().isEmpty());
    registerAccount(QStringLiteral("bo@example.com"), QStringLiteral("secret2"), QStringLiteral("Bo"));
    const QString bo = AccountManager::instance().getLoginUserId();
    ASSERT_NE(bo, ann);
    EXPECT_TRUE(homeBills().isEmpty());
    sync();
    EXPECT_TRUE(pushedBy(bo).isEmpty());
    EXPECT_TRUE(homeBills().isEmpty());
    EXPECT_EQ(BillDao().listByTime(ann, BookFilter(std::optional<Book>(Book::newDefaultBook())),
                                   DateFilter::create(2026, 3), nullptr)
                  .size(),
              3);
}

// A guest bill already sent without an owner (as earlier versions did) goes
// again, under the account's id.
TEST_F(GuestBillsTest, ABillSentWithoutItsOwnerIsSentAgainUnderTheAccount) {
    record(QStringLiteral("30"));
    ASSERT_EQ(BillDao().getUnSyncCount(QString()), 1);
    const auto guest = BillDao().listUnSync(QString(), 10);
    ASSERT_EQ(guest.size(), 1);
    BillDao().updateFields(guest.first()->id, {{QStringLiteral("status"), Bill::kStatusSynced}});

    registerAccount(QStringLiteral("cy@example.com"), QStringLiteral("secret1"), QStringLiteral("Cy"));
    const QString cy = AccountManager::instance().getLoginUserId();
    EXPECT_EQ(BillDao().getUnSyncCount(cy), 1);
    sync();
    EXPECT_EQ(pushedBy(cy), (QList<std::pair<double, QString>>{{30, cy}}));
}

}  // namespace
}  // namespace accountflowtest
