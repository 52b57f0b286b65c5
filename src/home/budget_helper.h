#pragma once

#include <QString>
#include <QtGlobal>

// The home page's budget module switch, kept per user and book.
namespace budget_helper {

// The per-user key of the switch for a book.
QString budgetEntryKey(qint64 bookId);
// False while nobody is logged in; else the stored switch of the book,
// on when nothing is stored.
bool enableBudgetEntry(qint64 bookId);
// Stores the switch for the current book; turning it off with showToast
// tells the user where to turn it on again.
void switchBudgetEntry(bool on, bool showToast = true);

}  // namespace budget_helper
