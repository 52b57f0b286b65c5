#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "bean/category.h"
#include "bean/filter/base_filter.h"

// The chosen categories. Nothing reads its value.
class CategoryFilter : public TextFilter {
public:
    bool singleChoice = false;
    QList<Category> categories;

    static CategoryFilter newSingle(const Category& category);

    QString getKey() const override { return QStringLiteral("cates"); }
    // The category ids joined by ",".
    QString getValue() const override;

    // The filter becomes just this category.
    void add(const Category& category);
    std::optional<Category> getSingle() const;
};
