#pragma once

#include <QList>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

// The server's answer for the bills of a push.
class SyncDataSet {
public:
    std::optional<QList<qint64>> update_ids;  // changed bills it accepted
    std::optional<QList<qint64>> new_ids;     // new bills it accepted
    std::optional<QList<qint64>> del_ids;     // bills to delete locally
    std::optional<QList<qint64>> conf_ids;    // bills in conflict, to get fresh ids
    std::optional<bool> has_failed;

    // Null reads as a map without keys. Throws json_utils::JsonReadError when
    // the value is not a map, a list is neither a list nor null, an id is not
    // an integer, or "has_failed" is neither a bool nor null.
    static SyncDataSet fromJson(const nlohmann::ordered_json& map);
};

// The result of a push.
class SyncDataAll {
public:
    std::optional<SyncDataSet> bill;

    // With the key "bill", its value is read (null: no bill part); without
    // it, the map itself is the bill part.
    static SyncDataAll fromJson(const nlohmann::ordered_json& map);
};
