// Sorting groups and tags: the server first, then sort 0, 1, 2 ... locally
// and the counters; a refusal keeps the order on the page only.
#include <gtest/gtest.h>

#include "support/qt_printers.h"
#include "tag_test_support.h"
#include "tags/tag_sort_presenter_impl.h"

namespace {

using tagtest::TagServerTest;

// Three groups and three tags in Trips, all loaded into the local tables, are enough for a move
// from the last place to the first to shift each of the other rows.
class TagSortPresenterTest : public TagServerTest {
protected:
    void SetUp() override {
        TagServerTest::SetUp();
        if (HasFatalFailure()) return;
        trips = serverGroup(QStringLiteral("Trips"));
        work = serverGroup(QStringLiteral("Work"));
        home = serverGroup(QStringLiteral("Home"));
        for (const char* name : {"Bus", "Train", "Ferry"}) tags.append(serverTag(trips.id, QString::fromLatin1(name)));
        // Ferry is archived, so the tag order below comes out right only if archived tags are
        // sorted with the others.
        ASSERT_TRUE(QCoro::waitFor(TagAPI().archiveTag(tagtest::kTagTestUser, tags[2].id)).isSuccess());
        // Status -1 loads the tags of both statuses, and no view is needed because only the tables
        // matter here.
        TagManagePresenterImpl loader(-1, nullptr);
        ASSERT_TRUE(QCoro::waitFor(loader.loadFromAPI(true)).has_value());
        // Stale sort values that the save must replace.
        int stale = 7;
        // The tags get 7, 8 and 9 in the order they are listed. That keeps the order but is not 0,
        // 1, 2, so those values can only come from a save.
        for (const auto& t : TagDao().listByGroupId(trips.id)) {
            t->sort = stale++;
            TagDao().update(t);
        }
        counters[0] = counters[1] = counters[2] = 0;
    }
    static QString names(const TagSortPresenterImpl& p) {
        QStringList out;
        for (const auto& row : p.rows()) out.append(row.name);
        return out.join(QLatin1Char(','));
    }
    TagGroup trips, work, home;
    QList<Tag> tags;
};

// Groups and tags go through the same steps; only the path and the place where the positions are
// read back differ.
TEST_F(TagSortPresenterTest, SavingWritesPositionsFromZeroAfterTheServerTookThem) {
    struct Case {
        const char* name;
        bool groups;
        const char* before;
        const char* after;
        const char* path;
    };
    const Case cases[] = {
        {"groups", true, "Trips,Work,Home", "Home,Trips,Work", "tag/reordergroup"},
        {"tags, archived ones included", false, "Bus,Train,Ferry", "Ferry,Bus,Train", "tag/reordertag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = c.groups ? TagSortPresenterImpl::forGroups() : TagSortPresenterImpl::forTags(trips.id);
        // The rows come from the local tables and must be loaded before a move.
        p->_loadList();
        EXPECT_EQ(names(*p), QString::fromLatin1(c.before));
        // A row dropped on its own place is not a move, so it must not offer a save.
        EXPECT_FALSE(p->move(0, 0));
        EXPECT_FALSE(p->changed());
        // The row at 2 is taken out and put in at 0, so Bus,Train,Ferry becomes Ferry,Bus,Train.
        ASSERT_TRUE(p->move(2, 0));
        EXPECT_TRUE(p->changed());
        // The ids are read after the move and joined by hand into a JSON array without spaces, the
        // exact text the server must be sent.
        QStringList ids;
        for (const auto& row : p->rows()) ids.append(QStringLiteral("\"%1\"").arg(row.id));
        EXPECT_TRUE(QCoro::waitFor(p->save()));
        EXPECT_EQ(formOf(requestsOf(c.path).last(), "v"), QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']'));
        EXPECT_FALSE(p->changed());
        // A second presenter reads the tables afresh, so the order it shows is the stored one and
        // not what the first still holds.
        auto again = c.groups ? TagSortPresenterImpl::forGroups() : TagSortPresenterImpl::forTags(trips.id);
        again->_loadList();
        EXPECT_EQ(names(*again), QString::fromLatin1(c.after));
        if (c.groups) {
            int i = 0;
            for (const auto& g : TagDao().listAllTags(std::nullopt, -1, false)) EXPECT_EQ(g->sort, i++);
        } else {
            int i = 0;
            for (const auto& t : TagDao().listByGroupId(trips.id)) EXPECT_EQ(t->sort, i++);
        }
    }
    // The two cases save once each and the counters are not reset between them, so each must stand
    // at 2.
    EXPECT_EQ(counters[0], 2);
    EXPECT_EQ(counters[1], 2);
    EXPECT_EQ(counters[2], 2);
}

// The new order stays on the page with its changed flag set, so that the user can save again,
// while the tables keep 7, 8, 9 from the fixture.
TEST_F(TagSortPresenterTest, ARefusedOrderWritesNothingAndStaysToSave) {
    failPath("tag/reordertag");
    auto p = TagSortPresenterImpl::forTags(trips.id);
    p->_loadList();
    ASSERT_TRUE(p->move(0, 2));
    EXPECT_FALSE(QCoro::waitFor(p->save()));
    EXPECT_TRUE(p->changed());
    EXPECT_FALSE(p->saving());
    int stale = 7;
    for (const auto& t : TagDao().listByGroupId(trips.id)) EXPECT_EQ(t->sort, stale++);
    EXPECT_EQ(counters[0] + counters[1] + counters[2], 0);
    // Moved back to the first order, it still offers to save.
    ASSERT_TRUE(p->move(2, 0));
    EXPECT_TRUE(p->changed());
}

TEST_F(TagSortPresenterTest, TheUngroupedTagsSortTogether) {
    serverTag(std::nullopt, QStringLiteral("Tea"));
    serverTag(std::nullopt, QStringLiteral("Rent"));
    // The two new tags exist on the server only until this load brings them into the tables.
    TagManagePresenterImpl loader(-1, nullptr);
    QCoro::waitFor(loader.loadFromAPI(true));
    // A missing group id and an empty one both mean the ungrouped tags, so the two must give the
    // same rows.
    for (const std::optional<QString>& id : {std::optional<QString>(), std::optional<QString>(QString())}) {
        auto p = TagSortPresenterImpl::forTags(id);
        p->_loadList();
        EXPECT_EQ(names(*p), QStringLiteral("Tea,Rent"));
    }
}

}  // namespace
