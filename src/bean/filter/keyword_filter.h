/*
 * Carries an optional search keyword as a text filter; an unset keyword gives an empty value.
 */
#pragma once

#include <QString>
#include <optional>

#include "bean/filter/base_filter.h"

// A search keyword.
class KeywordFilter : public TextFilter {
public:
    std::optional<QString> keyword;

    QString getKey() const override { return QStringLiteral("keyword"); }
    QString getValue() const override { return keyword.value_or(QString()); }
};
