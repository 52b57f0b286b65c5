#pragma once

#include "bean/stat/time_range_statistics.h"

class HomePageDataList;

// The category statistics of the home list's bills, as the dashboard's pie
// shows them: the period's totals and its spending and income categories,
// largest first. Spending gathers spending, reimbursable spending and
// interest paid per category; income gathers income and interest received.
TimeRangeStatistics homeCategoryStatistics(const HomePageDataList& list);
