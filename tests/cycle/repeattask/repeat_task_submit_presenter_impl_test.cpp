// The recurring bill form: its choices, texts and save checks in order, the
// netting of fees and coupons, and saving, pausing, resuming and deleting
// against zelto-server with what is stored and announced.
#include "cycle/repeattask/repeat_task_submit_presenter_impl.h"

#include "bean/asset_diff_params.h"
#include "bean/filter/sort_filter.h"
#include "core/network/api/asset_api.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "repeat_task_test_support.h"
#include "support/bill_fixtures.h"

namespace {

using namespace repeattest;

// Known only to the form: neither the server nor the device's table has a row for it. Tests that
// move real money use accounts created on the server instead.
Asset repeatAsset(qint64 id, const QString& name) {
    Asset asset;
    asset.assetId = id;
    asset.name = name;
    return asset;
}

// The book id is what the save check compares with the chosen book: -1 goes with the default book
// here, 5 with book 5.
Category repeatCategory(qint64 id, qint64 bookId) {
    Category category(QStringLiteral("Rent"), 0);
    category.id = id;
    category.bookId = bookId;
    return category;
}

// Adds to the shared fixture a form that is ready to save and a lookup of the stored row. Tests
// start from the filled form and change only what they are about.
class RepeatTaskSubmitPresenterTest : public RepeatServerTest {
protected:
    // A form filled far enough to save: start, monthly rule, the default
    // book and a category of it, the amount.
    static void fill(RepeatTaskSubmitPresenterImpl& form, int type, double total, double fee) {
        form.setStart(QDate(2024, 5, 15));
        // The start is today on the test clock, but the rule falls on the 20th, so saving this
        // form makes no bill yet. Tests that want one at once switch to the daily rule.
        form.setRepeat(RepeatConfig::kMonth, QStringList{"20"});
        form.state().book = Book::newDefaultBook();
        // Changing the type can drop the category, the second account and a fee, so it has to come
        // before those are filled in.
        form.setType(type);
        // Transfers and repayments have no category; they need a second account instead.
        if (!RepeatTaskSubmitPresenterImpl::isTransfer(type)) form.state().category = repeatCategory(11, -1);
        form.state().first = repeatAsset(1, QStringLiteral("Bank"));
        if (RepeatTaskSubmitPresenterImpl::isTransfer(type)) form.state().second = repeatAsset(2, QStringLiteral("Card"));
        // The total is what the user types, fee included. A negative second value is a coupon.
        form.state().amounts = {total, fee};
    }
    RepeatTask storedTask(qint64 id) {
        const auto row = RepeatTaskDao().findById(SqlValue(id));
        EXPECT_TRUE(row);
        // A missing row is reported above and an empty task returned, so the caller's checks fail
        // instead of reading an empty optional.
        return row ? *row : RepeatTask();
    }
};

TEST_F(RepeatTaskSubmitPresenterTest, SaveChecksRunInOrderOnACopyOfTheTask) {
    // The changes pile up on one form: each step supplies what was last refused, or brings in the
    // next condition. The refusal therefore moves on through the checks, and a check in the wrong
    // place shows up as a different text. An empty refusal means the task can be built.
    const struct {
        const char* step;
        std::function<void(RepeatTaskSubmitPresenterImpl&)> change;
        const char* refusal;
    } steps[] = {
        {"nothing", [](RepeatTaskSubmitPresenterImpl&) {}, "Please select a start date"},
        {"start", [](auto& f) { f.setStart(QDate(2024, 5, 20)); }, "Please select a recurring cycle"},
        {"rule", [](auto& f) { f.setRepeat(RepeatConfig::kDay, std::nullopt); }, "Please select bill type"},
        {"category of book 5, default book",
         [](auto& f) { f.state().category = repeatCategory(11, 5); }, "Account book and category do not match"},
        {"book 5", [](auto& f) { f.state().book = Book(5, kRepeatUser); }, "Please enter an amount"},
        {"transfer, out only",
         [](auto& f) {
             // The amount is still 0 here, so the refusal about the accounts shows that they are
             // checked before it. It also shows that a transfer is not asked for a category.
             f.setType(Bill::kTypeTransfer);
             f.state().first = repeatAsset(1, QStringLiteral("Bank"));
         },
         "Please select asset account information"},
        {"in account", [](auto& f) { f.state().second = repeatAsset(2, QStringLiteral("Card")); },
         "Please enter an amount"},
        {"amount", [](auto& f) { f.state().amounts = {20, 0}; }, ""},
    };
    RepeatTask stored = repeatTaskOf(0, RepeatConfig::kWeek, {"1"}, 5, QStringLiteral("kept"));
    stored.taskId = 41;
    RepeatTaskSubmitPresenterImpl edited(stored);
    // The form was opened on a complete task, so the fields the checks look at are emptied first
    // to begin at the very first refusal.
    edited.state().start.reset();
    edited.state().repeat.reset();
    edited.state().category.reset();
    edited.state().amounts = {0, 0};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.change(edited);
        QString refusal;
        const std::optional<RepeatTask> built = edited.buildTask(std::nullopt, &refusal);
        EXPECT_EQ(refusal, QString::fromLatin1(s.refusal));
        // The first character of an empty text is the terminating zero, so this expects a task
        // exactly where no refusal is listed.
        EXPECT_EQ(built.has_value(), !*s.refusal);
        // The task the form was opened with stays as it was.
        EXPECT_EQ(edited.task()->data->repeat.type, RepeatConfig::kWeek);
        EXPECT_EQ(edited.task()->data->start, QStringLiteral("2024-05-01"));
        // The form switched to a transfer in a later step, yet the task it was opened with keeps
        // its type: the edits live in the form's state and buildTask writes them into a copy.
        EXPECT_EQ(edited.task()->type, 0);
    }
}

TEST_F(RepeatTaskSubmitPresenterTest, FeesAndCouponsNetTheMoneyAndNameTheAccountsAmounts) {
    // The stored money is net of the fee or coupon. A transfer of 1001 with a fee of 1 stores
    // 1000, what arrives; a repayment of 1000 with a coupon of 4 stores 996, what leaves. The sign
    // of the fee is kept, so the two can be told apart later.
    const struct {
        int type;
        double total;
        double fee;
        double money;
        const char* first;
        const char* second;
        const char* hint;
    } cases[] = {
        {2, 1001, 1, 1000, "(-1001.00)", "(+1000.00)", "Fee 1.00, Actual transfer out 1001.00, Transfer in 1000.00"},
        {3, 1000, -4, 996, "(-996.00)", "(+1000.00)", "Coupon 4.00, Actual transfer out 996.00, Transfer in 1000.00"},
        {0, 100, -1, 99, "(-99.00)", "", "Coupon 1.00, Actual Expense 99.00"},
        {1, 50, 0, 50, "(+50.00)", "", ""},
        {5, 80, 0, 80, "(-80.00)", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        RepeatTaskSubmitPresenterImpl form(std::nullopt);
        fill(form, c.type, c.total, c.fee);
        EXPECT_EQ(form.accountText(false).amount, c.first);
        // Of these types only income adds to its account, which is also why its amount carries a
        // plus.
        EXPECT_EQ(form.accountText(false).receives, c.type == 1);
        // The second account's text is checked only for the two types that have one.
        if (*c.second) {
            EXPECT_EQ(form.accountText(true).amount, c.second);
        }
        // Without a fee or coupon there is nothing to explain, so a missing hint counts as the
        // empty text.
        EXPECT_EQ(form.moneyHintText().value_or(QString()), c.hint);
        QString refusal;
        const std::optional<RepeatTask> task = form.buildTask(std::nullopt, &refusal);
        ASSERT_TRUE(task) << refusal.toStdString();
        EXPECT_DOUBLE_EQ(task->data->money, c.money);
        EXPECT_DOUBLE_EQ(task->data->fee, c.fee);
        // Opened again, the form shows the total the user typed.
        RepeatTaskSubmitPresenterImpl reopened(*task);
        // The total is not stored but rebuilt from the net money and the fee: 996 and -4 give 1000
        // again, 1000 and 1 give 1001.
        EXPECT_DOUBLE_EQ(reopened.state().amounts.first, c.total);
        EXPECT_DOUBLE_EQ(reopened.state().amounts.second, c.fee);
    }
    // No account chosen: "Please select"; an account with nothing to move: its name.
    RepeatTaskSubmitPresenterImpl form(std::nullopt);
    EXPECT_EQ(form.accountText(false).name, "Please select");
    EXPECT_FALSE(form.accountText(false).chosen);
    form.state().first = repeatAsset(1, QStringLiteral("Bank"));
    EXPECT_EQ(form.accountText(false).name, "Bank");
    EXPECT_TRUE(form.accountText(false).amount.isEmpty());
}

TEST_F(RepeatTaskSubmitPresenterTest, ChoicesOfTypeAccountsEndAndTime) {
    RepeatTaskSubmitPresenterImpl form(std::nullopt);
    EXPECT_EQ(form.typeAndCategoryText(), "Expense");
    EXPECT_EQ(form.accountTitle(false), "Debit Account");
    // The fee of 2 and the second account filled in here are what the next change of type has to
    // remove.
    fill(form, Bill::kTypeTransfer, 100, 2);
    EXPECT_EQ(form.accountTitle(false), "Transfer Out Account");
    EXPECT_EQ(form.accountPickerTitle(true), "Transfer In Account");
    // Back to spending: the fee and the in account go; a coupon would stay.
    EXPECT_TRUE(form.setType(Bill::kTypeSpend));
    EXPECT_EQ(form.state().amounts.second, 0);
    EXPECT_FALSE(form.state().second);
    form.state().amounts = {100, -3};
    EXPECT_TRUE(form.setType(Bill::kTypeIncome));
    // Unlike a fee, a coupon also makes sense without a transfer, so the change from spending to
    // income leaves it.
    EXPECT_EQ(form.state().amounts.second, -3);
    EXPECT_EQ(form.accountTitle(false), "Credit Account");
    EXPECT_EQ(form.accountPickerTitle(false), "Debit Account");
    form.state().category = repeatCategory(11, -1);
    EXPECT_EQ(form.typeAndCategoryText(), "Income-Rent");
    // The answer is false for a repayment, which has no category, and the one set above is
    // dropped.
    EXPECT_FALSE(form.setType(Bill::kTypeCreditRepay));
    EXPECT_FALSE(form.state().category);
    // The argument is a position in the type picker and not a type value, so the two must not be
    // mixed.
    EXPECT_EQ(RepeatTaskSubmitPresenterImpl::typeOfOption(2), Bill::kTypeBaoxiao);
    EXPECT_EQ(RepeatTaskSubmitPresenterImpl::typeOfOption(4), Bill::kTypeCreditRepay);

    // The same account on both rows is refused; the empty choice never clashes.
    form.state().first = repeatAsset(1, QStringLiteral("Bank"));
    // The clash is found by asset id and answered with the text to show; the row keeps what it
    // had.
    EXPECT_EQ(form.chooseAccount(true, repeatAsset(1, QStringLiteral("Bank"))),
              std::optional<QString>(QStringLiteral("Transfer in and out accounts cannot be the same")));
    EXPECT_FALSE(form.state().second);
    EXPECT_FALSE(form.chooseAccount(true, repeatAsset(2, QStringLiteral("Card"))));
    // The same check from the other side: account 2 is already the receiving one, so the paying
    // row stays on account 1.
    EXPECT_TRUE(form.chooseAccount(false, repeatAsset(2, QStringLiteral("Card"))));
    EXPECT_EQ(form.state().first->assetId, 1);
    EXPECT_FALSE(form.chooseAccount(false, std::nullopt));
    EXPECT_FALSE(form.chooseAccount(true, std::nullopt));

    // The number of runs.
    for (const char* refused : {"0", "", "  ", "-2", "2.5", "three"}) {
        // Only a whole number above zero is taken. Zero, negatives, fractions, words and blanks
        // get the same text and leave the end unset.
        EXPECT_EQ(form.setEndCount(QString::fromLatin1(refused)),
                  std::optional<QString>(QStringLiteral("Please enter the number of executions")))
            << refused;
        EXPECT_FALSE(form.state().end);
    }
    // Spaces around the number are dropped before it is read.
    EXPECT_FALSE(form.setEndCount(QStringLiteral(" 3 ")));
    EXPECT_EQ(form.state().end->count, 3);
    EXPECT_FALSE(form.state().end->date);
    form.setEndDate(QDate(2024, 12, 31));
    EXPECT_TRUE(form.state().end->byDate());
    // An end holds either a date or a count. Choosing the date replaces the 3 from above, and -1
    // marks the count as unused.
    EXPECT_EQ(form.state().end->count, -1);
    form.setEndNever();
    EXPECT_FALSE(form.state().end);

    // Times: stored "9:5" shows 09:05; none chosen sends the clock's time
    // without leading zeros.
    const struct {
        // A time is rewritten only if it has exactly two parts around a colon, and a part that is
        // not a number counts as 0, so "x:7" shows as 00:07. One part or three come back
        // unchanged.
        const char* stored;
        const char* shown;
    } times[] = {{"9:5", "09:05"}, {"23:59", "23:59"}, {"x:7", "00:07"}, {"9", "9"}, {"1:2:3", "1:2:3"}};
    for (const auto& t : times)
        EXPECT_EQ(RepeatTaskSubmitPresenterImpl::parseDateTime(QString::fromLatin1(t.stored)),
                  std::optional<QString>(QString::fromLatin1(t.shown)));
    _nowMs = QDateTime(QDate(2024, 5, 15), QTime(9, 5)).toMSecsSinceEpoch();
    // fill sets no time, so this form still has none when the task is built.
    RepeatTaskSubmitPresenterImpl timed(std::nullopt);
    fill(timed, Bill::kTypeSpend, 10, 0);
    EXPECT_EQ(timed.buildTask(std::nullopt, nullptr)->data->time, QStringLiteral("9:5"));
    // The time taken from the clock is also written back to the form, so the form shows what was
    // put into the task.
    EXPECT_EQ(timed.state().time, QStringLiteral("9:5"));
}

TEST_F(RepeatTaskSubmitPresenterTest, SubmitSendsTheTaskInItsKeyOrderAndStoresTheReply) {
    RepeatTaskSubmitPresenterImpl form(std::nullopt);
    fill(form, Bill::kTypeTransfer, 1001, 1);
    Tag tag;
    tag.id = QStringLiteral("t1");
    tag.name = QStringLiteral("home");
    form.state().tags = QList<Tag>{tag};
    form.state().remark = QStringLiteral("  monthly  ");
    // The refusal may be passed as null when the caller does not need the text; the check below
    // still catches a refused build.
    const std::optional<RepeatTask> task = form.buildTask(QStringList{"img/a.jpg"}, nullptr);
    ASSERT_TRUE(task);
    ASSERT_TRUE(QCoro::waitFor(form.submit(*task)));
    const QList<Json> sent = requestsOf("repeat_task/submit");
    ASSERT_EQ(sent.size(), 1);
    // The task is JSON text inside a form field, so it is parsed apart from the request that
    // carries it.
    const Json v = Json::parse(sent[0]["form"]["v"].get<std::string>());
    QStringList keys;
    for (const auto& item : v.items()) keys << QString::fromStdString(item.key());
    // Comparing lists makes the order of the keys count, not just their presence.
    EXPECT_EQ(keys, (QStringList{"id", "userid", "createtime", "updatetime", "type", "count", "status", "packid", "data"}));
    EXPECT_EQ(v["userid"], "u51");
    // The clock runs in milliseconds and the task's times are in seconds, hence the division.
    EXPECT_EQ(v["createtime"], repeatNowMs() / 1000);
    EXPECT_EQ(v["data"]["money"], 1000.0);
    EXPECT_EQ(v["data"]["fee"], 1.0);
    EXPECT_EQ(v["data"]["fromid"], 1);
    EXPECT_EQ(v["data"]["targetid"], 2);
    // The remark was typed with spaces on both sides and is sent trimmed.
    EXPECT_EQ(v["data"]["remark"], "monthly");
    // Tags go out as their ids alone; the name "home" is not sent.
    EXPECT_EQ(v["data"]["tags"], Json::array({"t1"}));
    EXPECT_EQ(v["data"]["images"], Json::array({"img/a.jpg"}));
    // The rule falls on the 20th and today is the 15th, so the reply has no bills, and neither the
    // accounts nor the bill list need to be told.
    EXPECT_EQ(events, QStringList{"repeattask_refresh_loc"});
    // The stored row is the server's task, now the form's own.
    ASSERT_TRUE(form.task() && form.task()->taskId);
    // The id comes from the server's reply, which the form has taken over as its task; before the
    // save it had none.
    const RepeatTask stored = storedTask(*form.task()->taskId);
    EXPECT_EQ(stored.status, 1);
    EXPECT_GT(stored.packId.value_or(0), 0);
    EXPECT_DOUBLE_EQ(stored.data->money, 1000);

    // A refused save stores nothing and says so.
    failPath("repeat_task/submit");
    events.clear();
    RepeatTaskSubmitPresenterImpl again(stored);
    again.state().remark = QStringLiteral("changed");
    // Both accounts are set again so that the transfer check passes and the only refusal left is
    // the server's.
    again.state().first = repeatAsset(1, QStringLiteral("Bank"));
    again.state().second = repeatAsset(2, QStringLiteral("Card"));
    const std::optional<RepeatTask> changed = again.buildTask(std::nullopt, nullptr);
    ASSERT_TRUE(changed);
    EXPECT_FALSE(QCoro::waitFor(again.submit(*changed)));
    // The saving mark is cleared after a failure too; otherwise the form would look busy for good.
    EXPECT_FALSE(again.state().saving);
    // The row still has the old remark, so the local table is written only after the server has
    // accepted the task.
    EXPECT_EQ(storedTask(*stored.taskId).data->remark, QStringLiteral("monthly"));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(RepeatTaskSubmitPresenterTest, ReplyBillsAreStoredWithTheTaskAndAnnouncedFirst) {
    Bill made = fixtures::bill(900, 0, 30, fixtures::localTime(2024, 5, 15, 10));
    made.userid = kRepeatUser;
    // The bill and the task share this number, which is how a task's bills are found again.
    made.packId = 5555;
    // Built from a plain task and then given the fields a server would add: its id, the shared
    // number and the running status.
    Json task = repeatTaskOf(0, RepeatConfig::kDay, {}, 30).toJson();
    task["id"] = 321;
    task["packid"] = 5555;
    task["status"] = 1;
    // The scripted reply is used once and takes the place of the server's own answer, so its exact
    // ids can be checked afterwards.
    ASSERT_TRUE(_server->script({{"path", "repeat_task/submit"},
                                 {"ec", 200},
                                 {"data", {{"task", task}, {"bills", Json::array({made.toJson()})}}},
                                 {"times", 1}}));
    RepeatTaskSubmitPresenterImpl form(std::nullopt);
    fill(form, Bill::kTypeSpend, 30, 0);
    const std::optional<RepeatTask> built = form.buildTask(std::nullopt, nullptr);
    ASSERT_TRUE(built);
    ASSERT_TRUE(QCoro::waitFor(form.submit(*built)));
    // Accounts and bills are announced before the task list, and only because the reply brought
    // bills.
    EXPECT_EQ(events, (QStringList{"asset.refresh_force", "bill.main_refresh_local", "repeattask_refresh_loc"}));
    // Stored under the reply's id of 321, though the form was sent without one: what is kept is
    // the server's task and not the one that was built.
    EXPECT_EQ(storedTask(321).packId, 5555);
    EXPECT_EQ(BillDao().listByPackId(kRepeatUser, 5555).size(), 1);
}

TEST_F(RepeatTaskSubmitPresenterTest, ATaskStartingTodayBringsTodaysBillFromTheServer) {
    RepeatTaskSubmitPresenterImpl form(std::nullopt);
    fill(form, Bill::kTypeSpend, 40, 0);
    // The daily rule replaces the monthly one from fill, so today is itself a run.
    form.setRepeat(RepeatConfig::kDay, std::nullopt);
    ASSERT_FALSE(form.setEndCount(QStringLiteral("3")));
    const std::optional<RepeatTask> built = form.buildTask(std::nullopt, nullptr);
    ASSERT_TRUE(built);
    ASSERT_TRUE(QCoro::waitFor(form.submit(*built)));
    EXPECT_EQ(events, (QStringList{"asset.refresh_force", "bill.main_refresh_local", "repeattask_refresh_loc"}));
    const RepeatTask stored = storedTask(*form.task()->taskId);
    // The count is the number of runs made so far, here today's; the limit of 3 is held apart in
    // the end.
    EXPECT_EQ(stored.count, 1);
    const auto bills = BillDao().listByPackId(kRepeatUser, *stored.packId);
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(bills.first()->time).date(), QDate(2024, 5, 15));
    EXPECT_DOUBLE_EQ(bills.first()->money, 40);
    EXPECT_EQ(bills.first()->packId, *stored.packId);

    // Five days on the list brings the task back done after its 3 runs.
    _nowMs += 5 * 86400000LL;
    // The server makes the missed runs by its own clock, so moving only the program's would leave
    // it on the first day.
    setServerClock(_nowMs);
    const APIResult listed = QCoro::waitFor(RepeatTaskAPI().list(kRepeatUser, SortFilter()));
    const auto* tasks = listed.dataAs<QList<RepeatTask>>();
    ASSERT_TRUE(tasks);
    ASSERT_EQ(tasks->size(), 1);
    // With today's run and five more days there would be six, but the end stops them at 3 and the
    // task counts as done.
    EXPECT_EQ(tasks->first().count, 3);
    EXPECT_EQ(tasks->first().status, RepeatTask::kStatusDone);
}

TEST_F(RepeatTaskSubmitPresenterTest, ItsBillsMoveTheirAccountsAndKeepTheirExtras) {
    // Two accounts on the server and on the device, as the asset list
    // stores them.
    const auto account = [](const QString& name, double money) {
        Asset a(kRepeatUser);
        // The -1 stands for an account that has no id yet; the real id is read from the list
        // afterwards.
        a.assetId = -1;
        a.name = name;
        a.icon = QStringLiteral("assettype_11.png");
        a.type = Asset::kTypeMoney;
        a.stype = 11;
        a.money = money;
        EXPECT_TRUE(QCoro::waitFor(AssetAPI().submit(kRepeatUser, a, std::nullopt, std::nullopt)).isSuccess());
        const APIResult listed = QCoro::waitFor(AssetAPI().list(kRepeatUser, 0));
        for (const Asset& stored : *listed.dataAs<QList<Asset>>()) {
            // The new account is found by its name, so each name may be used only once within this
            // test.
            if (stored.name != name) continue;
            // The copy on the device is what the balances further down are checked against, beside
            // the server's.
            AssetDao().update(stored);
            return stored;
        }
        ADD_FAILURE() << "no asset " << name.toStdString();
        return a;
    };
    const Asset bank = account(QStringLiteral("Bank"), 2000);
    const Asset card = account(QStringLiteral("Card"), 0);
    // Reads the list anew at each call, so it gives the balance after the latest bill. An unknown
    // id gives -1, which none of the expected balances equals.
    const auto serverMoney = [](qint64 id) {
        const APIResult listed = QCoro::waitFor(AssetAPI().list(kRepeatUser, 0));
        for (const Asset& a : *listed.dataAs<QList<Asset>>())
            if (a.assetId == id) return a.money;
        return -1.0;
    };
    // Saves a daily task that starts today and ends after one run, so the server makes exactly one
    // bill at once. The bill is returned as the device stored it, so the caller checks what came
    // through the reply and the table.
    const auto runToday = [&](int type, double total, double fee, std::optional<QList<Tag>> tags, int flag) {
        RepeatTaskSubmitPresenterImpl form(std::nullopt);
        fill(form, type, total, fee);
        form.setStart(QDate(2024, 5, 15));
        form.setRepeat(RepeatConfig::kDay, std::nullopt);
        EXPECT_FALSE(form.setEndCount(QStringLiteral("1")));
        // The made-up accounts from fill are replaced by those the server knows, or no balance
        // would move.
        form.state().first = bank;
        if (RepeatTaskSubmitPresenterImpl::isTransfer(type)) form.state().second = card;
        form.state().tags = std::move(tags);
        form.state().billFlag = flag;
        const std::optional<RepeatTask> built = form.buildTask(std::nullopt, nullptr);
        EXPECT_TRUE(built);
        EXPECT_TRUE(built && QCoro::waitFor(form.submit(*built)));
        // A task without its shared number looks for -1, finds nothing and fails the check on the
        // next line.
        const auto bills = BillDao().listByPackId(kRepeatUser, form.task()->packId.value_or(-1));
        EXPECT_EQ(bills.size(), 1);
        return bills.isEmpty() ? Bill() : *bills.first();
    };

    // A transfer of 1001 with a fee of 1: 1001 leaves, 1000 arrives.
    const Bill moved = runToday(Bill::kTypeTransfer, 1001, 1, std::nullopt, 0);
    ASSERT_TRUE(moved.extra);
    EXPECT_DOUBLE_EQ(moved.extra->transfee, 1);
    EXPECT_EQ(moved.descinfo.value_or(QString()), QStringLiteral("Bank->Card"));
    // 2000 - 1001 = 999: the fee is paid by the sending account, and the receiving one gets only
    // the 1000.
    EXPECT_DOUBLE_EQ(AssetDao().findById(bank.assetId)->money, 999);
    EXPECT_DOUBLE_EQ(AssetDao().findById(card.assetId)->money, 1000);
    // The server works out the same balances on its own, so the device and the server must agree
    // after one save.
    EXPECT_DOUBLE_EQ(serverMoney(bank.assetId), 999);
    EXPECT_DOUBLE_EQ(serverMoney(card.assetId), 1000);

    // Spending of 100 with a coupon of 1, a tag, left out of the budget.
    Tag tag;
    tag.id = QStringLiteral("tag-1");
    // Follows on from the transfer, so the account starts at 999. The coupon lowers what is paid
    // to 99, which leaves 900.
    const Bill spent = runToday(Bill::kTypeSpend, 100, -1, QList<Tag>{tag}, BillExtra::kFlagNotBudget);
    ASSERT_TRUE(spent.extra);
    EXPECT_DOUBLE_EQ(spent.money, 99);
    // The coupon stays on the bill as a negative fee, so the full price of 100 can still be worked
    // out from 99.
    EXPECT_DOUBLE_EQ(spent.extra->transfee, -1);
    EXPECT_EQ(spent.extra->tagIDs.value_or(QStringList()), QStringList{QStringLiteral("tag-1")});
    EXPECT_TRUE(spent.isNotBudget());
    EXPECT_EQ(spent.assetid, bank.assetId);
    EXPECT_EQ(spent.descinfo.value_or(QString()), QStringLiteral("Bank"));
    EXPECT_DOUBLE_EQ(AssetDao().findById(bank.assetId)->money, 900);
    EXPECT_DOUBLE_EQ(serverMoney(bank.assetId), 900);
}

TEST_F(RepeatTaskSubmitPresenterTest, PauseResumeAndDeleteAndTheirRefusals) {
    RepeatTask created = serverTask(repeatTaskOf(0, RepeatConfig::kDay, {}, 10, QStringLiteral("gym")));
    // serverTask saves on the server only, so the row is added here for toggle and remove to
    // change.
    RepeatTaskDao().insertOrReplace(created);
    RepeatTaskSubmitPresenterImpl form(created);
    ASSERT_TRUE(form.canToggle());
    const qint64 id = *created.taskId;
    // The steps share one form and each starts from the status the last one left: running, paused,
    // still paused after the refusal, running, paused.
    const struct {
        const char* step;
        Json script;  // null: the server's own answer
        bool ok;
        int status;
    } steps[] = {
        {"pause", nullptr, true, 0},
        {"refused", {{"path", "repeat_task/toggle"}, {"ec", 500}, {"em", "busy"}, {"times", 1}}, false, 0},
        {"resume", nullptr, true, 1},
        // A reply without its task: the form flips running and paused itself.
        {"no task", {{"path", "repeat_task/toggle"}, {"ec", 200}, {"data", {{"bills", Json::array()}}}, {"times", 1}},
         true, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // A null script leaves the answer to the real server, so the plain steps test its
        // behaviour and the scripted ones a reply it would not give by itself.
        if (!s.script.is_null()) {
            ASSERT_TRUE(_server->script(s.script));
        }
        events.clear();
        EXPECT_EQ(QCoro::waitFor(form.toggle()), s.ok);
        // The mark is cleared on success and refusal alike, so the button can be used again.
        EXPECT_FALSE(form.state().toggling);
        EXPECT_EQ(form.task()->status, s.status);
        // The form and the table must show the same status after every step, including the one
        // where the reply had no task to store.
        EXPECT_EQ(storedTask(id).status, s.status);
        // A refusal announces nothing, since the list has nothing new to read.
        EXPECT_EQ(events, s.ok ? QStringList{"repeattask_refresh_loc"} : QStringList{});
    }
    // A finished task offers no pause.
    RepeatTask done = created;
    done.status = RepeatTask::kStatusDone;
    // Pausing needs a saved task that has not ended; a new form, checked next, has no task at all.
    EXPECT_FALSE(RepeatTaskSubmitPresenterImpl(done).canToggle());
    EXPECT_FALSE(RepeatTaskSubmitPresenterImpl(std::nullopt).canToggle());

    failPath("repeat_task/delete");
    events.clear();
    EXPECT_FALSE(QCoro::waitFor(form.remove()));
    // The row stays until the server has agreed, so a failed delete does not hide a task that
    // still runs there.
    EXPECT_TRUE(RepeatTaskDao().findById(SqlValue(id)));
    EXPECT_TRUE(events.isEmpty());
    // The failure was set for one request, so the same form can simply try again, and now both the
    // row and the task on the server go.
    EXPECT_TRUE(QCoro::waitFor(form.remove()));
    EXPECT_FALSE(RepeatTaskDao().findById(SqlValue(id)));
    EXPECT_EQ(events, QStringList{"repeattask_refresh_loc"});
}

}  // namespace
