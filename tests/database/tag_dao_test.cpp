// The tag and tag group DAOs on a real database file: the grouped tag list
// of the logged-in user, lookups, the replacement after a pull, deleting a
// group and reordering.
#include <gtest/gtest.h>

#include "core/database/db_error.h"
#include "core/database/sqlite_connection.h"
#include "database/db_test_support.h"
#include "database/tag_dao.h"
#include "database/tag_group_dao.h"
#include "support/qt_printers.h"
#include "utils/logger.h"
#include "utils/session_test_support.h"

namespace {

// The DAOs take no user argument in most calls here: they work for the user of _session, so
// changing _session.userId changes whose rows they see. Seeding and the row checks go to the file
// by plain SQL through dbtest, so a fault in a DAO cannot hide itself.
class TagDaoTest : public dbtest::DbFixture {
protected:
    // The base fixture runs first, since the database path comes from it. The result of database()
    // is dropped: the call is made to have the database open before insertTags writes to its
    // tables by plain SQL.
    void SetUp() override {
        DbFixture::SetUp();
        logger::captureForTests(true);
        DBProvider::db().database();
        _session.userId = QStringLiteral("u1");
    }
    // Undoes SetUp in reverse: the log capture ends before the base fixture takes the database
    // down.
    void TearDown() override {
        logger::captureForTests(false);
        DbFixture::TearDown();
    }

    // u1: groups g2 (sort 0), g1 (sort 1) and the empty g3; tags in g1, one
    // archived in g2, ungrouped ones (none, empty, of groups that are gone).
    // u2 has a group and tags of its own, one naming u1's group g1.
    void insertTags() {
        // The rows carry ties on purpose. g1 and g3 share sort 1, so their creation times 10 and
        // 30 put g1 first. s2 belongs to u2 but names g1, a group of u1, which shows whether a
        // query checks the user of the tag and of the group.
        dbtest::exec(dbPath(), QStringLiteral(
            "INSERT INTO bill_tag_groups (id,name,sort,userid,createtime) VALUES "
            "('g1','Trips',1,'u1',10),('g2','Food',0,'u1',20),('g3','Empty',1,'u1',30),('h1','Trips',0,'u2',5);"
            "INSERT INTO bill_tags8 (id,groupid,name,sort,userid,status,createtime) VALUES "
            "('t1','g1','Paris',1,'u1',1,100),"
            "('t2','g1','Rome',1,'u1',1,50),"      // same sort as t1: created earlier, comes first
            "('t7','g2','Old 50%',0,'u1',2,10),"
            "('t3',NULL,'Loose',0,'u1',1,1),"
            "('t4','','Blank',1,'u1',1,1),"
            "('t5','gone','Lost',2,'u1',1,1),"
            "('t6','gone2','Lost too',3,'u1',1,1),"
            "('s1','h1','Paris',0,'u2',1,1),"
            "('s2','g1','Rome',0,'u2',1,1),"
            "('s3',NULL,'Loose',0,'u2',1,1);"));
    }

    // "g2[t7] g1[t2,t1]": group ids with their tag ids.
    static QString grouped(const TagDao::GroupList& groups) {
        // A group without a tag list and one with an empty list both print as "g2[]", so this form
        // cannot tell them apart. The group of ungrouped tags has an empty id and prints as bare
        // brackets, as in "[t3,t4]".
        QStringList out;
        for (const auto& g : groups) {
            QStringList ids;
            if (g->tags) {
                for (const Tag& t : *g->tags) ids.append(t.id);
            }
            out.append(g->id + QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']'));
        }
        return out.join(QLatin1Char(' '));
    }

    // An empty list gives an empty string, which Qt compares equal to QString(); the tests use
    // that for "nothing found".
    static QString ids(const TagDao::List& tags) {
        QStringList out;
        for (const auto& t : tags) out.append(t->id);
        return out.join(QLatin1Char(','));
    }

    // Reads the rows of both users, so a test also sees what a write did to the user who is not
    // logged in. A row looks like "a3|NULL|u1|0", with NULL spelled out, which keeps a missing
    // group apart from an empty one.
    QStringList tagRows() const {
        return dbtest::query(dbPath(), QStringLiteral("SELECT id,groupid,userid,sort FROM bill_tags8 ORDER BY id"));
    }
    QStringList groupRows() const {
        return dbtest::query(dbPath(), QStringLiteral("SELECT id,userid,sort FROM bill_tag_groups ORDER BY id"));
    }

    // Leaves sort and the creation time at their defaults; the rows saved from such tags show sort
    // 0.
    static Tag tag(const QString& id, const std::optional<QString>& group, const QString& user = QStringLiteral("u1")) {
        Tag t;
        t.id = id;
        t.groupid = group;
        t.name = QStringLiteral("name ") + id;
        t.userid = user;
        return t;
    }
    // The tags are taken as given: their groupid is not set from this group, so the caller has to
    // pass the same id to tag().
    static std::shared_ptr<TagGroup> group(const QString& id, const QList<Tag>& tags,
                                           const QString& user = QStringLiteral("u1")) {
        auto g = std::make_shared<TagGroup>();
        g->id = id;
        g->name = QStringLiteral("group ") + id;
        g->userid = user;
        g->tags = tags;
        return g;
    }

    // The logged-in user of the DAO calls, "u1" after SetUp. A test may change the id halfway, and
    // the next call follows it.
    FakeLoginSession _session;
};

TEST_F(TagDaoTest, ListAllTagsGroupsTheUsersTags) {
    insertTags();
    struct Case {
        const char* name;
        std::optional<QString> keyword;
        int status;
        bool withTagList;
        QString grouped;
    };
    // A status of -1 filters nothing. A filter thins out the tags but keeps the stored groups, so
    // g2 stays as "g2[]" when its archived t7 is left out. The group of ungrouped tags is
    // different: it is there only when a tag falls into it, so "50%" gives no such group. The
    // keyword ignores case: "lo" finds Loose, Lost and Lost too.
    const Case cases[] = {
        // Tags of missing groups join the ungrouped ones in one group.
        {"everything", std::nullopt, -1, true, QStringLiteral("g2[t7] g1[t2,t1] g3[] [t3,t4,t5,t6]")},
        {"normal status only", std::nullopt, Tag::kStatusNormal, true, QStringLiteral("g2[] g1[t2,t1] g3[] [t3,t4,t5,t6]")},
        {"keyword", QStringLiteral("lo"), -1, true, QStringLiteral("g2[] g1[] g3[] [t3,t5,t6]")},
        {"keyword taken literally", QStringLiteral("50%"), -1, true, QStringLiteral("g2[t7] g1[] g3[]")},
        {"empty keyword", QString(), -1, true, QStringLiteral("g2[t7] g1[t2,t1] g3[] [t3,t4,t5,t6]")},
        {"without tags", std::nullopt, -1, false, QStringLiteral("g2[] g1[] g3[]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grouped(TagDao().listAllTags(c.keyword, c.status, c.withTagList)), c.grouped);
    }

    // The list is kept in a variable because the reference below points into a group that its
    // shared pointers own.
    const TagDao::GroupList all = TagDao().listAllTags();
    const TagGroup& ungrouped = *all.last();
    // This group has no row in the table, so its fields are plain defaults. It stands last
    // although its sort of 0 is as low as that of g2, so its place does not come from sorting.
    EXPECT_EQ(ungrouped.id, QString());
    EXPECT_EQ(ungrouped.sort, 0);
    EXPECT_EQ(ungrouped.createtime, 0);

    // For u2 the tag s2 counts as ungrouped: the group g1 it names exists, but belongs to u1.
    _session.userId = QStringLiteral("u2");
    EXPECT_EQ(grouped(TagDao().listAllTags()), QStringLiteral("h1[s1] [s2,s3]"));
}

TEST_F(TagDaoTest, LookupsStayWithinTheUser) {
    insertTags();
    EXPECT_EQ(ids(TagDao().listByGroupId(QStringLiteral("g1"))), QStringLiteral("t2,t1"));
    // An empty id and no id ask for the same tags: those with NULL (t3) and with an empty text
    // (t4). Unlike listAllTags, this lookup leaves out t5 and t6, whose groupid names a missing
    // group.
    EXPECT_EQ(ids(TagDao().listByGroupId(QString())), QStringLiteral("t3,t4"));
    EXPECT_EQ(ids(TagDao().listByGroupId(std::nullopt)), QStringLiteral("t3,t4"));
    EXPECT_EQ(ids(TagDao().listByGroupId(QStringLiteral("h1"))), QString());

    struct Case {
        QString name;
        std::optional<QString> group;
        QString found;
    };
    // The name must match in full and in case, so "paris" finds nothing, whereas the keyword
    // search of listAllTags ignores case. The group is part of the key too: Paris is in g1 and not
    // found under g2.
    const Case cases[] = {
        {QStringLiteral("Paris"), QStringLiteral("g1"), QStringLiteral("t1")},
        {QStringLiteral("Paris"), QStringLiteral("g2"), QString()},
        {QStringLiteral("Rome"), QStringLiteral("g1"), QStringLiteral("t2")},  // not u2's s2
        {QStringLiteral("Loose"), std::nullopt, QStringLiteral("t3")},
        {QStringLiteral("Blank"), QString(), QStringLiteral("t4")},
        {QStringLiteral("Blank"), std::nullopt, QStringLiteral("t4")},
        {QStringLiteral("paris"), QStringLiteral("g1"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " in " + c.group.value_or(QStringLiteral("<none>")).toStdString());
        const TagDao::Ptr found = TagDao().findByName(c.name, c.group);
        // A lookup without a match returns a null pointer, which is turned into an empty id to
        // compare with the table.
        EXPECT_EQ(found ? found->id : QString(), c.found);
    }

    // Both users have a group named Trips. That of u2 would win by sort (0 against 1) and by
    // creation time (5 against 10), so getting g1 shows that the user is checked.
    const TagGroupDao::Ptr trips = TagGroupDao().findByName(QStringLiteral("Trips"));
    ASSERT_TRUE(trips);
    EXPECT_EQ(trips->id, QStringLiteral("g1"));
    EXPECT_FALSE(TagGroupDao().findByName(QStringLiteral("Nope")));

    QStringList groupIds;
    // The predicate says which groups to keep; the ones that remain stay in their usual order.
    for (const auto& g : TagGroupDao().listAllOfUser([](const TagGroup& g) { return g.id != QStringLiteral("g2"); })) {
        groupIds.append(g->id);
    }
    EXPECT_EQ(groupIds, (QStringList{QStringLiteral("g1"), QStringLiteral("g3")}));
}

TEST_F(TagDaoTest, UnreadableTagIsSkippedAndLogged) {
    insertTags();
    // SQLite stores the text 'abc' in a number column as it is, so the insert succeeds and the
    // trouble shows up when the row is read.
    dbtest::exec(dbPath(), QStringLiteral("INSERT INTO bill_tags8 (id,groupid,name,sort,userid) VALUES "
                                          "('bad','g1','Broken','abc','u1');"));
    EXPECT_EQ(ids(TagDao().listByGroupId(QStringLiteral("g1"))), QStringLiteral("t2,t1"));
    EXPECT_EQ(grouped(TagDao().listAllTags()), QStringLiteral("g2[t7] g1[t2,t1] g3[] [t3,t4,t5,t6]"));
    // Both reads above meet the bad row, so the check asks for at least one such line and not for
    // an exact number.
    EXPECT_FALSE(logger::capturedLines().filter(QStringLiteral("Skipped an unreadable row of bill_tags8 (id=\"bad\")")).isEmpty());
}

TEST_F(TagDaoTest, SaveAllTagsReplacesOnlyTheUsersTagsAndGroups) {
    insertTags();
    // The null entry at the end must be passed over without upsetting the rest of the list.
    const TagDao::GroupList pulled = {
        group(QStringLiteral("n1"), {tag(QStringLiteral("a1"), QStringLiteral("n1")), tag(QStringLiteral("a2"), QStringLiteral("n1"))}),
        group(QStringLiteral("n2"), {}),
        // The ungrouped tags travel in a group without id: the tags are
        // saved, the group is not.
        group(QString(), {tag(QStringLiteral("a3"), std::nullopt)}),
        nullptr,
    };
    EXPECT_TRUE(TagDao().saveAllTags(pulled));
    EXPECT_EQ(grouped(TagDao().listAllTags()), QStringLiteral("n1[a1,a2] n2[] [a3]"));
    EXPECT_EQ(groupRows(), (QStringList{QStringLiteral("h1|u2|0"), QStringLiteral("n1|u1|0"), QStringLiteral("n2|u1|0")}));
    // s2 still names g1 although that group is now gone: the replacement leaves the rows of u2 as
    // they are, even those that refer to a deleted group.
    EXPECT_EQ(tagRows(), (QStringList{QStringLiteral("a1|n1|u1|0"), QStringLiteral("a2|n1|u1|0"), QStringLiteral("a3|NULL|u1|0"),
                                      QStringLiteral("s1|h1|u2|0"), QStringLiteral("s2|g1|u2|0"),
                                      QStringLiteral("s3|NULL|u2|0")}));
}

TEST_F(TagDaoTest, SaveAllTagsIsAllOrNothing) {
    insertTags();
    const QStringList groupsBefore = groupRows();
    const QStringList tagsBefore = tagRows();
    // The trigger fails on a2, the second tag. RAISE(ABORT) takes back the failing statement and
    // leaves the transaction open, so the earlier deletes and inserts vanish only if saveAllTags
    // rolls back itself.
    dbtest::exec(dbPath(), QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON bill_tags8 WHEN NEW.id='a2' "
                                          "BEGIN SELECT RAISE(ABORT, 'boom'); END;"));
    const TagDao::GroupList pulled = {
        group(QStringLiteral("n1"), {tag(QStringLiteral("a1"), QStringLiteral("n1")), tag(QStringLiteral("a2"), QStringLiteral("n1"))}),
    };
    EXPECT_THROW(TagDao().saveAllTags(pulled), DbError);
    // The groups were already replaced when the tags failed: both stay as
    // they were.
    EXPECT_EQ(groupRows(), groupsBefore);
    EXPECT_EQ(tagRows(), tagsBefore);
    // A transaction left open would swallow the next writes on this connection, so the rollback
    // has to end it as well.
    EXPECT_FALSE(DBProvider::db().database().inTransaction());
}

TEST_F(TagDaoTest, DeleteGroupLeavesItsTagsUngrouped) {
    insertTags();
    // The group is passed with an empty tag list, so its tags must be found in the table and not
    // in the object.
    TagDao().deleteGroup(*group(QStringLiteral("g1"), {}));
    // The freed tags sort in among the ungrouped ones by sort, then creation time: t3 (0), t4 (1,
    // created 1), t2 (1, created 50), t1 (1, created 100), t5 (2), t6 (3).
    EXPECT_EQ(grouped(TagDao().listAllTags()), QStringLiteral("g2[t7] g3[] [t3,t4,t2,t1,t5,t6]"));
    EXPECT_EQ(ids(TagDao().listByGroupId(std::nullopt)), QStringLiteral("t3,t4,t2,t1"));
    // u2's tag naming the same group id is not touched.
    EXPECT_TRUE(tagRows().contains(QStringLiteral("s2|g1|u2|0")));

    // Another user's group is out of reach.
    TagDao().deleteGroup(*group(QStringLiteral("h1"), {}, QStringLiteral("u2")));
    // The login is still u1. Naming u2 in the group object does not widen what the call may
    // delete.
    EXPECT_TRUE(groupRows().contains(QStringLiteral("h1|u2|0")));
    EXPECT_TRUE(tagRows().contains(QStringLiteral("s1|h1|u2|0")));
}

TEST_F(TagDaoTest, ReorderingSavesPositionsAsSort) {
    insertTags();
    TagDao::List tags = TagDao().listByGroupId(QStringLiteral("g1"));  // t2, t1
    // Swaps the pointers in the list and leaves the sort of both tags at 1; updateTagOrder then
    // derives the new values from the positions.
    std::swap(tags[0], tags[1]);
    TagDao().updateTagOrder(tags);
    // The objects passed in are updated along with the rows, so a caller can go on using its list
    // without reading it again.
    EXPECT_EQ(tags[0]->sort, 0);
    EXPECT_EQ(tags[1]->sort, 1);
    EXPECT_EQ(ids(TagDao().listByGroupId(QStringLiteral("g1"))), QStringLiteral("t1,t2"));

    TagGroupDao::List groups = TagGroupDao().listAllOfUser();  // g2, g1, g3
    // The list g3, g1, g2 gets the sorts 0, 1, 2. Without the new values g2 would still come first
    // with its 0.
    TagDao().updateGroupOrder({groups[2], groups[1], groups[0]});
    EXPECT_EQ(grouped(TagDao().listAllTags(std::nullopt, -1, false)), QStringLiteral("g3[] g1[] g2[]"));
}

}  // namespace
