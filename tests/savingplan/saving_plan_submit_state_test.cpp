// The forms that create and change saving plans: their defaults and
// previews, the checks in order with their toasts, the period dialog, and
// the save through zelto-server into the local table.
#include "savingplan/submit/base_saving_plan_submit_state.h"
#include "savingplan/submit/submit_saving_plan_custom_state.h"
#include "savingplan/submit/submit_saving_plan_fixed_amount_state.h"
#include "savingplan/submit/submit_saving_plan_increasing_state.h"

#include "saving_plan_test_support.h"
#include "utils/date_utils.h"
#include "utils/money_test_support.h"

namespace {

using namespace savingtest;

// Drives the forms without a page: a test sets the public text fields as typing would, calls
// startSave and then looks at the toasts, the recorded request, the local table and the events.
class SavingPlanSubmitTest : public SavingServerTest {
protected:
    // The mode picks the form class for a new plan. With a plan given, the form opens for editing
    // instead.
    static std::unique_ptr<BaseSavingPlanSubmitState> form(SavingsMode mode,
                                                           std::optional<SavingPlan> plan = std::nullopt) {
        return BaseSavingPlanSubmitState::create(mode, std::move(plan));
    }
    // Gives null when the form is of another class, which the tests use to branch by form type.
    // The unique_ptr keeps ownership, so the result must not outlive it.
    template <typename T>
    static T* as(const std::unique_ptr<BaseSavingPlanSubmitState>& state) {
        return dynamic_cast<T*>(state.get());
    }
    // The rule travels as JSON text inside a form field, so it is parsed a second time. A missing
    // field becomes JSON null and fails the comparison instead of throwing.
    static Json sentRule(const Json& request) {
        return Json::parse(request["form"].value("rule", std::string("null")));
    }
    // The previews contain formatted amounts such as 6,526.00, so the separators are fixed for the
    // whole fixture.
    ScopedSeparators _separators{QStringLiteral("."), QStringLiteral(",")};
};

TEST_F(SavingPlanSubmitTest, NewFormsStartWithTheirModesDefaultsAndPreviews) {
    FakeMoneyDisplaySettings money;
    // Turns on grouping, which the expected texts with a comma rely on.
    money.thousands = true;
    // The totals follow from the default amounts. For 52 weeks the increments add up to 0 + 1 +
    // ... + 51 = 1326, so rising gives 5200 + 1326 = 6526 and falling gives 5200 - 1326 = 3874.
    // For 365 days it is 3650 + 66430 = 70080. The plain fixed form has no number of periods yet
    // and the flexible one has no target, so neither has a preview.
    const struct {
        SavingsMode mode;
        const char* title;
        const char* first;   // amount per period or starting amount
        const char* second;  // increment; empty for the fixed forms
        const char* hint;
    } cases[] = {
        {SavingsMode::weekly52, "52-Weeks Savings Challenge", "100", "1",
         "Increase 1.00 each time, starting with 100.00 for the first period, 101.00 for the second period, "
         "102.00 for the third period, totaling 6,526.00 in total"},
        {SavingsMode::reverseWeekly52, "52-Week Reverse Savings Plan", "100", "1",
         "Decrease 1.00 each time, starting with 100.00 for the first period, 99.00 for the second period, "
         "98.00 for the third period, totaling 3,874.00 in total"},
        {SavingsMode::daily365, "365 Savings Challenge", "10", "1",
         "Increase 1.00 each time, starting with 10.00 for the first period, 11.00 for the second period, "
         "12.00 for the third period, totaling 70,080.00 in total"},
        {SavingsMode::fixedAmount, "Fixed Amount Savings Plan", "100", "", ""},  // no count yet
        {SavingsMode::fixedAmount12, "12-Months Savings Plan", "100", "",
         "Each period you save 100.00, for a total of 12 times, accumulating to 1,200.00."},
        {SavingsMode::fixedAmount36, "36-Months Savings Plan", "100", "",
         "Each period you save 100.00, for a total of 36 times, accumulating to 3,600.00."},
        {SavingsMode::custom, "Flexible Savings Plan", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(savingsModeName(c.mode).toStdString());
        const auto state = form(c.mode);
        ASSERT_TRUE(state);
        EXPECT_FALSE(state->isEdit());
        EXPECT_EQ(state->mode(), c.mode);
        EXPECT_EQ(state->getTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(state->getAmountHint(), QString::fromUtf8(c.hint));
        // The colour is held with full opacity; the save test shows it going out as six hex digits
        // without the alpha part.
        EXPECT_EQ(state->color.rgba(), 0xFF326BEBu);
        EXPECT_EQ(state->currency, UserApiConfigs::getBaseCurrency());
        // The test clock is in milliseconds while plan times are in seconds. A new form starts at
        // the current moment and is moved to midnight only when it is saved.
        EXPECT_EQ(state->startDate.toSecsSinceEpoch(), kSavingTestNow / 1000);
        EXPECT_TRUE(state->amountText.isEmpty());
        if (auto* fixed = as<SubmitSavingPlanFixedAmountState>(state)) {
            EXPECT_EQ(fixed->amountPerPeriodText, QString::fromUtf8(c.first));
            EXPECT_EQ(fixed->getFrequencyName(), QStringLiteral("Monthly"));
            // The 12- and 36-month forms are monthly by definition, so just the plain fixed form
            // lets the frequency change.
            EXPECT_EQ(fixed->canSetFrequency(), c.mode == SavingsMode::fixedAmount);
        } else if (auto* increasing = as<SubmitSavingPlanIncreasingState>(state)) {
            EXPECT_EQ(increasing->initialAmountText, QString::fromUtf8(c.first));
            EXPECT_EQ(increasing->incrementText, QString::fromUtf8(c.second));
        } else {
            EXPECT_TRUE(as<SubmitSavingPlanCustomState>(state));
        }
    }
    // Random plans have no form, so create returns null and callers have to be ready for that.
    EXPECT_FALSE(form(SavingsMode::random));
}

// The preview is worked out from the current text on each call, so changing a field is enough and
// no refresh step is needed.
TEST_F(SavingPlanSubmitTest, PreviewsFollowTheTypedAmounts) {
    FakeMoneyDisplaySettings money;
    money.thousands = true;
    // In the second case the amounts run 1, 0, 0 and so on, because a falling plan stops at zero,
    // and the total stays 1. An increment of 0 is allowed: 52 times 5 gives 260. A negative one
    // replaces the preview with a message. A start amount of zero or an empty one gives no text at
    // all.
    const struct {
        SavingsMode mode;
        const char* initial;
        const char* increment;
        const char* hint;
    } increasing[] = {
        {SavingsMode::reverseWeekly52, "52", "1",
         "Decrease 1.00 each time, starting with 52.00 for the first period, 51.00 for the second period, "
         "50.00 for the third period, totaling 1,378.00 in total"},
        // Never below 0.
        {SavingsMode::reverseWeekly52, "1", "1",
         "Decrease 1.00 each time, starting with 1.00 for the first period, 0.00 for the second period, "
         "0.00 for the third period, totaling 1.00 in total"},
        {SavingsMode::weekly52, "5", "0",
         "Increase 0.00 each time, starting with 5.00 for the first period, 5.00 for the second period, "
         "5.00 for the third period, totaling 260.00 in total"},
        {SavingsMode::weekly52, "5", "-1", "Please set the increment amount"},
        {SavingsMode::weekly52, "0", "1", ""},
        {SavingsMode::daily365, "", "1", ""},
    };
    for (const auto& c : increasing) {
        SCOPED_TRACE(std::string(c.initial) + " / " + c.increment);
        const auto state = form(c.mode);
        auto* page = as<SubmitSavingPlanIncreasingState>(state);
        ASSERT_TRUE(page);
        page->initialAmountText = QString::fromUtf8(c.initial);
        page->incrementText = QString::fromUtf8(c.increment);
        EXPECT_EQ(page->getAmountHint(), QString::fromUtf8(c.hint));
    }

    const auto state = form(SavingsMode::fixedAmount);
    auto* fixed = as<SubmitSavingPlanFixedAmountState>(state);
    ASSERT_TRUE(fixed);
    // The plain fixed form needs a number of periods before it can show a preview. With 10 periods
    // of the default 100 the total is 1000.
    ASSERT_TRUE(fixed->setPeriodText(QStringLiteral("10")));
    EXPECT_EQ(fixed->getAmountHint(),
              QStringLiteral("Each period you save 100.00, for a total of 10 times, accumulating to 1,000.00."));
    // The number of periods is still set, so the missing amount alone empties the preview.
    fixed->amountPerPeriodText = QStringLiteral("0");
    EXPECT_TRUE(fixed->getAmountHint().isEmpty());
}

// Covers the choices of the fixed-amount form: which inputs the period dialog takes, and how the
// frequency keys relate to the names shown.
TEST_F(SavingPlanSubmitTest, PeriodDialogAndFrequencyChoice) {
    const auto state = form(SavingsMode::fixedAmount);
    auto* fixed = as<SubmitSavingPlanFixedAmountState>(state);
    ASSERT_TRUE(fixed);
    EXPECT_FALSE(fixed->getPeriod());
    // The cases share one form and build on each other: a refused input must leave the number from
    // the last accepted one. After 1024 is taken, 1025 is refused and 1024 stays. The range is 1
    // to 1024, spaces around the number are ignored, and only a number that is too large brings a
    // toast; the other refusals are silent.
    const struct {
        const char* typed;
        bool taken;
        std::optional<int> count;
        const char* toast;
    } cases[] = {
        {"1024", true, 1024, nullptr},
        {"1025", false, 1024, "The total periods is too large"},
        {" 7 ", true, 7, nullptr},
        {"0", false, 7, nullptr},
        {"-3", false, 7, nullptr},
        {"ten", false, 7, nullptr},
        {"", false, 7, nullptr},
        {"1", true, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clearing the toasts for each case lets the comparison below also prove that a case
        // stayed silent.
        toasts.texts.clear();
        EXPECT_EQ(fixed->setPeriodText(QString::fromUtf8(c.typed)), c.taken);
        EXPECT_EQ(fixed->getPeriod(), c.count);
        EXPECT_EQ(toasts.texts, c.toast ? QStringList{QString::fromUtf8(c.toast)} : QStringList());
    }

    // These keys are what the rule stores and sends. The translated names are for display and must
    // not end up in a rule.
    EXPECT_EQ(SubmitSavingPlanFixedAmountState::frequencies(),
              (QStringList{"day", "week", "month", "quarter", "year"}));
    QStringList names;
    for (const QString& f : SubmitSavingPlanFixedAmountState::frequencies())
        names << SubmitSavingPlanFixedAmountState::getFrequencyName(f);
    EXPECT_EQ(names, (QStringList{"Daily", "Weekly", "Monthly", "Quarterly", "Yearly"}));
    // A key outside the list gets this fallback text instead of an empty name.
    EXPECT_EQ(SubmitSavingPlanFixedAmountState::getFrequencyName(QStringLiteral("hour")), QStringLiteral("Wrong"));
    EXPECT_FALSE(fixed->_setFrequency(QStringLiteral("month")));  // already set: no redraw
    EXPECT_TRUE(fixed->_setFrequency(QStringLiteral("week")));
    EXPECT_EQ(fixed->getFrequencyName(), QStringLiteral("Weekly"));

    // The 12- and 36-month forms ask for no count.
    for (const auto& [mode, count] : {std::pair{SavingsMode::fixedAmount12, 12}, {SavingsMode::fixedAmount36, 36}}) {
        const auto monthly = form(mode);
        // The number of periods comes from the mode, so these forms can be saved without the
        // period dialog.
        EXPECT_EQ(as<SubmitSavingPlanFixedAmountState>(monthly)->getPeriod(), count);
    }
}

// Each case starts from a valid name and then spoils one or more fields. Exactly one toast must
// appear, which shows that checking stops at the first failure.
TEST_F(SavingPlanSubmitTest, ChecksRunInOrderAndTheFirstFailingOneSpeaks) {
    const qint64 today = savingAt(2024, 6, 1);
    const struct {
        const char* name;
        SavingsMode mode;
        std::function<void(BaseSavingPlanSubmitState&)> fill;
        const char* toast;
    } cases[] = {
        {"blank name before everything", SavingsMode::fixedAmount,
         [](BaseSavingPlanSubmitState& s) {
             // Name and amount are both missing here, and the toast about the name must win.
             s.nameText = QStringLiteral("   ");
             dynamic_cast<SubmitSavingPlanFixedAmountState&>(s).amountPerPeriodText.clear();
         },
         "Please enter the plan name"},
        {"fixed: no amount", SavingsMode::fixedAmount,
         [](BaseSavingPlanSubmitState& s) { dynamic_cast<SubmitSavingPlanFixedAmountState&>(s).amountPerPeriodText = "0"; },
         "Please enter the amount of each period"},
        {"fixed: negative amount", SavingsMode::fixedAmount,
         [](BaseSavingPlanSubmitState& s) { dynamic_cast<SubmitSavingPlanFixedAmountState&>(s).amountPerPeriodText = "-5"; },
         "Please enter the amount of each period"},
        {"fixed: no period", SavingsMode::fixedAmount, [](BaseSavingPlanSubmitState&) {},
         "Please set the total periods"},
        {"increasing: no start amount", SavingsMode::weekly52,
         [](BaseSavingPlanSubmitState& s) {
             // Both fields are wrong, so the expected toast shows that the start amount is checked
             // before the increment.
             auto& p = dynamic_cast<SubmitSavingPlanIncreasingState&>(s);
             p.initialAmountText.clear();
             p.incrementText = "-1";
         },
         "Please set the start amount"},
        {"increasing: negative increment", SavingsMode::daily365,
         [](BaseSavingPlanSubmitState& s) { dynamic_cast<SubmitSavingPlanIncreasingState&>(s).incrementText = "-0.5"; },
         "Please set the increment amount"},
        {"flexible: no target", SavingsMode::custom, [](BaseSavingPlanSubmitState&) {},
         "Please set target amount."},
        {"flexible: end on the start day", SavingsMode::custom,
         [today](BaseSavingPlanSubmitState& s) {
             // The target is filled in first, because the check for it would otherwise speak
             // before the one for the dates. An end at 20:00 on the start day is refused: the end
             // has to fall on a later day, not just at a later hour.
             s.amountText = "3000";
             dynamic_cast<SubmitSavingPlanCustomState&>(s).endDate = QDateTime::fromSecsSinceEpoch(today + 20 * 3600);
         },
         "End date can not before start date."},
        {"flexible: end before the start", SavingsMode::custom,
         [today](BaseSavingPlanSubmitState& s) {
             s.amountText = "3000";
             // One day of 86400 seconds before the start.
             dynamic_cast<SubmitSavingPlanCustomState&>(s).endDate = QDateTime::fromSecsSinceEpoch(today - 86400);
         },
         "End date can not before start date."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.texts.clear();
        const auto state = form(c.mode);
        state->nameText = QStringLiteral("Car");
        c.fill(*state);
        EXPECT_FALSE(QCoro::waitFor(state->startSave()));
        EXPECT_EQ(toasts.texts, QStringList{QString::fromUtf8(c.toast)});
        // The flag must not stay set after a failed check, or the next attempt would be taken for
        // a repeated save.
        EXPECT_FALSE(state->saving());
    }
    // All the checks run before anything is sent, so not one of the cases may have reached the
    // server.
    EXPECT_TRUE(requestsOf("saving/submit").isEmpty());
}

// Saves one plan after another and checks the request, the stored row and the refresh event each
// time. The plans add up in the table and are read back together at the end.
TEST_F(SavingPlanSubmitTest, NewPlansGoToTheServerAndTheLocalTable) {
    const qint64 midnight = savingAt(2024, 6, 1);
    const qint64 endMidnight = savingAt(2024, 12, 24);
    // The rule is compared as a whole JSON object, so a missing or extra key fails too. Start and
    // end are expected at midnight although the form is given 15:00 and 18:30. A flexible plan
    // without an end sends null for it instead of leaving the key out.
    const struct {
        SavingsMode mode;
        std::function<void(BaseSavingPlanSubmitState&)> fill;
        Json rule;
        double total;
    } cases[] = {
        {SavingsMode::weekly52, [](BaseSavingPlanSubmitState&) {},
         {{"initialAmount", 100.0}, {"increment", 1.0}, {"period", 52}, {"start", midnight}}, 6526},
        {SavingsMode::fixedAmount,
         [](BaseSavingPlanSubmitState& s) {
             // Four quarterly deposits of 12.5 make the 50 that appears among the totals at the
             // end.
             auto& f = dynamic_cast<SubmitSavingPlanFixedAmountState&>(s);
             f.amountPerPeriodText = "12.5";
             f.setPeriodText("4");
             f._setFrequency("quarter");
         },
         {{"amount", 12.5}, {"start", midnight}, {"period", 4}, {"frequency", "quarter"}}, 50},
        {SavingsMode::fixedAmount36, [](BaseSavingPlanSubmitState&) {},
         {{"amount", 100.0}, {"start", midnight}, {"period", 36}, {"frequency", "month"}}, 3600},
        {SavingsMode::custom,
         [](BaseSavingPlanSubmitState& s) {
             s.amountText = "3000";
             dynamic_cast<SubmitSavingPlanCustomState&>(s).endDate = QDateTime(QDate(2024, 12, 24), QTime(18, 30));
         },
         {{"total", 3000.0}, {"start", midnight}, {"end", endMidnight}}, 3000},
        {SavingsMode::custom, [](BaseSavingPlanSubmitState& s) { s.amountText = "800"; },
         {{"total", 800.0}, {"start", midnight}, {"end", nullptr}}, 800},
    };
    // Serves as the expected number of requests and of stored plans, since each case adds one of
    // both.
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(savingsModeName(c.mode).toStdString());
        events.clear();
        const auto state = form(c.mode);
        int redraws = 0;
        // Counts how often the form asks the page to redraw. A successful save does so once, when
        // the saving flag is set; a failed one does so again when the flag is cleared.
        state->onChanged = [&redraws] { ++redraws; };
        state->nameText = QStringLiteral("  Car  ");
        state->remarkText = QStringLiteral("   ");
        // 15:00 on 1 June, so that a start taken over unchanged would differ from the midnight in
        // the expected rule.
        state->startDate = QDateTime::fromSecsSinceEpoch(midnight + 15 * 3600);
        c.fill(*state);
        ASSERT_TRUE(QCoro::waitFor(state->startSave())) << toasts.texts.join(", ").toStdString();
        // The flag stays set after success, so a further save from the closing page is turned
        // away.
        EXPECT_TRUE(state->saving());  // the page closes
        EXPECT_EQ(redraws, 1);
        const QList<Json> requests = requestsOf("saving/submit");
        ASSERT_EQ(requests.size(), ++sent);
        const Json& form = requests.last()["form"];
        // An empty id marks a new plan; the edit test sends the plan's own id in the same field.
        EXPECT_EQ(form.value("did", std::string("-")), "");
        EXPECT_EQ(form.value("mode", std::string()), savingsModeName(c.mode).toStdString());
        EXPECT_EQ(form.value("name", std::string()), "Car");
        EXPECT_EQ(form.value("color", std::string()), "326beb");
        EXPECT_EQ(form.value("currency", std::string()), UserApiConfigs::getBaseCurrency().toStdString());
        EXPECT_FALSE(form.contains("remark"));  // blank: not sent
        EXPECT_FALSE(form.contains("icon"));
        EXPECT_EQ(sentRule(requests.last()), c.rule);

        EXPECT_EQ(SavingPlanDao().listAllPlans(kSavingTestUser).size(), sent);
        EXPECT_EQ(events, QStringList{"home"});
    }
    // Each stored plan reads back with its rule's total.
    QList<double> totals;
    // The totals are calculated from the rules as read from the table, so a rule that was stored
    // or parsed wrongly would show here.
    for (const auto& p : SavingPlanDao().listAllPlans(kSavingTestUser)) totals.append(p->getTotalAmount());
    // Sorted because the order in which the plans are listed is not what this test is about.
    std::sort(totals.begin(), totals.end());
    EXPECT_EQ(totals, (QList<double>{50, 800, 3000, 3600, 6526}));
}

// Opens existing plans, renames them and compares the rule that goes out. Even a plain rename
// sends a whole rule, built again from what the form shows, so the start, and for flexible plans
// the end, can differ from the stored one.
TEST_F(SavingPlanSubmitTest, EditingStartsTheRuleAtMidnightAndReloadsTheDetailPage) {
    const qint64 start = savingAt(2024, 1, 31);
    // The forms that do not take over the stored start begin at the test clock's moment, which is
    // sent as the midnight of that day.
    const qint64 today = date_utils::getStartOfDay(kSavingTestNow / 1000);
    // shownStart is what the form holds on opening and sent is what leaves it. For the plan at
    // 9:00 the form shows 9:00 and sends 0:00 of 31 January. The flexible plan had an end 90 days
    // after its start, and both are replaced: it goes out starting today with no end.
    const struct {
        const char* what;
        SavingsMode mode;
        std::shared_ptr<const DepositRule> rule;
        qint64 shownStart;                             // the form's start date
        std::shared_ptr<const DepositRule> sent;       // the rule a rename sends
    } cases[] = {
        // The fixed-amount form reads the start back; its day's midnight is sent.
        {"fixed amount", SavingsMode::fixedAmount, std::make_shared<FixedAmountDepositRule>(250, start, 6, QStringLiteral("month")),
         start, std::make_shared<FixedAmountDepositRule>(250, start, 6, QStringLiteral("month"))},
        {"fixed amount at 9:00", SavingsMode::fixedAmount,
         std::make_shared<FixedAmountDepositRule>(250, start + 9 * 3600, 6, QStringLiteral("month")), start + 9 * 3600,
         std::make_shared<FixedAmountDepositRule>(250, start, 6, QStringLiteral("month"))},
        // The increasing and flexible forms start today, the flexible one
        // without an end.
        {"52 weeks reverse", SavingsMode::reverseWeekly52, std::make_shared<DepositRule52WeekReverse>(52, 1, start + 9 * 3600),
         kSavingTestNow / 1000, std::make_shared<DepositRule52WeekReverse>(52, 1, today)},
        {"flexible", SavingsMode::custom, std::make_shared<CustomDepositRule>(12.5, start, start + 90 * 86400),
         kSavingTestNow / 1000, std::make_shared<CustomDepositRule>(12.5, today, std::nullopt)},
    };
    // Declared outside the loop because the listeners added in it hold a reference to the counter,
    // which has to stay valid for the later rounds.
    int detail = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SavingPlan plan = serverPlan(c.mode, c.rule, QStringLiteral("Old name"));
        // Changed on the object after the server made the plan, so the values checked below show
        // that the form reads the plan it is handed. The upper-case colour comes back in lower
        // case when it is sent.
        plan.color = QStringLiteral("8C62D1");
        plan.remark = QStringLiteral("note");
        plan.icon = QStringLiteral("🚗");
        detail = 0;
        // The provider belongs to one plan id, so the counter shows that the detail page of this
        // very plan is told to reload.
        refreshSavingDetailProvider(plan.planid).addListener([&detail] { ++detail; });
        events.clear();

        // The edit form opens on the plan's own values, whatever mode it is given.
        const auto state = form(SavingsMode::custom, plan);
        ASSERT_TRUE(state);
        EXPECT_TRUE(state->isEdit());
        // The form is asked for as flexible, yet the plan's own mode decides which form is built.
        EXPECT_EQ(state->mode(), c.mode);
        EXPECT_EQ(state->nameText, QStringLiteral("Old name"));
        EXPECT_EQ(state->remarkText, QStringLiteral("note"));
        EXPECT_EQ(state->icon, QStringLiteral("🚗"));
        EXPECT_EQ(state->color.rgba(), 0xFF8C62D1u);
        EXPECT_EQ(state->currency, QStringLiteral("EUR"));
        EXPECT_EQ(state->startDate.toSecsSinceEpoch(), c.shownStart);
        if (auto* fixed = as<SubmitSavingPlanFixedAmountState>(state)) {
            EXPECT_EQ(fixed->amountPerPeriodText, QStringLiteral("250"));
            EXPECT_EQ(fixed->getPeriod(), 6);
        } else if (auto* increasing = as<SubmitSavingPlanIncreasingState>(state)) {
            EXPECT_EQ(increasing->initialAmountText, QStringLiteral("52"));
            EXPECT_EQ(increasing->incrementText, QStringLiteral("1"));
        } else {
            // The flexible form fills its target in with two decimals, while the amounts of the
            // other forms appear as plain numbers.
            EXPECT_EQ(state->amountText, QStringLiteral("12.50"));
            EXPECT_FALSE(as<SubmitSavingPlanCustomState>(state)->endDate);
        }

        // A rename sends the rule, started at midnight, under the same id.
        state->nameText = QStringLiteral("New name");
        state->remarkText = QStringLiteral("  trimmed  ");
        ASSERT_TRUE(QCoro::waitFor(state->startSave())) << toasts.texts.join(", ").toStdString();
        const Json sent = requestsOf("saving/submit").last()["form"];
        // The same id makes the server change the plan instead of adding another.
        EXPECT_EQ(sent.value("did", std::string()), plan.planid.toStdString());
        EXPECT_EQ(sent.value("remark", std::string()), "trimmed");
        EXPECT_EQ(sent.value("color", std::string()), "8c62d1");
        EXPECT_EQ(sentRule(requestsOf("saving/submit").last()), c.sent->toJson());
        const SavingPlanDao::Ptr stored = SavingPlanDao().findById(SqlValue(plan.planid));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->name, QStringLiteral("New name"));
        // Unlike a new plan, an edit notifies two places: the plan's detail page, once, and the
        // home list.
        EXPECT_EQ(detail, 1);
        EXPECT_EQ(events, QStringList{"home"});
    }

    // A start moved to another day is that day's midnight.
    const SavingPlan plan = serverPlan(SavingsMode::weekly52, std::make_shared<DepositRule52Week>(1, 1, start + 9 * 3600));
    const auto state = form(SavingsMode::weekly52, plan);
    // The stored rule starts at 9:00 on 31 January and the new date is given at 15:00. Neither
    // hour may survive in the rule that is sent.
    state->startDate = QDateTime(QDate(2024, 2, 3), QTime(15, 0));
    ASSERT_TRUE(QCoro::waitFor(state->startSave()));
    EXPECT_EQ(sentRule(requestsOf("saving/submit").last())["start"], savingAt(2024, 2, 3));
}

// Uses one form throughout, since the point is that it can be saved again after each failure
// without typing anything anew.
TEST_F(SavingPlanSubmitTest, FailedAndRepeatedSavesKeepTheInput) {
    // Refused by the server: the flag clears, nothing is stored.
    const auto state = form(SavingsMode::weekly52);
    int redraws = 0;
    state->onChanged = [&redraws] { ++redraws; };
    state->nameText = QStringLiteral("Car");
    failPath("saving/submit");
    EXPECT_FALSE(QCoro::waitFor(state->startSave()));
    EXPECT_FALSE(state->saving());
    // One redraw when the flag is set and one when it is cleared, so the page can enable its
    // button again.
    EXPECT_EQ(redraws, 2);
    EXPECT_TRUE(SavingPlanDao().listAllPlans(kSavingTestUser).isEmpty());
    EXPECT_EQ(state->nameText, QStringLiteral("Car"));

    // A 200 without a plan: the same.
    ASSERT_TRUE(_server->script({{"path", "saving/submit"}, {"ec", 200}, {"data", nullptr}, {"times", 1}}));
    EXPECT_FALSE(QCoro::waitFor(state->startSave()));
    EXPECT_FALSE(state->saving());
    EXPECT_TRUE(SavingPlanDao().listAllPlans(kSavingTestUser).isEmpty());
    EXPECT_TRUE(events.isEmpty());

    // A second save while the first is out sends nothing.
    ASSERT_TRUE(_server->script({{"path", "saving/submit"}, {"delay_ms", 300}, {"times", 1}}));
    auto first = state->startSave();
    // The second save must not start before the first has set its flag, which is the thing that
    // turns it away.
    EXPECT_TRUE(runEventsUntil([&state] { return state->saving(); }));
    EXPECT_FALSE(QCoro::waitFor(state->startSave()));
    // The task can be moved but not copied, so it is handed over to be awaited.
    EXPECT_TRUE(QCoro::waitFor(std::move(first)));
    // The refused request, the one answered without a plan and the delayed one make three; the
    // save that was turned away adds none.
    EXPECT_EQ(requestsOf("saving/submit").size(), 3);
    EXPECT_EQ(SavingPlanDao().listAllPlans(kSavingTestUser).size(), 1);
}

// The server has accepted the plan by the time its reply arrives, so it must reach the table and
// the home list even though the page has closed in the meantime.
TEST_F(SavingPlanSubmitTest, APlanMadeAfterTheFormWentIsStoredAllTheSame) {
    ASSERT_TRUE(_server->script({{"path", "saving/submit"}, {"delay_ms", 200}, {"times", 1}}));
    // Not const, unlike in the other tests, because the form is destroyed before its save ends.
    auto state = form(SavingsMode::daily365);
    state->nameText = QStringLiteral("Every day");
    auto save = state->startSave();
    // Waits until the save is under way, so that the form goes away while the reply is outstanding
    // and not before the checks have run.
    ASSERT_TRUE(runEventsUntil([&state] { return state->saving(); }));
    // From here on the coroutine has to finish without the form: touching a member of it after the
    // reply would read freed memory.
    state.reset();  // the page closed
    EXPECT_TRUE(QCoro::waitFor(std::move(save)));
    ASSERT_EQ(SavingPlanDao().listAllPlans(kSavingTestUser).size(), 1);
    EXPECT_EQ(events, QStringList{"home"});
}

}  // namespace
