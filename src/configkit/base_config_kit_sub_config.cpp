/*
 * Reads the version bounds of a configuration entry and tests a version code against them, both
 * ends included.
 */
#include "configkit/base_config_kit_sub_config.h"

#include <nlohmann/json.hpp>

#include "configkit/config_kit_reader.h"

bool BaseConfigKitSubConfig::inVersionRange(int versionCode) const {
    // With 10 and 0, codes from 10 up pass.
    return (minVersionCode < 0 || versionCode >= minVersionCode) && (maxVersionCode <= 0 || versionCode <= maxVersionCode);
}

void BaseConfigKitSubConfig::readVersionRange(const nlohmann::ordered_json& map) {
    minVersionCode = config_kit_reader::optionalInt(map, "minVersionCode", -1);
    maxVersionCode = config_kit_reader::optionalInt(map, "maxVersionCode", -1);
}
