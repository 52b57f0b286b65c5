#pragma once

#include <QString>
#include <optional>

#include "bean/i_bean.h"

// A pair of the local key-value table.
class KeyValue : public IBean {
public:
    std::optional<QString> key;
    std::optional<QString> value;

    // None for null and for a map without "key".
    static std::optional<KeyValue> fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const override;
};
