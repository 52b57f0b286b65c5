/*
 * Converts a key-value pair between its JSON map and the bean; both keys are written even when
 * absent, so the map keeps one shape.
 */
#include "bean/key_value.h"

#include "bean/json_utils.h"

using namespace json_utils;

std::optional<KeyValue> KeyValue::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "keyvalue");
    if (!has(map, "key")) return std::nullopt;
    KeyValue kv;
    kv.key = optText(map, "key");
    kv.value = optText(map, "value");
    return kv;
}

Json KeyValue::toJson() const {
    Json j = Json::object();
    j["key"] = nullable(key);
    j["value"] = nullable(value);
    return j;
}
