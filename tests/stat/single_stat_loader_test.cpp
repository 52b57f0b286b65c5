// The drill-down loads on a real database: each kind of subject, the day
// or month grouping, the header cells and averages with their divisors,
// the tips and the kind the charts show.
#include "stat/single_stat_loader.h"

#include <gtest/gtest.h>

#include "bean/billlist/range_bill_lists.h"
#include "core/kv/kv.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_test_support.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "utils/clock.h"
#include "utils/session_test_support.h"

namespace {

// Runs the single-stat functions against bills stored through the DAOs. The fixture seeds three
// categories, signs in user u1 and pins the clock before each test. A test then saves its bills,
// builds a subject (category, member or tag group) and loads it for a period. The loaded list and
// its totals feed the averages, header cells, tips and chart kind, so saving has to come before
// loading. Bills are stamped at local noon, well away from the day boundaries that decide which
// period they fall in.
qint64 singleStatAt(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)).toSecsSinceEpoch(); }

class SingleStatLoaderTest : public dbtest::DbFixture {
protected:
    // The base fixture goes first because the category rows at the end are written to the
    // database. Language, KV, session and clock are also set here, so each test starts from the
    // same state.
    void SetUp() override {
        DbFixture::SetUp();
        zelto::intl::resetForTests();
        S::load(AppLocale(QStringLiteral("en")));
        KV::resetForTests();
        KV::init();
        session.userId = QStringLiteral("u1");
        // Today: 15 March 2025.
        const qint64 now = QDateTime(QDate(2025, 3, 15), QTime(10, 0)).toMSecsSinceEpoch();
        // Averages for a running period depend on this date: moving it changes the expected
        // divisors 3 (March) and 15 (the day), and with them 180/3, 90/15 and 80/15.
        zelto::clock::setForTests([now] { return now; });
        CategoryDao::List cates;
        // Each tuple is id, parent id, name and type. Parent -1 marks a top category and gives
        // level 1; Lunch has parent 100, so it becomes level 2 under Food.
        for (const auto& [id, parent, name, type] : {std::tuple{100, -1, "Food", 0}, std::tuple{101, 100, "Lunch", 0},
                                                     std::tuple{200, -1, "Salary", 1}}) {
            auto c = std::make_shared<Category>(QString::fromUtf8(name), type);
            c->id = id;
            c->parentId = parent;
            c->level = parent < 0 ? 1 : 2;
            c->userid = QStringLiteral("u1");
            c->bookId = -1;
            cates.append(c);
        }
        CategoryDao().saveAll(cates);
    }
    void TearDown() override {
        // An empty function removes the pinned time, so it does not carry over into later tests.
        zelto::clock::setForTests({});
        KV::resetForTests();
        DbFixture::TearDown();
    }
    // Type 0 is spending and 1 is income. Book -1 matches the book of the seeded categories; a
    // test that needs another book or tags changes the returned bill before saving it.
    static Bill bill(qint64 id, int type, double money, qint64 time, qint64 cate, const QString& user = "u1") {
        Bill b;
        b.id = id;
        b.userid = user;
        b.type = type;
        b.money = money;
        b.time = time;
        b.bookId = -1;
        b.cateid = cate;
        b.status = Bill::kStatusSynced;
        return b;
    }
    // Stores copies, so changing a bill after this call does not alter what was handed to the DAO.
    static void save(const QList<Bill>& bills) {
        BillDao::List list;
        for (const Bill& b : bills) list.append(std::make_shared<Bill>(b));
        BillDao().saveAll(list);
    }
    // Built by hand rather than read back, so its id and other fields must stay in step with the
    // Food row written in SetUp.
    static Category food() {
        Category c(QStringLiteral("Food"), 0);
        c.id = 100;
        c.level = 1;
        c.parentId = -1;
        c.userid = QStringLiteral("u1");
        c.bookId = -1;
        return c;
    }
    static QStringList labels(const QList<single_stat::HeaderCell>& cells) {
        QStringList out;
        for (const auto& c : cells) out << c.label;
        return out;
    }
    FakeLoginSession session;
};

}  // namespace

TEST_F(SingleStatLoaderTest, CategoryLoadsItsSubcategoriesGroupedByPeriodKind) {
    // Food and its child Lunch count together: March 2025 gives 30 + 60 = 90, and January's 90
    // brings the year to 180. The salary bill belongs to another category and must stay out of
    // every count.
    save({bill(1, 0, 30, singleStatAt(2025, 3, 2), 100), bill(2, 0, 60, singleStatAt(2025, 3, 9), 101),
          bill(3, 0, 90, singleStatAt(2025, 1, 9), 100), bill(4, 1, 500, singleStatAt(2025, 3, 10), 200),
          bill(5, 0, 7, singleStatAt(2024, 3, 10), 100)});
    const SingleStatSubject subject = SingleStatSubject::ofCategory(food());
    EXPECT_EQ(subject.title(), QStringLiteral("Category-Food"));

    const SingleStatResult month = single_stat::load(subject, DateFilter::create(2025, 3));
    EXPECT_TRUE(month.byDay());
    EXPECT_NE(dynamic_cast<RangeBillListDay*>(month.list.get()), nullptr);
    EXPECT_EQ(month.list->billCount(), 2);
    EXPECT_EQ(month.list->totalStat.totalSpend(), 90);

    const SingleStatResult year = single_stat::load(subject, DateFilter::newYearFilter(2025));
    EXPECT_FALSE(year.byDay());
    EXPECT_NE(dynamic_cast<RangeBillListMonth*>(year.list.get()), nullptr);
    EXPECT_EQ(year.list->billCount(), 3);

    // With -1 for both year and month the period is unbounded, so the 2024 bill joins the three of
    // 2025.
    const SingleStatResult all = single_stat::load(subject, DateFilter::create(-1, -1));
    EXPECT_EQ(all.list->billCount(), 4);

    // Averages: the current year divides by the month of today (3), a past
    // year by 12, the current month by today's day (15), another by its length.
    struct Case {
        DateFilter period;
        // Empty means no per-period average is expected. The divisor is then not compared and
        // serves only as the trace label.
        std::optional<double> perPeriod;
        int divisor;
    };
    const Case cases[] = {{DateFilter::newYearFilter(2025), 180.0 / 3, 3},
                          {DateFilter::newYearFilter(2024), 7.0 / 12, 12},
                          {DateFilter::create(2025, 3), 90.0 / 15, 15},
                          {DateFilter::create(2025, 1), 90.0 / 31, 31},
                          {DateFilter::create(-1, -1), std::nullopt, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divisor);
        const SingleStatResult r = single_stat::load(subject, c.period);
        const auto a = single_stat::averages(subject, c.period, r.list->totalStat);
        // Averages exist for a category even over all time, where only the per-period part is
        // missing. The assert also guards the dereferences below.
        ASSERT_TRUE(a);
        EXPECT_EQ(a->perPeriod.has_value(), c.perPeriod.has_value());
        if (c.perPeriod) {
            EXPECT_DOUBLE_EQ(*a->perPeriod, *c.perPeriod);
            EXPECT_EQ(a->periodCount, c.divisor);
        }
    }
}

TEST_F(SingleStatLoaderTest, HeaderCellsAndTips) {
    save({bill(1, 0, 30, singleStatAt(2025, 3, 2), 100), bill(2, 0, 50, singleStatAt(2025, 3, 9), 101)});
    const SingleStatSubject subject = SingleStatSubject::ofCategory(food());
    const SingleStatResult r = single_stat::load(subject, DateFilter::create(2025, 3));
    const S& s = S::current();
    const QList<single_stat::HeaderCell> cells = single_stat::headerCells(subject, r.dateFilter, *r.list);
    EXPECT_EQ(labels(cells), (QStringList{s.total_spend(), s.total_count(), s.average_per_count(), s.average_per_day()}))
        << "no balance without income";
    EXPECT_EQ(cells.at(1).value, 2);
    EXPECT_EQ(cells.at(2).value, 40);

    const auto a = single_stat::averages(subject, r.dateFilter, r.list->totalStat);
    // The expected tips show two decimals on the quotient only: the total reads 80.0, while 80/2
    // reads 40.00 and 80/15 reads 5.33.
    const auto format = [](double v) { return QString::number(v, 'f', 2); };
    EXPECT_EQ(single_stat::perBillTip(*a, format),
              (QStringList{s.total_amount() + ": 80.0", s.bill_count() + ": 2", s.average() + ": 80.0/2=40.00"}));
    EXPECT_EQ(single_stat::periodTip(*a, format).at(2), s.average() + ": 80.0/15=5.33");
}

TEST_F(SingleStatLoaderTest, MemberTagGroupAndChartKinds) {
    Bill tagged = bill(1, 0, 30, singleStatAt(2025, 3, 2), 100);
    Tag red;
    red.id = QStringLiteral("t1");
    red.name = QStringLiteral("Red");
    // The tag must be set before save, which copies the bill.
    tagged.setTagList({red});
    // A shared book (5) holds its members' bills.
    Bill shared = bill(3, 0, 70, singleStatAt(2025, 3, 11), 100, "u2");
    shared.bookId = 5;
    Bill mine = bill(6, 0, 20, singleStatAt(2025, 3, 11), 100);
    // Same book and day as the shared bill but another user, so the count of 1 for u2 below proves
    // that the member subject filters by user as well as by book.
    mine.bookId = 5;
    save({tagged, bill(2, 1, 500, singleStatAt(2025, 3, 10), 200), shared, mine});

    const SingleStatSubject member = SingleStatSubject::ofMember(BookMember(5, QStringLiteral("Bo"), QStringLiteral("u2")));
    const SingleStatResult r = single_stat::load(member, DateFilter::newYearFilter(2025));
    EXPECT_EQ(r.list->billCount(), 1);
    EXPECT_EQ(single_stat::chartKind(member, *r.list, 1), 0) << "only spending: spending whatever was chosen";
    // A member subject yields no averages at all, unlike a category, which yields them even when
    // the per-period part is empty.
    EXPECT_FALSE(single_stat::averages(member, r.dateFilter, r.list->totalStat));

    TagGroup empty;
    empty.id = QStringLiteral("g1");
    empty.name = QStringLiteral("Colours");
    const SingleStatSubject group = SingleStatSubject::ofTagGroup(empty);
    EXPECT_EQ(single_stat::load(group, DateFilter::newYearFilter(2025)).list->billCount(), 0)
        << "a group without tags lists no bills";
    // Despite its name the group now holds the red tag, and a new subject is built from it. Only
    // bill 1 carries that tag, hence one match.
    empty.tags = QList<Tag>{red};
    const SingleStatResult tags = single_stat::load(SingleStatSubject::ofTagGroup(empty), DateFilter::newYearFilter(2025));
    EXPECT_EQ(tags.list->billCount(), 1);

    // In book -1 user u1 has both the 30 spent and the 500 earned. With both kinds present the
    // chosen kind is kept, whereas the spending-only list above turned a chosen 1 into 0.
    const SingleStatSubject me = SingleStatSubject::ofMember(BookMember(-1, QStringLiteral("Me"), QStringLiteral("u1")));
    const SingleStatResult both = single_stat::load(me, DateFilter::newYearFilter(2025));
    EXPECT_TRUE(single_stat::hasBothKinds(*both.list));
    EXPECT_EQ(single_stat::chartKind(me, *both.list, 1), 1);
    EXPECT_EQ(single_stat::chartKind(me, *both.list, 0), 0);
}
