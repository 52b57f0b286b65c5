/*
 * Keeps the chosen type codes so that -1 does not stand beside a specific type after add.
 */
#include "bean/filter/types_filter.h"

#include <QStringList>

TypesFilter::TypesFilter(bool singleChoice) : singleChoice(singleChoice) { add(kAllTypes); }

QString TypesFilter::getKey() const { return singleChoice ? QStringLiteral("type") : QStringLiteral("types"); }

QString TypesFilter::getValue() const {
    QStringList parts;
    for (int t : types) parts.append(QString::number(t));
    return parts.join(QLatin1Char(','));
}

void TypesFilter::add(int type) {
    // With several choices, [-1] plus 0 gives [0], plus 1 gives [0, 1], and plus -1 gives [-1]
    // again.
    if (singleChoice || type == kAllTypes) {
        types.clear();
    } else {
        types.removeAll(kAllTypes);
    }
    if (!types.contains(type)) types.append(type);
}

void TypesFilter::copy(const TypesFilter* other) {
    types.clear();
    if (!other) return;
    for (int t : other->types) {
        if (!types.contains(t)) types.append(t);
    }
}
