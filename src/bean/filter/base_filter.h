#pragma once

#include <QList>
#include <QString>

// One condition on bills: the name of its parameter and its value. The value
// is a text for every filter but the source and image filters, whose value
// is an integer code.
template <typename V>
class BaseFilter {
public:
    virtual ~BaseFilter() = default;

    virtual QString getKey() const = 0;
    virtual V getValue() const = 0;

    // The JSON text of an object mapping each filter's key to its value, in
    // list order; a later filter with the same key replaces the earlier
    // value in the earlier place; null entries are skipped.
    static QString buildFilterParams(const QList<const BaseFilter<QString>*>& filters);
};

using TextFilter = BaseFilter<QString>;
using CodeFilter = BaseFilter<int>;

template <>
QString BaseFilter<QString>::buildFilterParams(const QList<const BaseFilter<QString>*>& filters);
