/*
 * Holds two values of free types, value-initialised by default and compared member by member.
 */
#pragma once

#include <QString>

#include "basics/text_form.h"

// Two values, both settable.
template <typename A, typename B>
struct Pair {
    A first{};
    B second{};

    Pair() = default;
    Pair(A a, B b) : first(std::move(a)), second(std::move(b)) {}

    // "first=" + first + ";second=" + second.
    QString toString() const {
        // The numbers 1 and 2 give "first=1;second=2".
        return QStringLiteral("first=") + basics::textForm(first) + QStringLiteral(";second=") +
               basics::textForm(second);
    }

    bool operator==(const Pair&) const = default;
};
