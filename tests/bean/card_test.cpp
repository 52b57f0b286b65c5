// Cards of the user's card list.
#include <gtest/gtest.h>

#include <QLocale>

#include "bean/card.h"
#include "support/json_text.h"
#include "bean/json_utils.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/qt_printers.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

// Checks how a card is read from JSON and written back, how much looser the reader is with the id
// than with the other keys, and how a card kind becomes a localized label. The reading tests parse
// literals and pass them to Card::fromJson, which has three outcomes: a card, none, or a
// JsonReadError that names the key. The label test needs the English texts loaded first, so its
// fixture loads them and undoes that afterwards.
TEST(Card, ReadsAndWritesEveryKeyInOrder) {
    const Json full = J(R"({"id":1700000000000123456,"userid":"u1","type":1,"cardno":"6222 0000","bank":"Bank",
        "owner":"Li","remark":"main","createtime":1700000000,"sort":3})");
    const Card c = *Card::fromJson(full);
    EXPECT_EQ(c.id, 1700000000000123456LL);
    EXPECT_EQ(c.toJson(), full);
    // The dumped text is compared too, because it pins the order of the keys as well as their
    // values.
    EXPECT_EQ(c.toJson().dump(), full.dump());

    const Card bare = *Card::fromJson(J(R"({"id":7,"userid":"u1","type":0})"));
    EXPECT_FALSE(bare.createtime);
    EXPECT_FALSE(bare.sort);  // absent from JSON: none, not the constructor's 0
    // Optional keys without a value are written as null, not left out.
    EXPECT_EQ(bare.toJson().dump(),
              R"({"id":7,"userid":"u1","type":0,"cardno":null,"bank":null,"owner":null,"remark":null,)"
              R"("createtime":null,"sort":null})");
    EXPECT_EQ(bare.toDbJson(), bare.toJson());

    const Card made(QStringLiteral("Bank"), std::nullopt, 9, std::nullopt, std::nullopt, Card::kTypeBond,
                    QStringLiteral("u1"));
    EXPECT_EQ(made.sort, 0);
    EXPECT_FALSE(made.createtime);
}

TEST(Card, LenientIdAndBrokenValues) {
    struct IdCase {
        const char* map;
        std::optional<qint64> id;  // none: the reader gives no card
    };
    // An id in text form is trimmed and parsed, 12.9 is cut to 12, and unreadable text or a
    // present null gives 0. Only a missing id key, or null in place of the map, gives no card.
    const IdCase ids[] = {
        {R"({"id":"1700000000000123456","userid":"u","type":0})", 1700000000000123456LL},
        {R"({"id":" 42 ","userid":"u","type":0})", 42},
        {R"({"id":"abc","userid":"u","type":0})", 0},
        {R"({"id":12.9,"userid":"u","type":0})", 12},
        {R"({"id":null,"userid":"u","type":0})", 0},
        {R"({"userid":"u","type":0})", std::nullopt},
        {"null", std::nullopt},
    };
    for (const IdCase& k : ids) {
        SCOPED_TRACE(k.map);
        const std::optional<Card> c = Card::fromJson(J(k.map));
        // Stops the test when the two differ, so k.id holds a value wherever it is dereferenced
        // below.
        ASSERT_EQ(c.has_value(), k.id.has_value());
        if (c) {
            EXPECT_EQ(c->id, *k.id);
        }
    }

    struct Broken {
        const char* map;
        const char* key;
    };
    // Unlike the id, these keys are not converted: a number in text form is an error for type and
    // createtime. When the value is not a map at all, the error carries the name "card" instead of
    // a key.
    const Broken broken[] = {
        {R"({"id":1,"userid":"u","type":"1"})", "type"},
        {R"({"id":1,"type":0})", "userid"},
        {R"({"id":1,"userid":5,"type":0})", "userid"},
        {R"({"id":1,"userid":"u","type":0,"cardno":6222})", "cardno"},
        {R"({"id":1,"userid":"u","type":0,"createtime":"1700000000"})", "createtime"},
        {R"({"id":1,"userid":"u","type":0,"sort":1.5})", "sort"},
        {R"([1])", "card"},
    };
    for (const Broken& k : broken) {
        SCOPED_TRACE(k.map);
        try {
            Card::fromJson(J(k.map));
            ADD_FAILURE() << "read a broken card";
        } catch (const JsonReadError& e) {
            EXPECT_EQ(e.key(), QString::fromUtf8(k.key)) << e.what();
        }
    }
}

class CardName : public ::testing::Test {
protected:
    void SetUp() override { S::load(AppLocale(QStringLiteral("en"))); }
    void TearDown() override {
        // The loaded texts and the default locale are process-wide, so both are put back for the
        // tests that follow.
        zelto::intl::resetForTests();
        QLocale::setDefault(QLocale::c());
    }
};

TEST_F(CardName, KindsAndFallback) {
    const std::pair<std::optional<int>, const char*> cases[] = {
        {0, "Debit Card"}, {1, "Credit Card"}, {2, "Passbook"}, {3, "Investment"},
        {4, "Others"},     {9, "Others"},      {-1, "Others"},  {std::nullopt, "Others"},
    };
    for (const auto& [kind, text] : cases) {
        // The -100 only labels the trace for a missing kind; getCardName gets the empty optional
        // itself.
        SCOPED_TRACE(kind.value_or(-100));
        EXPECT_EQ(Card::getCardName(kind), QString::fromUtf8(text));
    }
}

}  // namespace
