// Categories and the icon catalog entries.
#include <gtest/gtest.h>

#include "bean/category.h"
#include "support/json_text.h"
#include "bean/category_icon.h"
#include "bean/json_utils.h"
#include "support/qt_printers.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

// Covers the defaults, failures and JSON form of categories, including their nested
// sub-categories, and then the group naming of icon entries. Reading separates an absent key,
// which may get a default, from a present null, which may stay none. A map without a usable id
// gives none, while a value of the wrong type throws JsonReadError. Writing is not the full mirror
// of reading: sub-lists are dropped, and an icon's group goes out under a single key whichever key
// it came from.
TEST(Category, ReaderDefaults) {
    const Category c = *Category::fromJson(J(R"({"id":272,"name":"Food","type":0})"));
    EXPECT_EQ(c.id, 272);
    EXPECT_EQ(c.parentId, -1);
    EXPECT_EQ(c.level, 1);
    EXPECT_EQ(c.editable, 1);
    EXPECT_EQ(c.bookId, -1);
    EXPECT_FALSE(c.subList);
    EXPECT_FALSE(c.isSpecialType);

    // A null editable still becomes 1, unlike a null parentid or level. The book id may arrive as
    // text and keeps all its 64-bit digits.
    const Category n = *Category::fromJson(J(R"({"id":5,"type":1,"parentid":null,"level":null,"editable":null,
                                                 "bookid":"1700000000000123456"})"));
    EXPECT_FALSE(n.parentId);  // a present null stays none
    EXPECT_FALSE(n.level);
    EXPECT_EQ(n.editable, 1);
    EXPECT_EQ(n.bookId, 1700000000000123456LL);

    // The constructor leaves editable and the book unset.
    const Category made(QStringLiteral("Food"), 0);
    EXPECT_FALSE(made.editable);
    EXPECT_FALSE(made.bookId);
    EXPECT_EQ(made.parentId, -1);
    EXPECT_EQ(made.level, 1);
}

TEST(Category, NoneAndBrokenMaps) {
    // A missing or null id ends the reading quietly with none, even when the other keys are fine.
    EXPECT_FALSE(Category::fromJson(Json()));
    EXPECT_FALSE(Category::fromJson(J("{}")));
    EXPECT_FALSE(Category::fromJson(J(R"({"name":"Food","type":0})")));
    EXPECT_FALSE(Category::fromJson(J(R"({"id":null,"type":0})")));
    // Once an id is there, the rest must hold: type is required and must be a number, a text
    // bookid must be numeric, and a sublist must be a list of maps. An id in text form throws
    // here, whereas a card accepts one.
    const char* broken[] = {
        R"({"id":1})",
        R"({"id":1,"type":"0"})",
        R"({"id":1,"type":0,"bookid":"b1"})",
        R"({"id":1,"type":0,"sublist":{}})",
        R"({"id":1,"type":0,"sublist":[1]})",
        R"({"id":"1","type":0})",
    };
    for (const char* map : broken) {
        SCOPED_TRACE(map);
        EXPECT_THROW(Category::fromJson(J(map)), JsonReadError);
    }
}

TEST(Category, SubListAndJsonForm) {
    const Category top = *Category::fromJson(J(R"({"id":1,"name":"Traffic","type":0,"sort":2,"icon":"i.png",
        "userid":"u1","parentid":-1,"editable":0,"level":1,"bookid":3,
        "sublist":[{"id":2,"name":"Bus","type":0,"parentid":1,"level":2},{},{"id":3,"type":0,"parentid":1,"level":2},
                   {"id":4,"type":0,"parentid":1,"level":2}]})"));
    // The sublist has four entries, but the empty map reads as none and is skipped, which leaves
    // three.
    EXPECT_EQ(top.getSubListCount(), 3);
    EXPECT_EQ(top.subList->at(0).getSubListCount(), 0);
    // The written form has no sublist key, so children do not survive a write and a new read.
    EXPECT_EQ(top.toJson().dump(),
              R"({"id":1,"name":"Traffic","type":0,"sort":2,"icon":"i.png","userid":"u1","parentid":-1,)"
              R"("editable":0,"level":1,"bookid":3})");
    // Compares the JSON forms rather than the categories, since the copy read back has lost its
    // sub-list.
    EXPECT_EQ(Category::fromJson(top.toJson())->toJson(), top.toJson());

    Category sub = top.subList->at(0);
    // Gives a level 2 category a list with one entry, so that the count of 0 below comes from the
    // level and not from an empty list.
    sub.subList = QList<Category>{top};
    EXPECT_EQ(sub.getSubListCount(), 0);  // only top-level categories count theirs

    const Category made(QStringLiteral("X"), 1);
    EXPECT_EQ(made.toJson().dump(),
              R"({"id":null,"name":"X","type":1,"sort":null,"icon":null,"userid":null,"parentid":-1,)"
              R"("editable":null,"level":1,"bookid":null})");
    EXPECT_EQ(made.toString(), QStringLiteral("id=null;name=X;level=1;parent_id=-1;sort=null;bookid=null;type=1"));
}

TEST(Category, TypedPseudoCategory) {
    // A category built this way is marked special and gets editable 0, where the plain constructor
    // leaves editable unset.
    const Category c = Category::buildTypedCategory(20, QStringLiteral("Refund"), QStringLiteral("assets/icons/r.png"));
    EXPECT_EQ(c.id, 20);
    EXPECT_EQ(c.name, QStringLiteral("Refund"));
    EXPECT_EQ(c.icon, QStringLiteral("assets/icons/r.png"));
    EXPECT_EQ(c.editable, 0);
    EXPECT_EQ(c.parentId, -1);
    EXPECT_EQ(c.level, 1);
    EXPECT_TRUE(c.isSpecialType);
}

TEST(CategoryIcon, GroupNameFromGroupThenGroupname) {
    struct Case {
        const char* map;
        std::optional<QString> group;
        bool isGroup;
        const char* written;
    };
    // A non-null group wins over groupname, and a null one falls back to it. An empty name is kept
    // and written but does not count as a group. Without either key, groupname is left out of the
    // output, while a missing icon is still written as null.
    const Case cases[] = {
        {R"({"group":"Food","groupname":"Other","icon":"a"})", QStringLiteral("Food"), true,
         R"({"icon":"a","groupname":"Food"})"},
        {R"({"group":null,"groupname":"Other","icon":"a","name":"n"})", QStringLiteral("Other"), true,
         R"({"icon":"a","groupname":"Other","name":"n"})"},
        {R"({"groupname":"","icon":"a"})", QString(), false, R"({"icon":"a","groupname":""})"},
        {R"({"name":"n"})", std::nullopt, false, R"({"icon":null,"name":"n"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        const CategoryIcon icon = *CategoryIcon::fromJson(J(c.map));
        // QString() compares equal to an empty text in Qt, so this tells an empty name from an
        // absent one, not a null string from an empty one.
        EXPECT_EQ(icon.groupName, c.group);
        EXPECT_EQ(icon.isGroup(), c.isGroup);
        EXPECT_EQ(icon.toJson().dump(), c.written);
    }
}

}  // namespace
