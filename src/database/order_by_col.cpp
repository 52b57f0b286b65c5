/*
 * Builds one ORDER BY term, such as "sort ASC"; the column goes in unquoted.
 */
#include "database/order_by_col.h"

QString OrderByCol::toString() const { return column + (asc ? QStringLiteral(" ASC") : QStringLiteral(" DESC")); }
