// BoxedOptional behaves as std::optional does for its holders: every copy
// owns its value, so changing one never shows in another, and it takes and
// gives std::optional values.
#include "bean/boxed_optional.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

struct Box {
    QString text;
    int n = 0;
};

TEST(BoxedOptionalTest, CopiesOwnTheirValues) {
    BoxedOptional<Box> a;
    EXPECT_FALSE(a);
    a.emplace().text = QStringLiteral("one");
    BoxedOptional<Box> b = a;  // copy made
    b->text = QStringLiteral("two");
    EXPECT_EQ(a->text, QStringLiteral("one"));
    EXPECT_EQ(b->text, QStringLiteral("two"));

    BoxedOptional<Box> c;
    c = b;  // copy assigned into an empty holder
    c->n = 3;
    b = a;  // copy assigned over a value
    b->n = 4;
    EXPECT_EQ(a->n, 0);
    EXPECT_EQ(c->text, QStringLiteral("two"));
    EXPECT_EQ(c->n, 3);
    EXPECT_EQ(b->text, QStringLiteral("one"));

    b = BoxedOptional<Box>();  // an empty holder empties
    EXPECT_FALSE(b);
    const BoxedOptional<Box>& same = c;
    c = same;  // self-assignment keeps the value
    EXPECT_EQ(c->n, 3);
    BoxedOptional<Box> moved = std::move(c);
    EXPECT_EQ(moved->n, 3);
}

TEST(BoxedOptionalTest, TakesAndGivesStdOptional) {
    std::optional<Box> none;
    std::optional<Box> some = Box{QStringLiteral("x"), 1};
    BoxedOptional<Box> h = some;
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->text, QStringLiteral("x"));
    some->n = 2;  // the holder copied it
    EXPECT_EQ(h->n, 1);
    h = none;
    EXPECT_FALSE(h);
    EXPECT_TRUE(h == std::nullopt);
    h = Box{QStringLiteral("y"), 5};
    const std::optional<Box> back = h;
    ASSERT_TRUE(back);
    EXPECT_EQ(back->n, 5);
    EXPECT_EQ(h.value_or(Box{}).text, QStringLiteral("y"));
    h.reset();
    EXPECT_EQ(h.value_or(Box{QStringLiteral("z"), 0}).text, QStringLiteral("z"));
    EXPECT_THROW(h.value(), std::bad_optional_access);
    EXPECT_FALSE(std::optional<Box>(h));
}

}  // namespace
