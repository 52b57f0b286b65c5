#pragma once

#include <QString>

#include "bean/filter/base_filter.h"

// A sort order: a type whose meaning belongs to the list that sorts, and
// the direction. A new one is type 0, descending.
class SortFilter : public TextFilter {
public:
    int type = 0;
    bool asc = false;

    SortFilter() = default;
    SortFilter(int type, bool asc) : type(type), asc(asc) {}

    QString getKey() const override { return QStringLiteral("sort"); }
    // type + "," + 1 (ascending) or 0 (descending).
    QString getValue() const override;

    // Reads the value form back. A part that is not an integer reads as 0
    // (type 0, descending), so a damaged setting gives the default order.
    static SortFilter parse(const QString& text);
};
