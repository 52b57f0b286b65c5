/*
 * Keeps the process-wide pointer to the web engine, a fallback engine that makes no browsers, and
 * the address rules for embedded pages. Callers look the engine up through current(), which reads
 * the pointer anew each time and so follows a later install().
 */
#include "ui/webview/web_engine.h"

#include "utils/package_utils.h"

namespace {

class NoRuntimeWebEngine final : public WebEngine {
public:
    QString runtimeVersion() const override { return QString(); }
    WebController* createController(QWidget*, Failure* failure) override {
        if (failure) *failure = {QStringLiteral("unavailable"), QStringLiteral("No web engine in this build")};
        return nullptr;
    }
};

WebEngine*& installedWebEngine() {
    static WebEngine* engine = nullptr;
    return engine;
}

}  // namespace

void WebController::requestPermission(const QUrl& origin, const QString& kind,
                                      std::function<void(WebPermissionDecision)> reply) {
    if (!_permissionHandler) {
        // Replies even without a handler, so the request does not stay unanswered.
        reply(WebPermissionDecision::NoDecision);
        return;
    }
    _permissionHandler(origin, kind, std::move(reply));
}

WebEngine& WebEngine::current() {
    if (WebEngine* engine = installedWebEngine()) return *engine;
    static NoRuntimeWebEngine none;
    return none;
}

void WebEngine::install(WebEngine* engine) { installedWebEngine() = engine; }

namespace web_rules {

bool isNavigable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    // Compares the whole address, so "about:blank#x" does not pass.
    return url.toString() == QLatin1String("about:blank");
}

QString userAgentFor(const QUrl& url) {
    return PackageUtils::isAppWebPage(url) ? PackageUtils::getWebViewUserAgent(url) : QString();
}

QString pageAddress(const QString& address) {
    // The parsed QUrl serves only the test; a foreign address goes back as the very string
    // received.
    return PackageUtils::isAppWebPage(QUrl(address)) ? PackageUtils::beautyWebUrl(address) : address;
}

}  // namespace web_rules
