#pragma once

#include <QList>
#include <QtGlobal>
#include <optional>

#include "bean/asset.h"
#include "bean/bill.h"
#include "core/network/parser/abs_parser.h"

// What a reimbursement changed: the asset that received the money and the
// bills the server made.
class BaoxiaoResult {
public:
    std::optional<Asset> asset;
    QList<Bill> bills;  // empty when the reply has none
};

// None for a null "data"; otherwise data["asset"] and data["bills"], each
// when present.
class BaoxiaoResultParser : public AbsParser<BaoxiaoResult> {
public:
    std::optional<BaoxiaoResult> parseFromJson(const nlohmann::ordered_json& data) override;
};
