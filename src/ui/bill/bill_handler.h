#pragma once

#include <QString>
#include <functional>

#include <qcoro/qcorotask.h>

class Bill;
class QWidget;

// The actions on an existing bill that the bill preview offers: edit (after
// the checks that refuse bills which may not change) and delete (after a
// confirmation that counts the linked records).
namespace bill_handler {

// The checks before an edit, in order; the first that applies toasts its
// message and refuses. Other members' bills, reimbursements received, bills
// reimbursed the legacy way and debt records may not be edited.
bool _beforeEdit(const Bill& bill);
// Other members' bills may not be deleted; every other bill may.
bool _beforeDelete(const Bill& bill);

// Runs the edit checks, then opens the editor that fits the bill's type
// (nothing for types without one). Returns whether the checks passed.
bool onEditBill(QWidget* context, const Bill& bill);

// The confirmation text: with the number of reimbursement records of a
// reimbursed bill, else of the refunds of a refunded bill, else the plain
// question.
QString deleteMessage(const Bill& bill);

// Runs the delete check, then asks for confirmation; on confirm the
// deletion starts and `afterDelete` runs at once.
void onDeleteBill(QWidget* context, const Bill& bill, std::function<void()> afterDelete);
QCoro::Task<> _showDeleteDialog(QWidget* context, Bill bill, std::function<void()> afterDelete);

// Deletes the bill locally: its status 0 and the changes of its assets and
// linked bills in one transaction; then the sync push and "bill.delete".
// A failed write toasts an error and changes and posts nothing. Returns
// whether the bill was deleted.
bool _onDeleteBill(QWidget* context, const Bill& bill);

// What starts the sync push after a deletion (the sync's push unless a
// test puts another in place); none restores the default.
void setPushStarter(std::function<void()> starter);

}  // namespace bill_handler
