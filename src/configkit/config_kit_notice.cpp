/*
 * Builds a notice from its JSON object and decides whether it may be shown now. The version range
 * and time window come from the document, while the number of showings lives in KV and outlasts
 * the object.
 */
#include "configkit/config_kit_notice.h"

#include <nlohmann/json.hpp>

#include "configkit/config_kit_reader.h"
#include "core/kv/kv.h"
#include "utils/clock.h"

std::optional<ConfigKitNotice> ConfigKitNotice::fromJson(const nlohmann::ordered_json* map) {
    if (!map || !map->is_object() || map->empty()) return std::nullopt;
    // This tests presence only: a key holding null passes here, and the required readers below
    // throw for it.
    for (const char* key : {"noticeId", "title", "content", "startTime", "endTime"})
        if (!map->contains(key)) return std::nullopt;
    namespace reader = config_kit_reader;
    ConfigKitNotice notice;
    notice.noticeId = reader::requiredText(*map, "noticeId");
    notice.title = reader::requiredText(*map, "title");
    notice.content = reader::requiredText(*map, "content");
    notice.startTime = reader::requiredInt(*map, "startTime");
    notice.endTime = reader::requiredInt(*map, "endTime");
    notice.readVersionRange(*map);
    notice.maxShowCount = reader::optionalInt(*map, "maxShowCount", 1);
    notice.gotoTitle = reader::optionalText(*map, "gotoTitle");
    notice.gotoUrl = reader::optionalText(*map, "gotoUrl");
    return notice;
}

// Counted per id, so a notice with a new id starts again at 0.
QString ConfigKitNotice::getShowCountKey() const { return QStringLiteral("configkit_notice_count_") + noticeId; }

int ConfigKitNotice::showCount() const {
    try {
        return int(KV::getSysInt(getShowCountKey(), 0).value_or(0));
    } catch (const KVTypeError&) {
        return 0;
    }
}

bool ConfigKitNotice::isEnable(int versionCode) const {
    if (!inVersionRange(versionCode)) return false;
    const qint64 now = zelto::clock::nowSeconds();
    if (now < startTime || now > endTime) return false;
    return showCount() < maxShowCount;
}

// With maxShowCount 1, the first call stores 1 and isEnable() then fails on 1 < 1.
void ConfigKitNotice::markShow() const { KV::saveSysInt(getShowCountKey(), showCount() + 1); }
