/*
 * Turns SAX events into a JSON tree written straight into the caller's target. Plain values and
 * new containers both go through _place, which attaches them to the innermost open container;
 * _open holds the path of containers, and key picks the map member that the next value fills. The
 * value is whole once _open is empty again after a value or a close.
 */
#include "core/network/parser/json_tree_builder.h"

using Json = nlohmann::ordered_json;

JsonTreeBuilder::JsonTreeBuilder(Json& target) : _target(target) {}

JsonTreeBuilder JsonTreeBuilder::continuing(Json& openMap) {
    JsonTreeBuilder builder(openMap);
    // With the map already on the stack, its own end_object empties _open and marks the value
    // whole.
    builder._open.push_back(&openMap);
    return builder;
}

Json* JsonTreeBuilder::_place(Json&& value) {
    if (_open.empty()) {
        _target = std::move(value);
        return &_target;
    }
    // Pointers in _open stay valid because a container gains no element while one inside it is
    // still open.
    Json& container = *_open.back();
    if (container.is_array()) {
        container.push_back(std::move(value));
        return &container.back();
    }
    *_member = std::move(value);
    return _member;
}

bool JsonTreeBuilder::_put(Json&& value) {
    _place(std::move(value));
    if (_open.empty()) _done = true;
    return true;
}

bool JsonTreeBuilder::_close() {
    _open.pop_back();
    if (_open.empty()) _done = true;
    return true;
}

bool JsonTreeBuilder::null() { return _put(Json()); }

bool JsonTreeBuilder::boolean(bool value) { return _put(Json(value)); }

bool JsonTreeBuilder::number_integer(number_integer_t value) { return _put(Json(value)); }

bool JsonTreeBuilder::number_unsigned(number_unsigned_t value) { return _put(Json(value)); }

bool JsonTreeBuilder::number_float(number_float_t value, const string_t&) { return _put(Json(value)); }

// The parser reads its next token into the same text, so the value is
// taken, not copied.
bool JsonTreeBuilder::string(string_t& value) { return _put(Json(std::move(value))); }

bool JsonTreeBuilder::binary(binary_t& value) { return _put(Json::binary(std::move(value))); }

bool JsonTreeBuilder::start_object(std::size_t) {
    _open.push_back(_place(Json::object()));
    return true;
}

bool JsonTreeBuilder::key(string_t& value) {
    // Indexing adds a null member or finds the existing one, so a:1, b:2, a:3 ends as a:3, b:2.
    _member = &(*_open.back())[value];
    return true;
}

bool JsonTreeBuilder::end_object() { return _close(); }

bool JsonTreeBuilder::start_array(std::size_t) {
    _open.push_back(_place(Json::array()));
    return true;
}

bool JsonTreeBuilder::end_array() { return _close(); }

bool JsonTreeBuilder::parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
