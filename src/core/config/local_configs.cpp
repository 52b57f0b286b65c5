/*
 * Reads two display settings from the user scope on first request and answers later requests from
 * process-wide copies. Each copy has a not-yet-read state, and a value of the wrong type is logged
 * and held as 0.
 */
#include "core/config/local_configs.h"

#include <optional>

#include "core/kv/kv.h"
#include "utils/logger.h"

namespace {

// An empty optional means not yet read, so a stored -1 can be held like any other number.
std::optional<int>& iconStyle() {
    static std::optional<int> style;
    return style;
}

}  // namespace

int LocalConfigs::_vibrateFlag = -1;

bool LocalConfigs::isVibrateOn() {
    if (_vibrateFlag == -1) {
        try {
            _vibrateFlag = KV::getUserBool(QStringLiteral("isVibrateOpen")) ? 1 : 0;
        } catch (const KVTypeError& e) {
            logger::loge(QString::fromUtf8(e.what()));
            _vibrateFlag = 0;
        }
    }
    return _vibrateFlag == 1;
}

int LocalConfigs::getBillCategoryIconStyle() {
    if (!iconStyle()) {
        try {
            iconStyle() = int(KV::getUserInt(QStringLiteral("BillCategoryIconStyle"), 0).value_or(0));
        } catch (const KVTypeError& e) {
            logger::loge(QString::fromUtf8(e.what()));
            iconStyle() = 0;
        }
    }
    return *iconStyle();
}

void LocalConfigs::resetForTests() {
    _vibrateFlag = -1;
    iconStyle().reset();
}
