/*
 * Reads and writes the switched-off card as a JSON map.
 */
#include "bean/grace_period_disable.h"

#include "bean/json_utils.h"

std::optional<GracePeriodDisable> GracePeriodDisable::fromJson(const nlohmann::ordered_json& map) {
    // Null is checked before requireMap, so it means no entry rather than a read error.
    if (map.is_null()) return std::nullopt;
    json_utils::requireMap(map, "grace_period_disable");
    return GracePeriodDisable(json_utils::requireInt(map, "id"));
}

nlohmann::ordered_json GracePeriodDisable::toJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["id"] = id;
    return j;
}
