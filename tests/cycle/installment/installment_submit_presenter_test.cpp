// The add wizard's rules and its save against zelto-server: the checks in
// order, what each step writes, the split tips, and the submitted plan
// with the stored rows and the events.
#include "cycle/installment/installment_submit_presenter_impl.h"

#include "database/bill_dao.h"
#include "installment_test_support.h"

namespace {

using namespace insttest;

// Adds nothing to the shared fixture; the separate class only gives these tests a suite name of
// their own, with the fixture's suite setup and teardown run around them.
class InstallmentSubmitPresenterTest : public InstallmentServerTest {};

// The id is that of the card which the fixture's SetUp posts to the server, so a plan charged to
// it names an account the server knows.
Asset instSubmitCard() {
    Asset card;
    card.assetId = kInstCard;
    card.name = QStringLiteral("Card");
    card.type = Asset::kTypeCredit;
    return card;
}

TEST_F(InstallmentSubmitPresenterTest, StepsCheckInOrderAndWriteThePlan) {
    Installment plan = Installment::newInstance();
    // The name is trimmed before it is tested, so three spaces count as no name even though the
    // account is valid.
    EXPECT_EQ(InstallmentSubmitPresenterImpl::applyStep1(plan, QStringLiteral("   "), instSubmitCard()),
              QStringLiteral("Please enter a name"));
    EXPECT_EQ(InstallmentSubmitPresenterImpl::applyStep1(plan, QStringLiteral("Phone"), std::nullopt),
              QStringLiteral("Please choose the account to charge"));
    // Step 1 writes only after both checks have passed: the call before had a good name but no
    // account, and the name was not kept.
    EXPECT_FALSE(plan.name);
    EXPECT_FALSE(InstallmentSubmitPresenterImpl::applyStep1(plan, QStringLiteral("  Phone "), instSubmitCard()));
    EXPECT_EQ(plan.name, QStringLiteral("Phone"));
    EXPECT_EQ(plan.assetid, kInstCard);
    EXPECT_EQ(InstallmentSubmitPresenterImpl::startRemark(plan), QStringLiteral("Phone"));

    Category category;
    category.id = 31;
    category.name = QStringLiteral("Digital");
    InstallmentSubmitPresenterImpl::applyStep2(plan, category, QStringLiteral(" new phone "), 3, {}, {});
    EXPECT_EQ(plan.data->cateid, 31);
    EXPECT_EQ(plan.data->remark, QStringLiteral(" new phone "));
    EXPECT_EQ(plan.data->billflag, 3);
    EXPECT_FALSE(plan.data->tags);    // never an empty list
    EXPECT_FALSE(plan.data->images);
    Tag tag;
    tag.id = QStringLiteral("t9");
    // Running the step again replaces what it wrote before, and lists that hold something are now
    // written as they are.
    InstallmentSubmitPresenterImpl::applyStep2(plan, category, QString(), 0, {tag}, {QStringLiteral("img/1.jpg")});
    EXPECT_EQ(plan.data->tags, QStringList{QStringLiteral("t9")});
    EXPECT_EQ(plan.data->images, QStringList{QStringLiteral("img/1.jpg")});
    // Once step 2 has written a remark, the remark decides. An empty one gives an empty text, and
    // the plan's name is no longer used as it was after step 1.
    EXPECT_EQ(InstallmentSubmitPresenterImpl::startRemark(plan), QString());

    // Step 3's checks, in order; each refusal leaves what the later checks write.
    const QDate today(2024, 3, 15);
    // Periods start on 31 January and today is 15 March, so the January and February periods have
    // come due and that of 31 March has not. This gives the count of 2 in the passing case.
    const QDateTime start(QDate(2024, 1, 31), QTime(9, 30));
    // Each refused row fails at one check while the values before it are good, which fixes the
    // order start, principal, periods. Zero is refused like an empty field. The last row also
    // shows that spaces around the numbers are ignored.
    const struct {
        std::optional<QDateTime> start;
        const char* principal;
        const char* periods;
        const char* interest;
        const char* refusal;  // nullptr: passes
    } cases[] = {
        {std::nullopt, "", "", "", "Please Select Start Date"},
        {start, "", "12", "", "Please enter the installment total"},
        {start, "0", "12", "", "Please enter the installment total"},
        {start, "100", "", "", "Please enter the number of periods"},
        {start, "100", "0", "", "Please enter the number of periods"},
        {start, " 100 ", " 3 ", "-5", nullptr},
    };
    for (const auto& c : cases) {
        // Every case works on its own copy, because a passing check writes into the plan and would
        // otherwise change where the next case starts.
        Installment checked = plan;
        const auto refusal = InstallmentSubmitPresenterImpl::preCheck(
            checked, {c.start, QString::fromUtf8(c.principal), QString::fromUtf8(c.periods), QString::fromUtf8(c.interest)},
            today);
        if (c.refusal) {
            EXPECT_EQ(refusal, QString::fromUtf8(c.refusal)) << c.principal << "/" << c.periods;
            // The period count keeps its initial 0 under each refusal, including the one about the
            // periods themselves.
            EXPECT_EQ(checked.totalCount, 0);
        } else {
            EXPECT_FALSE(refusal);
            EXPECT_EQ(checked.totalMoney, 100);
            EXPECT_EQ(checked.totalCount, 3);
            EXPECT_EQ(checked.startInSec, start.toSecsSinceEpoch());
            EXPECT_EQ(checked.count, 2);
            EXPECT_EQ(checked.totalFee, 0);  // a negative interest changes nothing
        }
    }
    // A start older than the plan counts no more than its periods.
    EXPECT_EQ(InstallmentSubmitPresenterImpl::executedCount(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), today, 12), 12);
    // Without a start date nothing can have come due, so the count is 0.
    EXPECT_EQ(InstallmentSubmitPresenterImpl::executedCount(std::nullopt, today, 12), 0);
}

TEST_F(InstallmentSubmitPresenterTest, TipsWordTheSplit) {
    Installment plan = Installment::newInstance();
    // The plan is captured by reference, so the split types set further down take effect in the
    // next call. The pair holds the principal's text first and the interest's second.
    const auto tips = [&plan](const char* principal, const char* periods, const char* interest) {
        const InstallmentSubmitPresenterImpl::Amounts amounts{std::nullopt, QString::fromLatin1(principal),
                                                              QString::fromLatin1(periods), QString::fromLatin1(interest)};
        return std::make_pair(InstallmentSubmitPresenterImpl::moneyTips(plan, amounts),
                              InstallmentSubmitPresenterImpl::feeTips(plan, amounts));
    };
    // 100 over 6 is 16.666…, cut down to 16.66 for the later periods. Five of them make 83.30, so
    // the first takes the remaining 16.70.
    EXPECT_EQ(tips("100", "6", "").first,
              QStringLiteral("Principal Deducted in First Installment 16.70 , and then principal deducted in each "
                             "subsequent period 16.66"));
    // 100 divides evenly by 4, so no period differs and a single amount is worded.
    EXPECT_EQ(tips("100", "4", "").first, QStringLiteral("Principal Deducted Each Period 25.00"));
    // A missing principal, period count or interest leaves the text that depends on it empty, not
    // an error message.
    EXPECT_EQ(tips("", "4", "").first, QString());
    EXPECT_EQ(tips("100", "", "10").second, QString());
    EXPECT_EQ(tips("100", "6", "").second, QString());
    // The interest follows the same split: 2 x 3.33 = 6.66, which leaves 3.34 for the first
    // period.
    EXPECT_EQ(tips("100", "3", "10").second,
              QStringLiteral("Interest Deducted in First Installment 3.34 , and then interest deducted in each "
                             "subsequent period 3.33"));
    // With this type the period amount is rounded instead of cut, and the last period evens it
    // out: 5 x 16.67 = 83.35, leaving 16.65.
    plan.data->lefttype = QStringLiteral("rnd");
    EXPECT_EQ(tips("100", "6", "").first,
              QStringLiteral("Principal Deducted in Each Period 16.67 , and principal deducted in the last installment 16.65"));
    // The whole interest falls in one period here, so the 10 is not divided by the 3 periods.
    plan.data->feetype = QStringLiteral("last");
    EXPECT_EQ(tips("100", "3", "10").second,
              QStringLiteral("Interest Deducted from Last Installment, and no interest in other periods 10.00"));
    plan.data->feetype = QStringLiteral("first");
    EXPECT_EQ(tips("100", "3", "10").second,
              QStringLiteral("Interest Deducted from First Installment 10.00 , and then no interest in each subsequent period"));
    // A type code that the label function does not know gives dashes instead of an empty label.
    EXPECT_EQ(InstallmentSubmitPresenterImpl::leftTypeLabel(QStringLiteral("odd")), QStringLiteral("--"));
    EXPECT_EQ(InstallmentSubmitPresenterImpl::feeTypeLabel(QStringLiteral("ave")),
              QStringLiteral("Average Monthly Amortization"));
}

TEST_F(InstallmentSubmitPresenterTest, SaveSendsThePlanStoresTheReplyAndThenTellsTheList) {
    Installment plan = Installment::newInstance();
    InstallmentSubmitPresenterImpl::applyStep1(plan, QStringLiteral("Phone"), instSubmitCard());
    // This call also fills in the start, the totals and the count of 2 that the save sends, so it
    // has to come before save.
    ASSERT_FALSE(InstallmentSubmitPresenterImpl::preCheck(
        plan, {QDateTime(QDate(2024, 1, 31), QTime(9, 30)), QStringLiteral("100"), QStringLiteral("3"), QStringLiteral("10")},
        QDate(2024, 3, 15)));
    InstallmentSubmitPresenterImpl::applyDebt(plan, false, true);
    EXPECT_EQ(plan.inCount, 0);
    EXPECT_FALSE(plan.data->feeincount);  // the fee counts only with the plan

    // A refusal stores nothing and sends no event.
    failPath("installment/submit", 400);
    // The failure is set for one request only, so the second save below reaches the server without
    // anything being reset.
    EXPECT_FALSE(QCoro::waitFor(InstallmentSubmitPresenterImpl::save(plan)));
    EXPECT_TRUE(InstallmentDao().listAll().isEmpty());
    EXPECT_TRUE(events.isEmpty());

    InstallmentSubmitPresenterImpl::applyDebt(plan, true, true);
    EXPECT_EQ(plan.data->feeincount, 1);
    EXPECT_TRUE(QCoro::waitFor(InstallmentSubmitPresenterImpl::save(plan)));
    // The plan went out in its JSON form's order.
    const Json form = requestsOf("installment/submit").last()["form"];
    // The plan travels as JSON text inside the form field v, so it is parsed a second time. A
    // missing v parses as null and yields no keys.
    const Json sent = Json::parse(form.value("v", std::string("null")));
    QStringList keys;
    // The keys are compared as an ordered list, so a Json type that sorted them would fail here.
    for (const auto& item : sent.items()) keys << QString::fromStdString(item.key());
    EXPECT_EQ(keys.join(QLatin1Char(',')),
              QStringLiteral("id,name,userid,assetid,type,starttime,updatetime,createtime,totalcount,count,totalmoney,"
                             "totalfee,money,fee,status,packid,incount,data"));
    EXPECT_EQ(sent["count"], 2);
    EXPECT_EQ(sent["incount"], 1);
    EXPECT_EQ(sent["data"]["feeincount"], 1);
    EXPECT_TRUE(sent["id"].is_null());
    // The reply's plan and its two due bills are stored, then the events go.
    const InstallmentDao::List stored = InstallmentDao().listAll();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first()->count, 2);
    // The principal still owed, 100 - 33.34 - 33.33 = 33.33. It is compared without a tolerance,
    // so the stored value must be the very double of the literal.
    EXPECT_EQ(stored.first()->money, 33.33);  // 33.34 and 33.33 are paid
    EXPECT_EQ(BillDao().listByPackId(kInstTestUser, *stored.first()->packId).size(), 2);
    EXPECT_EQ(events, (QStringList{"asset.refresh_force", "bill.main_refresh_local", "install_refresh_loc"}));

    // A plan that starts later brings no bills: only the list is told.
    events.clear();
    Installment later = plan;
    later.startInSec = instSecs(2024, 6, 1);
    // The count is set by hand because preCheck is not run on this copy; on 15 March no period of
    // a plan starting on 1 June is due.
    later.count = 0;
    EXPECT_TRUE(QCoro::waitFor(InstallmentSubmitPresenterImpl::save(later)));
    EXPECT_EQ(events, QStringList{"install_refresh_loc"});
}

}  // namespace
