#include "account/sign_in_bridge.h"

#include <QHash>

#include "utils/logger.h"

namespace {

QHash<int, std::shared_ptr<SignInBridge>>& signInBridges() {
    static QHash<int, std::shared_ptr<SignInBridge>> bridges;
    return bridges;
}

}  // namespace

SignInBridge& SignInBridge::of(Platform platform) {
    auto& bridges = signInBridges();
    // operator[] adds an empty entry for an unknown platform, and install may have stored a null
    // one; both are filled here, so the dereference below always has an object.
    auto& bridge = bridges[int(platform)];
    if (!bridge) bridge = std::make_shared<UnavailableSignInBridge>();
    return *bridge;
}

void SignInBridge::install(Platform platform, std::shared_ptr<SignInBridge> bridge) {
    signInBridges()[int(platform)] = std::move(bridge);
}

bool UnavailableSignInBridge::registerApp() {
    logger::logd(QStringLiteral("sign-in bridge: not available on this system"));
    return false;
}

bool UnavailableSignInBridge::authorize(const QString&, const QString&) {
    logger::logd(QStringLiteral("sign-in bridge: not available on this system"));
    return false;
}
