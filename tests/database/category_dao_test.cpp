// The category and category icon DAOs on a real database file: the tree per
// book and type, subcategories, the default category, replacing a book's
// categories, and the icon search.
#include <gtest/gtest.h>

#include "core/database/db_error.h"
#include "core/database/sqlite_connection.h"
#include "database/category_dao.h"
#include "database/category_icon_dao.h"
#include "database/db_test_support.h"
#include "support/qt_printers.h"
#include "utils/logger.h"

namespace {

// Puts rows into the category tables with plain SQL over a separate connection, then calls the
// DAOs and compares short text forms of what they return, store and log. All but the icon test
// start from insertTree(), whose ids, sorts and users the expected values rest on, so a changed
// row there can shift several tests at once. The log capture is state shared through the logger:
// SetUp turns it on, logged() searches it and TearDown turns it off. The provider has to open the
// database before the first insert, because the raw connection creates no tables itself.
class CategoryDaoTest : public dbtest::DbFixture {
protected:
    // The base SetUp closes the provider first, so the database() call below opens a file in this
    // test's own home and not one left open by an earlier test.
    void SetUp() override {
        DbFixture::SetUp();
        logger::captureForTests(true);
        DBProvider::db().database();  // creates the file and its tables
    }
    void TearDown() override {
        logger::captureForTests(false);
        DbFixture::TearDown();
    }

    // id, name, type, sort, userid, parentid, level, editable, bookid
    void insert(const QString& values) {
        // The text goes in right after VALUES, so one call can carry several parenthesised rows,
        // each with nine values in the column order above. Going round the DAO lets a test store
        // rows that do not fit the tree.
        dbtest::exec(dbPath(), QStringLiteral("INSERT INTO category (id,name,type,sort,userid,parentid,level,editable,"
                                              "bookid) VALUES %1;")
                                   .arg(values));
    }

    // The tree as "1(11,12),2()": top-level ids with their subcategory ids.
    static QString tree(const CategoryDao::List& list) {
        // Keeps the order of the list, so a comparison checks sorting as well as nesting. A
        // missing subList and an empty one both print as "()", and an empty list gives an empty
        // string. Each id is dereferenced unchecked and must be set.
        QStringList out;
        for (const auto& c : list) {
            QStringList subs;
            if (c->subList) {
                for (const Category& s : *c->subList) subs.append(QString::number(*s.id));
            }
            out.append(QString::number(*c->id) + QLatin1Char('(') + subs.join(QLatin1Char(',')) + QLatin1Char(')'));
        }
        return out.join(QLatin1Char(','));
    }

    // The condition is pasted into the SQL; the default "1" is true for each row. Ordering by id
    // makes two snapshots comparable whatever order the rows were written in.
    QStringList rows(const QString& where = QStringLiteral("1")) const {
        return dbtest::query(dbPath(), QStringLiteral("SELECT id,userid,bookid,type,parentid,level FROM category WHERE ") +
                                           where + QStringLiteral(" ORDER BY id"));
    }

    // A substring match on single captured lines, so the piece may be just the part of the message
    // that matters.
    static bool logged(const QString& piece) { return !logger::capturedLines().filter(piece).isEmpty(); }

    // Two users on the local book, two users sharing book 7, one income
    // category, and rows that do not fit the tree.
    void insertTree() {
        // Fourteen rows. Nine of them belong to u1, book -1 and type 0 (1, 2, 11, 12, 13, 21, 31,
        // 41, 42), misplaced ones included; the log checks for res=9 and count=9 depend on that
        // number. Adding a row to this scope means changing those checks too.
        insert(QStringLiteral(
            "(1,'food',0,2,'u1',-1,1,1,-1),"
            "(2,'home',0,1,'u1',-1,1,0,-1),"
            "(11,'lunch',0,1,'u1',1,2,1,-1),"
            "(12,'dinner',0,0,'u1',1,2,1,-1),"
            "(13,'snack',0,0,'u1',1,2,1,-1),"  // same sort as 12: id decides
            "(21,'rent',0,5,'u1',2,2,1,-1),"
            "(31,'orphan',0,0,'u1',99,2,1,-1),"
            "(41,'deep',0,0,'u1',1,3,1,-1),"
            "(42,'top with parent',0,0,'u1',1,1,1,-1),"
            "(5,'other user',0,0,'u2',-1,1,0,-1),"
            "(6,'salary',1,0,'u1',-1,1,1,-1),"
            "(71,'book food',0,1,'u1',-1,1,1,7),"
            "(72,'book home',0,0,'u2',-1,1,0,7),"
            "(73,'book sub',0,0,'u2',71,2,1,7)"));
    }

    // The level follows from the parent: -1 gives a top-level category, any other id a subcategory
    // of level 2. The sort is 0 throughout, so categories built here come back in id order, for
    // example 100 before 110.
    static Category category(qint64 id, qint64 bookId, const QString& user, qint64 parentId = -1, int type = 0) {
        Category c(QStringLiteral("c%1").arg(id), type);
        c.id = id;
        c.sort = 0;
        c.userid = user;
        c.parentId = parentId;
        c.level = parentId == -1 ? 1 : 2;
        c.editable = 1;
        c.bookId = bookId;
        return c;
    }
};

TEST_F(CategoryDaoTest, ListByTypeBuildsTheTreeOfTheBookAndType) {
    insertTree();
    struct Case {
        const char* name;
        QString user;
        qint64 book;
        int type;
        QString tree;
    };
    // Worked through for the first case: 2 has sort 1 and comes before 1 with sort 2; below 1, the
    // rows 12 and 13 share sort 0 and go by id, then 11 follows with sort 1. In book 7 the user
    // does not narrow the result: u2's 73 hangs below u1's 71 whoever asks.
    const Case cases[] = {
        // sort then id on both levels; orphan, level-3 and parented level-1
        // rows are left out
        {"local book, first user", QStringLiteral("u1"), -1, 0, QStringLiteral("2(21),1(12,13,11)")},
        {"local book, other user", QStringLiteral("u2"), -1, 0, QStringLiteral("5()")},
        {"income", QStringLiteral("u1"), -1, 1, QStringLiteral("6()")},
        {"shared book: every member's", QStringLiteral("u1"), 7, 0, QStringLiteral("72(),71(73)")},
        {"shared book, asked by the other user", QStringLiteral("u2"), 7, 0, QStringLiteral("72(),71(73)")},
        {"book without categories", QStringLiteral("u1"), 8, 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tree(CategoryDao().getListByType(c.user, c.book, c.type)), c.tree);
    }
}

TEST_F(CategoryDaoTest, ListByTypeLogsMisplacedRowsAndNothingForNoRows) {
    insertTree();
    // The empty book has to be asked first. Captured lines add up, so after the second call the
    // load message would be there and the negative check would fail.
    CategoryDao().getListByType(QStringLiteral("u1"), 8, 0);
    EXPECT_FALSE(logged(QString::fromUtf8("加载db完毕")));

    CategoryDao().getListByType(QStringLiteral("u1"), -1, 0);
    EXPECT_TRUE(logged(QString::fromUtf8("加载db完毕 res=9")));
    // Exactly two: 41 has level 3, and 42 has level 1 but a parent. The orphan 31 also stays out
    // of the tree, yet gets no such line. The nine loaded rows above count all three.
    EXPECT_EQ(logger::capturedLines().filter(QStringLiteral("WRONG CATEGORY")).size(), 2);
    EXPECT_TRUE(logged(QStringLiteral("WRONG CATEGORY:id=41")));
    EXPECT_TRUE(logged(QStringLiteral("WRONG CATEGORY:id=42")));
}

TEST_F(CategoryDaoTest, UnreadableRowIsSkippedAndLogged) {
    insertTree();
    // A sort that is no number: the row cannot be read, its neighbours can.
    insert(QStringLiteral("(3,'broken',0,'abc','u1',-1,1,1,-1),(4,'broken sub',0,'abc','u1',1,2,1,-1)"));
    // The same tree as without the two broken rows: 3 would have been a further top-level entry
    // and 4 a further child of 1.
    EXPECT_EQ(tree(CategoryDao().getListByType(QStringLiteral("u1"), -1, 0)), QStringLiteral("2(21),1(12,13,11)"));
    EXPECT_TRUE(logged(QStringLiteral("Skipped an unreadable row of category (id=3)")));
    EXPECT_TRUE(logged(QStringLiteral("Skipped an unreadable row of category (id=4)")));
    // getSubList() skips the broken child 4 as well, leaving 11, 12 and 13.
    EXPECT_EQ(CategoryDao().getSubList(QStringLiteral("u1"), 1).size(), 3);
}

TEST_F(CategoryDaoTest, SubListsOfAParent) {
    insertTree();
    const auto ids = [](const CategoryDao::List& list) {
        QList<qint64> out;
        for (const auto& c : list) out.append(*c->id);
        return out;
    };
    // Rows 41 and 42 name 1 as their parent too, but have levels 3 and 1, so they are not listed.
    EXPECT_EQ(ids(CategoryDao().getSubList(QStringLiteral("u1"), 1)), (QList<qint64>{12, 13, 11}));
    EXPECT_EQ(ids(CategoryDao().getSubList(QStringLiteral("u1"), 71)), QList<qint64>{});  // 73 is u2's
    EXPECT_EQ(ids(CategoryDao().getSubList(QStringLiteral("u2"), 71)), QList<qint64>{73});

    // The ids go by parent alone, whoever made them; level-3 rows are not
    // subcategories.
    EXPECT_EQ(CategoryDao().getSubListIds(1), (QList<qint64>{12, 13, 11}));
    EXPECT_EQ(CategoryDao().getSubListIds(71), QList<qint64>{73});
    EXPECT_EQ(CategoryDao().getSubListIds(5), QList<qint64>{});
}

TEST_F(CategoryDaoTest, DefaultCategoryIsTheBooksNonEditableOneOfTheType) {
    insertTree();
    struct Case {
        const char* name;
        QString user;
        qint64 book;
        int type;
        std::optional<qint64> id;
    };
    // The rows with editable 0 are 2, 5 and 72. The only income category, 6, is editable, so that
    // type has no default. In book 7 user u1 gets 72, which u2 made.
    const Case cases[] = {
        {"local book, first user", QStringLiteral("u1"), -1, 0, 2},
        {"local book, other user", QStringLiteral("u2"), -1, 0, 5},
        {"local book, unknown user", QStringLiteral("u3"), -1, 0, std::nullopt},
        {"local book, no default of the type", QStringLiteral("u1"), -1, 1, std::nullopt},
        {"shared book: any member's", QStringLiteral("u1"), 7, 0, 72},
        {"book without categories", QStringLiteral("u1"), 8, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CategoryDao::Ptr found = CategoryDao().findDefaultCategory(c.user, c.book, c.type);
        // A null pointer becomes nullopt, so one comparison covers both a found id and no default
        // at all.
        EXPECT_EQ(found ? found->id : std::nullopt, c.id);
    }
}

TEST_F(CategoryDaoTest, SaveNewListReplacesOnlyTheBookAndTypeScope) {
    insertTree();
    Category parent = category(100, -1, QStringLiteral("u1"));
    parent.subList = QList<Category>{category(101, -1, QStringLiteral("u1"), 100), category(102, -1, QStringLiteral("u1"), 100)};
    // The null entry in the middle must be passed over without ending the save: 110 comes after it
    // and is still expected in the tree. The subcategories travel inside the parent's subList and
    // are stored as rows of their own.
    CategoryDao().saveNewList(QStringLiteral("u1"), {std::make_shared<Category>(parent), nullptr,
                                                     std::make_shared<Category>(category(110, -1, QStringLiteral("u1")))},
                              0, true);
    EXPECT_EQ(tree(CategoryDao().getListByType(QStringLiteral("u1"), -1, 0)), QStringLiteral("100(101,102),110()"));
    // All nine old rows of the scope go, also 31, 41 and 42, which the tree never showed.
    EXPECT_TRUE(logged(QString::fromUtf8("删除 count=9 userId=u1 bookId=-1 type=0")));
    // Other users of the local book, the other type and other books stay.
    EXPECT_EQ(rows(QStringLiteral("id<100")).size(), 5);
    EXPECT_EQ(tree(CategoryDao().getListByType(QStringLiteral("u2"), -1, 0)), QStringLiteral("5()"));
    EXPECT_EQ(tree(CategoryDao().getListByType(QStringLiteral("u1"), -1, 1)), QStringLiteral("6()"));

    // A shared book: every member's categories of the type go.
    CategoryDao().saveNewList(QStringLiteral("u1"), {std::make_shared<Category>(category(200, 7, QStringLiteral("u1")))}, 0,
                              true);
    EXPECT_EQ(tree(CategoryDao().getListByType(QStringLiteral("u1"), 7, 0)), QStringLiteral("200()"));

    // Without clearing the list is added.
    CategoryDao().saveNewList(QStringLiteral("u1"), {std::make_shared<Category>(category(201, 7, QStringLiteral("u2")))}, 0,
                              false);
    EXPECT_EQ(tree(CategoryDao().getListByType(QStringLiteral("u1"), 7, 0)), QStringLiteral("200(),201()"));
}

TEST_F(CategoryDaoTest, SaveNewListIsAllOrNothing) {
    insertTree();
    const QStringList before = rows();
    // RAISE(ABORT) undoes just the failing statement and leaves the transaction open, so restoring
    // the other changes is up to saveNewList() itself. The trigger fires for 102 alone, one of the
    // three rows to be saved.
    dbtest::exec(dbPath(), QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON category WHEN NEW.id=102 "
                                          "BEGIN SELECT RAISE(ABORT, 'boom'); END;"));
    Category parent = category(100, -1, QStringLiteral("u1"));
    parent.subList = QList<Category>{category(101, -1, QStringLiteral("u1"), 100), category(102, -1, QStringLiteral("u1"), 100)};
    EXPECT_THROW(CategoryDao().saveNewList(QStringLiteral("u1"), {std::make_shared<Category>(parent)}, 0, true), DbError);
    // Equal snapshots mean that neither the deletion of the old rows nor the insert of 100 or 101
    // has survived the error.
    EXPECT_EQ(rows(), before);
    // A transaction left open here would keep later writes on the shared connection from being
    // committed.
    EXPECT_FALSE(DBProvider::db().database().inTransaction());

    // Clearing with an empty list names no book: refused, nothing deleted.
    EXPECT_THROW(CategoryDao().saveNewList(QStringLiteral("u1"), {}, 0, true), DbError);
    EXPECT_EQ(rows(), before);
}

TEST_F(CategoryDaoTest, IconSearchTakesTheKeywordLiterally) {
    dbtest::exec(dbPath(), QStringLiteral("INSERT INTO category_icon (groupname,name,icon) VALUES "
                                          "('Food',NULL,'g1'),(NULL,'car wash','i1'),(NULL,'100%','i2'),"
                                          "(NULL,'food_1','i3'),(NULL,'CAR','i4');"));
    // A null icon shows as an empty piece between the commas, so the number of rows found stays
    // visible.
    const auto icons = [](const std::optional<QString>& keyword) {
        QStringList out;
        for (const auto& icon : CategoryIconDao().getAll(keyword)) out.append(icon->icon.value_or(QString()));
        return out.join(QLatin1Char(','));
    };
    struct Case {
        std::optional<QString> keyword;
        QString icons;
    };
    // No keyword and an empty one both give the whole list. Used as wildcards, "%" and "_" would
    // each match all four named rows; taken literally they find just '100%' and 'food_1'. The
    // quote in "o'" must neither break the statement nor match anything.
    const Case cases[] = {
        {std::nullopt, QStringLiteral("g1,i1,i2,i3,i4")},
        {QString(), QStringLiteral("g1,i1,i2,i3,i4")},
        {QStringLiteral("car"), QStringLiteral("i1,i4")},  // LIKE ignores ASCII case
        {QStringLiteral("%"), QStringLiteral("i2")},
        {QStringLiteral("_"), QStringLiteral("i3")},
        {QStringLiteral("o'"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(icons(c.keyword), c.icons);
    }
}

}  // namespace
