// Editing and deleting an existing bill: the refusals, the editor by type,
// the confirmation text and the deletion itself on a real database file.
#include "bill_view_fixture.h"

#include "core/eventbus/event_names.h"
#include "database/db_test_support.h"
#include "generated/l10n/s.h"
#include "ui/bill/bill_handler.h"

namespace {

using billview::bill;

class BillHandlerTest : public BillViewFixture {
protected:
    // Every later write of an asset row fails, as on a full disk.
    void dbtestFailAssetWrites() {
        // The trigger fires on inserts, including INSERT OR REPLACE, but not on a plain UPDATE. It
        // has to be created after a test has stored its own assets, or that insert would fail too.
        dbtest::exec(home.file(QStringLiteral("zeltoapp.db")),
                     QStringLiteral("CREATE TRIGGER fail_asset BEFORE INSERT ON user_asset "
                                    "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    }
};

// Changes and returns its own copy. Only the flag is set, with no linked records, which is what
// makes the bill refused for editing.
Bill legacyReimbursed(Bill b) {
    b.extra.emplace();
    b.extra->baoxiaoed = 1;
    return b;
}

}  // namespace

TEST_F(BillHandlerTest, EditChecksAndEditorByType) {
    recordLinks();
    const QString other = S::current().error_can_not_option_other_bill();
    // Has the same type as the refused legacy bill but holds its reimbursement as a linked record,
    // and so stays editable.
    Bill mine5 = bill(50, Bill::kTypeBaoxiao, 10);
    mine5.extra.emplace();
    mine5.extra->bxs = BillAmountMap{{1, 5}};
    Bill others = bill(99, 0, 10);
    others.userid = QStringLiteral("u2");
    // An empty toast or opened means that none may appear, not that it goes unchecked.
    struct Case {
        Bill bill;
        bool passes;
        QString toast;
        QString opened;
    };
    // Passing the check and opening an editor are separate results: types 22 and 8 pass without a
    // toast, yet nothing is opened for them.
    const Case cases[] = {
        {bill(1, 0, 10), true, {}, "edit 1"},
        {bill(2, 1, 10), true, {}, "edit 2"},
        {bill(3, 2, 10), true, {}, "edit 3"},
        {bill(4, 3, 10), true, {}, "edit 4"},
        {mine5, true, {}, "edit 50"},
        {legacyReimbursed(bill(5, 5, 10)), false, S::current().bill_baoxiaoed_not_editable(), {}},
        {bill(6, 6, 10), true, {}, "debt 6"},
        {bill(7, 7, 10), true, {}, "debt 7"},
        {bill(20, 20, 10), true, {}, "edit refund 20"},
        {bill(21, 21, 10), false, S::current().error_can_not_delete_ed_baoxiao(), {}},
        {bill(40, 4, 10), false, S::current().zhaiwu_can_not_edit(), {}},
        {bill(90, 9, 10), false, S::current().zhaiwu_can_not_edit(), {}},
        {bill(100, 10, 10), false, S::current().zhaiwu_can_not_edit(), {}},
        {bill(110, 11, 10), false, S::current().zhaiwu_can_not_edit(), {}},
        {bill(22, 22, 10), true, {}, {}},
        {bill(8, 8, 10), true, {}, {}},
        {others, false, other, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bill.id);
        // Both recorders collect across calls, so they are emptied to let each case see only its
        // own toast and link.
        toasts.texts.clear();
        links.opened.clear();
        EXPECT_EQ(bill_handler::onEditBill(window.get(), c.bill), c.passes);
        EXPECT_EQ(toasts.texts, c.toast.isEmpty() ? QStringList() : QStringList{c.toast});
        EXPECT_EQ(links.opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
    }
    // Logged out, no bill belongs to another member.
    session.userId.clear();
    // The same bill was refused in the table above while a user was logged in.
    EXPECT_TRUE(bill_handler::_beforeEdit(others));
    EXPECT_TRUE(bill_handler::_beforeDelete(others));
}

TEST_F(BillHandlerTest, DeleteMessageCountsTheLinkedRecords) {
    const S& s = S::current();
    Bill reimbursed = bill(1, Bill::kTypeBaoxiao, 100);
    reimbursed.extra.emplace();
    // The message counts linked records, not amounts, and reimbursements go before refunds: two
    // reimbursements and one refund give 2, not 3 and not 30.
    reimbursed.extra->bxs = BillAmountMap{{2, 10}, {3, 20}};
    reimbursed.extra->rfds = BillAmountMap{{4, 5}};
    Bill legacyRefund = bill(5, 0, 100);
    legacyRefund.extra.emplace();
    // The older form holds a single refund in two fields instead of a map, so it counts as 1.
    legacyRefund.extra->refundid = 6;
    legacyRefund.extra->refundv = 10;
    Bill refunds = bill(7, 0, 100);
    refunds.extra.emplace();
    refunds.extra->rfds = BillAmountMap{{8, 1}, {9, 2}, {10, 3}};
    EXPECT_EQ(bill_handler::deleteMessage(reimbursed),
              s.delete_bill_msg_with_refund_prefix() + " 2 " + s.delete_bill_msg_with_baoxiao_suffix());
    EXPECT_EQ(bill_handler::deleteMessage(legacyRefund),
              s.delete_bill_msg_with_refund_prefix() + " 1 " + s.delete_bill_msg_with_refund_suffix());
    EXPECT_EQ(bill_handler::deleteMessage(refunds),
              s.delete_bill_msg_with_refund_prefix() + " 3 " + s.delete_bill_msg_with_refund_suffix());
    // With no linked records the message carries no count.
    EXPECT_EQ(bill_handler::deleteMessage(bill(11, 0, 1)), s.delete_bill_msg());
}

TEST_F(BillHandlerTest, DeletionWritesPushesAndAnnounces) {
    Asset cash(QStringLiteral("u1"));
    cash.assetId = 1;
    cash.name = QStringLiteral("Cash");
    cash.money = 100;
    AssetDao().insertOrReplace(cash);
    Bill b = bill(10, 0, 30);
    // Ties the bill to the asset, so that deleting it has a balance to correct.
    b.assetid = 1;
    saveBills({b});
    QStringList events;
    auto listener = EventBus::makeListener([&events](const QVariant& arg) {
        // The event carries the bill itself, already with its deleted status, so listeners need
        // not read it from the database.
        events.append(QStringLiteral("delete %1 status %2").arg(arg.value<Bill>().id).arg(arg.value<Bill>().status));
    });
    eventBus().addListener(EventNames::billDelete, listener);

    // Calls the deletion step directly instead of going through onDeleteBill.
    ASSERT_TRUE(bill_handler::_onDeleteBill(window.get(), b));
    flush();
    // The row stays in the table and only its status changes.
    EXPECT_EQ(BillDao().findById(10)->status, Bill::kStatusDeleted);
    // The spending of 30 is given back to the balance of 100.
    EXPECT_DOUBLE_EQ(AssetDao().findById(1)->money, 130);
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(events, QStringList{"delete 10 status 0"});
    EXPECT_EQ(topRoute(), nullptr) << "the loading dialog is closed";

    // Another member's bill is refused before any dialog.
    Bill others = bill(11, 0, 5);
    others.userid = QStringLiteral("u2");
    bool after = false;
    // The callback is for a deletion that went through, so a refusal must leave it uncalled.
    bill_handler::onDeleteBill(window.get(), others, [&after] { after = true; });
    flush();
    EXPECT_FALSE(after);
    EXPECT_EQ(toasts.texts.last(), S::current().error_can_not_option_other_bill());
}

TEST_F(BillHandlerTest, FailedDeletionChangesNothing) {
    Asset cash(QStringLiteral("u1"));
    cash.assetId = 1;
    cash.name = QStringLiteral("Cash");
    cash.money = 100;
    AssetDao().insertOrReplace(cash);
    Bill b = bill(10, 0, 30);
    b.assetid = 1;
    saveBills({b});
    int announced = 0;
    auto listener = EventBus::makeListener([&announced](const QVariant&) { ++announced; });
    // One listener stands under all three names, so a single counter shows that nothing was
    // announced.
    for (const QString& name : {QString(EventNames::billDelete), QString(EventNames::assetDetailChangeSingle),
                                QString(EventNames::assetRefreshLocal)})
        eventBus().addListener(name, listener);
    // Comes after the asset and the bill are stored, so that only the deletion meets the failing
    // write.
    dbtestFailAssetWrites();

    EXPECT_FALSE(bill_handler::_onDeleteBill(window.get(), b));
    flush();
    // The failed asset write must leave the bill untouched as well: a deleted bill with an
    // uncorrected balance would no longer add up.
    EXPECT_EQ(BillDao().findById(10)->status, Bill::kStatusSynced);
    EXPECT_DOUBLE_EQ(AssetDao().findById(1)->money, 100);
    EXPECT_EQ(pushes, 0);
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(toasts.texts, QStringList{S::current().common_error_failed()});
    // The loading dialog has to close on failure too, or it would keep covering the window.
    EXPECT_EQ(topRoute(), nullptr);
}
