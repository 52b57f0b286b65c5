#pragma once

// Included before nlohmann's JSON header in every file of the server (the
// target's first precompiled header). The library's checks come in two
// kinds:
//  - those that guard a read of the caller's, such as a missing key read
//    through the const operator[] or an iterator at its end dereferenced:
//    they throw instead of ending the process (an assertion) or reading
//    past the value (without one), and the server answers the request as
//    one holding a value of the wrong kind;
//  - the library's own invariants, most of them checked in functions that
//    may not throw (destructors, the number writer): a throw there would
//    end the process, so a broken one is said on standard error and the
//    work goes on, as in a build of the library without its checks.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

class JsonReadOutside : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

namespace json_assert {

// Whether the check's condition, as the library writes it, guards a read
// of the caller's (these checks sit in functions that may throw).
constexpr bool guardsARead(std::string_view condition) {
    return condition == "it != m_value.object->end()" ||
           condition == "m_it.object_iterator != m_object->m_value.object->end()" ||
           condition == "m_it.array_iterator != m_object->m_value.array->end()";
}

[[noreturn]] inline void readOutside(const char* condition) {
    throw JsonReadOutside(std::string("JSON read outside its value: ") + condition);
}

inline void invariantBroken(const char* condition) noexcept {
    std::fprintf(stderr, "zelto-server: a JSON value failed the library's own check: %s\n", condition);
}

template <bool Read>
inline void failed(const char* condition) {
    if constexpr (Read) readOutside(condition);
    else invariantBroken(condition);
}

}  // namespace json_assert

#ifndef JSON_ASSERT
#define JSON_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : json_assert::failed<json_assert::guardsARead(#condition)>(#condition))
#endif

#include <nlohmann/json.hpp>
