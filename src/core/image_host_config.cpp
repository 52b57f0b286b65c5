/*
 * Holds the location mark in memory, backed by the preference store, and answers the location
 * questions from it. A switch updates the store and the held mark, then drops the shared HTTP
 * client, while the installed log hook is called before the change and its save step after it.
 * Whether the user chose the location is stored under a key of its own.
 */
#include "core/image_host_config.h"

#include "core/kv/kv.h"
#include "core/network/shared_http_client.h"
#include "generated/l10n/s.h"
#include "utils/device_utils.h"

namespace {

const char* const kLocationKey = "client_location_mark";
const char* const kOverseasMark = "xp";
const char* const kLocationChosenKey = "client_location_chosen";

struct LocationState {
    std::optional<QString> mark;
    // Tells "read, and there is no mark" from "not read yet", which an empty mark alone could not.
    bool read = false;
    ImageHostConfig::SwitchLocationLog log;
};

LocationState& imageHostState() {
    static LocationState s;
    return s;
}

}  // namespace

QString ImageHostConfig::getLocationConfig() {
    LocationState& s = imageHostState();
    if (!s.read) {
        try {
            s.mark = KV::getSysString(QString::fromLatin1(kLocationKey));
        } catch (const KVTypeError&) {
            // A stored value that is not a text counts as no mark, which means the mainland set.
            s.mark = std::nullopt;
        }
        s.read = true;
    }
    return s.mark.value_or(QString());
}

bool ImageHostConfig::isOverseas() { return !getLocationConfig().isEmpty(); }

bool ImageHostConfig::updateLocation(bool overseas) {
    LocationState& s = imageHostState();
    const std::optional<QString> mark =
        overseas ? std::optional<QString>(QString::fromLatin1(kOverseasMark)) : std::nullopt;
    // The entry is made before the change, so that it names the old mark.
    std::function<void()> saveLog;
    if (s.log) saveLog = s.log(mark);

    const bool stored = KV::saveSysString(QString::fromLatin1(kLocationKey), mark);
    // The held mark changes even when the store could not save it, so the switch applies to this
    // run and the result tells only about the file.
    s.mark = mark;
    s.read = true;
    // Must follow the change of the mark, or a client created in between could still belong to the
    // old location.
    SharedHttpClient::drop();
    if (saveLog) saveLog();
    return stored;
}

bool ImageHostConfig::chooseLocation(bool overseas) {
    const bool chosen = KV::saveSysBool(QString::fromLatin1(kLocationChosenKey), true);
    // updateLocation stands on the left of the && so that the switch happens even if the flag
    // could not be saved.
    return updateLocation(overseas) && chosen;
}

bool ImageHostConfig::locationChosen() {
    try {
        return KV::getSysBool(QString::fromLatin1(kLocationChosenKey), false);
    } catch (const KVTypeError&) {
        return false;
    }
}

bool ImageHostConfig::maybeOverseas() { return !DeviceUtils::locationIsChineseMainland(); }

QString ImageHostConfig::getLocationName() {
    return isOverseas() ? S::current().location_option_overseas() : S::current().location_option_china();
}

void ImageHostConfig::setSwitchLocationLog(SwitchLocationLog log) { imageHostState().log = std::move(log); }

void ImageHostConfig::resetForTests() { imageHostState() = LocationState(); }
