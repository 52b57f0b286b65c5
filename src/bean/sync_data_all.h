#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "bean/sync_data_set.h"

// The result of a push.
class SyncDataAll {
public:
    std::optional<SyncDataSet> bill;

    // With the key "bill", its value is read (null: no bill part); without
    // it, the map itself is the bill part.
    static SyncDataAll fromJson(const nlohmann::ordered_json& map);
};
