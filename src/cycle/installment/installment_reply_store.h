#pragma once

#include "core/network/parser/installment_submit_bean.h"

// What the server answers after a plan was saved, prepaid or changed.
namespace installment_reply_store {

// Stores the reply's plan and bills (with their categories) in one
// transaction; false, with nothing stored, when the database refused.
bool store(const InstallmentSubmitBean& reply);

// The events after a stored reply: "asset.refresh_force" and
// "bill.main_refresh_local" when it brought bills, then
// "install_refresh_loc", then, with `withDetails`, "install_refresh_details"
// with the reply's plan.
void postEvents(const InstallmentSubmitBean& reply, bool withDetails);

}  // namespace installment_reply_store
