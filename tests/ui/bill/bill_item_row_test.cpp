// What a bill row shows for its bill and options: the prefix by option and
// style, the icon line and bottom line, the four arrangements, the corners,
// the not-synchronised mark and combined reimbursements.
#include "bill_view_fixture.h"

#include "bean/billlist/range_bill_lists.h"
#include "ui/bill/list/bill_item_delegate.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/bill/widget/bill_item_row.h"
#include "bean/import_bill.h"
#include "generated/l10n/s.h"
#include <QPainter>
#include "utils/app_helper.h"
#include "utils/clock.h"

namespace {

using billview::bill;

// Takes the bill by value, so the caller's copy stays untagged and can be compared with the tagged
// one. Each name serves as both id and name, and an earlier tag list is replaced, not extended.
Bill rowWithTags(Bill b, const QStringList& names) {
    QList<Tag> tags;
    for (const QString& n : names) {
        Tag t;
        t.id = n;
        t.name = n;
        tags.append(t);
    }
    b.tagList = tags;
    return b;
}

// Pins the clock for each test, because the not-synchronised mark depends on the time of day and
// would otherwise make results vary with the hour the tests run.
class BillItemRowTest : public BillViewFixture {
protected:
    // The base comes first, then the clock, then the app_helper reset, so that nothing app_helper
    // kept under an earlier time reaches the test.
    void SetUp() override {
        BillViewFixture::SetUp();
        // 10:00 local on a weekday: outside the evening peak.
        zelto::clock::setForTests([] { return qint64(QDateTime(QDate(2026, 3, 4), QTime(10, 0)).toMSecsSinceEpoch()); });
        app_helper::resetForTests();
    }
    // Undoes SetUp in reverse. The empty function takes the pinned clock away, so later tests in
    // the same process do not inherit it.
    void TearDown() override {
        zelto::clock::setForTests({});
        app_helper::resetForTests();
        BillViewFixture::TearDown();
    }
};

}  // namespace

// Each case changes a single option from its default, so a wrong prefix points at that option.
// Space and Nothing are separate results: the first comes from switching the dot off, the second
// from a style value other than 0, 1 or 2.
TEST_F(BillItemRowTest, PrefixByOptionsAndStyle) {
    struct Case {
        const char* name;
        BillItemRowOptions options;
        BillRowPrefix prefix;
    };
    BillItemRowOptions check;
    // The callback does nothing because its presence alone selects the check box; the row is built
    // here but not tapped.
    check.onCheckClicked = [](const Bill&) {};
    BillItemRowOptions noDot;
    noDot.withPrefixDot = false;
    auto style = [](int s) {
        BillItemRowOptions o;
        o.categoryIconStyle = s;
        return o;
    };
    const Case cases[] = {
        {"style 0: a type dot", style(0), BillRowPrefix::TypeDot},
        {"style 1: a circle", style(1), BillRowPrefix::CircleBox},
        {"style 2: a square", style(2), BillRowPrefix::SquareBox},
        {"another style: nothing at all", style(7), BillRowPrefix::Nothing},
        {"no picture: a space", noDot, BillRowPrefix::Space},
        {"a check callback: a check box", check, BillRowPrefix::CheckBox},
    };
    for (const Case& c : cases) {
        // The cases share one EXPECT line, so the trace is what tells which of them failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(buildBillItemRow(0, bill(1, 0, 10), c.options).prefix, c.prefix);
    }
}

// Checks which texts produce which arrangement, and when the money line may use the remaining
// width. A remark or a date fills the icon line, a description fills the money line, and the
// arrangement follows from which of these are present.
TEST_F(BillItemRowTest, LinesAndArrangements) {
    struct Case {
        const char* name;
        Bill bill;
        BillItemRowOptions options;
        BillRowArrangement arrangement;
        bool fillsRest;
    };
    Bill plain = bill(1, 0, 10);
    // The bills build on each other by copying: described adds a description to plain, both adds a
    // remark to described, and longSecond changes only the description of both. Changing an early
    // one therefore changes the later ones too.
    Bill described = plain;
    described.descinfo = QStringLiteral("Cash");
    Bill remarked = plain;
    remarked.remark = QStringLiteral("lunch");
    Bill both = described;
    both.remark = QStringLiteral("lunch");
    Bill longSecond = both;
    // Fifteen characters against the four of "Cash". The remark is the same as in the case before,
    // so the length of the description alone turns moneyLineFillsRest on.
    longSecond.descinfo = QStringLiteral("Cash->Bank card");
    BillItemRowOptions dated;
    // With described, the date takes the icon line and the description the money line. As there is
    // no remark, even the short "Cash" is expected to fill the rest.
    dated.showDate = true;
    const Case cases[] = {
        {"nothing else: plain", plain, {}, BillRowArrangement::Plain, false},
        {"only a description: the money line under the amount", described, {}, BillRowArrangement::MoneyLineOnly, false},
        {"only a remark: icon line", remarked, {}, BillRowArrangement::IconLineOnly, false},
        {"a date alone makes an icon line", plain, dated, BillRowArrangement::IconLineOnly, false},
        {"remark and short money line: follows the remark", both, {}, BillRowArrangement::IconLineAndMoneyLine, false},
        {"long money line takes the rest", longSecond, {}, BillRowArrangement::IconLineAndMoneyLine, true},
        {"date and money line without remark", described, dated, BillRowArrangement::IconLineAndMoneyLine, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BillItemRow row = buildBillItemRow(0, c.bill, c.options);
        EXPECT_EQ(row.arrangement, c.arrangement);
        EXPECT_EQ(row.moneyLineFillsRest, c.fillsRest);
    }
}

// The exclusion label is shown in one place at a time: on the icon line while the bill has no
// tags, on the bottom line together with the tags once it has some.
TEST_F(BillItemRowTest, FlagLabelSitsWithTheTagsWhenThereAreAny) {
    Bill flagged = bill(1, 0, 10);
    // With both flags set there is a single short label, "Exclude". The longer "Exclude from
    // Budget" is expected when the budget flag stands alone, as for the second bill below.
    flagged.setFlag(BillExtra::kFlagNotCount | BillExtra::kFlagNotBudget);
    BillItemRow row = buildBillItemRow(0, flagged);
    EXPECT_EQ(row.iconFlagLabel, QStringLiteral("Exclude"));
    EXPECT_FALSE(row.bottomFlagLabel);
    EXPECT_FALSE(row.hasBottomLine());

    // The same flags with two tags added: the label must leave the icon line as well as appear
    // below, or it would be shown twice.
    row = buildBillItemRow(0, rowWithTags(flagged, {"trip", "food"}));
    EXPECT_FALSE(row.iconFlagLabel);
    EXPECT_EQ(row.bottomFlagLabel, QStringLiteral("Exclude"));
    EXPECT_EQ(row.tagNames, (QStringList{"trip", "food"}));

    Bill budget = bill(2, 0, 10);
    budget.setFlag(BillExtra::kFlagNotBudget);
    EXPECT_EQ(buildBillItemRow(0, budget).iconFlagLabel, QStringLiteral("Exclude from Budget"));
}

TEST_F(BillItemRowTest, DateBookNameMemberAndSyncMark) {
    // The year differs from that of the pinned clock, 2026. The short date is still "12-31", so
    // the year is added by the fullDate option and not because the bill is from another year.
    Bill b = bill(1, 0, 10, QDateTime(QDate(2025, 12, 31), QTime(9, 0)).toSecsSinceEpoch());
    b.bookName = QStringLiteral("Family");
    // bill() makes synchronised bills; this status is what brings up the mark checked below.
    b.status = Bill::kStatusChanged;
    BillItemRowOptions o;
    o.showDate = true;
    BillItemRow row = buildBillItemRow(0, b, o);
    EXPECT_EQ(row.dateText, QStringLiteral("12-31"));
    EXPECT_FALSE(row.bookName) << "the book name only on asset pages";
    EXPECT_TRUE(row.notSync);
    EXPECT_FALSE(row.memberIcon);
    // fullDate changes the date text and asset lets the book name through. The bill itself is the
    // same as before, so both differences come from the options.
    o.fullDate = true;
    o.asset = true;
    row = buildBillItemRow(0, b, o);
    EXPECT_EQ(row.dateText, QStringLiteral("2025-12-31"));
    EXPECT_EQ(row.bookName, QStringLiteral("Family"));

    // The fixture's session belongs to "u1", so any other id makes this somebody else's bill,
    // which gets the member icon.
    b.userid = QStringLiteral("u2");
    EXPECT_TRUE(buildBillItemRow(0, b).memberIcon);

    // In the evening peak the mark is left out.
    zelto::clock::setForTests([] { return qint64(QDateTime(QDate(2026, 11, 11), QTime(20, 30)).toMSecsSinceEpoch()); });
    // The reset follows the new clock, as in SetUp, so that the next row is judged by the evening
    // time. The bill still has kStatusChanged, so the missing mark cannot come from its status.
    app_helper::resetForTests();
    EXPECT_FALSE(buildBillItemRow(0, b).notSync);
}

TEST_F(BillItemRowTest, ReimbursedTitleIsStruckAndCornersFollowTheGroup) {
    Bill b = bill(1, Bill::kTypeBaoxiao, 50);
    // extra is empty on a new bill and has to be created before its fields are set; dereferencing
    // it while empty is undefined behaviour.
    b.extra.emplace();
    // Maps the id of a related bill to its amount: 50 of the bill's 50 is reimbursed. No bill 9 is
    // saved, so the title is struck on the strength of this map alone.
    b.extra->bxs = BillAmountMap{{9, 50}};
    EXPECT_TRUE(buildBillItemRow(0, b).titleStruck);
    EXPECT_FALSE(buildBillItemRow(0, bill(2, 0, 5)).titleStruck);

    EXPECT_EQ(buildBillItemRow(0, b).corners, CornerRadii{});
    // Corners have three sources, tried in turn: none by default, the bottom ones for the last
    // bill of a group, and an explicit border. The bill is still last in its group when the border
    // is passed, which shows that the border wins.
    b.isLastInGroup = true;
    EXPECT_EQ(buildBillItemRow(0, b).corners, base::buildOptionBgBottom());
    BillItemRowOptions o;
    o.border = base::buildOptionBg();
    EXPECT_EQ(buildBillItemRow(0, b, o).corners, base::buildOptionBg());
}

TEST_F(BillItemRowTest, PacksOfOneShowTheirReceiptOthersOpenThePackPage) {
    // Must come before the tap at the end, so that the pack page is recorded in links and not
    // opened.
    recordLinks();
    Bill receipt = bill(5, Bill::kTypeBaoxiaoed, 30);
    Bill pack = bill(6, Bill::kTypeBaoxiaoPack, 0);
    pack.packBills = QList<Bill>{receipt};
    // For a pack with exactly one receipt the row carries the receipt, id 5, in place of the pack,
    // id 6, and so does not lead to the pack page.
    BillItemRow row = buildBillItemRow(0, pack);
    EXPECT_EQ(row.bill.id, 5);
    EXPECT_FALSE(row.opensPack);

    // Changes the pack built above. With a second receipt the row goes back to the pack's own id
    // 6.
    pack.packBills->append(bill(7, Bill::kTypeBaoxiaoed, 20));
    row = buildBillItemRow(0, pack);
    EXPECT_TRUE(row.opensPack);
    EXPECT_EQ(row.bill.id, 6);

    // A pack without receipts shows itself and opens the pack page.
    Bill empty = bill(8, Bill::kTypeBaoxiaoPack, 12);
    // packBills was not set on this bill, so the row has to cope with an absent list as well as
    // with a short one.
    EXPECT_TRUE(buildBillItemRow(0, empty).opensPack);

    BillListView view;
    view.billModel()->setBills({pack});
    view.tapRow(0);
    // The recorder writes the number of receipts after "pack", so the 2 here is the list size and
    // not an id.
    EXPECT_EQ(links.opened, QStringList{"pack 2"});
}

TEST_F(BillItemRowTest, CheckBoxAsksFirstAndTapsOnlyWhereAllowed) {
    // checked and allow are declared before the view, so they outlive it; the callbacks given to
    // its model hold references to both.
    QList<qint64> checked;
    bool allow = false;
    BillListView view;
    view.billModel()->setBills({bill(1, 0, 10), bill(2, 0, 20)});
    // The options are worked out per bill. The check callback only appends the id to checked, and
    // isChecked is read from the same list, so the list is the one place the state lives.
    view.billModel()->setRowOptionsFor([&](int, const Bill& b) {
        BillItemRowOptions o;
        o.isChecked = checked.contains(b.id);
        o.onPreCheckClicked = [&allow](const Bill&) { return allow; };
        o.onCheckClicked = [&checked](const Bill& b) { checked.append(b.id); };
        return o;
    });
    // Row 1 counts from zero and is bill 2. The same tap is made twice with only allow changed, so
    // the pre-check alone decides whether onCheckClicked runs.
    view.tapRow(1, true);
    EXPECT_TRUE(checked.isEmpty()) << "refused before the change";
    allow = true;
    view.tapRow(1, true);
    EXPECT_EQ(checked, QList<qint64>{2});
}

TEST_F(BillItemRowTest, GroupedModelHasHeadersAndRowHeights) {
    RangeBillListDay days(false, false);
    // 86400 seconds is one day, so the two bills fall into separate day groups. The model then has
    // four rows: header, bill 1, header, bill 2.
    Bill tagged = rowWithTags(bill(2, 0, 20, 1700000000 - 86400), {"x"});
    days.refresh(QList<Bill>{bill(1, 0, 10), tagged});
    BillListModel model;
    model.setRows(days);
    // An assertion rather than an expectation, since the lines below read rows up to index 3.
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(0), BillListModel::RowKindRole).toInt(), BillListModel::GroupRow);
    EXPECT_EQ(model.data(model.index(1), BillListModel::BillIdRole).toLongLong(), 1);
    BillListView view;
    BillItemDelegate delegate(&view);
    QStyleOptionViewItem option;
    // Row 1 has no tags and row 3 has one, so the two calls cover both values of the billRowHeight
    // argument.
    EXPECT_EQ(delegate.sizeHint(option, model.index(1)).height(), BillItemDelegate::billRowHeight(false));
    EXPECT_EQ(delegate.sizeHint(option, model.index(3)).height(), BillItemDelegate::billRowHeight(true));
    EXPECT_EQ(model.rowOfBill(2), 3);

    // The header is built from the group held by the model's first row, which is why that row has
    // to be a group row.
    const BillGroupHeader header = buildBillGroup(*model.rowAt(0).group);
    EXPECT_TRUE(header.tappable);
    EXPECT_EQ(header.total, model.rowAt(0).group->getTotal());
    RangeBillListDebt debt(Asset(QStringLiteral("u1")));
    debt.refresh(QList<Bill>{bill(3, Bill::kTypeDebtBorrow, 100)});
    // A debt group shows no total, unlike the day group above, whose header repeats the group's
    // own total.
    EXPECT_TRUE(buildBillGroup(*debt.items.first().group).total.isEmpty());
}

TEST_F(BillItemRowTest, InstallmentAndImportRows) {
    Bill plan = bill(1, 0, 350, QDateTime(QDate(2026, 4, 15), QTime(9, 0)).toSecsSinceEpoch());
    plan.remark = QStringLiteral("Phone 2/12");
    plan.descinfo = QStringLiteral("Credit card");
    plan.images = QStringList{QStringLiteral("k")};
    // The second argument is a zero-based position: 1 gives the number 2. The third marks the row
    // as the current one.
    const InstallmentPlanBillRow p = buildInstallmentPlanBillItemRow(plan, 1, true);
    EXPECT_EQ(p.number, 2);
    EXPECT_TRUE(p.isCurrent);
    // The full date and the remark are joined into one line, while the description stays in a
    // field of its own.
    EXPECT_EQ(p.dateLine, QStringLiteral("2026-04-15 Phone 2/12"));
    EXPECT_EQ(p.moneyText, QStringLiteral("-350.00"));
    EXPECT_EQ(p.description, QStringLiteral("Credit card"));

    ImportBill imported;
    // Assigns only the Bill part of the import bill. It has to come before the settings below,
    // because it replaces that whole part, extra and flags included.
    static_cast<Bill&>(imported) = bill(2, Bill::kTypeBaoxiao, 88, plan.time);
    imported.catename = QStringLiteral("Taxi");
    imported.extra.emplace();
    // Strikes the title without any bxs amounts, which is the other way a bill can count as
    // reimbursed.
    imported.extra->baoxiaoed = 1;
    imported.setFlag(BillExtra::kFlagNotCount);
    const ImportBillRow r = buildImportBillItemRow(imported, base::buildOptionBgBottom());
    EXPECT_EQ(r.title, S::current().baoxiao() + QStringLiteral("-Taxi"));
    EXPECT_TRUE(r.titleStruck);
    EXPECT_EQ(r.flagLabel, S::current().bill_flag_not_count_short());
    // No sign here, whereas the spending row above gives "-350.00".
    EXPECT_EQ(r.moneyText, QStringLiteral("88.00"));
    EXPECT_EQ(r.corners, base::buildOptionBgBottom());

    // Both paint in both themes (pictures under ZELTO_SCREENSHOT_DIR).
    for (bool dark : {false, true}) {
        // Has to precede the fill and both paint calls, which ask for the theme anew on each pass.
        setDark(dark);
        QImage image(QSize(420, 140), QImage::Format_ARGB32_Premultiplied);
        image.fill(base::theme().scaffoldBackground);
        QPainter painter(&image);
        BillItemDelegate::paintInstallmentPlanRow(&painter, QRect(0, 0, 420, 64), p, base::theme());
        // The first row takes 64 pixels, then a gap of 2, then 74 for this one: 140 together, the
        // height of the image.
        BillItemDelegate::paintImportRow(&painter, QRect(0, 66, 420, 74), r, base::theme());
        // Painting is ended before the image is saved and its pixels are read.
        painter.end();
        if (qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR"))
            image.save(qEnvironmentVariable("ZELTO_SCREENSHOT_DIR") + (dark ? "/plan_import_rows_dark.png" : "/plan_import_rows_light.png"));
        // y = 32 is the middle of the 64 pixel row, and (2, 2) lies near its corner, where the
        // background is expected.
        EXPECT_NE(image.pixel(30, 32), image.pixel(2, 2)) << "the number circle is painted";
    }
}
