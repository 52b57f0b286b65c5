// The filtered bill sheets and the import pack page over a real database:
// their queries and tests, the member filter, the dates with or without the
// year, and how they follow edits, deletions and new bills.
#include "bill_view_fixture.h"

#include "bean/billlist/range_bill_lists.h"
#include "bean/book.h"
#include "bean/book_member.h"
#include "core/eventbus/event_names.h"
#include "generated/l10n/s.h"
#include "ui/bill/bill_list_by_import_pack.h"
#include "ui/bill/list/bill_list_by_filter_sheets.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/sheet_title_widget.h"

#include <QLabel>

namespace {

using billview::bill;

// Local time, with noon as the default, which keeps a bill well away from midnight and so from the
// edge of its day or month.
qint64 sheetDay(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)).toSecsSinceEpoch(); }

// Keeps the order of the bills, so comparing the result checks the sorting as well as the
// selection.
QList<qint64> sheetIds(const QList<Bill>& bills) {
    QList<qint64> ids;
    for (const Bill& b : bills) ids.append(b.id);
    return ids;
}

// Owns the book filter that the sheets use through a plain pointer. As a member it outlives every
// sheet created in a test body.
class BillListSheetsTest : public BillViewFixture {
protected:
    void SetUp() override {
        BillViewFixture::SetUp();
        books = std::make_unique<BookFilter>(Book(-1, QStringLiteral("u1")));
    }
    // Only the addresses of the filters are stored, so a member filter passed in must live as long
    // as the sheet. Null means no member filter. The title is a marker that shows whether a sheet
    // kept the caller's title or put in its own.
    BillListFilterArgs args(const DateFilter& date, const BookMemberFilter* members = nullptr) const {
        BillListFilterArgs a;
        a.title = QStringLiteral("Caller's title");
        a.dateFilter = date;
        a.bookFilter = books.get();
        a.memberFilter = members;
        return a;
    }
    template <typename Sheet>
    void load(Sheet& sheet) {
        // Loading is followed by a flush, so that pending work is done before a test reads the
        // items.
        sheet.loadData();
        flush();
    }
    static DateFilter march() { return DateFilter::create(2026, 3); }
    std::unique_ptr<BookFilter> books;
};

// Puts the bill at noon on the given day of March 2026, the month march() selects. The day also
// sets the expected order, as the sheets list later days first.
Bill sheetBill(qint64 id, int type, double money, int day, const QString& user = QStringLiteral("u1")) {
    Bill b = bill(id, type, money, sheetDay(2026, 3, day));
    b.userid = user;
    return b;
}

}  // namespace

// One method stores both values and the sign tells them apart: +2 is a fee, -3 a coupon.
TEST_F(BillListSheetsTest, TransfeeAndTypeSheetsListTheirBills) {
    Bill fee = sheetBill(1, 2, 100, 3);
    fee.setFeeOrCoupon(2);
    Bill coupon = sheetBill(2, 3, 100, 4);
    coupon.setFeeOrCoupon(-3);
    Bill zero = sheetBill(3, 2, 100, 5);
    // Has an extra but neither fee nor coupon, so the mere presence of extra must not put it in
    // either list.
    zero.extra.emplace();
    saveBills({fee, coupon, zero, sheetBill(4, 20, 9, 6), sheetBill(5, 0, 9, 7)});

    // True asks for fees and false for coupons; everything else about the two sheets is the same.
    BillListByTransfeeSheet fees(args(march()), true);
    load(fees);
    EXPECT_EQ(sheetIds(fees.items()), QList<qint64>{1});
    BillListByTransfeeSheet coupons(args(march()), false);
    load(coupons);
    EXPECT_EQ(sheetIds(coupons.items()), QList<qint64>{2});
    BillListByTypeSheet refunds(args(march()), 20);
    load(refunds);
    EXPECT_EQ(sheetIds(refunds.items()), QList<qint64>{4});
}

TEST_F(BillListSheetsTest, RefundDiffListsOnlyRefundsBeyondTheAmount) {
    // Saves a bill of 100 and its refund, linked in both directions: rfds on the bill names the
    // refund, and refundsid on the refund names the bill. The refund's id is ten times the bill's,
    // so 3 gets refund 30.
    auto withRefund = [](qint64 id, int type, double refund) {
        Bill b = sheetBill(id, type, 100, 10);
        b.extra.emplace();
        b.extra->rfds = BillAmountMap{{id * 10, refund}};
        Bill r = sheetBill(id * 10, 20, refund, 11);
        r.extra.emplace();
        r.extra->refundsid = id;
        saveBills({b, r});
    };
    // The limit is strict. A refund of exactly 100 does not count, 100.01 does, and 150 does for a
    // spending bill. The income bill has the same 150 and is still left out because of its type.
    withRefund(1, Bill::kTypeBaoxiao, 100);
    withRefund(2, Bill::kTypeBaoxiao, 100.01);
    withRefund(3, Bill::kTypeSpend, 150);
    withRefund(4, Bill::kTypeIncome, 150);
    BillListByRefundDiff sheet(args(march()));
    load(sheet);
    // The refund bills lie in the same month but must not be listed themselves. Bills 2 and 3 have
    // the same time, so their order here does not come from the date.
    EXPECT_EQ(sheetIds(sheet.items()), (QList<qint64>{3, 2}));
}

// The two totals decide which test the sheet starts with and whether it offers a switch. If just
// one is nonzero, that test is used under its own title; if both are, the initial tab chooses and
// the segments appear.
TEST_F(BillListSheetsTest, FlagSheetModesTitlesAndSegments) {
    Bill notCount = sheetBill(1, 0, 10, 3);
    notCount.setFlag(BillExtra::kFlagNotCount);
    Bill notBudget = sheetBill(2, 0, 10, 4);
    notBudget.setFlag(BillExtra::kFlagNotBudget);
    saveBills({notCount, notBudget});
    const S& s = S::current();
    struct Case {
        // The budget total comes first, as in the sheet's constructor, so {0, 5} means an
        // excluded-from-count total of 5 and leads to mode 1.
        double notBudgetTotal, notCountTotal;
        int initialTab;
        int mode;
        QString title;
        bool segments;
    };
    const Case cases[] = {
        {0, 5, 0, 1, s.bill_flag_not_count() + s.bill_list_sheet_title_suffix(), false},
        {5, 0, 0, 2, s.bill_flag_not_budget() + s.bill_list_sheet_title_suffix(), false},
        {5, 5, 0, 1, QStringLiteral("Caller's title"), true},
        {5, 5, 1, 2, QStringLiteral("Caller's title"), true},
        {0, 0, 1, 1, QStringLiteral("Caller's title"), false},
    };
    for (const Case& c : cases) {
        // Packs tab and mode into one number: tab 1 with mode 2 is traced as 12.
        SCOPED_TRACE(c.mode + 10 * c.initialTab);
        // The totals are passed in and need not agree with the saved bills, which are 10 each.
        // With both at zero the sheet falls back to mode 1, even when tab 1 is asked for.
        BillListByBillFlag sheet(args(march()), c.notBudgetTotal, c.notCountTotal, std::nullopt, c.initialTab);
        load(sheet);
        EXPECT_EQ(sheet.flagMode(), c.mode);
        EXPECT_EQ(sheet.titleText(), c.title);
        EXPECT_EQ(sheet.hasSegments(), c.segments);
        EXPECT_EQ(sheetIds(sheet.items()), QList<qint64>{c.mode == 1 ? 1 : 2});
        if (c.segments) {
            ASSERT_NE(sheet.findChild<QPushButton*>(QStringLiteral("flagSegment0")), nullptr);
            // Selects the segment that is not showing. Segments count from 0 and modes from 1, so
            // mode 1 is left through segment 1 and mode 2 through segment 0.
            sheet.selectSegment(c.mode == 1 ? 1 : 0);
            flush();
            EXPECT_EQ(sheetIds(sheet.items()), QList<qint64>{c.mode == 1 ? 2 : 1}) << "the other test reloads";
        }
    }
}

// A sheet over a fixed list of bills, for the base's member filter.
class FixedBillsSheet : public AbsBillListByFilterState {
public:
    FixedBillsSheet(BillListFilterArgs args, QList<Bill> bills)
        : AbsBillListByFilterState(std::move(args), nullptr), _bills(std::move(bills)) {}

protected:
    // Replaces only the query. The base filters by member after this call, on the returned list,
    // so that step can be tested without a database.
    std::optional<QList<Bill>> loadFromDB() override { return _bills; }

private:
    QList<Bill> _bills;
};

TEST_F(BillListSheetsTest, MemberFilterYearAndEmptyView) {
    // Already ordered from the newest day to the oldest, so the results can be compared without
    // asking who sorted them.
    const QList<Bill> shared{sheetBill(1, 0, 10, 5, "u1"), sheetBill(2, 0, 10, 4, "u2"), sheetBill(3, 0, 10, 3, "u3"),
                             sheetBill(4, 0, 10, 2, "u2")};
    BookMemberFilter members;
    // With u2 and u3 as members, bills 2 and 4 pass for the first, bill 3 for the second, and bill
    // 1 of u1 drops out.
    members.addMember(BookMember(5, QStringLiteral("Ann"), QStringLiteral("u2")));
    members.addMember(BookMember(5, QStringLiteral("Bo"), QStringLiteral("u3")));
    FixedBillsSheet filtered(args(march(), &members), shared);
    load(filtered);
    EXPECT_EQ(sheetIds(filtered.items()), (QList<qint64>{2, 3, 4}));
    FixedBillsSheet all(args(march()), shared);
    load(all);
    EXPECT_EQ(sheetIds(all.items()), (QList<qint64>{1, 2, 3, 4}));
    // A filter that exists but has no members is a separate case from the null pointer above; both
    // keep all four bills.
    BookMemberFilter nobody;
    FixedBillsSheet unselected(args(march(), &nobody), shared);
    load(unselected);
    EXPECT_EQ(unselected.items().size(), 4) << "a member filter without members keeps all";

    EXPECT_FALSE(all.showYear());
    EXPECT_FALSE(all.listView()->billModel()->billRowAt(0).options.fullDate);
    EXPECT_TRUE(all.listView()->billModel()->billRowAt(0).options.showDate);
    DateFilter winter;
    // Runs from December 2025 into January 2026. The bills are still those of March 2026, so the
    // year is shown because the filter spans two years and not because of the dates in the list.
    winter.setTimeRangeFilter(QDateTime(QDate(2025, 12, 1), QTime(0, 0)), QDateTime(QDate(2026, 1, 31), QTime(23, 59)));
    FixedBillsSheet spanning(args(winter), shared);
    load(spanning);
    EXPECT_TRUE(spanning.showYear());
    EXPECT_TRUE(spanning.listView()->billModel()->billRowAt(0).options.fullDate);

    BillListByTypeSheet none(args(march()), 9);
    load(none);
    EXPECT_TRUE(none.items().isEmpty());
    // Asks for isHidden and not for visibility: the sheet is not shown in this test, so its
    // children would count as invisible in either case.
    EXPECT_FALSE(none.emptyView()->isHidden());
    EXPECT_EQ(none.emptyView()->hintLabel()->text(), S::current().common_no_bills());
}

TEST_F(BillListSheetsTest, SheetsFollowEditAndDeleteButNotAdd) {
    Bill fee1 = sheetBill(1, 2, 100, 3);
    fee1.setFeeOrCoupon(2);
    Bill fee2 = sheetBill(2, 2, 100, 4);
    fee2.setFeeOrCoupon(1);
    saveBills({fee1, fee2});
    BillListByTransfeeSheet sheet(args(march()), true);
    load(sheet);
    ASSERT_EQ(sheetIds(sheet.items()), (QList<qint64>{2, 1}));

    // A new bill elsewhere: nothing changes.
    Bill fee3 = sheetBill(3, 2, 100, 5);
    fee3.setFeeOrCoupon(3);
    // Saved before the event is sent, so the bill could be found by a reload. The unchanged list
    // shows that the sheet does not reload on an add.
    saveBills({fee3});
    eventBus().sendEvent(EventNames::billAdd, QVariant::fromValue(fee3));
    EXPECT_EQ(sheetIds(sheet.items()), (QList<qint64>{2, 1}));

    // An edit reloads: the new bill appears, an edited one that no longer
    // passes goes.
    fee1.setFeeOrCoupon(0);
    saveBills({fee1});
    // The checks follow sendEvent directly, with no flush, so the sheet has to finish its reload
    // within the call.
    eventBus().sendEvent(EventNames::billEdit, QVariant::fromValue(fee1));
    EXPECT_EQ(sheetIds(sheet.items()), (QList<qint64>{3, 2}));

    // A deletion removes the row without a reload.
    Bill fee4 = sheetBill(4, 2, 100, 6);
    // Saved without an event as a probe. fee2 also stays in the database, so a reload would list
    // 4, 3 and 2; the single remaining id 3 shows that only the row was taken out.
    fee4.setFeeOrCoupon(4);
    saveBills({fee4});
    eventBus().sendEvent(EventNames::billDelete, QVariant::fromValue(fee2));
    EXPECT_EQ(sheetIds(sheet.items()), QList<qint64>{3});
    EXPECT_EQ(sheet.listView()->billModel()->rowCount(), 1);
}

TEST_F(BillListSheetsTest, ImportPackTitleOrderAndReload) {
    QList<Bill> bills;
    for (int i = 0; i < 6; ++i) {
        // Integer division puts two bills on each day: ids 10 and 11 on day 1, 12 and 13 on day 2,
        // 14 and 15 on day 3.
        Bill b = sheetBill(10 + i, 0, 5 + i, 1 + i / 2);
        b.packId = 77;
        bills.append(b);
    }
    // Five bills first and the sixth later, to test both sides of the title: the plain text for
    // five, the text with "(6)" for six.
    saveBills(bills.mid(0, 5));
    {
        BillListByImportPack page(77);
        EXPECT_EQ(page.titleText(), S::current().import_pack_detail());
    }
    saveBills({bills[5]});
    BillListByImportPack page(77);
    EXPECT_EQ(page.titleText(), S::current().import_pack_detail() + "(6)");
    EXPECT_TRUE(page.newestFirst());
    // The last two bills share day and time, so within a day the higher id comes first in this
    // order. Flipping reverses the days and the bills inside them.
    EXPECT_EQ(page.grouped().billAt(0).id, 15);
    page.flipOrder();
    EXPECT_EQ(page.grouped().billAt(0).id, 10) << "oldest day first, oldest bill first";
    EXPECT_EQ(page.grouped().billAt(1).id, 11);
    BillListModel* model = page.listView()->billModel();
    EXPECT_TRUE(model->rowAt(0).isGroup());

    Bill gone = bills[0];
    // Here the bill is saved with the deleted status before the event goes out, so the record and
    // the event agree. One of the six bills goes and five remain.
    gone.status = Bill::kStatusDeleted;
    saveBills({gone});
    eventBus().sendEvent(EventNames::billDelete, QVariant::fromValue(gone));
    EXPECT_EQ(page.grouped().billCount(), 5);
}
