#pragma once

#include <QList>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

// The server's answer for the bills of one push: which bills it stored,
// which clash with bills it already holds, and which are to go locally.
class SyncDataSet {
public:
    std::optional<QList<qint64>> update_ids;  // changed bills the server accepted
    std::optional<QList<qint64>> new_ids;     // new bills the server accepted
    std::optional<QList<qint64>> del_ids;     // bills to delete locally
    std::optional<QList<qint64>> conf_ids;    // bills whose id clashes on the server
    std::optional<bool> has_failed;           // the push failed in part

    // Null reads as a map without keys. Throws json_utils::JsonReadError when
    // the value is not a map, a list is neither a list nor null, an id is not
    // an integer, or "has_failed" is neither a bool nor null.
    static SyncDataSet fromJson(const nlohmann::ordered_json& map);
};
