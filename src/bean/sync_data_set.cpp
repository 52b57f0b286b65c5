/*
 * Reads the answer to a push into optional id lists and a failure mark, checking each value's type
 * before converting it. A value of the wrong type throws, so a caller never receives a half-read
 * set.
 */
#include "bean/sync_data_set.h"

#include "bean/json_utils.h"

using namespace json_utils;

namespace {

std::optional<QList<qint64>> idList(const Json& map, const char* key) {
    const Json& list = member(map, key);
    // A null gives nullopt and an empty array an empty list, so callers can tell the two apart.
    if (list.is_null()) return std::nullopt;
    if (!list.is_array()) {
        throw JsonReadError(QString::fromUtf8(key),
                            QStringLiteral("expected a list, got %1").arg(QString::fromLatin1(list.type_name())));
    }
    QList<qint64> ids;
    ids.reserve(qsizetype(list.size()));
    for (const Json& id : list) {
        // Checked first because get would quietly cut a fraction, turning 3.7 into bill id 3.
        if (!isInteger(id)) {
            throw JsonReadError(QString::fromUtf8(key), QStringLiteral("expected bill ids, got %1")
                                                            .arg(QString::fromStdString(id.dump())));
        }
        ids.append(id.get<qint64>());
    }
    return ids;
}

}  // namespace

SyncDataSet SyncDataSet::fromJson(const Json& map) {
    SyncDataSet s;
    if (map.is_null()) return s;
    requireMap(map, "sync_result");
    s.update_ids = idList(map, "update_ids");
    s.new_ids = idList(map, "new_ids");
    s.del_ids = idList(map, "del_ids");
    s.conf_ids = idList(map, "conf_ids");
    const Json& failed = member(map, "has_failed");
    // Left unset on null, which stays distinct from an explicit false.
    if (!failed.is_null()) {
        if (!failed.is_boolean()) {
            throw JsonReadError(QStringLiteral("has_failed"),
                                QStringLiteral("expected a bool, got %1").arg(QString::fromLatin1(failed.type_name())));
        }
        s.has_failed = failed.get<bool>();
    }
    return s;
}
