#pragma once

#include <QString>

#include "bean/filter/base_filter.h"

// Bills by images: -1 all, 1 with images, 0 without.
class ImageFilter : public CodeFilter {
public:
    static constexpr int kAll = -1;
    static constexpr int kWithout = 0;
    static constexpr int kWith = 1;

    int value = kAll;

    QString getKey() const override { return QStringLiteral("images"); }
    int getValue() const override { return value; }

    // The text shown for a choice.
    static QString getTitle(int code);
};
