#pragma once

// The request frame's view of a reply parser. The parsers' own header
// defines it; until that header is part of the build, the same interface is
// declared here.
#if __has_include("core/network/parser/abs_parser.h")
#include "core/network/parser/abs_parser.h"
#else

#include <QString>
#include <any>
#include <nlohmann/json.hpp>
#include <optional>

// A parse result without its type: `data` holds the std::optional<T> of the
// typed result, or `error` the reason the reply could not be read.
struct ParsedReply {
    std::any data;
    std::optional<QString> error;

    bool ok() const { return !error; }
};

// The part of every parser that does not depend on the result type.
class ReplyParser {
public:
    virtual ~ReplyParser() = default;

    // When set and not empty, a "data" object that holds this key is read
    // from its member of that name instead of as a whole.
    std::optional<QString> dataKey;

    // The part of "data" the parser reads, by the data-key rule.
    const nlohmann::ordered_json& selectData(const nlohmann::ordered_json& data) const {
        if (!dataKey || dataKey->isEmpty() || !data.is_object()) return data;
        const auto it = data.find(dataKey->toStdString());
        return it == data.end() ? data : *it;
    }

    // Reads the result; never throws for a reply of an unexpected shape.
    virtual ParsedReply parseReply(const nlohmann::ordered_json& data) = 0;

protected:
    ReplyParser() = default;
    ReplyParser(const ReplyParser&) = default;
    ReplyParser& operator=(const ReplyParser&) = default;
};

#endif
