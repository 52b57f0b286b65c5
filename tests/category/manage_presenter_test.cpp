// The category trees against zelto-server: refresh and its marks, the
// changes that go to the server first, the delete that moves the local
// bills, and the local rows of a logged-out user.
#include "category/manage_presenter.h"

#include "book/book_list_test_fixture.h"
#include "category/category_manage_rules.h"
#include "core/database/sqlite_connection.h"
#include "core/functions/confirmed_work.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv_keys.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "generated/l10n/s.h"
#include "support/bill_fixtures.h"
#include "support/qt_printers.h"

using namespace booktest;

namespace {

// Runs the presenters against the server and writes each category or bill event down as one line
// of text, so a test can compare names, arguments and order in a single list.
class ManagePresenterTest : public BookListFixture {
protected:
    void SetUp() override {
        BookListFixture::SetUp();
        if (HasFatalFailure()) return;
        for (const QLatin1String name : {EventNames::categoryUpdate, EventNames::categoryReorder,
                                         EventNames::categoryDelete, EventNames::billMainRefreshLocal}) {
            // The lambda outlives the loop, so it captures an owned QString of the name and not
            // the loop variable.
            const QString event = name;
            _listeners.push_back(EventBus::makeListener([this, event](const QVariant& argument) {
                QString entry = event;
                // An event without an argument is recorded by its name alone, as
                // "bill.main_refresh_local" is.
                if (argument.isValid()) {
                    QStringList parts;
                    // A single argument is wrapped in a list of one, so both kinds take the same
                    // path: id 12 and type 0 become "category.delete:12,0", and a lone 0 becomes
                    // "category.reorder:0".
                    for (const QVariant& part : argument.typeId() == QMetaType::QVariantList ? argument.toList()
                                                                                             : QVariantList{argument})
                        parts.append(part.toString());
                    entry += QLatin1Char(':') + parts.join(QLatin1Char(','));
                }
                categoryEvents.append(entry);
            }));
            EventBus::instance().addListener(event, _listeners.back());
        }
    }

    // refresh answers the spending list at index 0 and the income list at index 1. value() gives
    // an empty list if the index is not there, where [] would stop the test.
    static QList<Category> refreshed(qint64 book, int type) {
        return QCoro::waitFor(ManagePresenter().refresh(book, type)).value(type == 1 ? 1 : 0);
    }
    // Status 1 stands for a bill the server already has, 2 for one that waits for the push. A
    // repeated id replaces the earlier bill, which lets a loop store the same bills each round.
    static void storeBill(qint64 id, qint64 cateId, int status = 1, const QString& user = kBookUser) {
        Bill b = fixtures::withCategory(fixtures::bill(id, 0, 5), cateId);
        b.userid = user;
        b.status = status;
        ASSERT_TRUE(BillDao().insertOrReplace(b));
    }
    // The bill must exist, as the result is used unchecked. A bill without a category reads as 0,
    // which stays apart from the -1 used for no replacement.
    static qint64 cateOf(qint64 billId) { return BillDao().findById(billId)->cateid.value_or(0); }
    // The last editable top-level category without subcategories, other than
    // the first, which takes over its bills.
    static std::optional<Category> editableLeaf(const QList<Category>& tree) {
        // A category with no editable value counts as editable. An empty tree gives nullopt, since
        // the loop that looks at the first entry never runs.
        std::optional<Category> found;
        for (const Category& c : tree)
            if (c.editable.value_or(1) == 1 && c.getSubListCount() == 0 && c.id != tree.first().id) found = c;
        return found;
    }
    static QList<qint64> idsOf(const QList<Category>& list) {
        QList<qint64> out;
        for (const Category& c : list) out.append(c.id.value_or(0));
        return out;
    }

    QStringList categoryEvents;
};

TEST_F(ManagePresenterTest, RefreshStoresTheTreesAndRecordsTheMarksOfTheAskedTypes) {
    struct Case {
        int type;
        bool spending;  // a spending list comes back and is stored
        bool income;
    };
    // Type -1 asks for both lists, 0 for spending and 1 for income.
    for (const Case c : {Case{-1, true, true}, Case{1, false, true}, Case{0, true, false}}) {
        SCOPED_TRACE(c.type);
        // Marks and rows are removed in each round; otherwise those left by the round before would
        // satisfy the checks.
        KV::removeUser(KVKeys::getCategoryRefreshTime(-1, 0));
        KV::removeUser(KVKeys::getCategoryRefreshTime(-1, 1));
        CategoryDao().deleteAll();
        const QList<QList<Category>> lists = QCoro::waitFor(ManagePresenter().refresh(-1, c.type));
        // Two lists come back even when one type was asked for; the other one is empty.
        ASSERT_EQ(lists.size(), 2);
        EXPECT_EQ(!lists[0].isEmpty(), c.spending);
        EXPECT_EQ(!lists[1].isEmpty(), c.income);
        for (const Category& category : lists[1]) EXPECT_EQ(category.type, 1);
        EXPECT_EQ(BasePresenter().loadList(-1, 0).size(), lists[0].size());
        EXPECT_EQ(BasePresenter().loadList(-1, 1).size(), lists[1].size());
        // Only a type that was asked for gets a mark, so the other still needs its refresh.
        EXPECT_EQ(ManagePresenter::needRefresh(-1, 0), !c.spending);
        EXPECT_EQ(ManagePresenter::needRefresh(-1, 1), !c.income);
    }
    // A spending refresh leaves the local income rows as they were.
    const int income = int(BasePresenter().loadList(-1, 1).size());
    QCoro::waitFor(ManagePresenter().refresh(-1, 0));
    EXPECT_EQ(BasePresenter().loadList(-1, 1).size(), income);
    // The subcategories travel inside their parents.
    bool withSubs = false;
    for (const Category& top : BasePresenter().loadList(-1, 0)) withSubs = withSubs || top.getSubListCount() > 0;
    EXPECT_TRUE(withSubs);
}

TEST_F(ManagePresenterTest, NeedRefreshAtTheLifetimeAndOnePast) {
    // Without a mark a refresh is due.
    EXPECT_TRUE(ManagePresenter::needRefresh(5, 0));
    functions::recordExpire(KVKeys::getCategoryRefreshTime(5, 0));
    EXPECT_EQ(KVKeys::getCategoryRefreshTime(5, 0), QStringLiteral("refresh_cate_5_0"));
    // The lifetime is one day, 24 * 60 * 60 * 1000 = 86400000 ms. At exactly that age the list is
    // still fresh; one millisecond later it is stale.
    for (const auto& [age, stale] : {std::pair{0LL, false}, std::pair{86400000LL, false}, std::pair{86400001LL, true}}) {
        nowMs = kBookStartMs + age;
        EXPECT_EQ(ManagePresenter::needRefresh(5, 0), stale) << age;
        EXPECT_TRUE(ManagePresenter::needRefresh(5, 1)) << "the other type has no mark";
    }
}

TEST_F(ManagePresenterTest, ARefusedCallChangesNothingLocally) {
    // A successful refresh comes first, so there are rows and marks that the refused calls could
    // damage.
    const QList<Category> tree = refreshed(-1, 0);
    ASSERT_GE(tree.size(), 2);
    // Two days on, the mark has run out. If the failed refresh recorded a new one, needRefresh
    // below would turn false and the list would not be asked for again.
    nowMs += 2 * 86400000LL;
    ASSERT_TRUE(_server->script({{"path", "category/listv2"}, {"ec", 500}, {"em", "down"}, {"times", 1}}));
    const QList<QList<Category>> lists = QCoro::waitFor(ManagePresenter().refresh(-1, -1));
    // A failed refresh still gives two lists, both empty, so callers can index the result without
    // checking it.
    EXPECT_TRUE(lists[0].isEmpty() && lists[1].isEmpty());
    EXPECT_TRUE(ManagePresenter::needRefresh(-1, 0));
    EXPECT_EQ(BasePresenter().loadList(-1, 0).size(), tree.size());

    QList<Category> reversed(tree.rbegin(), tree.rend());
    ASSERT_TRUE(_server->script({{"path", "category/reorder2"}, {"ec", 500}, {"em", "busy"}, {"times", 1}}));
    // The server is asked first and the local order is written only after it agrees, so the rows
    // keep their old order here.
    EXPECT_FALSE(QCoro::waitFor(ManagePresenter().reOrder(reversed, 0, true)));
    EXPECT_EQ(idsOf(BasePresenter().loadList(-1, 0)), idsOf(tree));
    ASSERT_TRUE(_server->script({{"path", "category/submitv2"}, {"ec", 500}, {"em", "busy"}, {"times", 1}}));
    EXPECT_FALSE(QCoro::waitFor(ManagePresenter().submit(-1, -1, -1, QStringLiteral("Tea"), std::nullopt, 0)));
    EXPECT_TRUE(categoryEvents.isEmpty());
    // Each refusal shows the server's own message, one toast per call and in call order.
    EXPECT_EQ(toasts.texts, (QStringList{QStringLiteral("down"), QStringLiteral("busy"), QStringLiteral("busy")}));
}

TEST_F(ManagePresenterTest, DeleteMovesTheLocalBillsToTheReplacement) {
    struct Case {
        const char* name;
        bool replacement;
    };
    for (const Case c : {Case{"with a replacement", true}, Case{"without", false}}) {
        SCOPED_TRACE(c.name);
        // Both rounds share the recorder, so the first round's events have to go.
        categoryEvents.clear();
        const QList<Category> tree = refreshed(-1, 0);
        // A subcategory goes; the first top-level category takes over.
        std::optional<Category> doomed;
        // No break here: the last parent with subcategories wins. The tree is fetched again each
        // round, so the subcategory deleted in the first one cannot be picked twice.
        for (const Category& top : tree)
            if (top.getSubListCount() > 0) doomed = top.subList->first();
        ASSERT_TRUE(doomed);
        const qint64 target = tree.first().id.value_or(0);
        storeBill(1, *doomed->id);
        // A bill of another user in the same category, to show that the move does not filter by
        // owner.
        storeBill(2, *doomed->id, 1, QStringLiteral("u2"));
        storeBill(3, target);
        // Without a replacement -1 is passed, and the local bills then carry -1 as their category.
        const qint64 newCateId = c.replacement ? target : -1;
        EXPECT_TRUE(QCoro::waitFor(ManagePresenter().deleteCategory(*doomed->id, newCateId)));
        EXPECT_FALSE(CategoryDao().findById(*doomed->id));
        EXPECT_EQ(cateOf(1), newCateId);
        EXPECT_EQ(cateOf(2), newCateId) << "every local bill, whoever's";
        EXPECT_EQ(cateOf(3), target);
        // The bills are announced before the category. The delete event carries the id and the
        // type, here 0 for spending.
        EXPECT_EQ(categoryEvents, (QStringList{QStringLiteral("bill.main_refresh_local"),
                                               QStringLiteral("category.delete:%1,0").arg(*doomed->id)}));
        const Json sent = requestsTo("category/deletev2").back()["form"];
        // A replacement of -1 is not sent as a value; the field is left out of the form.
        EXPECT_EQ(sent.contains("newcateid"), c.replacement);
    }
}

// The page that asked is closed while the server deletes: the category is
// gone here too, and the management tabs and the entry's picker are told.
TEST_F(ManagePresenterTest, ADeleteOutlivesThePageThatAskedForIt) {
    const QList<Category> tree = refreshed(-1, 1);
    const std::optional<Category> doomed = editableLeaf(tree);
    ASSERT_TRUE(doomed);
    storeBill(1, *doomed->id);
    // The delay keeps the request open long enough to destroy the presenter while the server is
    // still working.
    ASSERT_TRUE(_server->script({{"path", "category/deletev2"}, {"delay_ms", 300}, {"times", 1}}));
    // Held by pointer so that the test can end the presenter's life in the middle of the call.
    auto page = std::make_unique<ManagePresenter>();
    // A QCoro task starts at once and runs to its first wait, so the work is already under way
    // when the next line looks at it.
    QCoro::Task<bool> task = page->deleteCategory(*doomed->id, tree.first().id.value_or(0));
    ASSERT_FALSE(task.isReady()) << "the request should still be open";
    EXPECT_EQ(ConfirmedWork::running(), 1);
    // From here the coroutine must not touch the presenter. The local steps after the reply,
    // deleting the row, moving the bills and sending the events, have to work without it.
    page.reset();
    // A task can only be moved, not copied, so it is handed over to waitFor.
    EXPECT_TRUE(QCoro::waitFor(std::move(task)));
    // The count returns to 0 once the local steps are finished, so nothing is left registered as
    // running.
    EXPECT_EQ(ConfirmedWork::running(), 0);
    EXPECT_FALSE(CategoryDao().findById(*doomed->id));
    EXPECT_EQ(cateOf(1), tree.first().id.value_or(0));
    EXPECT_EQ(categoryEvents, (QStringList{QStringLiteral("bill.main_refresh_local"),
                                           QStringLiteral("category.delete:%1,1").arg(*doomed->id)}));
}

TEST_F(ManagePresenterTest, DeleteOfAMissingLocalRowTouchesNoBill) {
    const QList<Category> tree = refreshed(-1, 1);
    const std::optional<Category> editable = editableLeaf(tree);
    ASSERT_TRUE(editable);
    // A copy, because the local row is about to be removed and its id is still needed.
    const Category doomed = *editable;
    storeBill(1, *doomed.id);
    // Only the local row goes; the server still has the category.
    ASSERT_TRUE(CategoryDao().deleteById(*doomed.id));
    // With no local row the delete reports failure, and neither the bill nor the listeners hear of
    // it, even though a valid replacement was given.
    EXPECT_FALSE(QCoro::waitFor(ManagePresenter().deleteCategory(*doomed.id, tree.first().id.value_or(0))));
    EXPECT_EQ(cateOf(1), *doomed.id);
    EXPECT_TRUE(categoryEvents.isEmpty());
}

TEST_F(ManagePresenterTest, AFailedBillMoveKeepsTheLocalRowAndItsBills) {
    const QList<Category> tree = refreshed(-1, 1);
    const std::optional<Category> doomed = editableLeaf(tree);
    ASSERT_TRUE(doomed);
    storeBill(1, *doomed->id);
    // The trigger aborts every UPDATE on the bill table, so the step that moves the bills fails.
    // The bill is stored before this, and no refusal is scripted for the server, which leaves the
    // local write as the cause.
    BaseDaoCore::database().execute(QStringLiteral("CREATE TRIGGER refuse_bill_update BEFORE UPDATE ON user_bill "
                                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                                    {});
    EXPECT_FALSE(QCoro::waitFor(ManagePresenter().deleteCategory(*doomed->id, tree.first().id.value_or(0))));
    // Dropped right after the call, so the table takes updates again before the checks run.
    BaseDaoCore::database().execute(QStringLiteral("DROP TRIGGER refuse_bill_update"), {});
    // The row and its bills change together or not at all. If the row went alone, the bill would
    // point to a category that no longer exists.
    EXPECT_TRUE(CategoryDao().findById(*doomed->id)) << "the row stays with its bills";
    EXPECT_EQ(cateOf(1), *doomed->id);
    EXPECT_TRUE(categoryEvents.isEmpty());
}

TEST_F(ManagePresenterTest, DeleteCheckCountsTheBillsWaitingForThePush) {
    const Category category = refreshed(-1, 0).first();
    storeBill(1, *category.id, 2);
    storeBill(2, *category.id, 2);
    storeBill(3, *category.id, 1);  // already on the server (which has no bill here)
    const auto result = QCoro::waitFor(ManagePresenter().deleteCheck(*category.id));
    ASSERT_TRUE(result);
    // The bills were written to the local table only, so the server counts none.
    EXPECT_EQ(result->count, 0);
    EXPECT_EQ(result->other, 0);
    // Pending comes from the local table: bills 1 and 2 have status 2, while bill 3 has status 1
    // and is left out.
    EXPECT_EQ(result->pending, 2);
    ASSERT_TRUE(_server->script({{"path", "category/deletecheckv2"}, {"ec", 500}, {"em", "no"}, {"times", 1}}));
    // A refused check gives no result at all, so it cannot be mistaken for a category without
    // bills.
    EXPECT_FALSE(QCoro::waitFor(ManagePresenter().deleteCheck(*category.id)));
}

TEST_F(ManagePresenterTest, ReorderSavesOneLevel) {
    QList<Category> tree = refreshed(-1, 0);
    ASSERT_GE(tree.size(), 3);
    // The top level: the whole tree of the type is written again.
    QList<Category> reversed(tree.rbegin(), tree.rend());
    // The last argument tells the level: true for the top level, false for the list under one
    // parent.
    EXPECT_TRUE(QCoro::waitFor(ManagePresenter().reOrder(reversed, 0, true)));
    const QList<Category> stored = BasePresenter().loadList(-1, 0);
    EXPECT_EQ(idsOf(stored), idsOf(reversed));
    int subs = 0;
    for (const Category& top : stored) subs += top.getSubListCount();
    // Writing the tree again must bring the subcategories along. Comparing the top-level ids alone
    // would not notice if they were lost.
    EXPECT_GT(subs, 0);
    EXPECT_EQ(categoryEvents, QStringList{QStringLiteral("category.reorder:0")});
    // The field v holds a JSON array with one entry for each category of the reordered level.
    EXPECT_EQ(Json::parse(requestsTo("category/reorder2").back()["form"].value("v", std::string("[]"))).size(),
              size_t(reversed.size()));

    // A sub-list: only those rows.
    std::optional<Category> parent;
    for (const Category& top : stored)
        if (top.getSubListCount() >= 2) parent = top;
    // At least two subcategories are needed, or the reversed list would equal the original and
    // prove nothing.
    ASSERT_TRUE(parent);
    const QList<Category> subList = ManagePresenter().loadSubList(*parent->id);
    QList<Category> subsReversed(subList.rbegin(), subList.rend());
    EXPECT_TRUE(QCoro::waitFor(ManagePresenter().reOrder(subsReversed, 0, false)));
    EXPECT_EQ(idsOf(ManagePresenter().loadSubList(*parent->id)), idsOf(subsReversed));
    // The order saved for the top level before must survive the save of the sub-list.
    EXPECT_EQ(idsOf(BasePresenter().loadList(-1, 0)), idsOf(reversed));
}

TEST_F(ManagePresenterTest, SubmitStoresTheServersCategoryAndSubmitMultipleNamesRepeats) {
    const Category parent = refreshed(-1, 0).first();
    // The arguments are the book, the parent and the category's own id, where -1 makes a new one.
    EXPECT_TRUE(QCoro::waitFor(ManagePresenter().submit(-1, *parent.id, -1, QStringLiteral("Tea"), QStringLiteral("tea.png"), 0)));
    EXPECT_EQ(categoryEvents, QStringList{QStringLiteral("category.update:0")});
    const QList<Category> subs = ManagePresenter().loadSubList(*parent.id);
    ASSERT_FALSE(subs.isEmpty());
    // A new subcategory goes to the end of its parent's list.
    EXPECT_EQ(subs.last().name, QStringLiteral("Tea"));
    EXPECT_EQ(subs.last().userid, kBookUser);

    categoryEvents.clear();
    // The heading has only a group name. It comes from the icon list and is no category, so it
    // must not count among the names to add.
    CategoryIcon heading, tea, cake;
    heading.groupName = QStringLiteral("Food");
    tea.name = QStringLiteral("Tea");
    tea.icon = QStringLiteral("tea.png");
    cake.name = QStringLiteral("Cake");
    cake.icon = QStringLiteral("cake.png");
    const auto result = QCoro::waitFor(ManagePresenter().submitMultiple(-1, *parent.id, {heading, tea, cake}, 0));
    EXPECT_TRUE(result.first);
    ASSERT_TRUE(result.second);
    // Tea exists since the first half of the test, so it comes back as the one repeat, with its
    // icon. Repeats do not make the call fail: first is still true.
    ASSERT_EQ(result.second->size(), 1);
    EXPECT_EQ(result.second->first().name, QStringLiteral("Tea"));
    EXPECT_EQ(result.second->first().icon, QStringLiteral("tea.png"));
    // Cake, the name that was free, is stored although the same call also held a repeat.
    EXPECT_EQ(ManagePresenter().loadSubList(*parent.id).last().name, QStringLiteral("Cake"));
    // Adding several is announced as a reorder of the type, where a single submit sends an update.
    EXPECT_EQ(categoryEvents, QStringList{QStringLiteral("category.reorder:0")});
    // The group heading is never sent.
    EXPECT_EQ(Json::parse(requestsTo("category/submitmultiple").back()["form"].value("v", std::string("[]"))).size(), 2u);
}

TEST_F(ManagePresenterTest, LoggedOutRowsLiveUnderTheFixedIdAndTakeOverTheEmptyId) {
    // Logged out, the local rows need an owner of their own; localUserId gives a fixed one.
    AccountManager::instance().onLogout();
    EXPECT_EQ(BasePresenter::localUserId(), QStringLiteral("u10001"));
    // A row of an earlier version, stored under the empty id.
    Category old(QStringLiteral("Old"), 0);
    old.id = 77;
    old.userid = QString();
    old.bookId = -1;
    ASSERT_TRUE(CategoryDao().insertOrReplace(old));
    // Loading is what takes the row over: it is found under the empty id, listed, and written back
    // with the fixed id.
    const QList<Category> taken = BasePresenter().loadList(-1, 0);
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(CategoryDao().findById(77)->userid, QStringLiteral("u10001"));

    const QList<Category> tree = refreshed(-1, 0);
    ASSERT_FALSE(tree.isEmpty());
    // The fixed id is for local rows only. The request carries an empty uid.
    EXPECT_EQ(requestsTo("category/listv2").back()["form"].value("uid", std::string()), "");
    const QList<Category> local = BasePresenter().loadList(-1, 0);
    // Equal counts also show that the refresh replaced the old row; if it had stayed, there would
    // be one more than the server sent.
    EXPECT_EQ(local.size(), tree.size());
    for (const Category& c : local) EXPECT_EQ(c.userid, QStringLiteral("u10001"));
    // Logged in, the user's own rows are another set.
    login();
    // Rows are read by owner, so those of the logged-out time do not appear for the user. No
    // refresh has run since the login, hence the empty list.
    EXPECT_TRUE(BasePresenter().loadList(-1, 0).isEmpty());
}

TEST_F(ManagePresenterTest, ManagementRules) {
    Category top(QStringLiteral("Food"), 0);
    top.id = 1;
    Category sub(QStringLiteral("Tea"), 0);
    sub.id = 2;
    sub.level = 2;
    sub.parentId = 1;
    Category parent = top;
    // A copy of the top category with one child; top itself keeps no children, so the cases stay
    // apart.
    parent.subList = QList<Category>{sub};
    Category builtIn = top;
    builtIn.editable = 0;
    using R = CategoryManageRules;
    struct Case {
        const char* name;
        Category category;
        R::DeleteRule remove;
        R::LevelChange level;
    };
    // Subcategories block both the delete and the change of level. A category with editable 0
    // cannot be deleted but may still go under a parent. A subcategory goes the other way, to the
    // top level, after a confirmation.
    const Case cases[] = {
        {"top without subs", top, R::DeleteRule::Confirm, R::LevelChange::ChooseParent},
        {"top with subs", parent, R::DeleteRule::HasSubCategories, R::LevelChange::HasSubCategories},
        {"sub", sub, R::DeleteRule::Confirm, R::LevelChange::ConfirmTopLevel},
        {"default", builtIn, R::DeleteRule::DefaultCategory, R::LevelChange::ChooseParent},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(R::deleteRule(c.category), c.remove) << c.name;
        EXPECT_EQ(R::levelChange(c.category), c.level) << c.name;
    }
    // "Sort" of a subcategory only beside a sibling.
    EXPECT_FALSE(R::subOptions(parent).contains(R::Option::Sort));
    // The same child is added twice; only the number of children matters for the Sort option.
    parent.subList->append(sub);
    EXPECT_EQ(R::subOptions(parent).first(), R::Option::Sort);
    // A shared book asks the server on every start; one of one member once a day.
    functions::recordExpire(KVKeys::getCategoryRefreshTime(9, 0));
    // The mark was recorded a moment ago, so a book of one member is fresh. Two members ask
    // regardless of the mark, and so does a first argument of true.
    EXPECT_FALSE(R::shouldRefresh(false, 1, 9, 0));
    EXPECT_TRUE(R::shouldRefresh(false, 2, 9, 0));
    EXPECT_TRUE(R::shouldRefresh(true, 1, 9, 0));
    EXPECT_EQ(R::chooseParentTitle(QStringLiteral("Food")), S::current().category_choose_parent_title(QStringLiteral("Food")));
    // The check above only says that the catalog text is used; this one says that the name stands
    // in it within quotes.
    EXPECT_TRUE(R::chooseParentTitle(QStringLiteral("Food")).contains(QStringLiteral("\"Food\"")));
}

TEST_F(ManagePresenterTest, ChangeLevelAndMoveStoreTheServersCategory) {
    refreshed(-1, 0);
    // Solo is added because the test needs a top-level category without subcategories, as one that
    // has some cannot go under a parent.
    ASSERT_TRUE(QCoro::waitFor(ManagePresenter().submit(-1, -1, -1, QStringLiteral("Solo"), std::nullopt, 0)));
    // The submit sent an update event of its own, which would otherwise be counted with the one
    // from the level change.
    categoryEvents.clear();
    QList<Category> tree = BasePresenter().loadList(-1, 0);
    std::optional<Category> parent, single;
    for (const Category& top : tree) {
        // The first category with subcategories is kept; Solo is found by its name.
        if (top.getSubListCount() >= 1 && !parent) parent = top;
        if (top.name == QStringLiteral("Solo")) single = top;
    }
    ASSERT_TRUE(parent && single);
    EXPECT_TRUE(QCoro::waitFor(CategoryManageRules::changeLevel(*single, *parent->id)));
    EXPECT_EQ(CategoryDao().findById(*single->id)->parentId, *parent->id);
    EXPECT_EQ(categoryEvents, QStringList{QStringLiteral("category.update:0")});
    // Read again from the table, since the copy in single still describes the category from before
    // the change.
    const Category sub = *CategoryDao().findById(*single->id);
    // A parent of -1 means the top level. The row then has level 1, and the request leaves
    // parentid out instead of sending -1.
    EXPECT_TRUE(QCoro::waitFor(CategoryManageRules::changeLevel(sub, -1)));
    EXPECT_EQ(CategoryDao().findById(*single->id)->level, 1);
    EXPECT_FALSE(requestsTo("category/changelevel").back()["form"].contains("parentid"));
    // This copy of the parent was loaded before the changes, so its first child is one of the
    // server's own and not Solo.
    const Category moved = parent->subList->first();
    // Solo is a top-level category again by now, so it can take a subcategory from another parent.
    EXPECT_TRUE(QCoro::waitFor(CategoryManageRules::moveSubCategory(moved, *single->id)));
    EXPECT_EQ(CategoryDao().findById(*moved.id)->parentId, *single->id);
}

}  // namespace
