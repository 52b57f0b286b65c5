// The filter family: keys, values, the choice operations and the filter
// parameters sent to the server.
#include <gtest/gtest.h>

#include "bean/filter/assets_filter.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/book_member_filter.h"
#include "bean/filter/category_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/image_filter.h"
#include "bean/filter/keyword_filter.h"
#include "bean/filter/money_filter.h"
#include "bean/filter/sort_filter.h"
#include "bean/filter/source_filter.h"
#include "bean/filter/tags_filter.h"
#include "bean/filter/types_filter.h"
#include "support/qt_printers.h"

namespace {

// A book without configuration and one whose configuration has no range are different inputs:
// withConfig false leaves config unset, while the default gives a configuration with an empty
// range.
Book book(qint64 id, const std::optional<QString>& range = std::nullopt, bool withConfig = true) {
    Book b(id, QStringLiteral("u1"));
    if (withConfig) {
        BookConfig c;
        c.setRangeValue(range);
        b.config = c;
    }
    return b;
}

BookMember member(const QString& userId) { return BookMember(1, std::nullopt, userId); }

Tag tag(const QString& id) {
    Tag t;
    t.id = id;
    return t;
}

// Counts the notifications of a filter.
struct Notifications {
    // The listener captures this object's address, so a Notifications must not be copied or moved,
    // and the filter must not notify after it is gone.
    explicit Notifications(ChangeNotifier& n) { n.addListener([this] { ++count; }); }
    int count = 0;
};

TEST(BookFilter, ChoosingBooks) {
    BookFilter none{std::nullopt};
    EXPECT_TRUE(none.isEmpty());
    // An empty choice has no first book, and firstId answers -404. It cannot use -1, which is
    // chosen as a book id further down.
    EXPECT_EQ(none.firstId(), -404);
    EXPECT_EQ(none.getKey(), QStringLiteral("books"));
    EXPECT_EQ(none.getValue(), QString());

    BookFilter f(book(3));
    Notifications n(f);
    // Books are compared by id. A repeated one is refused with false and causes no notification.
    EXPECT_FALSE(f.addBook(book(3)));  // another object, same id
    EXPECT_EQ(n.count, 0);
    EXPECT_TRUE(f.addBook(book(-1)));
    EXPECT_TRUE(f.addBook(book(9)));
    EXPECT_EQ(n.count, 2);
    // The value lists the ids in the order they were added, unsorted and with -1 treated like any
    // other id.
    EXPECT_EQ(f.getValue(), QStringLiteral("3,-1,9"));
    EXPECT_EQ(f._indexOf(9), 2);
    EXPECT_EQ(f._indexOf(4), -1);

    // singleSelect acts only on a book that is not chosen yet. For one already in the list it
    // returns false and leaves the other choices standing, so 3,-1,9 stays as it is, while the new
    // book 5 replaces all three.
    EXPECT_FALSE(f.singleSelect(book(-1)));  // already chosen among others
    EXPECT_EQ(f.ids(), (QList<qint64>{3, -1, 9}));
    EXPECT_TRUE(f.singleSelect(book(5)));
    EXPECT_EQ(f.ids(), (QList<qint64>{5}));

    // Toggling the only chosen book removes it, so a toggle may leave the filter empty.
    f.toggle(book(5));
    EXPECT_TRUE(f.isEmpty());
    f.toggle(book(6));
    EXPECT_EQ(f.firstId(), 6);

    BookFilter other(book(1));
    other.addBook(book(2));
    const int before = n.count;
    // The second argument switches the notification off: the contents change to 1,2 but listeners
    // hear nothing.
    f.copy(other, false);
    EXPECT_EQ(n.count, before);
    EXPECT_EQ(f.getValue(), QStringLiteral("1,2"));
    // Despite its name addAll replaces the choice: 1,2 becomes 7, not 1,2,7. It notifies once for
    // the whole list.
    f.addAll({book(7)});
    EXPECT_EQ(n.count, before + 1);
    EXPECT_EQ(f.getValue(), QStringLiteral("7"));
}

TEST(BookFilter, CommonConfiguration) {
    struct Case {
        const char* name;
        QList<Book> books;
        std::optional<QString> range;  // of the result's configuration
        bool found;
    };
    // A common configuration exists only if there is at least one book, each book has a
    // configuration and the ranges agree. Two calendar-month books do agree, on an empty range, so
    // found must be checked separately from range: the same empty range also stands in the rows
    // where nothing is found.
    const Case cases[] = {
        {"same custom month", {book(1, QStringLiteral("m5")), book(2, QStringLiteral("m5"))}, QStringLiteral("m5"), true},
        {"one without configuration", {book(1, QStringLiteral("m5")), book(2, std::nullopt, false)}, std::nullopt, false},
        {"different ranges", {book(1, QStringLiteral("m5")), book(2, QStringLiteral("q"))}, std::nullopt, false},
        {"calendar months alike", {book(1), book(2)}, std::nullopt, true},
        {"first without configuration", {book(1, std::nullopt, false), book(2)}, std::nullopt, false},
        {"no books", {}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BookFilter f;
        f.addAll(c.books);
        const std::optional<BookConfig> config = f.getBookConfig();
        ASSERT_EQ(config.has_value(), c.found);
        if (config) {
            EXPECT_EQ(config->range, c.range);
        }
    }
}

TEST(BookMemberFilter, ChoosingMembers) {
    BookMemberFilter f(member(QStringLiteral("a")));
    Notifications n(f);
    f.addMember(member(QStringLiteral("a")));  // present: still notifies
    EXPECT_EQ(n.count, 1);
    // A missing member is ignored without a notification.
    f.addMember(std::nullopt);
    EXPECT_EQ(n.count, 1);
    f.addMember(member(QStringLiteral("b")));
    EXPECT_EQ(f.getKey(), QStringLiteral("members"));
    // The second "a" was not stored again, although adding it did notify.
    EXPECT_EQ(f.getValue(), QStringLiteral("a,b"));
    EXPECT_TRUE(f.contains2(member(QStringLiteral("b"))));
    f.toggle(member(QStringLiteral("a")));
    EXPECT_EQ(f.asSet(), QStringList{QStringLiteral("b")});
    // A null source leaves the choice alone, whereas an existing but empty source clears it.
    f.copy(nullptr);
    EXPECT_TRUE(f.hasValue());
    BookMemberFilter empty;
    f.copy(&empty);
    EXPECT_FALSE(f.hasValue());
    EXPECT_EQ(f.getValue(), QString());
}

TEST(TypesFilter, ChoosingTypes) {
    TypesFilter multi;
    EXPECT_EQ(multi.getKey(), QStringLiteral("types"));
    EXPECT_EQ(multi.getValue(), QStringLiteral("-1"));
    EXPECT_TRUE(multi.isAll());
    // The first real type pushes out the -1 that stands for all types; adding 1 twice then keeps
    // it once.
    multi.add(0);
    multi.add(1);
    multi.add(1);
    EXPECT_EQ(multi.getValue(), QStringLiteral("0,1"));
    EXPECT_FALSE(multi.isAll());
    // -1 works the other way too: it replaces the chosen types instead of joining them.
    multi.add(-1);
    EXPECT_EQ(multi.getValue(), QStringLiteral("-1"));

    // Single choice changes the key from "types" to "type" and makes each add replace the one
    // before.
    TypesFilter single(true);
    EXPECT_EQ(single.getKey(), QStringLiteral("type"));
    single.add(1);
    single.add(2);
    EXPECT_EQ(single.getValue(), QStringLiteral("2"));
    multi.add(5);
    // Copying takes the chosen types but not the mode, so single stays a single-choice filter.
    single.copy(&multi);
    EXPECT_EQ(single.getValue(), QStringLiteral("5"));
    EXPECT_TRUE(single.singleChoice);
    // Unlike the member filter, a null source empties this one, and it does not fall back to "-1".
    single.copy(nullptr);
    EXPECT_EQ(single.getValue(), QString());
}

TEST(TagsAndCategoryFilters, Choices) {
    TagsFilter multi;
    multi.add(tag(QStringLiteral("t1")));
    // A separate Tag object with the same id counts as the same tag.
    multi.add(tag(QStringLiteral("t1")));
    multi.add(tag(QStringLiteral("t2")));
    EXPECT_EQ(multi.getTagIds(), (QStringList{QStringLiteral("t1"), QStringLiteral("t2")}));
    // An empty list clears the choice, since addAll replaces here as well.
    multi.addAll({});
    EXPECT_EQ(multi.getSingle(), std::nullopt);

    TagsFilter single = TagsFilter::newSingle(tag(QStringLiteral("t1")));
    single.add(tag(QStringLiteral("t3")));
    EXPECT_EQ(single.getTagIds(), QStringList{QStringLiteral("t3")});
    // In single mode only the first tag of a list is kept: t4 stays and t5 is dropped.
    single.addAll({tag(QStringLiteral("t4")), tag(QStringLiteral("t5"))});
    EXPECT_EQ(single.getSingle()->id, QStringLiteral("t4"));

    Category food(QStringLiteral("Food"), 0);
    food.id = 12;
    Category rent(QStringLiteral("Rent"), 0);
    rent.id = 13;
    CategoryFilter cates = CategoryFilter::newSingle(food);
    cates.add(rent);
    EXPECT_EQ(cates.getSingle()->id, 13);
    EXPECT_EQ(cates.getKey(), QStringLiteral("cates"));
}

TEST(Filters, ValueForms) {
    Asset a;
    a.assetId = 4;
    Asset b;
    b.assetId = 8;
    // The first argument leads the list, and its repetition in the second is left out: 4 with 8,4
    // gives "4,8". getSingle then returns that leading asset.
    const AssetsFilter assets(a, QList<Asset>{b, a});
    EXPECT_EQ(assets.getValue(), QStringLiteral("4,8"));
    EXPECT_FALSE(assets.isAll());
    EXPECT_EQ(assets.getSingle()->assetId, 4);
    EXPECT_TRUE(AssetsFilter().isAll());
    EXPECT_EQ(AssetsFilter().getSingle(), std::nullopt);

    MoneyFilter money;
    // An unset bound is -1. Whole amounts keep one decimal, so 10 is written "10.0".
    EXPECT_EQ(money.getValue(), QStringLiteral("-1.0,-1.0"));
    money.min = 10;
    money.max = 200.5;
    EXPECT_EQ(money.getKey(), QStringLiteral("moneyrange"));
    EXPECT_EQ(money.getValue(), QStringLiteral("10.0,200.5"));
    money.clear();
    EXPECT_EQ(money.getValue(), QStringLiteral("-1.0,-1.0"));

    KeywordFilter keyword;
    EXPECT_EQ(keyword.getValue(), QString());
    EXPECT_EQ(SourceFilter().getValue(), -1);
    EXPECT_EQ(ImageFilter().getValue(), -1);
}

TEST(SortFilter, ValueAndParse) {
    EXPECT_EQ(SortFilter().getValue(), QStringLiteral("0,0"));
    EXPECT_EQ(SortFilter(3, true).getValue(), QStringLiteral("3,1"));
    struct Case {
        const char* text;
        int type;
        bool asc;
    };
    // Parsing does not fail on bad text: an unreadable part counts as 0 and a missing direction as
    // descending, so "7" gives type 7, not ascending.
    const Case cases[] = {{"3,1", 3, true}, {"2,0", 2, false}, {"", 0, false}, {"x,y", 0, false}, {"7", 7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SortFilter f = SortFilter::parse(QString::fromLatin1(c.text));
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(f.asc, c.asc);
    }
}

TEST(Filters, ChoiceTitles) {
    // Each code goes through both title functions. For images only 0 and 1 have titles of their
    // own here, so the source codes 120 and 121 give "All".
    const std::tuple<int, const char*, const char*> cases[] = {
        {0, "Manual", "No images"}, {1, "Import", "With images"}, {120, "Recurring", "All"},
        {121, "Installment", "All"}, {-1, "All", "All"},
    };
    for (const auto& [code, source, image] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(SourceFilter::getTitle(code), QString::fromUtf8(source));
        EXPECT_EQ(ImageFilter::getTitle(code), QString::fromUtf8(image));
    }
}

TEST(BaseFilter, BuildFilterParams) {
    const DateFilter year = DateFilter::newYearFilter(2023);
    // Null entries are skipped, so a caller can pass a filter that is not set without testing it
    // first.
    EXPECT_EQ(TextFilter::buildFilterParams({nullptr, &year}), QStringLiteral(R"({"year":"2023"})"));
    const DateFilter may = DateFilter::create(2024, 5);
    EXPECT_EQ(TextFilter::buildFilterParams({&may}), QStringLiteral(R"({"month":"2024,5"})"));

    // A later filter of the same key replaces the value in its first place.
    KeywordFilter keyword;
    keyword.keyword = QStringLiteral("a\"b");
    TypesFilter types;
    // A year and a month are both DateFilters but have different keys, so they stand side by side.
    // The quote in the keyword must come out escaped for the text to remain valid JSON.
    EXPECT_EQ(TextFilter::buildFilterParams({&year, &keyword, &types, &may, &year}),
              QStringLiteral(R"({"year":"2023","keyword":"a\"b","types":"-1","month":"2024,5"})"));
    EXPECT_EQ(TextFilter::buildFilterParams({}), QStringLiteral("{}"));
}

}  // namespace
