#pragma once

#include <QString>

#include "bean/filter/base_filter.h"

// An amount range; -1 means no bound on that side.
class MoneyFilter : public TextFilter {
public:
    double min = -1;
    double max = -1;

    QString getKey() const override { return QStringLiteral("moneyrange"); }
    // min + "," + max, each in its shortest form with a fraction ("-1.0,-1.0").
    QString getValue() const override;

    void clear() {
        min = -1;
        max = -1;
    }
};
