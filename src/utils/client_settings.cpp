/*
 * Keeps one process-wide settings object, built with the defaults on first use and replaced as a
 * whole.
 */
#include "utils/client_settings.h"

namespace {

ClientSettings& instance() {
    static ClientSettings settings;
    return settings;
}

}  // namespace

const ClientSettings& ClientSettings::current() { return instance(); }

void ClientSettings::override(const ClientSettings& settings) { instance() = settings; }

void ClientSettings::reset() { instance() = ClientSettings{}; }
