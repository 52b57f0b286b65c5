#pragma once

// The rating card of the home page.
namespace appstore_helper {

// Logs that the rating card was closed: the log "open_appstore_score" with
// "platform" (no value) and "yesorno" "no", not awaited.
void logGotoAppStoreScore();

}  // namespace appstore_helper
