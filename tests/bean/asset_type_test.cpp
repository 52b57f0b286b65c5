// Asset types, banks, the asset delete check and the asset reply parsers.
#include <gtest/gtest.h>

#include <QLocale>

#include "bean/asset_delete_check.h"
#include "support/json_text.h"
#include "bean/asset_type.h"
#include "bean/asset_type_wrapper.h"
#include "bean/bank.h"
#include "bean/json_utils.h"
#include "core/network/parser/submit_asset_wrapper.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/qt_printers.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

// Reads asset types, wrapper rows, banks and asset replies from JSON and writes them back, pinning
// what survives each direction. Server maps and stored rows go through the same readers, so
// written output is often fed in again. The bean readers throw JsonReadError on bad input, while
// the parsers report it as a result that is not ok and has no value. This fixture loads the
// English texts for the type names and resets the process-wide locale state afterwards.
class AssetTypeName : public ::testing::Test {
protected:
    void SetUp() override { S::load(AppLocale(QStringLiteral("en"))); }
    void TearDown() override {
        zelto::intl::resetForTests();
        QLocale::setDefault(QLocale::c());
    }
};

TEST_F(AssetTypeName, TypesAndFallback) {
    // 0 and 6 lie just outside the named range 1 to 5, and nullopt is a type that was never set;
    // all three end at the same fallback text.
    const std::pair<std::optional<int>, const char*> cases[] = {
        {1, "Cash"}, {2, "Credit Card"}, {3, "Recharge"}, {4, "Investment"}, {5, "Debt & Loan"},
        {0, "--"},   {6, "--"},          {std::nullopt, "--"},
    };
    for (const auto& [type, name] : cases) {
        // -99 just labels the trace of the case without a type; the call below still receives
        // nullopt.
        SCOPED_TRACE(type.value_or(-99));
        EXPECT_EQ(AssetType::getTypeName(type), QString::fromUtf8(name));
    }
}

TEST(AssetType, FormsAndWrapperRow) {
    const Json full = J(R"({"icon":"ic","name":"Bank card","type":1,"stype":12,"c":"#00ff00"})");
    // Comparing dumped text checks the key order along with the values.
    EXPECT_EQ(AssetType::fromJson(full).toJson().dump(), full.dump());
    EXPECT_EQ(AssetType::fromJson(Json::object()).toJson().dump(),
              R"({"icon":null,"name":null,"type":null,"stype":null,"c":null})");
    // A number sent as text is not converted for this field; it is an error.
    EXPECT_THROW(AssetType::fromJson(J(R"({"type":"1"})")), JsonReadError);

    // The server sends the type as a map, the row keeps its JSON text; a
    // group title keeps the text "null" and reads back without a type.
    const AssetTypeWrapper entry = AssetTypeWrapper::fromJson(J(R"({"name":null,"type":{"name":"Cash","type":1}})"));
    ASSERT_TRUE(entry.type);
    const Json row = entry.toJson();
    // The nested type is written with its full set of keys, so icon, stype and c show up as null
    // although the input lacked them.
    EXPECT_EQ(row.dump(),
              R"({"name":null,"type":"{\"icon\":null,\"name\":\"Cash\",\"type\":1,\"stype\":null,\"c\":null}"})");
    EXPECT_EQ(AssetTypeWrapper::fromJson(row).type->name, QStringLiteral("Cash"));

    AssetTypeWrapper title;
    title.name = QStringLiteral("Accounts");
    EXPECT_EQ(title.toJson().dump(), R"({"name":"Accounts","type":"null"})");
    const AssetTypeWrapper back = AssetTypeWrapper::fromJson(title.toJson());
    EXPECT_FALSE(back.type);
    EXPECT_EQ(back.name, QStringLiteral("Accounts"));

    // Broken JSON text is an error and not a missing type, unlike the text "null" above.
    EXPECT_THROW(AssetTypeWrapper::fromJson(J(R"({"type":"{oops"})")), JsonReadError);
    EXPECT_THROW(AssetTypeWrapper::fromJson(J(R"({"name":1})")), JsonReadError);
}

TEST(Bank, KindReadFromTypeWrittenAsType2) {
    const Bank coin = Bank::fromJson(J(R"({"icon":"i","name":"Coin","c":"#1","name2":"C2","name3":null,"type":"coin"})"));
    EXPECT_EQ(coin.type, QStringLiteral("coin"));
    EXPECT_EQ(coin.toJson().dump(), R"({"icon":"i","name":"Coin","c":"#1","name2":"C2","name3":null,"type2":"coin"})");
    // A row read back has its kind under "type2", which the reader ignores.
    EXPECT_EQ(Bank::fromJson(coin.toJson()).type, QString());
    EXPECT_EQ(Bank::fromJson(J(R"({"name":"B"})")).toJson().dump(),
              R"({"icon":null,"name":"B","c":null,"name2":null,"name3":null,"type2":""})");

    // The name must be present and be text. The colour may be absent, as with the bank "B" above,
    // but a number in its place still throws.
    for (const char* broken : {R"({})", R"({"name":null})", R"({"name":5})", R"({"name":"B","c":1})"}) {
        SCOPED_TRACE(broken);
        EXPECT_THROW(Bank::fromJson(J(broken)), JsonReadError);
    }
}

TEST(AssetDeleteCheck, CountsAndParser) {
    struct Case {
        const char* data;
        int installs, repeats;
    };
    // A null reply and an empty list are accepted like an empty map, and a missing or null count
    // reads as 0.
    const Case cases[] = {
        {"null", 0, 0},
        {"{}", 0, 0},
        {"[]", 0, 0},
        {R"({"installcount":2})", 2, 0},
        {R"({"installcount":null,"repeatcount":3})", 0, 3},
    };
    AssetDeleteCheckParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const auto r = parser.parse(J(c.data));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.value->installcount, c.installs);
        EXPECT_EQ(r.value->repeatcount, c.repeats);
    }
    // Counts must be whole JSON numbers: neither the text "2" nor 1.5 is converted. The last case
    // is a reply that is no map at all.
    for (const char* broken : {R"({"installcount":"2"})", R"({"repeatcount":1.5})", R"("x")"}) {
        SCOPED_TRACE(broken);
        const auto r = parser.parse(J(broken));
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.value);
    }
}

TEST(AssetReplyParsers, ListsDropUnreadableItems) {
    AssetTypeWrapperListParser types;
    // The middle item has a number as its name and is dropped, so the third item moves up to index
    // 1.
    const auto t = types.parse(J(R"({"list":[{"name":"Accounts"},{"name":7},{"type":{"type":1,"stype":12}}]})"));
    ASSERT_TRUE(t.ok());
    ASSERT_EQ(t.value->size(), 2);
    EXPECT_FALSE(t.value->at(0).type);
    EXPECT_EQ(t.value->at(1).type->stype, 12);

    BankListParser banks;
    // The second bank is dropped for its missing name; the other two keep their order.
    const auto b = banks.parse(J(R"({"list":[{"name":"A"},{"icon":"no name"},{"name":"C","type":"coin"}]})"));
    ASSERT_TRUE(b.ok());
    ASSERT_EQ(b.value->size(), 2);
    EXPECT_EQ(b.value->at(1).name, QStringLiteral("C"));
    // A reply without its list is unreadable, not an empty list.
    const auto missing = banks.parse(J("{}"));
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(missing.value);
}

TEST(AssetReplyParsers, SubmitAsset) {
    // This id is above 2^53, so passing it through a double would turn the ending 123456 into
    // 123392. The exact comparison below catches that.
    const char* asset = R"({"id":1700000000000123456,"userid":"u","name":"a","icon":null,"money":1,"incount":1,
        "type":1,"stype":12})";
    SubmitAssetParser parser;
    Json data = Json::object();
    data["asset"] = J(asset);
    auto r = parser.parse(data);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value->asset->assetId, 1700000000000123456LL);
    EXPECT_FALSE(r.value->bindBill);
    // The bill is optional in the reply: without it the result above was still ok, with bindBill
    // empty.
    data["bill"] = J(R"({"id":1700000000000999999,"userid":"u","type":0,"money":5,"status":2,"time":100})");
    r = parser.parse(data);
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE(r.value->bindBill);
    EXPECT_EQ(r.value->bindBill->id, 1700000000000999999LL);

    // A reply without a readable asset is an error, not an empty result.
    for (const char* broken : {R"({})", R"({"asset":null})", R"({"asset":{"id":1}})", "null"}) {
        SCOPED_TRACE(broken);
        r = parser.parse(J(broken));
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.value);
    }
}

}  // namespace
