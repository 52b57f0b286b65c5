/*
 * Splits a JSON reply into its envelope members while the text is being parsed. The constructor
 * runs the whole parse, and the parser calls one method per token. A key of the top object picks a
 * sink, and the tokens after it pass through _member to that sink until the nesting count is back
 * at zero. Members with other keys get no sink, so their tokens are dropped.
 */
#include "core/network/reply_envelope_reader.h"

#include "core/network/parser/abs_parser.h"

using Json = nlohmann::ordered_json;

ReplyEnvelopeReader::ReplyEnvelopeReader(std::string_view text, ReplyDataReader& data) : _data(data) {
    // The data reader has received all its events when this returns; a syntax error throws out of
    // the constructor through parse_error.
    Json::sax_parse(text.begin(), text.end(), this);
}

template <typename Event>
bool ReplyEnvelopeReader::_member(Event&& event, int nesting) {
    // The event goes out before the count changes, so a closing bracket still reaches the sink it
    // ends.
    if (_sink) event(*_sink);
    _nesting += nesting;
    // A plain value ends its member at once. For "data": [1, 2] the count runs 1, 1, 1, 0, and the
    // closing bracket ends it.
    if (_nesting == 0) {
        _inMember = false;
        _sink = nullptr;
    }
    return true;
}

// A plain value outside any member is the whole reply (it is no object);
// inside the top object one always follows a member's key.
bool ReplyEnvelopeReader::null() {
    if (!_inMember) return _top = Top::Other, true;
    return _member([](auto& sink) { sink.null(); }, 0);
}

bool ReplyEnvelopeReader::boolean(bool value) {
    if (!_inMember) return _top = Top::Other, true;
    return _member([value](auto& sink) { sink.boolean(value); }, 0);
}

bool ReplyEnvelopeReader::number_integer(Json::number_integer_t value) {
    if (!_inMember) return _top = Top::Other, true;
    return _member([value](auto& sink) { sink.number_integer(value); }, 0);
}

bool ReplyEnvelopeReader::number_unsigned(Json::number_unsigned_t value) {
    if (!_inMember) return _top = Top::Other, true;
    return _member([value](auto& sink) { sink.number_unsigned(value); }, 0);
}

bool ReplyEnvelopeReader::number_float(Json::number_float_t value, const Json::string_t& text) {
    if (!_inMember) return _top = Top::Other, true;
    return _member([value, &text](auto& sink) { sink.number_float(value, text); }, 0);
}

bool ReplyEnvelopeReader::string(Json::string_t& value) {
    if (!_inMember) return _top = Top::Other, true;
    return _member([&value](auto& sink) { sink.string(value); }, 0);
}

bool ReplyEnvelopeReader::binary(Json::binary_t& value) {
    if (!_inMember) return _top = Top::Other, true;
    return _member([&value](auto& sink) { sink.binary(value); }, 0);
}

bool ReplyEnvelopeReader::start_object(std::size_t elements) {
    if (_inMember) return _member([elements](auto& sink) { sink.start_object(elements); }, +1);
    // The reply's own value: a map is read member by member.
    _top = Top::Object;
    return true;
}

bool ReplyEnvelopeReader::key(Json::string_t& value) {
    // A key inside a member's value belongs to the sink, so a nested "data" or "ec" is not taken
    // for an envelope member.
    if (_inMember) {
        if (_sink) _sink->key(value);
        return true;
    }
    // A member of the reply's map.
    _inMember = true;
    _nesting = 0;
    _sink = nullptr;
    if (value == "ec" || value == "em") {
        std::optional<Json>& slot = value == "ec" ? _ec : _em;
        slot.emplace();
        _sink = &_builder.emplace(*slot);
    } else if (value == "data") {
        // The reader already got the events of an earlier "data", so it is told to restart before
        // the new ones arrive.
        if (_hasData) _data.restart();
        _hasData = true;
        _sink = &_data;
    }
    return true;
}

bool ReplyEnvelopeReader::end_object() {
    if (_inMember) return _member([](auto& sink) { sink.end_object(); }, -1);
    return true;  // the end of the reply's map
}

bool ReplyEnvelopeReader::start_array(std::size_t elements) {
    if (_inMember) return _member([elements](auto& sink) { sink.start_array(elements); }, +1);
    // The reply is a list: its events are dropped.
    _top = Top::Other;
    _inMember = true;
    // The list is treated as a member that is already one level deep, so _member swallows its
    // content up to the matching end.
    _nesting = 1;
    _sink = nullptr;
    return true;
}

// No check of _inMember is needed, because an outermost list sets it in start_array.
bool ReplyEnvelopeReader::end_array() { return _member([](auto& sink) { sink.end_array(); }, -1); }
