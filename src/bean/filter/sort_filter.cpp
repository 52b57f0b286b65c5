/*
 * Converts a sort order to and from short text.
 */
#include "bean/filter/sort_filter.h"

#include <QStringList>

QString SortFilter::getValue() const {
    return QString::number(type) + QLatin1Char(',') + (asc ? QLatin1Char('1') : QLatin1Char('0'));
}

SortFilter SortFilter::parse(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    SortFilter filter;
    // A missing part reads as empty, hence 0: "3" gives type 3, descending.
    filter.type = parts.value(0).trimmed().toInt();
    filter.asc = parts.value(1).trimmed().toInt() == 1;
    return filter;
}
