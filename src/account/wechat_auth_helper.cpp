/*
 * Obtains a WeChat authorisation code through the installed app or the QR page. init must come
 * first for the app's route, as it registers the handler and reads whether WeChat is installed.
 * startAuth stores a new state and picks the route; the answers of both routes meet in _onAnswer,
 * which compares the state and calls exactly one of the two callbacks, if it is set. The web
 * page's opener is shared by all helpers, while state and callbacks belong to each one.
 */
#include "account/wechat_auth_helper.h"

#include <QUrl>
#include <QUuid>

#include "account/sign_in_bridge.h"
#include "core/network/host_policy.h"
#include "generated/l10n/s.h"
#include "utils/client_settings.h"
#include "utils/logger.h"

namespace {

WeChatAuthHelper::WebAuthOpener& weChatWebAuthOpener() {
    static WeChatAuthHelper::WebAuthOpener opener;
    return opener;
}

SignInBridge& weChatBridge() { return SignInBridge::of(SignInBridge::Platform::WeChat); }

}  // namespace

WeChatAuthHelper::WeChatAuthHelper() = default;

WeChatAuthHelper::~WeChatAuthHelper() {
    *_alive = false;
    dispose();
}

void WeChatAuthHelper::init(Callback callback, ErrorCallback errorCallback) {
    _callback = std::move(callback);
    _errorCallback = std::move(errorCallback);
    if (!weChatBridge().registerApp()) logger::logd(QStringLiteral("WeChat: registering the app failed"));
    // The bridge can outlive this helper, so the handler holds only a weak reference; once the
    // helper is destroyed it has expired and the answer is dropped.
    const std::weak_ptr<bool> alive = _alive;
    weChatBridge().setAnswerHandler([this, alive](const SignInBridge::Answer& answer) {
        if (alive.expired()) return;
        _onAnswer(false, answer.code, answer.state, answer.errorCode);
    });
    _subscribed = true;
    // Read once: an app installed later is noticed only after another init.
    _installed = weChatBridge().isInstalled();
}

bool WeChatAuthHelper::isAvailable() const {
    return (_installed && weChatBridge().isAvailable()) || static_cast<bool>(weChatWebAuthOpener());
}

bool WeChatAuthHelper::startAuth(QObject* context) {
    if (!isAvailable()) return false;
    // Set before either route starts, so the answer has something to match. A new start replaces
    // the old state, and a late answer to the earlier attempt is then refused.
    _state = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-'));
    if (_installed && weChatBridge().isAvailable())
        return weChatBridge().authorize(QStringLiteral("snsapi_userinfo"), _state);
    // _authByScan: WeChat's QR-connect page in the embedded web page.
    weChatWebAuthOpener()(context, qrConnectUrl(_state), S::current().platform_wechat());
    return true;
}

QString WeChatAuthHelper::connectHost() {
    QString value = qEnvironmentVariable(kConnectHostEnv).trimmed();
    // The callers append their paths directly, so the host has to end in "/".
    if (!value.isEmpty() && !value.endsWith(QLatin1Char('/'))) value.append(QLatin1Char('/'));
    // A blank or refused value falls through to the configured host.
    if (!value.isEmpty() && HostPolicy::checkServerHost(value, QString::fromLatin1(kConnectHostEnv))) return value;
    return ClientSettings::current().wechatConnectHost;
}

QString WeChatAuthHelper::returnPageUrl() {
    const QString host = connectHost();
    // A differing host means the environment value is in use; the return page then comes from that
    // same server.
    if (host != ClientSettings::current().wechatConnectHost) return host + QStringLiteral("service/wechatauth.html");
    return ClientSettings::current().wechatAuthReturnUrl;
}

QString WeChatAuthHelper::qrConnectUrl(const QString& state) {
    // The return address is percent-encoded because it is itself a query value; its own ":" and
    // "/" must not be read as part of this address.
    return connectHost() + QStringLiteral("connect/qrconnect?appid=") + QString::fromLatin1(kAppId) +
           QStringLiteral("&redirect_uri=") + QString::fromLatin1(QUrl::toPercentEncoding(returnPageUrl())) +
           QStringLiteral("&response_type=code&scope=snsapi_login&state=") + state +
           QStringLiteral("#wechat_redirect");
}

void WeChatAuthHelper::onWebAuthCallback(const std::optional<QString>& code, const QString& state) {
    // The web route has no error code, so 0 is passed and a missing code alone marks the failure.
    _onAnswer(true, code, state, 0);
}

void WeChatAuthHelper::_onAnswer(bool fromWeb, const std::optional<QString>& code, const QString& state,
                                 int errorCode) {
    const bool hasCode = code && !code->isEmpty();
    // The check for an empty _state matters: with no authorisation pending, an answer with an
    // empty state would otherwise compare equal.
    if (errorCode == 0 && hasCode && !_state.isEmpty() && state == _state) {
        // A state answers once: a replayed answer finds none.
        _state.clear();
        // Runs after the state is cleared, so the callback may call startAuth again without its
        // new state being wiped.
        if (_callback) _callback(*code, fromWeb);
        return;
    }
    if (errorCode == 0 && hasCode)
        logger::logd(fromWeb ? QStringLiteral("======WeChat Web Auth Error: wrong state")
                             : QStringLiteral("======WeChat Auth Error: wrong state"));
    else if (fromWeb) logger::logd(QStringLiteral("WeChat web auth: no code"));
    // Reached by a cancel, a missing code and a wrong state alike; the owner is not told which.
    // _state is kept, so the matching answer can still arrive.
    if (_errorCallback) _errorCallback();
}

void WeChatAuthHelper::dispose() {
    // A helper that never ran init, or was already disposed, must not remove the handler from the
    // shared bridge.
    if (!_subscribed) return;
    _subscribed = false;
    weChatBridge().setAnswerHandler({});
}

void WeChatAuthHelper::setWebAuthOpener(WebAuthOpener opener) { weChatWebAuthOpener() = std::move(opener); }
