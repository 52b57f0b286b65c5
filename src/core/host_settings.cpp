/*
 * Holds one process-wide settings object, built with its defaults on first use; override and reset
 * assign into it, so references from current stay valid.
 */
#include "core/host_settings.h"

namespace {

HostSettings& instance() {
    static HostSettings settings;
    return settings;
}

}  // namespace

const HostSettings& HostSettings::current() { return instance(); }

void HostSettings::override(const HostSettings& settings) { instance() = settings; }

void HostSettings::reset() { instance() = HostSettings{}; }
