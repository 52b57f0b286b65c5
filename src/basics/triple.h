/*
 * Holds three values of free types, value-initialised unless the constructor moves some in.
 */
#pragma once

#include <utility>

// Three values, in this order.
template <typename A, typename B, typename C>
struct Triple {
    A first{};
    B second{};
    C third{};

    Triple() = default;
    Triple(A a, B b, C c) : first(std::move(a)), second(std::move(b)), third(std::move(c)) {}
};
