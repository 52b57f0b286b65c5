/*
 * Builds the snapshots of an asset's balance, either from a server item or table row or from the
 * asset's current state, and derives their ids, dates and shown value. A snapshot's id is made
 * from the asset id and the local date of its time, so the time has to be fixed before the id.
 */
#include "bean/asset_snapshot.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

#include "bean/json_utils.h"
#include "utils/clock.h"
#include "utils/date_utils.h"

using namespace json_utils;

AssetSnapshot::AssetSnapshot(qint64 assetId, QString dataId, bool isAutoValue, qint64 time, QString userId, double value,
                             std::optional<Asset> asset, double diff, bool isRealtimeValue,
                             std::optional<double> valueInBase)
    : dataId(std::move(dataId)),
      time(time),
      assetId(assetId),
      userId(std::move(userId)),
      value(value),
      valueInBase(valueInBase),
      diff(diff),
      asset(std::move(asset)),
      isAutoValue(isAutoValue),
      isRealtimeValue(isRealtimeValue) {}

// The two keys are tested before the strict reads, so an entry without them is skipped while any
// other missing value throws. isAutoValue keeps its default false, so a snapshot read here counts
// as a stored balance.
std::optional<AssetSnapshot> AssetSnapshot::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "asset snapshot");
    if (!has(map, "time") || !has(map, "assetid")) return std::nullopt;
    AssetSnapshot s;
    s.dataId = requireText(map, "dataid");
    s.userId = requireText(map, "userid");
    s.assetId = requireInt(map, "assetid");
    s.time = requireInt(map, "time");
    s.value = requireNumber(map, "value");
    if (auto asset = string_to_map(member(map, "asset"))) s.asset = Asset::fromJson(*asset);
    return s;
}

Json AssetSnapshot::toJson() const {
    Json j = Json::object();
    j["dataid"] = fromQString(dataId);
    j["userid"] = fromQString(userId);
    j["assetid"] = assetId;
    j["time"] = time;
    j["value"] = value;
    return j;
}

QString AssetSnapshot::toString() const { return QString::fromStdString(toJson().dump()); }

QString AssetSnapshot::newDataId(const Asset& asset, qint64 timeInSec) {
    return QString::number(asset.assetId) + date_utils::time2Date(timeInSec, QString());
}

qint64 AssetSnapshot::getDataTimeInSec(const DateFilter& monthFilter) {
    return getDataTimeInSec(int(monthFilter.year), int(monthFilter.month));
}

// The first of the month serves only to find the month's length: for 2024 and 2 it has 29 days, so
// the result is 00:00 local on 29 February 2024.
qint64 AssetSnapshot::getDataTimeInSec(int year, int month) {
    const QDate first(year, month, 1);
    // startOfDay: a day that starts at 01:00 (a daylight-saving change at
    // midnight) still gives its first local second.
    return QDate(year, month, first.daysInMonth()).startOfDay().toSecsSinceEpoch();
}

// The id uses the 1st while month-end snapshots use the last day, so the two differ: asset 42 in
// March 2024 gets "4220240301" here.
AssetSnapshot AssetSnapshot::newRealtimeSnap(const Asset& asset) {
    const QDate today = QDateTime::fromSecsSinceEpoch(zelto::clock::nowSeconds()).date();
    const qint64 time = QDate(today.year(), today.month(), 1).startOfDay().toSecsSinceEpoch();
    return AssetSnapshot(asset.assetId, newDataId(asset, time), true, time, asset.userid,
                         asset.getMoneyWithInstalment(), asset, 0.0, true);
}

// The sign comes from the attached asset, so without one the raw value is returned. A debt stored
// as 500 shows as -500, but an adjusted value is returned exactly as typed.
double AssetSnapshot::getDisplayValue() const {
    if (adjustValue) return *adjustValue;
    if (asset && asset->stype == Asset::kSTypeDebt) return -std::abs(value);
    if (asset && asset->stype == Asset::kSTypeLoan) return std::abs(value);
    return value;
}

std::optional<AssetSnapshot> AssetLineListParser::parseItem(const Json& item) {
    return AssetSnapshot::fromJson(item);
}
