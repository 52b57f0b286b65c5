/*
 * Keeps an on/off switch per book in the user's key-value store. Reading takes any book id, while
 * writing goes to the current book.
 */
#include "home/budget_helper.h"

#include "book/book_manager.h"
#include "core/functions/functions.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "utils/login_session.h"

namespace budget_helper {

QString budgetEntryKey(qint64 bookId) { return QStringLiteral("budget_main_entry_") + QString::number(bookId); }

bool enableBudgetEntry(qint64 bookId) {
    // Tested first, so the user's store is not read without a login.
    if (!LoginSession::current().isLoggedIn()) return false;
    return KV::getUserBool(budgetEntryKey(bookId), true);
}

void switchBudgetEntry(bool on, bool showToast) {
    KV::saveUserBool(budgetEntryKey(BookManager::instance().getCurrentBookId()), on);
    if (!on && showToast) functions::toast(S::current().budget_entry_reenable_tip());
}

}  // namespace budget_helper
