#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "bean/asset.h"
#include "bean/i_bean.h"
#include "core/network/parser/abs_list_parser.h"

// The balance of one asset at one moment. Its JSON map is also its table
// row.
class AssetSnapshot : public IBean {
public:
    QString dataId;  // the asset id followed by the snapshot's local date
    qint64 time = 0;  // seconds since the epoch
    qint64 assetId = -1;
    QString userId;
    double value = 0;  // in the asset's own currency
    std::optional<Asset> asset;  // from a server item, or attached by the loader; never written

    // None for null and for a map without "time" or "assetid"; throws
    // json_utils::JsonReadError when a value is missing or has the wrong
    // kind, including in a nested "asset" (read when present).
    static std::optional<AssetSnapshot> fromJson(const nlohmann::ordered_json& map);
    // "dataid", "userid", "assetid", "time", "value".
    nlohmann::ordered_json toJson() const override;
};

// The snapshots of an asset-line reply.
class AssetLineListParser : public AbsListParser<AssetSnapshot> {
public:
    std::optional<AssetSnapshot> parseItem(const nlohmann::ordered_json& item) override;
};
