// Reply parsers of installment, repeat-task and reimbursement submits.
#include <gtest/gtest.h>

#include "bean/json_utils.h"
#include "support/json_text.h"
#include "core/network/parser/baoxiao_result.h"
#include "core/network/parser/installment_submit_bean.h"
#include "core/network/parser/repeat_task_submit_bean.h"
#include "support/qt_printers.h"

namespace {

using json_utils::Json;

// The 19-digit id lies beyond 2^53, where a double no longer holds every integer. The equality
// check on it below fails if the number passes through floating point on its way.
const char* kBill = R"({"id":1700000000000000011,"type":0,"status":1,"time":1700000000,"userid":"u1","money":5})";

TEST(SubmitParsers, InstallmentAndTask) {
    InstallmentSubmitParser ip;
    // The second item has a text id and nothing else. It is dropped and the read still succeeds,
    // which is why one bill is expected from two items.
    const std::string both = std::string(R"({"install":{"id":1700000000000123456,"status":1},"bills":[)") + kBill +
                             R"(,{"id":"x"}]})";
    auto r = ip.parse(Json::parse(both));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value->install->dataId, 1700000000000123456LL);
    ASSERT_EQ(r.value->bills->size(), 1);
    EXPECT_EQ(r.value->bills->at(0).id, 1700000000000000011LL);

    // An empty map is a good read with both members unset, while a plan that is present but
    // incomplete fails the whole reply.
    r = ip.parse(J("{}"));
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.value->install);
    EXPECT_FALSE(r.value->bills);
    EXPECT_FALSE(ip.parse(J(R"({"install":{"id":1}})")).ok());  // plan without status

    RepeatTaskSubmitParser tp;
    const auto t = tp.parse(J(R"({"task":{"id":7,"type":1},"bills":[]})"));
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t.value->task->taskId, 7);
    EXPECT_TRUE(t.value->bills->isEmpty());
    // A member of the wrong kind fails the read: the text "1" is not taken for the number 1, and a
    // map is not taken for a list of bills.
    EXPECT_FALSE(tp.parse(J(R"({"task":{"id":7,"type":"1"}})")).ok());
    EXPECT_FALSE(tp.parse(J(R"({"bills":{}})")).ok());
}

TEST(SubmitParsers, Reimbursement) {
    BaoxiaoResultParser p;
    // A default Json is null, which reads as success without a value.
    EXPECT_TRUE(p.parse(Json()).ok());
    EXPECT_FALSE(p.parse(Json()).value);

    auto r = p.parse(J(R"({"asset":{"id":1700000000000654321,"userid":"u1","name":"Cash","icon":"i","money":12.5,)"
                       R"("incount":1,"type":1,"stype":12}})"));
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE(r.value->asset);
    EXPECT_EQ(r.value->asset->assetId, 1700000000000654321LL);
    EXPECT_EQ(r.value->asset->name, QStringLiteral("Cash"));
    EXPECT_DOUBLE_EQ(r.value->asset->money, 12.5);
    EXPECT_TRUE(r.value->bills.isEmpty());

    // This result holds its bills as a plain list, so a reply without them gives an empty list,
    // not an unset one.
    r = p.parse(Json::parse(std::string(R"({"bills":[)") + kBill + "]}"));
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.value->asset);
    EXPECT_EQ(r.value->bills.size(), 1);

    EXPECT_FALSE(p.parse(J(R"({"asset":{"id":"1"}})")).ok());
    EXPECT_FALSE(p.parse(J(R"({"asset":{"name":"Cash"}})")).ok());
}

}  // namespace
