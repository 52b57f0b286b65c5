// The extra data of a bill and the lenient readers the records share.
#include <gtest/gtest.h>

#include "bean/bill_extra.h"
#include "support/json_text.h"
#include "bean/json_utils.h"
#include "support/qt_printers.h"
#include "utils/logger.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

// Pins how the extra data of a bill is read, written and queried. The number readers return the
// caller's fallback for values they can't use, while the stricter readers throw JsonReadError.
// fromJson fills the fields, the refund and reimbursement queries answer from them, and toJson
// leaves out parts that do not count, so the written form is checked too. Log capture is shared
// state, which this first test switches on and has to switch off again.
TEST(BillExtraParse, AsIntAndAsDouble) {
    logger::captureForTests(true);
    struct IntCase {
        const char* value;
        qint64 expected;
    };
    // A real number is cut toward zero, so -7.9 gives -7, but the text "1.5" is not an integer and
    // falls back. 1e30 does not fit into 64 bits and falls back as well. The fallback 99 equals no
    // readable value in the table, so the two outcomes can't be confused.
    const IntCase ints[] = {
        {"12", 12},
        {"-3", -3},
        {R"("12")", 12},
        {R"(" 42 ")", 42},
        {R"("1700000000000123456")", 1700000000000123456LL},
        {"7.9", 7},
        {"-7.9", -7},
        {"null", 99},
        {R"("x")", 99},
        {R"("1.5")", 99},
        {R"("")", 99},
        {"true", 99},
        {"[1]", 99},
        {"1e30", 99},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(BillExtra::parseAsInt(J(c.value), 99), c.expected);
    }
    struct DoubleCase {
        const char* value;
        double expected;
    };
    // The texts "nan" and "inf" fall back like junk, which keeps non-finite values out of later
    // sums.
    const DoubleCase doubles[] = {
        {"1.25", 1.25}, {"3", 3.0}, {R"("1.5")", 1.5}, {R"("-0.1")", -0.1}, {"null", -1},
        {R"("x")", -1}, {R"("nan")", -1}, {R"("inf")", -1}, {"false", -1}, {"{}", -1},
    };
    for (const DoubleCase& c : doubles) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(BillExtra::parseAsDouble(J(c.value), -1), c.expected);
    }
    // Unreadable values are logged, not silently dropped.
    EXPECT_FALSE(logger::capturedLines().isEmpty());
    logger::captureForTests(false);
}

TEST(BillExtraParse, ImagesAndTags) {
    struct Case {
        const char* map;
        std::optional<QStringList> expected;
    };
    // An absent key gives no list, while a present null or a value of the wrong shape gives an
    // empty one. Null items are skipped, and a list may also arrive as JSON text.
    const Case images[] = {
        {"{}", std::nullopt},
        {R"({"images":null})", QStringList()},
        {R"({"images":["a","b"]})", QStringList{"a", "b"}},
        {R"({"images":"[\"a\",\"b\"]"})", QStringList{"a", "b"}},
        {R"({"images":[null,"a"]})", QStringList{"a"}},
        {R"({"images":{"a":1}})", QStringList()},
        {R"({"images":"{}"})", QStringList()},
    };
    for (const Case& c : images) {
        SCOPED_TRACE(c.map);
        EXPECT_EQ(BillExtra::parseJsonImages(J(c.map)), c.expected);
    }
    // A number inside the list is an error, although a wrong container above is tolerated.
    EXPECT_THROW(BillExtra::parseJsonImages(J(R"({"images":["a",2]})")), JsonReadError);

    // Tags are read more leniently than images: the number 3 is skipped along with the null, and
    // plain text counts as no tags.
    EXPECT_EQ(BillExtra::parseJsonTags(J(R"({"tags":["t1",3,"t2",null]})")), (QStringList{"t1", "t2"}));
    EXPECT_EQ(BillExtra::parseJsonTags(J(R"({"tags":"t1"})")), std::nullopt);
    EXPECT_EQ(BillExtra::parseJsonTags(J("{}")), std::nullopt);
}

TEST(BillExtraJson, DefaultWritesOnlyTheFixedKeys) {
    // Most optional parts are left out when unset, but tags is written as null. The -1.0 is the
    // unset reimbursed amount, distinct from a real 0.
    EXPECT_EQ(BillExtra().toJson().dump(), R"({"baoxiaoed":0,"baoxiaotime":0,"baoxiaov":-1.0,"transfee":0.0,"tags":null})");
}

TEST(BillExtraJson, FullRoundTripInKeyOrder) {
    // The keys of rfds are deliberately not in ascending order, so the comparisons below also show
    // that the map keeps the order it was read in.
    const Json map = J(R"({"baoxiaoed":1,"baoxiaotime":1700000000,"baoxiaov":12.5,"transfee":-2.0,
        "curr":{"ss":"USD","sv":1.5,"ts":"CNY","tv":10.8,"bs":null,"bv":0.0},
        "rfds":{"1700000000000123456":3.0,"12":1.25},
        "refundid":77,"refundv":4.0,"refundsid":88,"flag":3,
        "bxs":{"21":2.0},"bxsid":1700000000000999999,"tags":["t1","t2"]})");
    const BillExtra e = BillExtra::fromJson(map);
    ASSERT_TRUE(e.rfds);
    EXPECT_EQ(e.rfds->front().first, 1700000000000123456LL);
    EXPECT_EQ(e.bxsid, 1700000000000999999LL);
    EXPECT_EQ(e.toJson(), map);
    // The text comparison adds what comparing values may miss: key order, and whole amounts still
    // written as reals, such as 3.0.
    EXPECT_EQ(e.toJson().dump(), map.dump());
}

TEST(BillExtraJson, AbsentKeysAndWrittenBackForms) {
    const BillExtra e = BillExtra::fromJson(J("{}"));
    EXPECT_EQ(e.baoxiaov, -1);
    EXPECT_EQ(e.refundid, -1);
    EXPECT_EQ(e.refundv, 0.0);
    EXPECT_EQ(e.refundsid, -1);
    EXPECT_EQ(e.bxsid, 0);  // a new one holds -1; neither is written
    EXPECT_FALSE(e.curr);
    EXPECT_FALSE(e.tagIDs);

    // Map keys are texts of ids; two texts of one id keep the first.
    const BillExtra m = BillExtra::fromJson(J(R"({"rfds":{"11":1.0,"12":2.0,"011":9.0},"bxs":{},"tags":[]})"));
    ASSERT_TRUE(m.rfds);
    // "011" parses to 11, which is already taken, so its 9.0 is dropped and 1.0 stays.
    EXPECT_EQ(*m.rfds, (BillAmountMap{{11, 1.0}, {12, 2.0}}));
    // An empty map or tag list reads as none, so bxs disappears from the written form and tags
    // becomes null.
    EXPECT_FALSE(m.bxs);
    const Json written = m.toJson();
    EXPECT_EQ(written["rfds"], J(R"({"11":1.0,"12":2.0})"));
    EXPECT_FALSE(written.contains("bxs"));
    EXPECT_TRUE(written["tags"].is_null());

    // Amounts inside the maps are read strictly: the text "2" is not converted, unlike with
    // parseAsDouble.
    EXPECT_THROW(BillExtra::fromJson(J(R"({"bxs":{"1":"2"}})")), JsonReadError);
    EXPECT_THROW(BillExtra::fromJson(J(R"({"rfds":[1]})")), JsonReadError);
    EXPECT_THROW(BillExtra::fromJson(J("[]")), JsonReadError);
}

TEST(BillExtraRefund, LegacySingleRefundAndRefundMap) {
    struct Case {
        const char* map;
        bool hasRefunded;
        int count;
        QList<qint64> ids;
        double total;
    };
    // The legacy refund counts when both refundid and refundv are set and nonzero, and then it
    // hides the map: 5 with 3 beats the entry for 6. Otherwise the map decides. The last total
    // must be exactly 0.3, while a plain double sum of 0.1 and 0.2 gives 0.30000000000000004, so
    // the sum has to be rounded.
    const Case cases[] = {
        {"{}", false, 0, {}, 0},
        {R"({"refundid":5})", false, 0, {}, 0},
        {R"({"refundid":5,"rfds":{"6":1.5}})", true, 1, {6}, 1.5},
        {R"({"refundid":5,"refundv":0})", false, 0, {}, 0},
        {R"({"refundid":0,"refundv":3})", false, 0, {}, 0},
        {R"({"refundid":5,"refundv":3,"rfds":{"6":1.5}})", true, 1, {5}, 3},
        {R"({"rfds":{"6":0.1,"7":0.2}})", true, 2, {6, 7}, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        const BillExtra e = BillExtra::fromJson(J(c.map));
        EXPECT_EQ(e.hasRefunded(), c.hasRefunded);
        EXPECT_EQ(e.getRefundCount(), c.count);
        EXPECT_EQ(e.getRefundBillIds(), c.ids);
        EXPECT_EQ(e.getTotalRefundMoney(), c.total);
    }
    // refundid present without refundv: the legacy refund does not count and is not written.
    const Json written = BillExtra::fromJson(J(R"({"refundid":5})")).toJson();
    EXPECT_FALSE(written.contains("refundid"));
    EXPECT_FALSE(written.contains("refundv"));
}

TEST(BillExtraFlag, EveryBitOfTheMask) {
    struct Case {
        int flag, mask;
        bool expected;
    };
    // All bits of the mask must be set, not just one: 2 & 3 is 2, which differs from 3, so the
    // answer is false. An empty mask is met by every flag value here, even 0.
    const Case cases[] = {{3, 1, true}, {3, 2, true}, {3, 3, true}, {2, 3, false},
                          {2, 1, false}, {0, 0, true}, {0, 1, false}};
    for (const Case& c : cases) {
        BillExtra e;
        e.flag = c.flag;
        EXPECT_EQ(e.isHasFlag(c.mask), c.expected) << c.flag << " & " << c.mask;
    }
}

TEST(BillExtraBaoxiao, ReimbursementMap) {
    const BillExtra e = BillExtra::fromJson(J(R"({"bxs":{"31":5.0,"30":1.0}})"));
    EXPECT_TRUE(e.hasBaoXiaoEdV2());
    // The ids come in the order of the map, not sorted.
    EXPECT_EQ(e.getBaoxiaoEDBillIds(), (QList<qint64>{31, 30}));
    EXPECT_EQ(e.getBaoxiaoEDCount(), 2);
    const BillExtra none;
    EXPECT_FALSE(none.hasBaoXiaoEdV2());
    EXPECT_TRUE(none.getBaoxiaoEDBillIds().isEmpty());
    EXPECT_EQ(none.getBaoxiaoEDCount(), 0);
}

}  // namespace
