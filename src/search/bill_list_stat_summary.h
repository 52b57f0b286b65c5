#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class RangeBillListBase;

// The figures of the summary card over a grouped bill list: the header's
// count text and the cells (expense, income and balance always, the other
// sums only when above 0), read from the list's StatSet.
namespace bill_list_summary {

struct Cell {
    QString label;
    QString value;
};

// The number of bills of each type in the list.
QHash<int, int> typeCounts(const RangeBillListBase& list);
// The title alone, or with the count in parentheses when counts are shown
// and the count is at least 1.
QString countTitle(const QString& title, std::optional<int> count, bool showCounts);
// "<n> txns " as the header writes the number of bills.
QString countText(qsizetype count);
// The cells in their order; counts in the titles with `showCounts`.
QList<Cell> cells(const RangeBillListBase& list, bool showCounts);

}  // namespace bill_list_summary
