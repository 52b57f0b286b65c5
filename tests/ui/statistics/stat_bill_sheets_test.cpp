// The bill sheets behind the figures of the statistics over a real
// database: their titles and counts, the sort button and the order it
// keeps across reloads, the member sheet's kinds and the day sheet.
#include "../bill/bill_view_fixture.h"

#include <QLabel>
#include <QPushButton>

#include "bean/asset.h"
#include "bean/book.h"
#include "bean/book_member.h"
#include "bean/category.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "generated/l10n/s.h"
#include "ui/bill/list/bill_list_by_category_sheet.h"
#include "ui/statistics/bill_list_by_asset.h"
#include "ui/statistics/bill_list_by_day.h"
#include "ui/statistics/member/bill_list_by_member_sheet.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/switch_button.h"

namespace {

// Local time in March 2026, the month that args() filters on by default. Without an hour, bills of
// the same day get the same time.
qint64 statSheetDay(int d, int h = 12) { return QDateTime(QDate(2026, 3, d), QTime(h, 0)).toSecsSinceEpoch(); }

// Keeps the order of the list, so comparing the result checks the sorting as well as which bills
// are present.
QList<qint64> statSheetIds(const QList<Bill>& bills) {
    QList<qint64> ids;
    for (const Bill& b : bills) ids.append(b.id);
    return ids;
}

// The texts of the title row's action buttons.
QStringList statSheetActions(QWidget* sheet) {
    // The search goes through all levels below the sheet, and buttons without a text label are
    // skipped.
    QStringList texts;
    for (auto* b : sheet->findChildren<ListSheetActionButton*>())
        if (b->textLabel()) texts << b->textLabel()->text();
    return texts;
}

// Saves bills to the database and opens the sheets directly, without a page around them.
class StatBillSheetsTest : public BillViewFixture {
protected:
    void SetUp() override {
        BillViewFixture::SetUp();
        books = std::make_unique<BookFilter>(Book(-1, QStringLiteral("u1")));
        food = Category(QStringLiteral("Food"), 0);
        food.id = 100;
        food.level = 2;
    }
    BillListFilterArgs args(const DateFilter& date = DateFilter::create(2026, 3)) const {
        BillListFilterArgs a;
        a.title = QStringLiteral("Bills");
        a.dateFilter = date;
        // A plain pointer to the filter owned by the fixture. It stays valid for each sheet
        // because the sheets are local to the test body and end before the fixture does.
        a.bookFilter = books.get();
        return a;
    }
    // A template because the sheets have different types and share only loadData(). The flush is
    // needed before the items or the title are read.
    template <typename Sheet>
    void load(Sheet& sheet) {
        sheet.loadData();
        flush();
    }
    // The category id 100 and the book id -1 match the fixture's food category and book, so by
    // default the bill passes the filters of the sheets.
    static Bill foodBill(qint64 id, double money, int day, int type = Bill::kTypeSpend, const QString& user = "u1") {
        Bill b = billview::bill(id, type, money, statSheetDay(day));
        b.cateid = 100;
        b.bookId = -1;
        b.userid = user;
        return b;
    }
    std::unique_ptr<BookFilter> books;
    Category food;
};

}  // namespace

// The limits differ by one. The sort button appears from five bills in every sheet, and the count
// joins the title from five in the member and day sheets but only from six in the category sheet.
// The cases 4, 5 and 6 sit on both sides of these limits.
TEST_F(StatBillSheetsTest, TitleCountsAndSortButtonFollowTheNumberOfBills) {
    struct Case {
        int bills;
        QString categoryTitle, otherTitle;
        bool sort;
    };
    const Case cases[] = {
        {4, "Bills", "Bills", false},
        {5, "Bills", "Bills (5)", true},
        {6, "Bills (6)", "Bills (6)", true},
    };
    const S& s = S::current();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bills);
        // Each case on its own day and category.
        const int d = c.bills;
        const QString user = QStringLiteral("u1");
        Category cate = food;
        cate.id = 100 + d;
        QList<Bill> bills;
        for (int i = 1; i <= c.bills; ++i) {
            Bill b = billview::bill(d * 10 + i, Bill::kTypeSpend, 10 * i, statSheetDay(d, 8 + i));
            b.cateid = cate.id;
            b.bookId = -1;
            b.userid = user;
            bills.append(b);
        }
        saveBills(bills);

        BillListByCategorySheet category(args(), cate, false);
        load(category);
        EXPECT_EQ(category.titleText(), c.categoryTitle);
        // The list is compared whole, so the sort button must come before the statistics button.
        EXPECT_EQ(statSheetActions(&category),
                  c.sort ? QStringList({s.time(), s.stat_title()}) : QStringList({s.stat_title()}));

        BillListFilterArgs dayArgs = args();
        // Starts from a blank filter in place of the month set by args(), because the day alone
        // keeps the other cases out of the member and day sheets.
        dayArgs.dateFilter = DateFilter();
        dayArgs.dateFilter.setSingleDayFilter(statSheetDay(d));
        BillListByMemberSheet member(dayArgs, BookMember(-1, QStringLiteral("Me"), user), 0);
        load(member);
        EXPECT_EQ(member.titleText(), c.otherTitle);
        EXPECT_EQ(statSheetActions(&member).contains(s.time()), c.sort);

        BillListByDay daily(dayArgs);
        load(daily);
        EXPECT_EQ(daily.items().size(), c.bills);
        EXPECT_EQ(daily.titleText(), c.otherTitle);
        EXPECT_EQ(daily.sortButton() != nullptr, c.sort);
    }
}

// By date the order is 5, 4, 3, 2, 1. By amount it is 90, 40, 40, 5, 1, which gives bills 4, 3, 2,
// 1, 5.
TEST_F(StatBillSheetsTest, SortFlipsAndHoldsAfterAReload) {
    // Bills 2 and 3 are equal: the newer one (3) comes first by amount.
    saveBills({foodBill(1, 5, 1), foodBill(2, 40, 2), foodBill(3, 40, 3), foodBill(4, 90, 4), foodBill(5, 1, 5)});
    BillListByCategorySheet sheet(args(), food, false);
    load(sheet);
    ASSERT_EQ(statSheetIds(sheet.items()), (QList<qint64>{5, 4, 3, 2, 1}));
    const S& s = S::current();

    sheet._sort();
    EXPECT_EQ(statSheetIds(sheet.items()), (QList<qint64>{4, 3, 2, 1, 5}));
    // The button names the order in use, not the one a tap would switch to.
    EXPECT_TRUE(statSheetActions(&sheet).contains(s.money()));

    // An edit reloads the sheet; the chosen order stays.
    eventBus().sendEvent(EventNames::billEdit, QVariant::fromValue(foodBill(1, 5, 1)));
    flush();
    EXPECT_EQ(statSheetIds(sheet.items()), (QList<qint64>{4, 3, 2, 1, 5}));

    sheet._sort();
    EXPECT_EQ(statSheetIds(sheet.items()), (QList<qint64>{5, 4, 3, 2, 1}));
    EXPECT_TRUE(statSheetActions(&sheet).contains(s.time()));
}

// Bill 5 belongs to u2 and must stay out of the member sheet for u1 under every kind.
TEST_F(StatBillSheetsTest, MemberSheetKindsAndDaySheet) {
    Bill transfer = foodBill(3, 30, 3, Bill::kTypeTransfer);
    Bill refund = foodBill(4, 4, 4, 20);
    saveBills({foodBill(1, 10, 1), foodBill(2, 20, 2, Bill::kTypeIncome), transfer, refund,
               foodBill(5, 50, 5, Bill::kTypeSpend, QStringLiteral("u2")), foodBill(6, 60, 1, Bill::kTypeSpend)});
    BillListByMemberSheet sheet(args(), BookMember(-1, QStringLiteral("Me"), QStringLiteral("u1")), 0);
    load(sheet);
    // Bills 1 and 6 have the same time, and the higher id comes first.
    EXPECT_EQ(statSheetIds(sheet.items()), (QList<qint64>{6, 1}));
    ASSERT_NE(sheet.typeSwitch(), nullptr);
    EXPECT_EQ(sheet.typeSwitch()->items(),
              (QStringList{S::current().spend(), S::current().income(), S::current().bill_type_other()}));

    sheet.typeSwitch()->tapSegment(2);
    flush();
    // The third segment does not map to its own index: it sets the type to -1, which selects the
    // transfer and the bill of type 20.
    EXPECT_EQ(sheet.billType(), -1);
    EXPECT_EQ(statSheetIds(sheet.items()), (QList<qint64>{4, 3})) << "every type but spending and income";
    EXPECT_EQ(sheet.typeSwitch()->selectedIndex(), 2);
    sheet.typeSwitch()->tapSegment(1);
    flush();
    EXPECT_EQ(statSheetIds(sheet.items()), (QList<qint64>{2}));

    BillListFilterArgs dayArgs = args();
    dayArgs.dateFilter = DateFilter();
    dayArgs.dateFilter.setSingleDayFilter(statSheetDay(1));
    BillListByDay day(dayArgs);
    load(day);
    // The day sheet lists only the bills of 1 March, in the same order for equal times.
    EXPECT_EQ(statSheetIds(day.items()), (QList<qint64>{6, 1}));
}



// Two sheets on the same wallet and bills differ only in the last constructor argument, which
// decides whether the initial amount is counted and shown as a row.
TEST_F(StatBillSheetsTest, AssetSheetFlowsAndInitialAmount) {
    Asset wallet;
    wallet.assetId = 7;
    wallet.userid = QStringLiteral("u1");
    wallet.name = QStringLiteral("Wallet");
    wallet.createtime = statSheetDay(1);
    // The extra part is optional and has to be created before initmoney can be set through it.
    wallet.extra.emplace();
    wallet.extra->initmoney = -500;
    Bill spend = foodBill(1, 30, 2);
    spend.assetid = 7;
    Bill income = foodBill(2, 100, 3, Bill::kTypeIncome);
    income.assetid = 7;
    Bill other = foodBill(3, 9, 3);
    // This bill belongs to asset 8 and must appear neither in the list nor in the sums.
    other.assetid = 8;
    saveBills({spend, income, other});

    BillListFilterArgs a = args();
    a.title = QStringLiteral("2026-03");
    BillListByAsset created(a, wallet, true);
    load(created);
    EXPECT_EQ(statSheetIds(created.items()), (QList<qint64>{2, 1}));
    // Inflow comes first: the income of 100. Outflow is the 30 spent plus the 500 of the initial
    // amount, which enters without its sign, although the row below shows it as -500.00.
    EXPECT_EQ(created.flows(), (std::pair<double, double>{100, 530})) << "a negative initial amount is outflow";
    ASSERT_NE(created.initValueRow(), nullptr);
    EXPECT_EQ(created.initValueRow()->amountText(), QStringLiteral("-500.00"));
    EXPECT_EQ(created.subtitleText(), S::current().inflow() + ":100.00, " + S::current().outflow() + ":530.00");

    BillListByAsset later(a, wallet, false);
    load(later);
    // Without the initial amount only the bills count, so the outflow drops from 530 to 30, and no
    // row is built for it.
    EXPECT_EQ(later.flows(), (std::pair<double, double>{100, 30}));
    EXPECT_EQ(later.initValueRow(), nullptr);
}
