#pragma once

#include <QList>
#include <QString>

#include "bean/filter/base_filter.h"

// The chosen bill types; the code -1 stands for every type.
class TypesFilter : public TextFilter {
public:
    static constexpr int kAllTypes = -1;

    bool singleChoice = false;
    QList<int> types;

    // A new filter means every type.
    explicit TypesFilter(bool singleChoice = false);

    // "type" for a single choice, else "types".
    QString getKey() const override;
    // The codes joined by ",".
    QString getValue() const override;

    // Single choice or -1: the filter becomes just this type; otherwise the
    // type joins and "every type" is dropped.
    void add(int type);
    bool contains(int type) const { return types.contains(type); }
    bool isAll() const { return contains(kAllTypes); }
    // Takes the other filter's types (none: empty); the choice mode stays.
    void copy(const TypesFilter* other);
};
