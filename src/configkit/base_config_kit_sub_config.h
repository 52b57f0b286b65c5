#pragma once

#include <nlohmann/json_fwd.hpp>

// The range of client version codes an entry of the configuration applies
// to: a minimum below 0 means no lower bound, a maximum of 0 or less no
// upper bound; both are -1 when the document gives none.
struct BaseConfigKitSubConfig {
    int minVersionCode = -1;
    int maxVersionCode = -1;

    bool inVersionRange(int versionCode) const;

protected:
    void readVersionRange(const nlohmann::ordered_json& map);
};
