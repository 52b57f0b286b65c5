#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "bean/asset.h"
#include "bean/bill.h"
#include "core/network/parser/abs_parser.h"

// An asset as the server saved it, with the bill it made for it.
class SubmitAssetWrapper {
public:
    std::optional<Asset> asset;
    std::optional<Bill> bindBill;
};

// The asset from data["asset"] (a reply without one fails the read), the
// bill from data["bill"] when present.
class SubmitAssetParser : public AbsParser<SubmitAssetWrapper> {
public:
    std::optional<SubmitAssetWrapper> parseFromJson(const nlohmann::ordered_json& data) override;
};
