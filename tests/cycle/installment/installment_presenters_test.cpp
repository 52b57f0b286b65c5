// The installment list (local first, the server when empty or after two
// hours, the sort orders) and the detail page's logic (bills by pack,
// settings and deletion through the server), on a real database and the
// real zelto-server.
#include "cycle/installment/installment_detail_presenter_impl.h"
#include "cycle/installment/installment_list_presenter_impl.h"
#include "cycle/installment/installment_reply_store.h"

#include "core/kv/kv.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "installment_test_support.h"

namespace {

using namespace insttest;

// Turns each answer into one text, so a test can compare the number, order and content of the
// updates in a single list.
class InstallmentListRecordingView final : public InstallmentListView {
public:
    void onGetList(const std::optional<QList<Installment>>& list) override {
        // No list at all is recorded as "none" and an empty list as "", which keeps a failed
        // request apart from a user without plans.
        if (!list) {
            calls << QStringLiteral("none");
            return;
        }
        QStringList names;
        for (const Installment& plan : *list) names << plan.name.value_or(QString());
        calls << names.join(QLatin1Char(','));
    }
    QStringList calls;
};

class InstallmentListPresenterTest : public InstallmentServerTest {};

TEST_F(InstallmentListPresenterTest, LocalFirstThenTheServerWhenEmptyOrAfterTwoHours) {
    InstallmentListRecordingView view;
    // Nothing stored: the empty table is shown, then the server is asked.
    {
        // Each block stands for one opened page: a new presenter has shown nothing yet, while the
        // table and the time of the last refresh carry over from the block before.
        InstallmentListPresenterImpl presenter(&view);
        QCoro::waitFor(presenter.loadList());
        // The first entry is the empty table and the second the server's empty answer.
        EXPECT_EQ(view.calls, (QStringList{"", ""}));
        EXPECT_EQ(requestsOf("installment/list").size(), 1);
    }
    // Plans made elsewhere; another user's stored plan stays through a refresh.
    serverPlan(newPlan("Phone", instSecs(2024, 5, 1), 12, 1200), false);
    // The same kind of plan under another user's id. It must neither appear in the lists below nor
    // be removed by them.
    Installment other = newPlan("Theirs", instSecs(2024, 5, 1), 3, 30);
    other.dataId = 99;
    other.userid = QStringLiteral("someone");
    InstallmentDao().insertOrReplace(other);
    view.calls.clear();
    {
        InstallmentListPresenterImpl presenter(&view);
        QCoro::waitFor(presenter.loadList());
        // The first entry is empty although "Theirs" is stored, so the local list is limited to
        // the current user. An empty list also sends the page to the server, however recent the
        // last refresh was.
        EXPECT_EQ(view.calls, (QStringList{"", "Phone"}));
        EXPECT_EQ(requestsOf("installment/list").size(), 2);
        // The request carries the sort order.
        EXPECT_NE(requestsOf("installment/list").last().dump().find("0,0"), std::string::npos);
        // A later refresh always reaches the server.
        QCoro::waitFor(presenter.loadList());
        EXPECT_EQ(requestsOf("installment/list").size(), 3);
        // A plan changed elsewhere: the table again, the server only when due.
        presenter.refreshLocal();
        // With the flag cleared, the next loadList acts like the first one of a page: it shows the
        // table and asks the server only if the list is empty or the two hours are over. The count
        // therefore stays at 3.
        EXPECT_FALSE(presenter.localShown());
        QCoro::waitFor(presenter.loadList());
        EXPECT_EQ(requestsOf("installment/list").size(), 3);
    }
    EXPECT_TRUE(InstallmentDao().findById(99));

    // Within two hours a new page shows the table only.
    setNow(_now + InstallmentListPresenterImpl::kRefreshLifetimeMs);
    // Exactly the lifetime has passed since the last refresh, and that still counts as fresh; the
    // limit is passed a second later, further down.
    view.calls.clear();
    {
        InstallmentListPresenterImpl presenter(&view);
        QCoro::waitFor(presenter.loadList());
        EXPECT_EQ(view.calls, QStringList{"Phone"});
        EXPECT_EQ(requestsOf("installment/list").size(), 3);
    }
    // Later than that: the table, then the server; a refusal keeps both.
    setNow(_now + 1000);
    failPath("installment/list");
    view.calls.clear();
    {
        InstallmentListPresenterImpl presenter(&view);
        QCoro::waitFor(presenter.loadList());
        EXPECT_EQ(view.calls, (QStringList{"Phone", "none"}));
        // The two rows are "Phone" and the other user's "Theirs", as listAll does not filter by
        // user. The refusal removed neither.
        EXPECT_EQ(InstallmentDao().listAll().size(), 2);
        // No mark was recorded, so the next page asks again.
    }
    view.calls.clear();
    {
        // The second "Phone" is the server's answer: the clock has not moved, so it was asked
        // again because the failed attempt did not count as a refresh.
        InstallmentListPresenterImpl presenter(&view);
        QCoro::waitFor(presenter.loadList());
        EXPECT_EQ(view.calls, (QStringList{"Phone", "Phone"}));
    }
}

TEST_F(InstallmentListPresenterTest, SortsByEveryTypeAndKeepsTheOrder) {
    // The creation time doubles as the id, and the other columns are chosen so that each sort type
    // gives a different order.
    const auto store = [](const char* name, qint64 created, int status, double total, double money, qint64 start,
                          int totalCount, int count) {
        Installment plan = newPlan(QString::fromLatin1(name), start, totalCount, total);
        plan.dataId = created;
        plan.createInSec = created;
        plan.status = status;
        plan.money = money;
        plan.count = count;
        InstallmentDao().insertOrReplace(plan);
    };
    //     name created status total  left   start                 periods run (left)
    store("A", 1, 1, 300, 100, instSecs(2024, 3, 1), 12, 10);  // 2
    store("B", 2, -1, 100, 0, instSecs(2024, 1, 1), 6, 1);     // 5
    store("C", 3, -3, 200, 150, instSecs(2024, 2, 1), 24, 4);  // 20
    store("D", 4, 1, 400, 50, instSecs(2023, 12, 1), 3, 0);    // 3
    InstallmentListRecordingView view;
    InstallmentListPresenterImpl presenter(&view);
    EXPECT_EQ(presenter.sortFilter().type, 0);
    EXPECT_FALSE(presenter.sortFilter().asc);
    // Type 0 sorts by creation, 1 by status, 2 by total, 3 by the amount left, 4 by start and 5 by
    // the periods left, total count minus count. For 5 ascending that is A 2, D 3, B 5, C 20. A
    // and D share status 1 and stay in the order A, D when ascending. The unknown type 9 falls
    // back to creation.
    const struct {
        int type;
        bool asc;
        const char* order;
    } cases[] = {
        {0, false, "D,C,B,A"}, {0, true, "A,B,C,D"}, {1, true, "C,B,A,D"},  {2, true, "B,C,A,D"},
        {3, false, "C,A,D,B"}, {4, false, "A,C,B,D"}, {5, true, "A,D,B,C"}, {5, false, "C,B,D,A"},
        {9, false, "D,C,B,A"},
    };
    for (const auto& c : cases) {
        view.calls.clear();
        presenter.sort(c.type, c.asc);
        // Sorting answers once, from the table; the check after the loop shows that no request was
        // made.
        ASSERT_EQ(view.calls.size(), 1);
        EXPECT_EQ(view.calls.first(), QString::fromLatin1(c.order)) << c.type << " " << c.asc;
    }
    EXPECT_TRUE(requestsOf("installment/list").isEmpty());
    presenter.sort(4, true);
    // Stored as the type, a comma and 1 for ascending or 0 for descending, the same form the list
    // request carries.
    EXPECT_EQ(KV::getUserString(QString::fromLatin1(InstallmentListPresenterImpl::kSortKey)), QStringLiteral("4,1"));
    // A new page starts in the kept order; a damaged preference gives the default.
    InstallmentListPresenterImpl reopened(&view);
    EXPECT_EQ(reopened.sortFilter().type, 4);
    EXPECT_TRUE(reopened.sortFilter().asc);
    KV::saveUserString(QString::fromLatin1(InstallmentListPresenterImpl::kSortKey), QStringLiteral("status; DROP"));
    InstallmentListPresenterImpl damaged(&view);
    EXPECT_EQ(damaged.sortFilter().type, 0);
    // The damaged text must not reach the query either: all four plans still load in the default
    // order.
    EXPECT_EQ(damaged.loadFromDB().size(), 4);
}

TEST_F(InstallmentListPresenterTest, ResolvesTheCategoryOfTheBills) {
    Category category;
    category.id = 731;
    category.name = QStringLiteral("Phone");
    category.userid = kInstTestUser;
    category.bookId = -1;
    CategoryDao().insertOrReplace(category);
    Installment plan = newPlan("iPhone", instSecs(2024, 5, 1), 12, 1200);
    plan.dataId = 1;
    // Only the id is set on the plan; loadFromDB has to look up the category and attach it.
    plan.data->cateid = 731;
    InstallmentDao().insertOrReplace(plan);
    Installment missing = newPlan("Old", instSecs(2024, 5, 1), 12, 1200);
    missing.dataId = 2;
    // No category 999 and no tag "nope" are stored by this test. The plan must still be listed,
    // just without them.
    missing.data->cateid = 999;
    missing.data->tags = QStringList{QStringLiteral("nope")};
    InstallmentDao().insertOrReplace(missing);
    InstallmentListRecordingView view;
    InstallmentListPresenterImpl presenter(&view);
    const QList<Installment> plans = presenter.loadFromDB();
    ASSERT_EQ(plans.size(), 2);
    for (const Installment& p : plans) {
        // Picked by id, so the check does not depend on the sort order.
        if (p.dataId == 1) {
            ASSERT_TRUE(p.data->category.has_value());
            EXPECT_EQ(p.data->category->name, QStringLiteral("Phone"));
        } else {
            EXPECT_FALSE(p.data->category.has_value());
            EXPECT_TRUE(p.data->tagList.isEmpty());
        }
    }
}

class InstallmentDetailPresenterTest : public InstallmentServerTest {};

TEST_F(InstallmentDetailPresenterTest, DueBillsByPackSettingsAndDelete) {
    // Started in January: two periods are due by 15 March.
    const APIResult made =
        QCoro::waitFor(InstallmentAPI().submit(kInstTestUser, newPlan("Phone", instSecs(2024, 1, 31, 9, 30), 3, 100, 10)));
    ASSERT_TRUE(made.isSuccess());
    const InstallmentSubmitBean bean = *made.dataAs<InstallmentSubmitBean>();
    ASSERT_TRUE(installment_reply_store::store(bean));
    installment_reply_store::postEvents(bean, false);
    EXPECT_EQ(events, (QStringList{"asset.refresh_force", "bill.main_refresh_local", "install_refresh_loc"}));
    ASSERT_TRUE(bean.install);

    InstallmentDetailPresenterImpl presenter(*bean.install);
    presenter.loadBills();
    ASSERT_EQ(presenter.bills().billCount(), 2);
    // The plan starts on 31 January, and February 2024 has no such day, so the second period falls
    // on the last day, the 29th.
    EXPECT_EQ(presenter.bills().billAt(0).time, instSecs(2024, 2, 29));  // newest first
    ASSERT_FALSE(presenter.bills().items.isEmpty());
    // The list opens with a group row that is not a bill: billCount gives 2 without it, and its
    // title repeats that number.
    ASSERT_TRUE(presenter.bills().items.first().isGroup());
    EXPECT_EQ(presenter.bills().items.first().group->getTitle(), QStringLiteral("Billing Record(2 txns)"));
    EXPECT_EQ(InstallmentDetailPresenterImpl::statusText(presenter.plan()),
              QStringLiteral("Installment completed 2  periods, remaining 1  periods"));

    // Settings: a refusal puts the switches back; success stores them.
    EXPECT_TRUE(presenter.inDebt());
    EXPECT_FALSE(presenter.feeInDebt());
    // This changes the switch on the page only. The stored plan still has inCount 1, which is what
    // a refused save returns to.
    presenter.setInDebt(false);
    failPath("installment/config", 400);
    events.clear();
    EXPECT_FALSE(QCoro::waitFor(presenter.saveSettings()));
    EXPECT_TRUE(presenter.inDebt());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(InstallmentDao().findById(*bean.install->dataId)->inCount, 1);
    // The first switch is back on after the refusal, so this save must send both settings as 1.
    presenter.setFeeInDebt(true);
    EXPECT_TRUE(QCoro::waitFor(presenter.saveSettings()));
    EXPECT_EQ(events, QStringList{"install_refresh_loc"});
    const auto stored = InstallmentDao().findById(*bean.install->dataId);
    EXPECT_EQ(stored->inCount, 1);
    EXPECT_TRUE(stored->isFeeInCount());
    const Json sent = requestsOf("installment/config").last();
    // The settings travel as JSON text inside the request, so dumping the request escapes their
    // quotes. The backslashes in the raw string are part of what is searched for.
    EXPECT_NE(sent.dump().find(R"(\"incount\":1,\"feeincount\":1)"), std::string::npos) << sent.dump();

    // Delete: refused keeps the row, accepted removes it and keeps the bills.
    failPath("installment/delete", 400);
    EXPECT_FALSE(QCoro::waitFor(presenter.deletePlan()));
    EXPECT_TRUE(InstallmentDao().findById(*bean.install->dataId));
    // Cleared between the two attempts, so the list below holds just what the accepted deletion
    // posts.
    events.clear();
    EXPECT_TRUE(QCoro::waitFor(presenter.deletePlan()));
    EXPECT_FALSE(InstallmentDao().findById(*bean.install->dataId));
    EXPECT_EQ(events, QStringList{"install_refresh_loc"});
    EXPECT_EQ(BillDao().listByPackId(kInstTestUser, *bean.install->packId).size(), 2);
}

// One plan is changed step by step and keeps the earlier values, which shows the precedence: an
// error status wins over a prepay time, and a prepay time over the completed text.
TEST_F(InstallmentDetailPresenterTest, StatusTexts) {
    Installment plan = newPlan("P", instSecs(2024, 1, 1), 12, 100);
    plan.count = 3;
    EXPECT_EQ(InstallmentDetailPresenterImpl::statusText(plan),
              QStringLiteral("Installment completed 3  periods, remaining 9  periods"));
    // The periods run come first and the total second; the 9 remaining above are 12 - 3.
    EXPECT_EQ(InstallmentDetailPresenterImpl::countText(plan), QStringLiteral("3/12"));
    plan.status = Installment::kStatusDone;
    plan.count = 12;
    EXPECT_EQ(InstallmentDetailPresenterImpl::statusText(plan),
              QStringLiteral("Congratulations, your installment bill is completed!"));
    EXPECT_EQ(InstallmentDetailPresenterImpl::countText(plan), QStringLiteral("12/12"));
    plan.data->prepay = instSecs(2024, 3, 20, 10, 5);
    EXPECT_EQ(InstallmentDetailPresenterImpl::statusText(plan), QStringLiteral("Has been prepaid at 2024-03-20 10:05 "));
    // A prepaid plan has no count text at all, although its count is still 12 of 12.
    EXPECT_FALSE(InstallmentDetailPresenterImpl::countText(plan));
    plan.status = Installment::kStatusError;
    EXPECT_EQ(InstallmentDetailPresenterImpl::statusText(plan),
              QStringLiteral("Installment data error, cannot be executed"));
}

}  // namespace
