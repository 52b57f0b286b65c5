// Currencies and the key-value pairs.
#include <gtest/gtest.h>

#include "bean/currency.h"
#include "support/json_text.h"
#include "bean/json_utils.h"
#include "bean/key_value.h"
#include "support/qt_printers.h"
#include "utils/logger.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

// Checks reading and writing of currencies, the mark that selecting one leaves, and the key-value
// pairs. Numbers of a currency are converted where possible, but its symbol, name and sign must be
// present as texts or the reader throws.
TEST(Currency, ReaderIsLenientOnNumbersStrictOnTexts) {
    logger::captureForTests(true);
    const Currency c = *Currency::fromJson(
        J(R"({"symbol":"USD","name":"US Dollar","sign":"$","iscommon":"1","type":"x","baseprice":"7.1"})"));
    logger::captureForTests(false);
    // The text "1" is parsed, the unreadable "x" falls back to 0, and the absent pricetime stays
    // none.
    EXPECT_EQ(c.iscommon, 1);
    EXPECT_EQ(c.type, 0);
    EXPECT_EQ(c.baseprice, 7.1);
    EXPECT_FALSE(c.pricetime);
    EXPECT_EQ(c.toString(), QStringLiteral(R"({"symbol":"USD","name":"US Dollar","sign":"$","iscommon":1,"type":0,)"
                                           R"("baseprice":7.1,"pricetime":null,"logo":null})"));
    EXPECT_EQ(c.toDbJson(), c.toJson());

    const Json full = J(R"({"symbol":"EUR","name":"Euro","sign":"€","iscommon":-1,"type":2,"baseprice":7.8,
                            "pricetime":1700000000,"logo":"eur.png"})");
    EXPECT_EQ(Currency::fromJson(full)->toJson(), full);

    EXPECT_FALSE(Currency::fromJson(Json()));
    EXPECT_FALSE(Currency::fromJson(J("{}")));
    // The first map lacks the sign; the second has a number where the symbol text belongs.
    EXPECT_THROW(Currency::fromJson(J(R"({"symbol":"USD","name":"US Dollar"})")), JsonReadError);
    EXPECT_THROW(Currency::fromJson(J(R"({"symbol":840,"name":"US Dollar","sign":"$"})")), JsonReadError);
}

TEST(Currency, SelectionMarks) {
    Currency c;
    c.setSelected(true);
    EXPECT_EQ(c.iscommon, 1);
    c.setSelected(false);
    // Deselecting stores -1, not 0, so code that tests iscommon for non-zero would take it as
    // selected.
    EXPECT_EQ(c.iscommon, -1);
}

TEST(KeyValue, ReaderAndJsonForm) {
    const KeyValue kv = *KeyValue::fromJson(J(R"({"key":"k","value":"v"})"));
    EXPECT_EQ(kv.toJson().dump(), R"({"key":"k","value":"v"})");
    // Only the key is required: a missing value is written as null, a missing key gives no pair.
    EXPECT_EQ(KeyValue::fromJson(J(R"({"key":"k"})"))->toJson().dump(), R"({"key":"k","value":null})");
    EXPECT_FALSE(KeyValue::fromJson(J(R"({"value":"v"})")));
    EXPECT_FALSE(KeyValue::fromJson(Json()));
}

}  // namespace
