/*
 * Carries an existing bill through its edit and delete actions. An edit passes _beforeEdit and
 * goes on to BillPageLinks, which opens the editor for the bill's type. A delete runs from
 * onDeleteBill through _beforeDelete and the dialog to _onDeleteBill, which writes the change and,
 * once that has worked, starts the push and then posts the event.
 */
#include "ui/bill/bill_handler.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "asset/asset_data_helper.h"
#include "bean/bill.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/theme/theme_helper.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/bill/bill_page_links.h"
#include "utils/logger.h"
#include "utils/platform_utils.h"

namespace {

// The static sits inside the function, so it is built on first use; an empty starter means the
// push of DataSyncerV2.
std::function<void()>& billHandlerPushStarter() {
    static std::function<void()> starter;
    return starter;
}

void billHandlerStartPush() {
    if (billHandlerPushStarter()) {
        billHandlerPushStarter()();
        return;
    }
    DataSyncerV2::instance().startPush();
}

}  // namespace

namespace bill_handler {

void setPushStarter(std::function<void()> starter) { billHandlerPushStarter() = std::move(starter); }

bool _beforeEdit(const Bill& bill) {
    const S& s = S::current();
    QString refusal;
    if (Bill::isOtherUserBill(&bill)) refusal = s.error_can_not_option_other_bill();
    else if (bill.type == Bill::kTypeBaoxiaoed) refusal = s.error_can_not_delete_ed_baoxiao();
    else if (bill.hasBaoxiaoedOld()) refusal = s.bill_baoxiaoed_not_editable();
    else if (bill.type == Bill::kTypeDebtReceive || bill.type == Bill::kTypeDebtRepay
             || bill.type == Bill::kTypeInterestPaid || bill.type == Bill::kTypeInterestReceived)
        refusal = s.zhaiwu_can_not_edit();
    if (refusal.isEmpty()) return true;
    functions::toast(refusal);
    return false;
}

bool _beforeDelete(const Bill& bill) {
    if (!Bill::isOtherUserBill(&bill)) return true;
    functions::toast(S::current().error_can_not_option_other_bill());
    return false;
}

bool onEditBill(QWidget* context, const Bill& bill) {
    if (!_beforeEdit(bill)) return false;
    BillPageLinks& links = BillPageLinks::current();
    switch (bill.type) {
    case Bill::kTypeSpend:
    case Bill::kTypeIncome:
    case Bill::kTypeTransfer:
    case Bill::kTypeCreditRepay:
    case Bill::kTypeBaoxiao:
        links.openSubmitBill(context, bill, false);
        break;
    case Bill::kTypeDebtBorrow:
    case Bill::kTypeDebtLend:
        links.openAppendDebt(context, bill);
        break;
    case Bill::kTypeRefund:
        links.openEditRefund(context, bill);
        break;
    default:
        break;
    }
    return true;
}

QString deleteMessage(const Bill& bill) {
    const S& s = S::current();
    const QString space = QStringLiteral(" ");
    // Reimbursement is tested first, so a bill with both kinds of records names just the
    // reimbursement count.
    if (bill.hasBaoxiaoedCompat() && bill.extra)
        return s.delete_bill_msg_with_refund_prefix() + space + QString::number(bill.extra->getBaoxiaoEDCount()) + space
               + s.delete_bill_msg_with_baoxiao_suffix();
    if (bill.hasRefunded())
        return s.delete_bill_msg_with_refund_prefix() + space + QString::number(bill.extra->getRefundCount()) + space
               + s.delete_bill_msg_with_refund_suffix();
    return s.delete_bill_msg();
}

void onDeleteBill(QWidget* context, const Bill& bill, std::function<void()> afterDelete) {
    if (!_beforeDelete(bill)) return;
    // QCoro tasks start at once, so the dialog opens though the task is not awaited, and this
    // method can return before the user has answered.
    _showDeleteDialog(context, bill, std::move(afterDelete));
}

// The bill comes by value because the coroutine is suspended while the dialog is open, and a
// reference could outlive the caller's bill.
QCoro::Task<> _showDeleteDialog(QWidget* context, Bill bill, std::function<void()> afterDelete) {
    QPointer<QWidget> ctx(context);
    platform_utils::DialogReactOptions options;
    options.title = S::current().common_tips();
    options.message = deleteMessage(bill);
    options.themeColor = base::theme().colorScheme.error;
    // The page may be gone when the user confirms; ctx then gives null, and the deletion runs
    // without the loading dialog.
    options.confirmCallback = [ctx, bill, afterDelete] {
        _onDeleteBill(ctx.data(), bill);
        if (afterDelete) afterDelete();
    };
    co_await platform_utils::showDialogReact(std::move(options));
}

bool _onDeleteBill(QWidget* context, const Bill& bill) {
    QPointer<OverlayRoute> loading;
    if (context) loading = showLoadingDialog(context, [] { logger::logd(QStringLiteral("delete loading closed")); });
    // The status changes on a copy, so the caller's bill keeps its own; this copy is what gets
    // written and posted.
    Bill deleted = bill;
    deleted.status = Bill::kStatusDeleted;
    const bool done = AssetDataHelper::deleteSingleBill(deleted, [&deleted] {
        BillDao().update(deleted);
        logger::logd(QStringLiteral("========更新账单状态结束 %1").arg(deleted.status));
    });
    // The loading route may have been destroyed or closed meanwhile, hence both tests.
    if (loading && !loading->isClosed()) loading->close();
    if (!done) {
        functions::toastError(S::current().common_error_failed());
        return false;
    }
    billHandlerStartPush();
    eventBus().sendEvent(EventNames::billDelete, QVariant::fromValue(deleted));
    return true;
}

}  // namespace bill_handler
