// Renders a month of bill rows of every type, the preview of a transfer with
// images and of a reimbursed bill, in both themes at a desktop width and a
// narrow one (pictures under ZELTO_SCREENSHOT_DIR when set), and checks the
// preview's content.
#include "bill_view_fixture.h"

#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include "bean/billlist/range_bill_lists.h"
#include "core/eventbus/event_names.h"
#include "generated/l10n/s.h"
#include "ui/bill/bill_preview_sheet.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"

namespace {

using billview::bill;

// Local time in March 2026, so the days shown do not depend on the machine's time zone.
qint64 renderDay(int day, int hour = 12) { return QDateTime(QDate(2026, 3, day), QTime(hour, 0)).toSecsSinceEpoch(); }

// The id is derived from the name, so the same name gives the same category id without a table;
// the remainder keeps it below 100000.
Category renderCategory(const char* name, int type = 0) {
    Category c(QString::fromUtf8(name), type);
    c.id = qHash(QString::fromUtf8(name)) % 100000;
    return c;
}

// One bill of every type over a month, with the side texts rows can carry.
QList<Bill> renderMonth() {
    QList<Bill> out;
    // Returns a pointer into the list, which a later append may invalidate when the list grows.
    // Each bill has to be finished before the next add, as is done below.
    auto add = [&out](Bill b, const char* cate = nullptr) {
        if (cate) {
            // Asks the bill itself for its direction, so the type must be set before a category is
            // given: income bills get a category of type 1, the rest type 0.
            b.category = renderCategory(cate, b.isAllIncome() ? 1 : 0);
            b.cateid = b.category->id;
        }
        out.append(b);
        return &out.last();
    };
    Bill* lunch = add(bill(1, 0, 32.5, renderDay(28, 12)), "Dining");
    lunch->remark = QStringLiteral("Lunch with the team at the noodle place");
    lunch->descinfo = QStringLiteral("Cash");
    Bill* salary = add(bill(2, 1, 8200, renderDay(28, 9)), "Salary");
    salary->descinfo = QStringLiteral("Bank card");
    Bill* transfer = add(bill(3, 2, 500, renderDay(27)));
    transfer->descinfo = QStringLiteral("Bank card->Wallet");
    // A positive value is a fee; the repayment below uses -5, which is a coupon.
    transfer->setFeeOrCoupon(2);
    transfer->images = QStringList{QStringLiteral("k1"), QStringLiteral("k2")};
    Bill* repay = add(bill(4, 3, 1995, renderDay(25)));
    repay->descinfo = QStringLiteral("Bank card->Credit card");
    repay->setFeeOrCoupon(-5);
    Bill* received = add(bill(5, 4, 300, renderDay(24)));
    received->descinfo = QStringLiteral("Loan to Sam");
    Bill* reimbursable = add(bill(6, 5, 120, renderDay(22)), "Travel");
    reimbursable->extra.emplace();
    // Partly reimbursed, 80 of 120. The key is the id of the related bill, which is not in this
    // list.
    reimbursable->extra->bxs = BillAmountMap{{61, 80}};
    reimbursable->remark = QStringLiteral("Taxi");
    add(bill(7, 6, 2000, renderDay(20)))->descinfo = QStringLiteral("Borrowed from Ann");
    add(bill(8, 7, 1000, renderDay(18)))->descinfo = QStringLiteral("Lent to Sam");
    add(bill(9, 9, 400, renderDay(15)))->descinfo = QStringLiteral("Repay Ann");
    add(bill(10, 10, 12.3, renderDay(15, 10)));
    add(bill(11, 11, 8.8, renderDay(14)));
    Bill* refund = add(bill(12, 20, 45, renderDay(12)), "Shopping");
    refund->status = Bill::kStatusChanged;
    Bill* groceries = add(bill(13, 0, 230, renderDay(10)), "Groceries");
    groceries->extra.emplace();
    // Points at the refund added just before: bill 12, with its 45 out of 230.
    groceries->extra->rfds = BillAmountMap{{12, 45}};
    groceries->setFlag(BillExtra::kFlagNotBudget);
    Tag t;
    t.id = QStringLiteral("t1");
    t.name = QStringLiteral("Family");
    // A tag together with the budget flag, so that this row has a bottom line with both.
    groceries->tagList = QList<Tag>{t};
    Bill* other = add(bill(14, 0, 66, renderDay(9)), "Gifts");
    other->userid = QStringLiteral("u2");
    other->userName = QStringLiteral("Ann");
    Bill* flagged = add(bill(15, 1, 150, renderDay(5)), "Bonus");
    flagged->setFlag(BillExtra::kFlagNotCount | BillExtra::kFlagNotBudget);
    Bill pack = bill(16, 22, 0, renderDay(3));
    // Two receipts, because a pack with a single one would be shown as that receipt and no pack
    // row would appear.
    pack.packBills = QList<Bill>{bill(17, 21, 80, renderDay(3)), bill(18, 21, 40, renderDay(3))};
    out.append(pack);
    return out;
}

class BillViewsRenderTest : public BillViewFixture {
protected:
    // A page holding the grouped month.
    BillListView* pushMonth() {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        v->setContentsMargins(0, 0, 0, 0);
        auto* view = new BillListView(page);
        // Held by the fixture so that the grouped list lives on after this function returns the
        // view built from it. Each call replaces the previous one.
        days = std::make_unique<RangeBillListDay>(false, false);
        days->refresh(renderMonth());
        view->billModel()->setRows(*days);
        v->addWidget(view);
        nav()->push(page);
        flush();
        return view;
    }
    std::unique_ptr<RangeBillListDay> days;
};

// The number of images is a parameter because the preview treats five and six differently.
Bill renderTransferWithImages(int images) {
    Bill b = bill(30, Bill::kTypeTransfer, 100, renderDay(2, 18));
    b.descinfo = QStringLiteral("Bank card->Wallet");
    b.setFeeOrCoupon(2);
    b.remark = QStringLiteral("Moving money for the weekend trip, see receipts");
    QStringList keys;
    for (int i = 0; i < images; ++i) keys.append(QStringLiteral("img%1").arg(i));
    b.images = keys;
    return b;
}

Bill renderReimbursed() {
    Bill b = bill(40, Bill::kTypeBaoxiao, 100, renderDay(6, 9));
    b.category = renderCategory("Travel");
    b.cateid = b.category->id;
    b.descinfo = QStringLiteral("Credit card");
    b.userName = QStringLiteral("Me");
    b.extra.emplace();
    // The ids 41 and 42 match the bills that the preview test saves. Together 80 and 10 stay below
    // the amount of 100, so something is left over.
    b.extra->bxs = BillAmountMap{{41, 80}};
    b.extra->rfds = BillAmountMap{{42, 10}};
    return b;
}

}  // namespace

TEST_F(BillViewsRenderTest, MonthOfRowsInEveryLook) {
    for (const ShellLook& look : kShellLooks) {
        SCOPED_TRACE(look.name);
        openWindow(look.size);
        setDark(look.dark);
        BillListView* view = pushMonth();
        // The month has 16 bills, the pack counting as one, so more than 16 rows means that day
        // headers are there too.
        EXPECT_GT(view->billModel()->rowCount(), 16);
        const QImage image = shot(QStringLiteral("bill_rows_%1").arg(look.name));
        EXPECT_FALSE(image.isNull());
        // A second picture from the end of the list, since the first shows only what fits in the
        // window.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        shot(QStringLiteral("bill_rows_end_%1").arg(look.name));
    }
}

TEST_F(BillViewsRenderTest, PreviewOfATransferWithImagesAndOfAReimbursedBill) {
    // The reimbursed bill's related records exist in the database.
    Bill r41 = bill(41, Bill::kTypeBaoxiaoed, 80, renderDay(8));
    r41.descinfo = QStringLiteral("Bank card");
    Bill r42 = bill(42, Bill::kTypeRefund, 10, renderDay(7));
    r42.descinfo = QStringLiteral("Credit card");
    // Saved before any preview opens, because the section of related bills looks its records up in
    // the database by the ids in bxs and rfds.
    saveBills({r41, r42});
    for (const ShellLook& look : kShellLooks) {
        SCOPED_TRACE(look.name);
        openWindow(look.size);
        setDark(look.dark);
        nav()->push(new QWidget);
        openBillPreview(window.get(), renderTransferWithImages(6));
        flush();
        auto* sheet = window->findChild<BillPreviewSheet*>();
        ASSERT_NE(sheet, nullptr);
        shot(QStringLiteral("bill_preview_transfer_%1").arg(look.name));
        // The first sheet is closed and the flush lets it go before the second opens; otherwise
        // findChild could return the old one.
        OverlayRoute::closeRouteOf(sheet);
        flush();

        openBillPreview(window.get(), renderReimbursed());
        flush();
        sheet = window->findChild<BillPreviewSheet*>();
        ASSERT_NE(sheet, nullptr);
        // The reimbursed bill must have a section for its related bills, and the picture taken
        // next is meant to include it.
        ASSERT_NE(sheet->bindSection(), nullptr);
        shot(QStringLiteral("bill_preview_reimbursed_%1").arg(look.name));
        OverlayRoute::closeRouteOf(sheet);
        flush();
    }
}

TEST_F(BillViewsRenderTest, PreviewRowsActionsAndSections) {
    const S& s = S::current();
    {
        // The sheet is built directly, without a window or route, as only its content is read.
        BillPreviewSheet sheet(renderTransferWithImages(6), true, true);
        EXPECT_EQ(sheet.actionTexts(), (QStringList{s.copy_bill(), s.common_edit(), s.common_delete()}));
        ASSERT_FALSE(sheet.rowTexts().isEmpty());
        EXPECT_EQ(sheet.rowTexts().first().first, s.tranfser_money());
        // The main figure is what left the source account: 100 transferred plus the fee of 2 gives
        // 102.00, and the second line splits it up again.
        EXPECT_EQ(sheet.rowTexts().first().second, QStringLiteral("102.00\nFee 2.00, Actual transfer in 100.00"));
        EXPECT_TRUE(sheet.hasImageFade());
        EXPECT_EQ(sheet.upgradeNotice(), nullptr);
    }
    // Five images are the largest number tested without a fade; the sheet above has six and gets
    // one.
    EXPECT_FALSE(BillPreviewSheet(renderTransferWithImages(5), true, true).hasImageFade());
    // Only the last argument differs from the line before, and it removes all the actions.
    EXPECT_TRUE(BillPreviewSheet(renderTransferWithImages(5), true, false).actionTexts().isEmpty());

    Bill spend = bill(50, 0, 10);
    // A spending bill offers a refund as well, placed between copy and edit; the transfer above
    // has no such action.
    EXPECT_EQ(BillPreviewSheet(spend, true, true).actionTexts(),
              (QStringList{s.copy_bill(), s.refund_title(), s.common_edit(), s.common_delete()}));

    // A reimbursement received with a category has no category row; without
    // a source id the source section says so.
    Bill received = bill(51, Bill::kTypeBaoxiaoed, 10);
    received.category = renderCategory("Travel");
    // An extra that exists but names no source bill, which is the case that leads to the message.
    received.extra.emplace();
    BillPreviewSheet receivedSheet(received, true, true);
    EXPECT_EQ(receivedSheet.titleOf(received), s.bill_preview_title_ed_baoxiao());
    for (const auto& row : receivedSheet.rowTexts()) EXPECT_NE(row.first, s.category());
    ASSERT_NE(receivedSheet.sourceSection(), nullptr);
    // The cast is unchecked and relies on this type of bill getting this kind of source section.
    // If another section class is used for it, the cast has to change as well.
    auto* source = static_cast<BillPreviewSourceBillsLayout*>(receivedSheet.sourceSection());
    ASSERT_NE(source->message(), nullptr);
    EXPECT_EQ(source->message()->text(), s.source_bill_not_found());

    Bill future = bill(52, 23, 10);
    // Type 23 gets the notice and type 22 does not, so the pair marks the border between them. A
    // new type needs both numbers looked at again.
    EXPECT_NE(BillPreviewSheet(future, true, true).upgradeNotice(), nullptr);
    EXPECT_EQ(BillPreviewSheet(bill(53, 22, 10), true, true).upgradeNotice(), nullptr);
}

TEST_F(BillViewsRenderTest, RelatedSectionsAndTheirCorners) {
    Bill source = bill(60, Bill::kTypeBaoxiao, 100);
    source.extra.emplace();
    source.extra->bxs = BillAmountMap{{61, 10}, {62, 20}};
    // Two reimbursements and two refunds are named, but bill 64 is not saved below, so three of
    // the four can be found.
    source.extra->rfds = BillAmountMap{{63, 5}, {64, 1}};  // 64 was never synchronised here
    saveBills({bill(61, 21, 10, 1700000100), bill(62, 21, 20, 1700000200), bill(63, 20, 5, 1700000300)});
    const std::optional<QList<Bill>> bound = BillPreviewBindBillsLayout::loadBound(source);
    // Stops the test here if nothing was loaded, since the value is dereferenced next.
    ASSERT_TRUE(bound);
    QList<qint64> ids;
    for (const Bill& b : *bound) ids.append(b.id);
    EXPECT_EQ(ids, (QList<qint64>{61, 62, 63})) << "reimbursements first, missing ones left out";

    BillPreviewBindBillsLayout section(source);
    ASSERT_NE(section.list(), nullptr);
    BillListModel* model = section.list()->billModel();
    // The three rows together form one rounded box: top corners on the first, none in the middle,
    // bottom corners on the last. Dividers separate rows, so the first has none.
    EXPECT_EQ(model->billRowAt(0).corners, base::buildOptionBgTop());
    EXPECT_EQ(model->billRowAt(1).corners, CornerRadii{});
    EXPECT_EQ(model->billRowAt(2).corners, base::buildOptionBgBottom());
    EXPECT_FALSE(model->billRowAt(0).options.withDivider);
    EXPECT_TRUE(model->billRowAt(2).options.withDivider);

    // The legacy scheme: the upgrade button and only the refunds.
    Bill legacy = source;
    // The copy keeps its bxs amounts, yet they must not be listed now. Of the refunds only 63 is
    // saved, which leaves one row, and a lone row takes the corners of the whole box.
    legacy.extra->baoxiaoed = 1;
    BillPreviewBindBillsLayout legacySection(legacy);
    EXPECT_NE(legacySection.upgradeButton(), nullptr);
    ASSERT_NE(legacySection.list(), nullptr);
    EXPECT_EQ(legacySection.list()->billModel()->rowCount(), 1);
    EXPECT_EQ(legacySection.list()->billModel()->billRowAt(0).corners, base::buildOptionBg());
}

// Nothing is saved in this test: the links to other bills are read from the bill on show, through
// refundsid for a refund and rfds for its source.
TEST_F(BillViewsRenderTest, SheetClosesWhenARelatedBillIsDeleted) {
    Bill refund = bill(70, Bill::kTypeRefund, 5);
    refund.extra.emplace();
    refund.extra->refundsid = 71;
    Bill source = bill(72, 0, 50);
    source.extra.emplace();
    source.extra->rfds = BillAmountMap{{73, 5}};
    struct Case {
        Bill shown;
        qint64 deleted;
        bool closes;
    };
    // Each bill is tried with a related id, which closes the sheet, and with an unrelated one,
    // which leaves it open. Id 70 is unrelated to the source, whose only refund is 73.
    const Case cases[] = {{refund, 71, true}, {refund, 99, false}, {source, 73, true}, {source, 70, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        openBillPreview(window.get(), c.shown);
        flush();
        ASSERT_NE(window->findChild<BillPreviewSheet*>(), nullptr);
        // The bill in the event is made up on the spot and shares only its id with the related
        // one, so the match has to be by id.
        eventBus().sendEvent(EventNames::billDelete, QVariant::fromValue(bill(c.deleted, 0, 1)));
        flush();
        EXPECT_EQ(window->findChild<BillPreviewSheet*>() == nullptr, c.closes);
        // A sheet that rightly stayed open is closed here, or the next pass would find it and
        // mistake it for its own.
        if (auto* open = window->findChild<BillPreviewSheet*>()) {
            OverlayRoute::closeRouteOf(open);
            flush();
        }
    }
}

TEST_F(BillViewsRenderTest, AssetRowOpensOneAssetOrAChoice) {
    recordLinks();
    // Only accounts 1 and 2 exist; the test later points the transfer at an account that does not.
    for (qint64 id : {1, 2}) {
        Asset a(QStringLiteral("u1"));
        a.assetId = id;
        a.name = QStringLiteral("Account %1").arg(id);
        AssetDao().insertOrReplace(a);
    }
    Bill transfer = bill(80, Bill::kTypeTransfer, 10);
    transfer.fromid = 1;
    transfer.targetid = 2;
    {
        BillPreviewSheet sheet(transfer, true, true);
        nav()->push(new QWidget);
        // The sheet needs the window as its parent to open the choice over it. It is a local
        // object, so it is destroyed at the end of this block and takes itself off the window's
        // list of children.
        sheet.setParent(window.get());
        sheet.gotoAssets();
        flush();
        EXPECT_TRUE(links.opened.isEmpty());
        EXPECT_NE(topRoute(), nullptr) << "the choice sheet";
        // The choice is closed while the sheet below it still exists.
        if (topRoute()) topRoute()->close();
        flush();
    }
    // With one account left to open there is nothing to choose, so account 1 is opened at once.
    transfer.targetid = 9;  // gone
    BillPreviewSheet single(transfer, true, true);
    single.gotoAssets();
    EXPECT_EQ(links.opened, QStringList{"asset 1"});
    transfer.userid = QStringLiteral("u2");
    BillPreviewSheet others(transfer, true, true);
    others.gotoAssets();
    // The count stays at the one page opened before, so a bill of another user opens no account.
    EXPECT_EQ(links.opened.size(), 1);
    // The raw ids, not narrowed to accounts that exist: -1 comes first although the test sets only
    // the other two, and the unsaved 9 is still there. The lookup therefore has to happen later,
    // in gotoAssets.
    EXPECT_EQ(BillPreviewSheet::assetIdsOf(transfer), (QList<qint64>{-1, 1, 9}));
}
