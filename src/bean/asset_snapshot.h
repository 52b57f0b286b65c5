#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "bean/asset.h"
#include "bean/filter/date_filter.h"
#include "bean/i_bean.h"
#include "core/network/parser/abs_list_parser.h"

// The balance of one asset at one moment. Its JSON map is also its table
// row. Two snapshots are the same snapshot only when they are the same
// object: holders share them by pointer.
class AssetSnapshot : public IBean {
public:
    QString dataId;  // the asset id followed by the snapshot's local date
    qint64 time = 0;  // seconds since the epoch
    qint64 assetId = -1;
    QString userId;
    double value = 0;  // in the asset's own currency, signed as its balance
    // The value in the user's base currency; set only for an asset in
    // another currency. Never stored.
    std::optional<double> valueInBase;
    // The month's net flow from the asset's bills (with the initial balance
    // in the creation month). Never stored.
    double diff = 0.0;
    std::optional<Asset> asset;  // from a server item, or attached by the loader; never written
    // True for a computed value; false for a stored balance the user set.
    bool isAutoValue = false;
    // A balance typed on the asset line page, not saved yet.
    std::optional<double> adjustValue;
    // True only for the snapshot of the asset's current balance.
    bool isRealtimeValue = false;

    AssetSnapshot() = default;
    AssetSnapshot(qint64 assetId, QString dataId, bool isAutoValue, qint64 time, QString userId, double value,
                  std::optional<Asset> asset = std::nullopt, double diff = 0.0, bool isRealtimeValue = false,
                  std::optional<double> valueInBase = std::nullopt);

    // None for null and for a map without "time" or "assetid"; throws
    // json_utils::JsonReadError when a value is missing or has the wrong
    // kind, including in a nested "asset" (read when present).
    static std::optional<AssetSnapshot> fromJson(const nlohmann::ordered_json& map);
    // "dataid", "userid", "assetid", "time", "value".
    nlohmann::ordered_json toJson() const override;
    // The text of toJson.
    QString toString() const;

    // The asset id in decimal followed by the local date of the time as
    // yyyyMMdd: asset 42 on 31 March 2024 is "4220240331".
    static QString newDataId(const Asset& asset, qint64 timeInSec);
    // 00:00 local of the last day of the filter's month (its year and
    // month are read): the time of that month's month-end snapshot.
    static qint64 getDataTimeInSec(const DateFilter& monthFilter);
    // The same for a year and a month (1 to 12).
    static qint64 getDataTimeInSec(int year, int month);
    // The current balance of the asset, net of its counted installments,
    // dated 00:00 local on the 1st of the current month.
    static AssetSnapshot newRealtimeSnap(const Asset& asset);

    // The adjusted value when set; otherwise -|value| for a debt, |value|
    // for a loan, else value.
    double getDisplayValue() const;
};

// The snapshots of an asset-line reply.
class AssetLineListParser : public AbsListParser<AssetSnapshot> {
public:
    std::optional<AssetSnapshot> parseItem(const nlohmann::ordered_json& item) override;
};
