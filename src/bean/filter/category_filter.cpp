/*
 * Holds the chosen categories and writes their ids as text.
 */
#include "bean/filter/category_filter.h"

#include <QStringList>

CategoryFilter CategoryFilter::newSingle(const Category& category) {
    CategoryFilter filter;
    filter.singleChoice = true;
    filter.add(category);
    return filter;
}

QString CategoryFilter::getValue() const {
    QStringList parts;
    // A category without an id is written as -1, so the value keeps one entry per category.
    for (const Category& c : categories) parts.append(QString::number(c.id.value_or(-1)));
    return parts.join(QLatin1Char(','));
}

// Replaces the list whatever singleChoice says.
void CategoryFilter::add(const Category& category) { categories = {category}; }

std::optional<Category> CategoryFilter::getSingle() const {
    if (categories.isEmpty()) return std::nullopt;
    return categories.first();
}
