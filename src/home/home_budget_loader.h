#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "bean/budget_set_v2.h"
#include "bean/filter/date_filter.h"

class Book;
class HomeBudgetDataProvider;
class HomeBudgetEnableProvider;

// Loads the current book's budgets of a period for the home page: from the
// local table first, then from the server when the period's refresh mark
// has run out. Holds nothing; make one per load.
class HomeBudgetLoader {
public:
    static constexpr int kQuietRefreshMs = 14'400'000;  // 4 hours
    static constexpr int kPeakRefreshMs = 28'800'000;   // 8 hours in the network peak periods

    // How old the refresh mark may grow before the server is asked again.
    static int getBudgetAutoRefreshInterval();
    // "budget_refresh_", the book id, the book's range text (nothing without
    // one), "_" and the period's value: budget_refresh_10086m5_2024,6.
    static QString homeBudgetRefreshKey(const DateFilter& filter, const Book& book);
    // The current book, or the login user's default book before one is set.
    static Book currentBook();
    // The book configuration's range, none when it has none or an empty one.
    static std::optional<QString> rangeOf(const Book& book);

    // The stored budgets of the period with what its bills spent. With
    // fallback, an empty all-time period tries this year, then this month
    // (keeping the last one tried); an empty this-year period takes this
    // month and an empty this-month period this year, each only when they
    // hold budgets. Other periods have no fallback.
    QCoro::Task<BudgetSetV2> loadFromDB(DateFilter filter, bool fallback);
    // Asks the server for the period's budgets, stores them in place of the
    // local ones, marks the refresh and gives loadFromDB. None when the
    // server or the storing failed: then nothing is marked, so the next load
    // asks again.
    QCoro::Task<std::optional<BudgetSetV2>> loadFromAPI(DateFilter filter, bool fallback);

    // One load of the home entry: none while the module is off; else the
    // local set of the home period at once, then, logged in and with the
    // mark run out, the server's. Each result is published only while this
    // load is the newest one.
    static QCoro::Task<> loadInto(HomeBudgetDataProvider& data, HomeBudgetEnableProvider& enable,
                                  const DateFilter& homePeriod);

private:
    static std::optional<BudgetSetV2> _nonEmpty(const DateFilter& filter);
    static QList<UserBudget> _list(const DateFilter& filter);
};
