/*
 * Matches the local day, month and hour against a fixed yearly list and keeps the first answer in
 * a function-local static.
 */
#include "utils/app_helper.h"

#include <optional>

#include "utils/clock.h"

namespace app_helper {

namespace {

std::optional<bool>& cached() {
    static std::optional<bool> value;
    return value;
}

bool isPeakDate(const QDate& date) {
    const int day = date.day();
    switch (date.month()) {
        case 5: return day == 23 || day == 26 || day == 31;
        case 10: return day == 24 || day == 31;
        case 11: return day == 10 || day == 11;
        case 12: return day == 10 || day == 11 || day == 12;
        default: return false;
    }
}

}  // namespace

// Covers 20:00 to 23:59 of a listed day: 19:59 on 24 October is outside, and midnight ends the
// period unless the next evening is listed too.
bool isPeakPeriodAt(const QDateTime& local) { return isPeakDate(local.date()) && local.time().hour() >= 20; }

bool _checkNetworkPeakPeriod() { return isPeakPeriodAt(QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs())); }

bool isNetworkPeakPeriod() {
    std::optional<bool>& value = cached();
    if (!value) value = _checkNetworkPeakPeriod();
    return *value;
}

void resetForTests() { cached().reset(); }

}  // namespace app_helper
