// The JSON helpers the records share.
#include <gtest/gtest.h>

#include "bean/json_utils.h"
#include "support/json_text.h"
#include "bean/key_value.h"
#include "support/qt_printers.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

// Checks the helpers that read loose JSON into maps, write objects as JSON, and carry numbers and
// texts over the Qt boundary. A value reaches the map reader either parsed or as a JSON string
// that holds JSON, and it must end in one of three ways: a map, an empty optional, or
// JsonReadError. The tests share no state, so each can run alone.
TEST(JsonUtils, StringToMap) {
    struct Case {
        const char* value;
        const char* expected;  // nullptr: none
    };
    const Case cases[] = {
        {"null", nullptr},
        {"[]", nullptr},
        {R"("[]")", nullptr},
        {R"("null")", nullptr},
        {R"("  ")", nullptr},
        {R"({"a":1})", R"({"a":1})"},
        {R"("{\"b\":[1,2],\"a\":1}")", R"({"b":[1,2],"a":1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::optional<Json> map = json_utils::string_to_map(J(c.value));
        // Null, an empty list and blank text mean there is no map, which callers can tell from the
        // throw that broken input gets below.
        if (!c.expected) {
            EXPECT_FALSE(map);
        } else {
            ASSERT_TRUE(map);
            EXPECT_EQ(map->dump(), c.expected);  // key order kept
        }
    }
    // Scalars and non-empty lists fail both bare and wrapped in a text: [1] throws although []
    // above counts as no map.
    const char* broken[] = {R"("{oops")", "[1]", R"("[1]")", "5", R"("5")", "true"};
    for (const char* value : broken) {
        SCOPED_TRACE(value);
        EXPECT_THROW(json_utils::string_to_map(J(value)), JsonReadError);
    }
}

// Numbers beyond a double and nesting past the bound inside a nested text
// end in the readers' own error, which callers catch; nothing quotes the
// text (it may hold a token).
TEST(JsonUtils, NestedTextsThrowOnlyTheReadersOwnError) {
    // 300 brackets inside the outer object nest 301 deep, past the bound that the 255 plus 1
    // levels at the end still meet.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    const std::string cases[] = {
        R"({"a":1e400})",
        R"({"a":[1,-1e400]})",
        R"({"token":"utok-leak-77)",
        "{\"a\":" + deep + "}",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        try {
            // Json(text) makes a string value without parsing it, so the parse and its errors
            // happen inside string_to_map.
            json_utils::string_to_map(Json(text));
            ADD_FAILURE() << "read without an error";
        } catch (const JsonReadError& e) {
            EXPECT_EQ(e.key(), QStringLiteral("map"));
            EXPECT_EQ(std::string(e.what()).find("utok-leak"), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("1e400"), std::string::npos) << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "another exception: " << e.what();
        }
    }
    // At the bound the text still reads.
    const std::string atBound = "{\"a\":" + std::string(255, '[') + std::string(255, ']') + "}";
    EXPECT_TRUE(json_utils::string_to_map(Json(atBound)));
    // Only the outer bracket counts, so the depth is 1 and not deeper than 1. The escaped quote
    // must not end the text early, or the brackets after it would count.
    EXPECT_FALSE(json_utils::nestsDeeperThan(R"(["[[[[", "\"[[["])", 1)) << "brackets inside texts do not count";
    EXPECT_TRUE(json_utils::nestsDeeperThan("[[]]", 1));
}

TEST(JsonUtils, ConvertToJson) {
    KeyValue kv;
    kv.key = QStringLiteral("k");
    // The default form is a JSON object; with true the same object comes back as one string value,
    // and a null pointer becomes null or the text "null".
    EXPECT_EQ(json_utils::convert_to_json(&kv), J(R"({"key":"k","value":null})"));
    EXPECT_EQ(json_utils::convert_to_json(&kv, true), Json(R"({"key":"k","value":null})"));
    EXPECT_TRUE(json_utils::convert_to_json(nullptr).is_null());
    EXPECT_EQ(json_utils::convert_to_json(nullptr, true), Json("null"));
}

TEST(JsonUtils, NumbersAndTexts) {
    // A whole double keeps its ".0", so the text still shows a floating value.
    EXPECT_EQ(json_utils::numberText(12.0), QStringLiteral("12.0"));
    EXPECT_EQ(json_utils::numberText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(json_utils::numberText(1.0 / 3), QStringLiteral("0.3333333333333333"));
    EXPECT_EQ(json_utils::parseDecimalInt(QStringLiteral("+12")), 12);
    // One more than the largest signed 64-bit value: overflow gives no value instead of a wrapped
    // number.
    EXPECT_EQ(json_utils::parseDecimalInt(QStringLiteral("9223372036854775808")), std::nullopt);
    EXPECT_EQ(json_utils::parseDecimalInt(QStringLiteral("0x10")), std::nullopt);
    EXPECT_EQ(json_utils::parseDecimalInt(QStringLiteral("-")), std::nullopt);
    // Texts survive the boundary in both directions.
    const QString text = QStringLiteral("报销 \"ok\" ✓");
    EXPECT_EQ(QString::fromStdString(json_utils::fromQString(text).get<std::string>()), text);
    // Dumping and parsing again sends the quotes and the non-ASCII characters through JSON
    // escaping, which the direct conversion above skips.
    const Json row = Json::parse(json_utils::fromQString(text).dump());
    EXPECT_EQ(json_utils::optText(J(("{\"t\":" + row.dump() + "}").c_str()), "t"), text);
}

}  // namespace
