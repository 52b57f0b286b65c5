#pragma once

#include <QDateTime>

// The evening network peak periods, during which the application talks to
// its server less often: from 20:00 local on 23, 26 and 31 May, 24 and 31
// October, 10 and 11 November, and 10, 11 and 12 December.
namespace app_helper {

// Decided on the first question and kept for the rest of the run.
bool isNetworkPeakPeriod();
// Computed from the clock now.
bool _checkNetworkPeakPeriod();
// Whether a local date and time lies in a peak period.
bool isPeakPeriodAt(const QDateTime& local);

// Forgets the kept answer.
void resetForTests();

}  // namespace app_helper
