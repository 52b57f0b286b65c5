// Saving plans, their deposit rules and deposits.
#include <gtest/gtest.h>

#include "bean/json_utils.h"
#include "support/json_text.h"
#include "bean/saving_plan.h"
#include "support/qt_printers.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

// Reads saving plans and deposits from JSON and checks what the readers fill in, refuse and write
// back. The plan's mode picks the type of its rule, and the modes of fixed length override the
// period they are given. Most cases start from planWith, a plan that reads cleanly once its mode
// and rule fit, and then change or erase one key. The outcomes must stay apart: a plan, an empty
// optional for a plan that cannot be identified, and JsonReadError naming the key that failed.
// Deposits are read with a plan but appear in neither of its written forms.
Json planWith(const char* mode, const Json& rule) {
    Json m = J(R"({"planid":"p1","userid":"u1","name":"Trip","createtime":1700000000})");
    m["mode"] = mode;
    m["rule"] = rule;
    return m;
}

TEST(SavingPlan, RuleOfEachMode) {
    struct Case {
        const char* mode;
        const char* rule;      // as given to the reader
        const char* written;   // the rule's JSON form afterwards
    };
    // The written form shows what the mode decides: fixedAmount12 given period 99 and "day" writes
    // 12 and "month", and weekly52 given 10 writes 52. Amounts are doubles, so 100 comes back as
    // 100.0, while start and period stay integers.
    const Case cases[] = {
        {"fixedAmount", R"({"amount":100,"start":1700000000,"period":6,"frequency":"week"})",
         R"({"amount":100.0,"start":1700000000,"period":6,"frequency":"week"})"},
        {"fixedAmount12", R"({"amount":50.5,"start":1,"period":99,"frequency":"day"})",
         R"({"amount":50.5,"start":1,"period":12,"frequency":"month"})"},
        {"fixedAmount36", R"({"amount":50,"start":1})", R"({"amount":50.0,"start":1,"period":36,"frequency":"month"})"},
        {"daily365", R"({})", R"({"initialAmount":0.0,"increment":0.0,"period":365,"start":0})"},
        {"weekly52", R"({"initialAmount":1,"increment":1,"start":1700000000,"period":10})",
         R"({"initialAmount":1.0,"increment":1.0,"period":52,"start":1700000000})"},
        {"reverseWeekly52", R"({"initialAmount":52,"increment":1,"start":2})",
         R"({"initialAmount":52.0,"increment":1.0,"period":52,"start":2})"},
        {"random", R"({"min":1,"max":9.5})", R"({"min":1.0,"max":9.5})"},
        {"custom", R"({"total":1000})", R"({"total":1000.0,"start":0,"end":null})"},
        {"custom", R"({"total":1000,"start":5,"end":9})", R"({"total":1000.0,"start":5,"end":9})"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.mode) + " " + k.rule);
        // The second form is a string value holding the same text, as a stored row has it; both
        // must lead to one written rule.
        for (const Json& rule : {J(k.rule), Json(k.rule)}) {  // a map or its JSON text
            const std::optional<SavingPlan> p = SavingPlan::fromJson(planWith(k.mode, rule));
            ASSERT_TRUE(p);
            EXPECT_EQ(savingsModeName(p->mode), QString::fromUtf8(k.mode));
            ASSERT_TRUE(p->rule);
            EXPECT_EQ(p->rule->toJson().dump(), k.written);
        }
    }
    // The nested text contains a real line break and indentation, which must not disturb the read.
    const auto weekly = SavingPlan::fromJson(planWith("weekly52", Json(R"({"initialAmount":1,"increment":1,
        "start":3,"period":10})")));
    // A cast to a reference throws on the wrong type, so a wrong rule fails here and its period is
    // never read.
    EXPECT_EQ(dynamic_cast<const DepositRule52Week&>(*weekly->rule).period, 52);
    // weekly52 and reverseWeekly52 write the same keys, so only the type tells them apart. The
    // temporary plan owns the rule, so the raw pointer is good for this one statement.
    EXPECT_TRUE(dynamic_cast<const DepositRule52WeekReverse*>(
        SavingPlan::fromJson(planWith("reverseWeekly52", J(R"({"initialAmount":1,"increment":1,"start":3})")))
            ->rule.get()));
}

TEST(SavingPlan, NoPlanAndBrokenPlans) {
    const Json rule = J(R"({"min":1,"max":2})");
    Json noRule = planWith("random", rule);
    noRule.erase("rule");
    // An unknown mode, or a rule that is missing, null, blank or an empty list, gives no plan and
    // no error. Callers therefore have to check the optional even when nothing was thrown.
    const Json none[] = {
        Json(), planWith("monthly", rule), planWith("random", J("[]")), planWith("random", Json()),
        planWith("random", Json("  ")), noRule, [&] {
            Json m = planWith("random", rule);
            m["mode"] = 6;  // the index is not the name
            return m;
        }(),
    };
    for (const Json& m : none) {
        SCOPED_TRACE(m.dump());
        EXPECT_FALSE(SavingPlan::fromJson(m));
    }

    struct Broken {
        Json map;
        const char* key;
    };
    // Both helpers copy a plan that reads well and touch a single key, so the reported key can
    // come from that change alone.
    auto without = [&](const char* key) {
        Json m = planWith("random", rule);
        m.erase(key);
        return m;
    };
    auto with = [&](const char* key, const Json& value) {
        Json m = planWith("random", rule);
        m[key] = value;
        return m;
    };
    // A failure inside the rule is reported as "rule", whichever inner key was at fault, while a
    // deposit passes on its own key: the one without a time gives "time". An empty list in place
    // of the whole plan is an error, although an empty list as the rule is not.
    const Broken broken[] = {
        {without("name"), "name"},
        {without("createtime"), "createtime"},
        {with("planid", 5), "planid"},
        {with("sort", "1"), "sort"},
        {with("transactions", J("{}")), "transactions"},
        {with("transactions", J(R"([{"planid":"p1","userid":"u1"}])")), "time"},
        {planWith("random", J(R"({"min":1})")), "rule"},
        {planWith("fixedAmount", J(R"({"amount":1,"start":1,"period":2})")), "rule"},
        {planWith("random", Json("{not json")), "rule"},
        {planWith("random", J("[1]")), "rule"},
        {J("[]"), "saving plan"},
    };
    for (const Broken& k : broken) {
        SCOPED_TRACE(k.map.dump());
        try {
            SavingPlan::fromJson(k.map);
            ADD_FAILURE() << "read a broken plan";
        } catch (const JsonReadError& e) {
            EXPECT_EQ(e.key(), QString::fromUtf8(k.key)) << e.what();
        }
    }
}

TEST(SavingPlan, DefaultsAndBothWrittenForms) {
    // The list has three entries, but the null one is skipped, which leaves two deposits.
    Json m = J(R"({"name":"Trip","createtime":10,"mode":"random","rule":{"min":1,"max":2},
        "transactions":[null,{"transid":"t1","planid":"p1","userid":"u1","amount":"12.5","time":20,"billid":1700000000000123456},
                        {"planid":"p1","userid":"u1","amount":"abc","time":21}]})");
    const SavingPlan p = *SavingPlan::fromJson(m);
    // A missing planid reads as an empty text, while the number 5 in its place was an error above.
    // Qt compares a null and an empty QString as equal, so this accepts either.
    EXPECT_EQ(p.planid, QString());
    EXPECT_EQ(p.userid, QString());
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.sort, 0);
    EXPECT_EQ(p.updateTime, 0);
    EXPECT_EQ(p.savedAmount, 0);
    ASSERT_EQ(p.transactions.size(), 2);
    // Deposit amounts are lenient like those of repeat tasks: "12.5" is converted and "abc"
    // becomes 0.
    EXPECT_EQ(p.transactions[0].amount, 12.5);
    EXPECT_EQ(p.transactions[0].billid, 1700000000000123456LL);
    EXPECT_EQ(p.transactions[1].amount, 0);
    EXPECT_FALSE(p.transactions[1].transid);
    EXPECT_FALSE(p.transactions[1].billid);

    EXPECT_EQ(p.toJson().dump(),
              R"({"planid":"","userid":"","name":"Trip","mode":"random","rule":{"min":1.0,"max":2.0},)"
              R"("currency":null,"remark":null,"icon":null,"color":null,"status":1,"createtime":10,)"
              R"("updatetime":0,"sort":0})");
    const Json row = p.toDbJson();
    // The row keeps the rule as a text, already normalized: the 1 and 2 that were read are stored
    // as 1.0 and 2.0.
    EXPECT_EQ(row["rule"], Json(R"({"min":1.0,"max":2.0})"));
    // The row reads back to the same plan.
    EXPECT_EQ(SavingPlan::fromJson(row)->toJson(), p.toJson());
    // Going through the map form first must give the same row, so neither form may hold something
    // the other loses.
    EXPECT_EQ(SavingPlan::fromJson(p.toJson())->toDbJson(), row);

    // This plan is already in the shape toJson writes, with an explicit null end and no deposits,
    // so the round trip must change nothing.
    const Json full = J(R"({"planid":"p9","userid":"u1","name":"Car","mode":"custom",
        "rule":{"total":5000.0,"start":3,"end":null},"currency":"USD","remark":"r","icon":"🚗","color":"3366CC",
        "status":2,"createtime":10,"updatetime":11,"sort":4})");
    EXPECT_EQ(SavingPlan::fromJson(full)->toJson(), full);
}

TEST(SavingTransaction, ReaderAndRow) {
    EXPECT_FALSE(SavingTransaction::fromJson(Json()));
    const Json full = J(R"({"transid":"t1","planid":"p1","userid":"u1","amount":12.5,"time":20,"remark":"x",
        "billid":1700000000000123456})");
    EXPECT_EQ(SavingTransaction::fromJson(full)->toJson(), full);
    // Only the three required fields are given. The amount falls back to 0, and the other fields
    // are written as null, not left out.
    const SavingTransaction bare = *SavingTransaction::fromJson(J(R"({"planid":"p1","userid":"u1","time":20})"));
    EXPECT_EQ(bare.amount, 0);
    EXPECT_EQ(bare.toJson().dump(),
              R"({"transid":null,"planid":"p1","userid":"u1","amount":0.0,"time":20,"remark":null,"billid":null})");

    // A deposit needs planid, userid and time, even though a plan itself may lack planid and
    // userid. Ids are not converted either: billid must be a number and transid a text.
    const char* broken[] = {
        R"({"userid":"u1","time":20})",
        R"({"planid":"p1","time":20})",
        R"({"planid":"p1","userid":"u1"})",
        R"({"planid":"p1","userid":"u1","time":20,"billid":"5"})",
        R"({"planid":"p1","userid":"u1","time":20,"transid":5})",
    };
    for (const char* map : broken) {
        SCOPED_TRACE(map);
        EXPECT_THROW(SavingTransaction::fromJson(J(map)), JsonReadError);
    }
}

}  // namespace
