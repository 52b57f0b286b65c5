#pragma once

#include <QString>
#include <any>
#include <nlohmann/json.hpp>
#include <optional>

// The outcome of one request: "ec" 200 is success, -1 a request that failed
// before a reply could be read, anything else the server's own code.
struct APIResult {
    static constexpr int kSuccess = 200;
    static constexpr int kTransportFailure = -1;

    int ec = kTransportFailure;
    // The server's message; after a server error, the text that was shown.
    std::optional<QString> em;
    // The reply's "data", on success only; from a parser that read it as
    // the reply was read (ReplyParser::streamReader), what of it that
    // parser did not take into its result.
    std::optional<nlohmann::ordered_json> json;
    // On success the parser's result (empty without a parser); after a
    // server error an empty JSON object; after a transport failure empty.
    std::any data;

    bool isSuccess() const { return ec == kSuccess; }

    // The parser's result as T, or nullptr when data holds no T (a parser
    // that gave none leaves none here).
    template <typename T>
    const T* dataAs() const {
        if (const auto* optional = std::any_cast<std::optional<T>>(&data)) return optional->has_value() ? &**optional : nullptr;
        return std::any_cast<T>(&data);
    }
};
