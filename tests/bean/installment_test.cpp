// Installment plans and their data.
#include <gtest/gtest.h>

#include "bean/installment.h"
#include "support/json_text.h"
#include "bean/json_utils.h"
#include "support/qt_printers.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

// The round trip compares text, so the keys must stand in the order toJson writes them and the
// amounts need their decimal, 1200.0 and not 1200. The three long ids exceed 2^53 and would show
// any detour through a double. The category "null" is a string, the written form of having no
// category.
const char* kFullPlan =
    R"({"id":1700000000000123456,"name":"Phone","userid":"u1","assetid":1700000000000654321,"type":1,)"
    R"("starttime":1700000000,"updatetime":1700000100,"createtime":1700000001,"totalcount":12,"count":3,)"
    R"("totalmoney":1200.0,"totalfee":36.5,"money":900.0,"fee":27.38,"status":1,"packid":1700000000000999999,)"
    R"("incount":1,"data":{"cateid":272,"remark":"note","images":["a.jpg"],"feetype":"ave","lefttype":"rndf",)"
    R"("category":"null","asset":"Card 1234","billflag":2,"feeincount":1,"prepay":null,"tags":["t1","t2"]}})";

TEST(Installment, RoundTripsBothFormsInKeyOrder) {
    const Json full = J(kFullPlan);
    const Installment p = *Installment::fromJson(full);
    EXPECT_EQ(p.dataId, 1700000000000123456LL);
    EXPECT_EQ(p.assetid, 1700000000000654321LL);
    EXPECT_EQ(p.packId, 1700000000000999999LL);
    ASSERT_TRUE(p.data);
    EXPECT_EQ(p.data->tags, QStringList({"t1", "t2"}));
    // Comparing the dumps checks the key order and the number format as well as the values.
    EXPECT_EQ(p.toJson().dump(), full.dump());

    // The row keeps the data as JSON text and reads back the same.
    const Json row = p.toDbJson();
    ASSERT_TRUE(row["data"].is_string());
    EXPECT_EQ(Installment::fromJson(row)->toJson().dump(), full.dump());

    // A category travels as JSON text in both forms.
    Installment withCate = p;
    Category c(QStringLiteral("Food"), 0);
    c.id = 272;
    withCate.data->category = c;
    const Json server = withCate.toJson();
    ASSERT_TRUE(server["data"]["category"].is_string());
    const Installment back = *Installment::fromJson(server);
    ASSERT_TRUE(back.data->category);
    EXPECT_EQ(back.data->category->name, QStringLiteral("Food"));
}

TEST(Installment, AbsentKeysReadAsNoneAndNullDataRow) {
    // Status alone is enough for a plan. Absent keys stay unset instead of taking defaults, and
    // without an inCount of 1 the plan's money counts as 0.
    const Installment p = *Installment::fromJson(J(R"({"status":1})"));
    EXPECT_FALSE(p.type);
    EXPECT_FALSE(p.inCount);
    EXPECT_FALSE(p.count);
    EXPECT_FALSE(p.totalCount);
    EXPECT_FALSE(p.data);
    EXPECT_EQ(p.getMoneyWithFee(), 0);

    // The text "null" is what a row without data holds, and an empty array also reads as no data.
    // Text that is not valid JSON is an error instead.
    EXPECT_FALSE(Installment::fromJson(J(R"({"status":1,"data":"null"})"))->data);
    EXPECT_FALSE(Installment::fromJson(J(R"({"status":1,"data":[]})"))->data);
    EXPECT_FALSE(Installment::fromJson(Json()));

    const Installment none;
    // The two forms write missing data differently: the row holds the text "null", the server form
    // a real JSON null.
    EXPECT_EQ(none.toDbJson()["data"], Json("null"));
    EXPECT_TRUE(none.toJson()["data"].is_null());
}

TEST(Installment, LenientAmountsStrictOtherValues) {
    // Amounts do not make a plan unreadable: numeric text is converted, and other text, null or a
    // boolean becomes 0.
    const Installment p = *Installment::fromJson(
        J(R"({"status":-1,"totalmoney":"1200.5","totalfee":"x","money":null,"fee":true})"));
    EXPECT_EQ(p.totalMoney, 1200.5);
    EXPECT_EQ(p.totalFee, 0);
    EXPECT_EQ(p.money, 0);
    EXPECT_EQ(p.fee, 0);

    // Outside the amounts a wrong type is refused, even where a conversion looks obvious, such as
    // the id "12" or the count 1.5. Data given as text or as an object is held to the same rule.
    const char* broken[] = {
        R"({})",                                   // no status
        R"({"status":null})",
        R"({"status":"1"})",
        R"({"status":1,"id":"12"})",
        R"({"status":1,"name":5})",
        R"({"status":1,"count":1.5})",
        R"({"status":1,"data":"{broken"})",
        R"({"status":1,"data":{"billflag":"2"}})",
        R"({"status":1,"data":{"feeincount":"1"}})",
        R"({"status":1,"data":{"remark":3}})",
        R"([1])",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Installment::fromJson(J(text)), JsonReadError);
    }
}

TEST(Installment, MoneyWithFee) {
    struct Case {
        std::optional<int> inCount;
        std::optional<int> feeincount;
        bool hasData;
        double expected;
    };
    // inCount decides first: unless it is 1 the result is 0, whatever the fee. The fee is added
    // only when data exists and its feeincount is 1, so 100 and 3.5 give 103.5 in just one row.
    const Case cases[] = {
        {1, std::nullopt, true, 100},
        {1, 1, true, 103.5},
        {1, 0, true, 100},
        {1, 1, false, 100},
        {0, 1, true, 0},
        {0, std::nullopt, true, 0},
        {std::nullopt, 1, true, 0},
    };
    for (const Case& k : cases) {
        Installment p;
        p.inCount = k.inCount;
        p.money = 100;
        p.fee = 3.5;
        if (k.hasData) {
            // data is optional and must be created before a field in it is set; the row without
            // data leaves it out on purpose.
            p.data.emplace();
            p.data->feeincount = k.feeincount;
        }
        EXPECT_EQ(p.getMoneyWithFee(), k.expected);
    }
    Installment cents;
    cents.money = 0.1;
    cents.fee = 0.2;
    cents.data.emplace();
    cents.data->setIsFeeInCount(true);
    // As doubles 0.1 + 0.2 is 0.30000000000000004, so this exact comparison holds only if the sum
    // is rounded. inCount is not set above, which shows that a default-built plan counts, unlike
    // one read from JSON without the key.
    EXPECT_EQ(cents.getMoneyWithFee(), 0.3);
}

TEST(Installment, NewInstanceAndFeeInCountFlag) {
    const Installment p = Installment::newInstance();
    // Fixes the complete starting state as text: a new plan already has a data object with its fee
    // and remainder types, and type, status and incount are 1.
    EXPECT_EQ(p.toJson().dump(),
              R"({"id":null,"name":null,"userid":null,"assetid":null,"type":1,"starttime":0,"updatetime":0,)"
              R"("createtime":0,"totalcount":0,"count":0,"totalmoney":0.0,"totalfee":0.0,"money":0.0,"fee":0.0,)"
              R"("status":1,"packid":null,"incount":1,"data":{"cateid":null,"remark":null,"images":null,)"
              R"("feetype":"ave","lefttype":"first","category":"null","asset":null,"billflag":0,)"
              R"("feeincount":null,"prepay":null,"tags":null}})");

    InstallmentData d;
    d.setIsFeeInCount(true);
    EXPECT_EQ(d.toJson()["feeincount"], Json(1));
    // Switching the flag off removes the value, so it is written as null and not as 0.
    d.setIsFeeInCount(false);
    EXPECT_TRUE(d.toJson()["feeincount"].is_null());

    // An absent and a null billflag both read as 0, while text is an error.
    EXPECT_EQ(InstallmentData::fromJson(J(R"({"remark":"x"})"))->billflag, 0);
    EXPECT_EQ(InstallmentData::fromJson(J(R"({"billflag":null})"))->billflag, 0);
    EXPECT_FALSE(InstallmentData::fromJson(Json()));
}

TEST(Installment, ListParserDropsBrokenItems) {
    InstallmentListParser parser;
    // The item with id 2 has no status and is left out; the parse still succeeds and the others
    // keep their order. This is more lenient than an import pack, where one broken bill fails the
    // whole read.
    const auto r = parser.parse(J(R"({"list":[{"id":1,"status":1},{"id":2},{"id":3,"status":-1}]})"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value->size(), 2);
    EXPECT_EQ(r.value->at(0).dataId, 1);
    EXPECT_EQ(r.value->at(1).dataId, 3);
    // A reply without its list is unreadable, not an empty list.
    const auto missing = parser.parse(J("{}"));
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(missing.value);
}

}  // namespace
