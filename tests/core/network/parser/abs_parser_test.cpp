// The parser base: the data-key rule, failed reads and list reading.
#include <gtest/gtest.h>

#include "bean/bill.h"
#include "support/json_text.h"
#include "bean/json_utils.h"
#include "core/network/parser/abs_list_parser.h"
#include "core/network/parser/abs_parser.h"
#include "support/qt_printers.h"
#include "utils/logger.h"

namespace {

using json_utils::Json;

// Gives the data it was handed, so the tests see what the rule picked.
class EchoParser : public AbsParser<Json> {
public:
    std::optional<Json> parseFromJson(const Json& data) override { return data; }
};

class AbsParserLogged : public ::testing::Test {
protected:
    void SetUp() override { logger::captureForTests(true); }
    void TearDown() override { logger::captureForTests(false); }
};

TEST(AbsParser, DataKeyRule) {
    struct Case {
        std::optional<QString> key;
        const char* data;
        const char* handedOver;
    };
    const Case cases[] = {
        {QStringLiteral("user"), R"({"user":{"id":"u1"},"token":"t"})", R"({"id":"u1"})"},
        {QStringLiteral("user"), R"({"user":null,"token":"t"})", "null"},
        {QStringLiteral("user"), R"({"id":"u1"})", R"({"id":"u1"})"},
        {QStringLiteral("user"), R"([{"user":1}])", R"([{"user":1}])"},
        {QStringLiteral("user"), "null", "null"},
        {QString(), R"({"":{"a":1},"b":2})", R"({"":{"a":1},"b":2})"},
        {std::nullopt, R"({"user":{"id":"u1"}})", R"({"user":{"id":"u1"}})"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.data) + " key " + json_utils::textOrNull(k.key).toStdString());
        EchoParser p;
        p.dataKey = k.key;
        const ParseResult<Json> r = p.parse(J(k.data));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.value->dump(), J(k.handedOver).dump());
        // The untyped entry gives the same.
        const ParsedReply any = p.parseReply(J(k.data));
        ASSERT_TRUE(any.ok());
        EXPECT_EQ(std::any_cast<std::optional<Json>>(any.data)->dump(), J(k.handedOver).dump());
    }
}

class BillParser : public AbsParser<Bill> {
public:
    std::optional<Bill> parseFromJson(const Json& data) override { return Bill::fromJson(data); }
};

TEST_F(AbsParserLogged, BrokenRecordFailsTheResultWithALogLine) {
    BillParser p;
    const ParseResult<Bill> r = p.parse(J(R"({"id":1,"userid":"u","type":"0","money":1,"status":1,"time":1})"));
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.value);
    ASSERT_TRUE(r.error);
    EXPECT_TRUE(r.error->contains(QStringLiteral("\"type\""))) << r.error->toStdString();
    ASSERT_EQ(logger::capturedLines().size(), 1);
    EXPECT_TRUE(logger::capturedLines().front().contains(*r.error));

    const ParsedReply any = p.parseReply(J("[1,2]"));
    EXPECT_FALSE(any.ok());
    EXPECT_FALSE(std::any_cast<std::optional<Bill>>(any.data));
}

TEST_F(AbsParserLogged, ParseListDropsNoneAndUnreadableItems) {
    const auto bills = AbsParser<Bill>::parseList<Bill>(
        J(R"([{"id":1,"userid":"u","type":0,"money":1,"status":1,"time":1},
              null,
              {"id":2,"userid":"u","type":0,"money":"x","status":1,"time":1},
              "bill",
              {"id":1700000000000123456,"userid":"u","type":0,"money":2,"status":1,"time":2}])"),
        &Bill::fromJson, "bills");
    ASSERT_TRUE(bills);
    ASSERT_EQ(bills->size(), 2);
    EXPECT_EQ(bills->at(0).id, 1);
    EXPECT_EQ(bills->at(1).id, 1700000000000123456LL);
    EXPECT_EQ(logger::capturedLines().size(), 2);  // the null is none, not an error
    EXPECT_TRUE(logger::capturedLines().front().contains(QStringLiteral("\"bills\"")));

    EXPECT_FALSE(AbsParser<Bill>::parseList<Bill>(Json(), &Bill::fromJson));
    EXPECT_TRUE(AbsParser<Bill>::parseList<Bill>(J("[]"), &Bill::fromJson)->isEmpty());
    EXPECT_THROW(AbsParser<Bill>::parseList<Bill>(J("{}"), &Bill::fromJson), json_utils::JsonReadError);
}

// Items are read as texts; "skip" reads as none.
class TextListParser : public AbsListParser<QString> {
public:
    std::optional<QString> parseItem(const Json& item) override {
        if (item == "skip") return std::nullopt;
        return json_utils::requireText(Json{{"v", item}}, "v");
    }
};

TEST_F(AbsParserLogged, ListParserShapes) {
    struct Case {
        const char* data;
        std::optional<QStringList> items;  // none: the reply fails
    };
    const Case cases[] = {
        {R"({"list":["a","skip",3,"b"]})", QStringList{QStringLiteral("a"), QStringLiteral("b")}},
        {R"({"list":[]})", QStringList{}},
        // A reply that lost its list is no empty list.
        {R"({"list":null})", std::nullopt},
        {R"({"total":3})", std::nullopt},
        {"{}", std::nullopt},
        {"[]", std::nullopt},
        {"null", std::nullopt},
        {R"({"list":{"a":1}})", std::nullopt},
        {R"({"list":"a"})", std::nullopt},
        {R"("list")", std::nullopt},
        {R"([1])", std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.data);
        TextListParser p;
        const ParseResult<QList<QString>> r = p.parse(J(k.data));
        ASSERT_EQ(r.ok(), k.items.has_value()) << json_utils::textOrNull(r.error).toStdString();
        if (k.items) {
            EXPECT_EQ(*r.value, *k.items);
        }
    }
}

}  // namespace
