#include <gtest/gtest.h>

#include <algorithm>

#include "account/login_presenter_impl.h"
#include "account_flow_fixture.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/date_filter.h"
#include "billentry/submit_bill_presenter_impl.h"
#include "category/manage_presenter.h"
#include "core/network/api/category_api.h"
#include "home/range_bill_list_presenter_impl.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/user_budget_dao.h"
#include "stat/local_stat_helper.h"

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
        Category food(QStringLiteral("Food"), 0);
        food.id = 11;
        food.bookId = -1;
        record(amount, food);
    }
    static void record(const QString& amount, const Category& category) {
        SubmitBillArgs args;
        args.initType = category.type == 1 ? Bill::kTypeIncome : Bill::kTypeSpend;
        SubmitBillPresenterImpl presenter(nullptr, args);
        presenter.initState();
        presenter.delayedFill();
        presenter.state().chooseCategory.select(category);
        presenter.state().money.setValue(amount);
        ASSERT_TRUE(presenter._onSave(false));
    }

    // The category of the tree this device holds for the user now, by
    // "Top" or "Top/Sub" and type.
    static Category categoryNamed(const QString& path, int type = 0) {
        const QStringList names = path.split(QLatin1Char('/'));
        ManagePresenter presenter;
        for (const Category& top : presenter.loadList(-1, type)) {
            if (top.name != names[0]) continue;
            if (names.size() == 1) return top;
            for (const Category& sub : top.subList.value_or(QList<Category>()))
                if (sub.name == names[1]) return sub;
        }
        ADD_FAILURE() << "no category " << path.toStdString();
        return {};
    }

    // Each bill of this month as "amount category" ("Top/Sub" for a
    // subcategory), read through the category tree this device holds for
    // the logged-in user: a bill whose category is not in it shows "?".
    static QStringList billCategories() {
        QStringList out;
        const QString user = AccountManager::instance().getLoginUserId();
        for (const auto& bill : BillDao().listByTime(user, BookFilter(BookManager::instance().currentBook()),
                                                     DateFilter::create(2026, 3), nullptr)) {
            QString name = QStringLiteral("?");
            const CategoryDao::Ptr category = bill->cateid ? CategoryDao().findById(*bill->cateid) : nullptr;
            if (category && category->userid == user) {
                name = category->name.value_or(QString());
                if (category->level == 2) {
                    const CategoryDao::Ptr parent = CategoryDao().findById(category->parentId.value_or(-1));
                    name = (parent && parent->userid == user ? parent->name.value_or(QString()) : QStringLiteral("?")) +
                           QLatin1Char('/') + name;
                }
            }
            out.append(QStringLiteral("%1 %2").arg(bill->money).arg(name));
        }
        out.sort();
        return out;
    }

    // The month's top-level category shares, as the statistics page
    // counts them: "name amount".
    static QStringList statistics(int type = 0) {
        const DateFilter month = DateFilter::create(2026, 3);
        const BookFilter book(BookManager::instance().currentBook());
        const TimeRangeStatistics stats = LocalStatHelper().stat({&month, &book});
        QStringList out;
        const auto& list = type == 0 ? stats.spendCateStats : stats.incomeCateStats;
        for (const CategoryStat& stat : list.value_or(QList<CategoryStat>()))
            out.append(QStringLiteral("%1 %2").arg(stat.cateName ? stat.cateName->name.value_or(QString()) : QString()).arg(stat.getValue()));
        out.sort();
        return out;
    }

    // What a month budget of the category has spent.
    static double budgetUsed(const Category& category, double limit) {
        const QString user = AccountManager::instance().getLoginUserId();
        const DateFilter month = DateFilter::create(2026, 3);
        UserBudget budget = UserBudget::newCategoryBudget(user, -1, UserBudget::kTypeMonth, UserBudget::buildTypeInfo(month),
                                                          limit, category, 0, 0);
        budget.budgetId = 4242;
        UserBudgetDao().insertOrReplace(budget);
        for (const UserBudget& b : UserBudgetDao().listByDateFilter(user, BookManager::instance().currentBook().value_or(Book::newDefaultBook()), month))
            if (b.budgetId == 4242) return b.used;
        ADD_FAILURE() << "the budget was not listed";
        return -1;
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

// The guest's bills name the categories of the logged-out tree; at the
// sign-up each takes the account's category of the same name and level, so
// that the entry form, the statistics and the budgets of this device and of
// any other device of the account find it.
TEST_F(GuestBillsTest, BillsOfTheGuestTakeTheCategoriesOfTheAccount) {
    // The guest's tree, as the category pages load it while nobody is logged in.
    QCoro::waitFor(ManagePresenter().refresh(-1, -1));
    const Category lunch = categoryNamed(QStringLiteral("Food/Lunch"));
    const Category snacks = categoryNamed(QStringLiteral("Food/Snacks"));
    const Category shopping = categoryNamed(QStringLiteral("Shopping"));
    record(QStringLiteral("12.5"), lunch);
    record(QStringLiteral("7"), snacks);
    record(QStringLiteral("20"), shopping);
    Category unknown(QStringLiteral("Gone"), 0);  // a category this device never held
    unknown.id = 987654321;
    unknown.bookId = -1;
    record(QStringLiteral("3"), unknown);

    registerAccount(QStringLiteral("dee@example.com"), QStringLiteral("secret1"), QStringLiteral("Dee"));
    const QStringList expected{QStringLiteral("12.5 Food/Lunch"), QStringLiteral("20 Shopping"), QStringLiteral("3 ?"),
                               QStringLiteral("7 Food/Snacks")};
    EXPECT_EQ(billCategories(), expected);
    // The logged-out tree's ids are gone from the bills.
    for (const auto& bill : BillDao().listUnSync(AccountManager::instance().getLoginUserId(), 10))
        for (const Category& old : {lunch, snacks, shopping}) EXPECT_NE(bill->cateid, old.id);
    // The bill of a category this device never held keeps its amount in the
    // breakdown, as spending without a category.
    const QStringList shares{QStringLiteral("Food 19.5"), QStringLiteral("Shopping 20"),
                             QStringLiteral("Uncategorized 3")};
    EXPECT_EQ(statistics(), shares);
    EXPECT_EQ(budgetUsed(categoryNamed(QStringLiteral("Food")), 300), 19.5);

    // Another device of the account: only what the server holds.
    sync();
    AccountManager::instance().onLogout();
    BillDao().deleteAll();
    CategoryDao().deleteAll();
    DataSyncerV2::instance().reset();
    LoginPresenterImpl login(nullptr);
    ASSERT_TRUE(QCoro::waitFor(login.gotoLogin(QStringLiteral("dee@example.com"), QStringLiteral("secret1"))));
    sync();
    EXPECT_EQ(billCategories(), expected);
    EXPECT_EQ(statistics(), shares);
    EXPECT_EQ(budgetUsed(categoryNamed(QStringLiteral("Food")), 300), 19.5);
}

// Signing in to an account whose tree lacks a guest's category: it is made
// in the account, on the server first, under a parent of the same name.
TEST_F(GuestBillsTest, ACategoryTheAccountLacksIsMadeForTheGuestBills) {
    registerAccount(QStringLiteral("eve@example.com"), QStringLiteral("secret1"), QStringLiteral("Eve"));
    const QString eve = AccountManager::instance().getLoginUserId();
    QCoro::waitFor(ManagePresenter().refresh(-1, -1));
    // The account moved its "Snacks" away and has no "Transport" any more.
    for (const char* path : {"Food/Snacks", "Transport"}) {
        const Category gone = categoryNamed(QString::fromLatin1(path));
        ASSERT_TRUE(QCoro::waitFor(CategoryAPI().remove(eve, *gone.id, -1)).isSuccess()) << path;
    }
    AccountManager::instance().onLogout();

    QCoro::waitFor(ManagePresenter().refresh(-1, -1));
    record(QStringLiteral("4"), categoryNamed(QStringLiteral("Food/Snacks")));
    record(QStringLiteral("9"), categoryNamed(QStringLiteral("Transport/Taxi")));
    record(QStringLiteral("1000"), categoryNamed(QStringLiteral("Salary"), 1));
    LoginPresenterImpl login(nullptr);
    ASSERT_TRUE(QCoro::waitFor(login.gotoLogin(QStringLiteral("eve@example.com"), QStringLiteral("secret1"))));
    EXPECT_EQ(billCategories(), (QStringList{QStringLiteral("1000 Salary"), QStringLiteral("4 Food/Snacks"),
                                             QStringLiteral("9 Transport/Taxi")}));
    // Made once each, on the server.
    EXPECT_EQ(requestsTo("category/submitv2").size(), 3);
    QStringList made;
    for (const Json& request : requestsTo("category/submitv2")) made.append(field(request, "v"));
    EXPECT_EQ(made, (QStringList{QStringLiteral("Snacks"), QStringLiteral("Transport"), QStringLiteral("Taxi")}));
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
