// The parsers of plain values: "v" of the data, and lists of numbers and texts.
#include <gtest/gtest.h>

#include "bean/json_utils.h"
#include "support/json_text.h"
#include "core/network/parser/empty_parser.h"
#include "core/network/parser/int_list_parser.h"
#include "core/network/parser/int_value_parser.h"
#include "core/network/parser/json_value_parser.h"
#include "core/network/parser/string_list_parser.h"
#include "core/network/parser/string_value_parser.h"
#include "support/qt_printers.h"
#include "utils/logger.h"

namespace {

using json_utils::Json;

// What a case expects: a failed read, a none result, or a value.
template <typename T>
struct Expect {
    // The defaults describe a good read without a value, so a case written as {} expects success
    // and none.
    bool fails = false;
    std::optional<T> value;
};

template <typename T>
Expect<T> fails() {
    // The value stays unset because check() compares it after a failed read too: a parser that
    // fails must not leave a value behind. T has to be named at the call, as there is no argument
    // to deduce it from.
    return {true, std::nullopt};
}

class ValueParsers : public ::testing::Test {
protected:
    // Capture is switched per test, and TearDown also runs after a failed assertion, so it does
    // not stay on for later tests.
    void SetUp() override { logger::captureForTests(true); }
    void TearDown() override { logger::captureForTests(false); }
};

template <typename Parser, typename T>
void check(const char* data, const Expect<T>& expect) {
    SCOPED_TRACE(data);
    Parser p;
    const auto r = p.parse(J(data));
    // A failed ASSERT leaves only this function, so the caller's loop goes on with its remaining
    // cases.
    ASSERT_EQ(r.ok(), !expect.fails) << json_utils::textOrNull(r.error).toStdString();
    EXPECT_EQ(r.value, expect.value);
}

TEST_F(ValueParsers, IntValue) {
    // A missing "v" gives 0, but a "v" that is null gives none. An empty list counts as an empty
    // map, while a list with content fails. The largest unsigned 64-bit number does not fit qint64
    // and fails instead of wrapping to -1.
    const std::pair<const char*, Expect<qint64>> cases[] = {
        {R"({"v":5})", {false, 5}},
        {R"({"v":1700000000000123456})", {false, 1700000000000123456LL}},
        {R"({"v":-3})", {false, -3}},
        {"{}", {false, 0}},
        {"null", {false, 0}},
        {"[]", {false, 0}},
        {R"({"v":null})", {false, std::nullopt}},
        {R"({"v":"5"})", fails<qint64>()},
        {R"({"v":1.5})", fails<qint64>()},
        {R"({"v":18446744073709551615})", fails<qint64>()},
        {R"([5])", fails<qint64>()},
    };
    for (const auto& [data, expect] : cases) check<IntValueParser>(data, expect);
}

TEST_F(ValueParsers, StringAndJsonValue) {
    // Unlike the number parser, a missing "v" gives none here, with no default. An empty text is
    // still a value.
    const std::pair<const char*, Expect<QString>> texts[] = {
        {R"({"v":"abc"})", {false, QStringLiteral("abc")}},
        {R"({"v":""})", {false, QString()}},
        {"{}", {}},
        {R"({"v":null})", {}},
        {"null", {}},
        {R"({"v":5})", fails<QString>()},
        {R"("abc")", fails<QString>()},
    };
    for (const auto& [data, expect] : texts) check<StringValueParser>(data, expect);

    // An empty list reads as an empty map. A text that contains JSON is refused, not parsed a
    // second time.
    const std::pair<const char*, Expect<Json>> maps[] = {
        {R"({"v":{"a":1700000000000123456}})", {false, J(R"({"a":1700000000000123456})")}},
        {R"({"v":[]})", {false, Json::object()}},
        {"{}", {}},
        {R"({"v":null})", {}},
        {R"({"v":"{\"a\":1}"})", fails<Json>()},
        {R"({"v":[1]})", fails<Json>()},
    };
    for (const auto& [data, expect] : maps) check<JsonValueParser>(data, expect);

    EmptyParser empty;
    // The data is ignored: the read succeeds and carries no value.
    const auto r = empty.parse(J(R"({"v":"anything"})"));
    EXPECT_TRUE(r.ok());
    EXPECT_FALSE(r.value);
}

TEST_F(ValueParsers, IntAndStringLists) {
    // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. Null, texts, booleans and
    // 1e300, which is outside qint64, are skipped without failing the list.
    const std::pair<const char*, Expect<QList<qint64>>> ints[] = {
        {R"({"list":[1,1700000000000123456,-2]})", {false, QList<qint64>{1, 1700000000000123456LL, -2}}},
        {R"({"list":[2.9,-2.9,null,"3",true,1e300,4]})", {false, QList<qint64>{2, -2, 4}}},
        {"{}", fails<QList<qint64>>()},  // a reply that lost its list is no empty list
        {R"({"list":7})", fails<QList<qint64>>()},
    };
    for (const auto& [data, expect] : ints) check<IntListParser>(data, expect);

    // Items that are not texts are skipped, so the number 5 does not become "5".
    const std::pair<const char*, Expect<QList<QString>>> texts[] = {
        {R"({"list":["a",null,5,"b",{"c":1}]})", {false, QList<QString>{QStringLiteral("a"), QStringLiteral("b")}}},
        {R"({"list":[]})", {false, QList<QString>{}}},
        {"null", fails<QList<QString>>()},
    };
    for (const auto& [data, expect] : texts) check<StringListParser>(data, expect);
}

}  // namespace
