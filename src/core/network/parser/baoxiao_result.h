#pragma once

#include <QList>
#include <QtGlobal>
#include <optional>

#include "bean/bill.h"
#include "core/network/parser/abs_parser.h"

// What a reimbursement changed: the asset that received the money and the
// bills the server made.
class BaoxiaoResult {
public:
    // The asset's id and its map as received; the map is kept whole so the
    // full asset can be read from it.
    std::optional<qint64> assetId;
    std::optional<nlohmann::ordered_json> assetJson;
    QList<Bill> bills;  // empty when the reply has none
};

// None for a null "data"; otherwise data["asset"] and data["bills"], each
// when present.
class BaoxiaoResultParser : public AbsParser<BaoxiaoResult> {
public:
    std::optional<BaoxiaoResult> parseFromJson(const nlohmann::ordered_json& data) override;
};
