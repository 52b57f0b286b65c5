#pragma once

// Included before nlohmann's JSON header in every file of the server (the
// target's first precompiled header): the library's own checks, such as a
// missing key read through the const operator[], throw instead of ending
// the process (an assertion) or reading past the value (without one). The
// server answers the request as one holding a value of the wrong kind.
#include <stdexcept>

class JsonReadOutside : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

#ifndef JSON_ASSERT
#define JSON_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : throw JsonReadOutside("JSON read outside its value: " #condition))
#endif

#include <nlohmann/json.hpp>
