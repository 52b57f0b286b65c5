// Tags, their colours and tag groups.
#include <gtest/gtest.h>

#include <QSet>

#include "bean/json_utils.h"
#include "support/json_text.h"
#include "bean/tag.h"
#include "bean/tag_group.h"
#include "support/qt_printers.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

TEST(Tag, ReaderAndJsonForm) {
    const Tag t = *Tag::fromJson(J(R"({"id":"t1","name":"Trip","userid":"u1"})"));
    // Only id, name and userid are given. Status falls back to normal, which is written as 1, and
    // the numbers fall back to 0. Comparing the dumped text also fixes the key order and shows
    // that unset fields are written as null.
    EXPECT_EQ(t.status, Tag::kStatusNormal);
    EXPECT_EQ(t.sort, 0);
    EXPECT_EQ(t.createtime, 0);
    EXPECT_FALSE(t.groupid);
    EXPECT_EQ(t.toJson().dump(),
              R"({"id":"t1","groupid":null,"name":"Trip","sort":0,"bookid":null,"userid":"u1","color":null,)"
              R"("createtime":0,"updatetime":0,"status":1})");

    const Json full = J(R"({"id":"t2","groupid":"g1","name":"Work","sort":3,"bookid":1700000000000123456,
        "userid":"u1","color":"FF3792FA","createtime":10,"updatetime":11,"status":2})");
    EXPECT_EQ(Tag::fromJson(full)->toJson(), full);
}

TEST(Tag, NoneAndBrokenMaps) {
    // These maps give no tag instead of an error: null, a missing id or name, and a groupid of the
    // wrong kind. A caller has to check the result before using it.
    const char* none[] = {
        "null",
        R"({"name":"Trip","userid":"u1"})",
        R"({"id":"t1","userid":"u1"})",
        R"({"id":"t1","name":"Trip","userid":"u1","groupid":7})",
    };
    for (const char* map : none) {
        SCOPED_TRACE(map);
        EXPECT_FALSE(Tag::fromJson(J(map)));
    }
    // Here the read throws. A missing userid belongs to this group, unlike a missing id or name,
    // and so do an id or status of the wrong kind.
    const char* broken[] = {
        R"({"id":1,"name":"Trip","userid":"u1"})",
        R"({"id":"t1","name":"Trip"})",
        R"({"id":"t1","name":"Trip","userid":"u1","status":"1"})",
    };
    for (const char* map : broken) {
        SCOPED_TRACE(map);
        EXPECT_THROW(Tag::fromJson(J(map)), JsonReadError);
    }
}

TEST(Tag, ColourParsing) {
    Tag t;
    t.id = QStringLiteral("t1");
    t.color = QStringLiteral("3792FA");
    const std::optional<QColor> c = t.getTagColor();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->rgba(), 0xFF3792FAu);
    // Six digits carry no alpha, so the getter puts FF in front and writes the longer text back
    // into the tag. Calling it can therefore change color.
    EXPECT_EQ(t.color, QStringLiteral("FF3792FA"));

    t.color = QStringLiteral("803792fa");  // the cached colour stays until the tag is read anew
    EXPECT_EQ(t.getTagColor()->rgba(), 0xFF3792FAu);

    Tag translucent;
    translucent.color = QStringLiteral("803792fa");
    EXPECT_EQ(translucent.getTagColor()->rgba(), 0x803792FAu);
    // Eight digits already hold the alpha, so the text stays as it was, lower case included.
    EXPECT_EQ(translucent.color, QStringLiteral("803792fa"));

    struct Case {
        std::optional<QString> text;
    };
    // Only plain hex digits are accepted: no leading #, no colour names and no sign. Nine digits
    // are too many for the 32 bits of a colour. Text that fails is left unchanged in the tag.
    const Case noColour[] = {{std::nullopt}, {QString()}, {QStringLiteral("#3792FA")}, {QStringLiteral("red")},
                             {QStringLiteral("1FF3792FA")}, {QStringLiteral("-37")}};
    for (const Case& k : noColour) {
        SCOPED_TRACE(json_utils::textOrNull(k.text).toStdString());
        Tag bad;
        bad.color = k.text;
        EXPECT_FALSE(bad.getTagColor());
        EXPECT_EQ(bad.color, k.text);
    }
}

TEST(Tag, EqualityAndHashById) {
    Tag a;
    a.id = QStringLiteral("t1");
    a.name = QStringLiteral("A");
    Tag b;
    b.id = QStringLiteral("t1");
    b.name = QStringLiteral("B");
    // Equality looks at the id alone. The hash has to follow the same rule, or the set below would
    // keep both tags although they compare equal.
    EXPECT_EQ(a, b);
    QSet<Tag> set{a, b};
    EXPECT_EQ(set.size(), 1);
}

TEST(TagGroup, ReaderWithAndWithoutTags) {
    const TagGroup g = *TagGroup::fromJson(J(R"({"id":"g1","name":"Trips","userid":"u1","bookid":3,"sort":2,
        "createtime":9,"tags":[{"id":"t1","name":"A","userid":"u1"},{"id":"t2"},{"id":"t3","name":"C","userid":"u1"}]})"));
    ASSERT_TRUE(g.tags);
    // The entry with only an id yields no tag and is dropped without failing the group, so t3
    // moves up to index 1. The JSON form leaves the tags out, so writing a group and reading it
    // back loses them.
    ASSERT_EQ(g.tags->size(), 2);
    EXPECT_EQ(g.tags->at(1).id, QStringLiteral("t3"));
    EXPECT_EQ(g.toJson().dump(), R"({"id":"g1","name":"Trips","bookid":3,"userid":"u1","sort":2,"createtime":9})");

    // A missing "tags" key leaves the list unset, while null gives an empty list. Code that uses
    // tags has to handle both.
    EXPECT_FALSE(TagGroup::fromJson(J(R"({"id":"g1","name":"Trips","userid":"u1"})"))->tags);
    const TagGroup nullTags = *TagGroup::fromJson(J(R"({"id":"g1","name":"Trips","userid":"u1","tags":null})"));
    ASSERT_TRUE(nullTags.tags);
    EXPECT_TRUE(nullTags.tags->isEmpty());

    EXPECT_FALSE(TagGroup::fromJson(Json()));
    EXPECT_FALSE(TagGroup::fromJson(J(R"({"id":"g1","userid":"u1"})")));
    // Tags of the wrong kind throw, whereas the missing name one line up only gives no group.
    EXPECT_THROW(TagGroup::fromJson(J(R"({"id":"g1","name":"x","userid":"u1","tags":"t1"})")), JsonReadError);
}

}  // namespace
