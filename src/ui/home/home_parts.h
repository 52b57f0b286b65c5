#pragma once

#include <functional>

class DateFilter;
class QWidget;

// The makers of the home's parts that are built beside the home itself.
// Each part reads the shared home state (the home period, the home data,
// the current book, the account, the event bus) and keeps itself up to
// date, so a parent is all it needs.
namespace home_parts {

// The month bar of the phone and tablet app bars: shows the home period;
// `onPicked` gets the period the user chose.
QWidget* makeMonthBar(QWidget* parent, std::function<void(const DateFilter& picked)> onPicked);
// The month header card of the phone list.
QWidget* makeMainHeader(QWidget* parent);
// The sync entry row of the phone list.
QWidget* makeSyncEntry(QWidget* parent);
// The budget card of the phone list.
QWidget* makeBudgetEntryForMobile(QWidget* parent);
// The weekly card of the phone list; nullptr when there is none.
QWidget* makeWeeklyEntry(QWidget* parent);
// The book entry of the desktop app bar.
QWidget* makeBookEntryForPC(QWidget* parent);
// The desktop bill list (right column).
QWidget* makeMainBillListForPC(QWidget* parent);
// The desktop dashboard column (left column).
QWidget* makeDashboardColumn(QWidget* parent);

}  // namespace home_parts
