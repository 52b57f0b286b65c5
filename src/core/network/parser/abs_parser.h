#pragma once

#include <QList>
#include <QString>
#include <any>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

// Reply parsers turn the "data" part of a successful reply into the typed
// result of a request. A parser is a small stateless object made for one
// request.
//
// Record readers throw json_utils::JsonReadError on values of the wrong kind.
// A parser lets that error end the read of the whole result (single-result
// parsers) or of one list item (list parsers, which log and drop the item);
// parse() turns a failed read into a ParseResult with an error, so nothing
// a server sends can escape the parser as an exception.

// What a parse gives: the result (none where the parser's result is
// nullable) or, when the reply could not be read, the reason.
template <typename T>
struct ParseResult {
    std::optional<T> value;
    std::optional<QString> error;

    bool ok() const { return !error; }
};

// A parse result without its type, for holders of parsers of any kind:
// `data` holds the std::optional<T> of the typed result.
struct ParsedReply {
    std::any data;
    std::optional<QString> error;

    bool ok() const { return !error; }
};

// Reads the "data" of a reply from the events of the reply's parse, as the
// text is read, instead of from the JSON tree of all of it: for replies too
// large to be worth building a tree of (a page of a pull holds a hundred
// bills). Gets the events of every "data" member of the reply (a repeated
// one starts it again); what it reads counts only for a successful reply.
class ReplyDataReader : public nlohmann::json_sax<nlohmann::ordered_json> {
public:
    // A later "data" member of the reply: the one before it is forgotten.
    virtual void restart() = 0;
    // What ReplyParser::parseReply gives for the data whose events came.
    virtual ParsedReply finish() = 0;
    // The data as APIResult::json keeps it: what of it the reader did not
    // take into its result as it went (null when the data was null).
    virtual nlohmann::ordered_json takeRest() = 0;

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

// The part of every parser that does not depend on the result type.
class ReplyParser {
public:
    virtual ~ReplyParser();

    // A reader of "data" as the reply is read, for parsers that have one;
    // none reads it from the reply's tree with parseReply.
    virtual std::unique_ptr<ReplyDataReader> streamReader() { return nullptr; }

    // When set and not empty, a "data" object that holds this key is read
    // from its member of that name instead of as a whole.
    std::optional<QString> dataKey;

    // The part of "data" the parser reads, by the data-key rule.
    const nlohmann::ordered_json& selectData(const nlohmann::ordered_json& data) const;

    // parse() without the result type.
    virtual ParsedReply parseReply(const nlohmann::ordered_json& data) = 0;

protected:
    ReplyParser() = default;
    ReplyParser(const ReplyParser&) = default;
    ReplyParser& operator=(const ReplyParser&) = default;
};

namespace parser_detail {

// Runs read, logging and returning the reason when it throws a read error.
std::optional<QString> guarded(const std::function<void()>& read);

// Calls read for each element of a JSON list, in order. An element whose
// read throws a read error is logged and skipped. Throws
// json_utils::JsonReadError when `list` is not a list; `what` names it.
void forEachItem(const nlohmann::ordered_json& list, const char* what,
                 const std::function<void(const nlohmann::ordered_json&)>& read);

// The "data" of a reply as a map: null for null and for an empty list (what
// some servers send for an empty map), the map itself for a map; anything
// else throws json_utils::JsonReadError.
const nlohmann::ordered_json& dataMap(const nlohmann::ordered_json& data);

// Throws json_utils::JsonReadError naming `what` as missing.
[[noreturn]] void missing(const char* what);

}  // namespace parser_detail

template <typename T>
class AbsParser : public ReplyParser {
public:
    using Result = T;
    template <typename E>
    using ItemReader = std::optional<E> (*)(const nlohmann::ordered_json&);

    // Reads the result from the part of "data" that selectData picked. May
    // throw json_utils::JsonReadError.
    virtual std::optional<T> parseFromJson(const nlohmann::ordered_json& data) = 0;

    // Applies the data-key rule and reads; never throws a read error.
    ParseResult<T> parse(const nlohmann::ordered_json& data) {
        ParseResult<T> result;
        result.error = parser_detail::guarded([&] { result.value = parseFromJson(selectData(data)); });
        if (result.error) result.value.reset();
        return result;
    }

    ParsedReply parseReply(const nlohmann::ordered_json& data) override {
        ParseResult<T> r = parse(data);
        return ParsedReply{std::any(std::move(r.value)), std::move(r.error)};
    }

    // None for a null list; otherwise each element through the reader, in
    // order. Elements the reader gives none for, or fails on, are left out.
    // Throws json_utils::JsonReadError when `list` is not a list; `what`
    // names it.
    template <typename E>
    static std::optional<QList<E>> parseList(const nlohmann::ordered_json& list, ItemReader<E> reader,
                                             const char* what = "list") {
        if (list.is_null()) return std::nullopt;
        QList<E> items;
        parser_detail::forEachItem(list, what, [&](const nlohmann::ordered_json& item) {
            if (auto e = reader(item)) items.append(std::move(*e));
        });
        return items;
    }
};
