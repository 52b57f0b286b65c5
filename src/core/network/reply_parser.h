#pragma once

#include <QString>
#include <any>
#include <nlohmann/json.hpp>

// What the request frame needs of a reply parser: where in the reply's
// "data" it reads (its data key, empty for "data" itself) and the reading.
// The typed parsers derive from it; the result travels as std::any in
// APIResult::data. A parser may throw when "data" has an unexpected shape.
class ReplyParser {
public:
    virtual ~ReplyParser() = default;

    virtual QString dataKey() const { return QString(); }
    virtual std::any parseData(const nlohmann::ordered_json& data) const = 0;
};
