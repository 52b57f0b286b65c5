// Reordering saving plans: the order goes to the server and, whatever it
// answers, is stored and reaches the home list.
#include "savingplan/sort/saving_plan_sort_presenter_impl.h"

#include "saving_plan_test_support.h"

namespace {

using namespace savingtest;

class SavingPlanSortTest : public SavingServerTest {
protected:
    QStringList storedNames() {
        QStringList names;
        for (const SavingPlanDao::Ptr& p : SavingPlanDao().listAllPlans(kSavingTestUser)) names << p->name;
        return names;
    }
    static QStringList namesOf(const QList<SavingPlan>& plans) {
        QStringList names;
        for (const SavingPlan& p : plans) names << p.name;
        return names;
    }
    void threePlans() {
        int sort = 0;
        for (const char* name : {"A", "B", "C"}) {
            SavingPlan plan = serverPlan(SavingsMode::custom, std::make_shared<CustomDepositRule>(100, 0, std::nullopt),
                                         QString::fromLatin1(name));
            plan.sort = sort++;
            SavingPlanDao().insertOrReplace(plan);
        }
    }
};

TEST_F(SavingPlanSortTest, StoresTheOrderWhateverTheServerAnswers) {
    threePlans();
    SavingPlanSortPresenterImpl presenter;
    presenter.loadList();
    ASSERT_EQ(namesOf(presenter.plans()), (QStringList{"A", "B", "C"}));

    // Nothing moved: nothing sent.
    EXPECT_FALSE(QCoro::waitFor(presenter.save()));
    EXPECT_TRUE(requestsOf("saving/reorder").isEmpty());

    const struct {
        int from, to;
        bool moved;
    } moves[] = {{2, 0, true}, {0, 3, false}, {-1, 0, false}, {1, 1, false}};
    for (const auto& m : moves) EXPECT_EQ(presenter.move(m.from, m.to), m.moved);
    EXPECT_EQ(namesOf(presenter.plans()), (QStringList{"C", "A", "B"}));

    // Refused: the new order is stored all the same, the home list told
    // and the page may close; only the server has not taken it.
    failPath("saving/reorder");
    EXPECT_TRUE(QCoro::waitFor(presenter.save()));
    EXPECT_EQ(storedNames(), (QStringList{"C", "A", "B"}));
    EXPECT_TRUE(presenter.changed());
    EXPECT_FALSE(presenter.saving());
    EXPECT_EQ(events, QStringList{"home"});

    EXPECT_TRUE(QCoro::waitFor(presenter.save()));
    EXPECT_EQ(storedNames(), (QStringList{"C", "A", "B"}));
    EXPECT_FALSE(presenter.changed());
    EXPECT_EQ(events, (QStringList{"home", "home"}));
    const QList<Json> sent = requestsOf("saving/reorder");
    ASSERT_EQ(sent.size(), 2);
    Json ids = Json::array();
    for (const SavingPlan& p : presenter.plans()) ids.push_back(p.planid.toStdString());
    EXPECT_EQ(sent.last()["form"].value("v", std::string()), ids.dump());
    // The server keeps the order too.
    const APIResult listed = QCoro::waitFor(SavingPlanAPI().list(kSavingTestUser));
    ASSERT_TRUE(listed.dataAs<QList<SavingPlan>>());
    QList<SavingPlan> server = *listed.dataAs<QList<SavingPlan>>();
    std::sort(server.begin(), server.end(), [](const SavingPlan& a, const SavingPlan& b) { return a.sort < b.sort; });
    EXPECT_EQ(namesOf(server), (QStringList{"C", "A", "B"}));
}

}  // namespace
