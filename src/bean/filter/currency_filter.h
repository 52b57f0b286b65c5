#pragma once

#include <QString>

#include "bean/filter/base_filter.h"

// One currency, by its symbol. Nothing reads its value.
class CurrencyFilter : public TextFilter {
public:
    QString currency;

    QString getKey() const override { return QStringLiteral("currency"); }
    QString getValue() const override { return currency; }
};
