/*
 * Holds one process-wide settings object, built on first use; a reference from current() stays
 * valid and shows later override() and reset() calls.
 */
#include "configkit/config_kit_settings.h"

namespace {

ConfigKitSettings& configKitSettingsHeld() {
    static ConfigKitSettings settings;
    return settings;
}

}  // namespace

const ConfigKitSettings& ConfigKitSettings::current() { return configKitSettingsHeld(); }

void ConfigKitSettings::override(const ConfigKitSettings& settings) { configKitSettingsHeld() = settings; }

void ConfigKitSettings::reset() { configKitSettingsHeld() = ConfigKitSettings(); }
