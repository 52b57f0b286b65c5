#pragma once

#include <QString>

#include "bean/filter/base_filter.h"

// How bills were made: -1 all, 0 by hand, 1 imported, 120 by a repeat task,
// 121 by an installment plan (matched against a bill's platform).
class SourceFilter : public CodeFilter {
public:
    static constexpr int kAll = -1;
    static constexpr int kByHand = 0;
    static constexpr int kImport = 1;
    static constexpr int kRepeatTask = 120;
    static constexpr int kInstallment = 121;

    int source = kAll;

    QString getKey() const override { return QStringLiteral("source"); }
    int getValue() const override { return source; }

    // The text shown for a choice.
    static QString getTitle(int code);
};
