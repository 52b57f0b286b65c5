/*
 * Uploads one fixed log entry through CrashKitHandler and hands the upload to Catcher::guard, so
 * the caller goes on without its outcome.
 */
#include "settings/appstore_helper.h"

#include <nlohmann/json.hpp>

#include "utils/crash/catcher.h"
#include "utils/crash/crashkit/crash_kit_handler.h"

namespace appstore_helper {

void logGotoAppStoreScore() {
    Catcher::guard(CrashKitHandler::uploadLog(QStringLiteral("open_appstore_score"), QString(),
                                              nlohmann::ordered_json{{"platform", nullptr}, {"yesorno", "no"}}));
}

}  // namespace appstore_helper
