/*
 * Asks the QQ bridge for an authorisation under a fresh random state, a UUID cut to its 32 hex
 * digits.
 */
#include "account/qq_handler.h"

#include <QUuid>

#include "account/sign_in_bridge.h"

bool QQHandler::startAuth() {
    SignInBridge& bridge = SignInBridge::of(SignInBridge::Platform::QQ);
    if (!bridge.isAvailable()) return false;
    return bridge.authorize(QStringLiteral("get_simple_userinfo"),
                            QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')));
}
