#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "core/network/parser/json_tree_builder.h"

class ReplyDataReader;

// Reads a reply's envelope {"ec", "em", "data"} from its text with the
// library's SAX parser, handing the events of "data" to a ReplyDataReader
// instead of building its tree. What it gives is what the tree of the
// whole reply gives: the same parse errors, thrown as the library's parse
// throws them, and for a key met twice the later value.
class ReplyEnvelopeReader {
public:
    using Json = nlohmann::ordered_json;

    // Reads text; throws the library's exception when it is not JSON.
    ReplyEnvelopeReader(std::string_view text, ReplyDataReader& data);

    // Whether the reply is a JSON object (the members below are none else).
    bool isObject() const { return _top == Top::Object; }
    const std::optional<Json>& ec() const { return _ec; }
    const std::optional<Json>& em() const { return _em; }
    // Whether the reply has "data" (its events went to the data reader).
    bool hasData() const { return _hasData; }

    // The SAX interface the parse calls.
    bool null();
    bool boolean(bool value);
    bool number_integer(Json::number_integer_t value);
    bool number_unsigned(Json::number_unsigned_t value);
    bool number_float(Json::number_float_t value, const Json::string_t& text);
    bool string(Json::string_t& value);
    bool binary(Json::binary_t& value);
    bool start_object(std::size_t elements);
    bool key(Json::string_t& value);
    bool end_object();
    bool start_array(std::size_t elements);
    bool end_array();
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        throw error;
    }

private:
    enum class Top { None, Object, Other };

    // Hands one event of the member value under way on; `nesting` is +1 for
    // the start of a list or map, -1 for its end, 0 for a plain value.
    template <typename Event>
    bool _member(Event&& event, int nesting);

    ReplyDataReader& _data;
    Top _top = Top::None;
    // A member's value is under way: its events go to _sink (dropped when
    // none), and _nesting counts the lists and maps open in it.
    bool _inMember = false;
    nlohmann::json_sax<Json>* _sink = nullptr;
    int _nesting = 0;
    std::optional<Json> _ec;
    std::optional<Json> _em;
    std::optional<JsonTreeBuilder> _builder;
    bool _hasData = false;
};
