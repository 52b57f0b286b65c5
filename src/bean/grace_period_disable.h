#pragma once

#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

#include "bean/i_bean.h"

// A credit card whose interest-free period the user switched off. Its JSON
// map is also the row of the local table.
class GracePeriodDisable : public IBean {
public:
    qint64 id = -1;  // the card's asset id

    GracePeriodDisable() = default;
    explicit GracePeriodDisable(qint64 assetId) : id(assetId) {}

    // None for null; throws json_utils::JsonReadError unless "id" is an
    // integer.
    static std::optional<GracePeriodDisable> fromJson(const nlohmann::ordered_json& map);
    // {"id": id}
    nlohmann::ordered_json toJson() const override;
};
