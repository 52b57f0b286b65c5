#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// What a web page may be granted.
enum class WebPermissionDecision { Allow, Deny, NoDecision };

// One embedded browser: its view, and the streams of the addresses it
// reaches, its page titles, its loading state and its full-screen requests.
class WebController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Decides a navigation before it happens: true lets it through.
    using NavigationFilter = std::function<bool(const QUrl& url)>;
    // Text added to the user agent for a page; empty adds nothing.
    using UserAgentFor = std::function<QString(const QUrl& url)>;
    // Asked when a page requests a permission; answers through `reply`.
    using PermissionHandler =
        std::function<void(const QUrl& origin, const QString& kind, std::function<void(WebPermissionDecision)> reply)>;

    // The browser's view (owned by the controller's parent widget).
    virtual QWidget* view() = 0;
    virtual void setBackgroundColor(const QColor& color) = 0;
    // Links that would open a new window open none.
    virtual void denyPopups() = 0;
    virtual void load(const QUrl& url) = 0;
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;
    virtual void openDevTools() = 0;

    void setNavigationFilter(NavigationFilter filter) { _navigationFilter = std::move(filter); }
    void setUserAgentFor(UserAgentFor agent) { _userAgentFor = std::move(agent); }
    void setPermissionHandler(PermissionHandler handler) { _permissionHandler = std::move(handler); }

    // What the engine asks of the page (the engines call these).
    bool allowNavigation(const QUrl& url) const { return !_navigationFilter || _navigationFilter(url); }
    QString userAgentFor(const QUrl& url) const { return _userAgentFor ? _userAgentFor(url) : QString(); }
    void requestPermission(const QUrl& origin, const QString& kind, std::function<void(WebPermissionDecision)> reply);

Q_SIGNALS:
    void urlChanged(const QUrl& url);
    void titleChanged(const QString& title);
    void loadingChanged(bool loading);
    void fullScreenRequested(bool on);

private:
    NavigationFilter _navigationFilter;
    UserAgentFor _userAgentFor;
    PermissionHandler _permissionHandler;
};

// The web engine of this build.
class WebEngine {
public:
    // Why a controller could not be made.
    struct Failure {
        QString code;
        QString message;
    };

    virtual ~WebEngine() = default;
    // The installed runtime's version; empty when there is none.
    virtual QString runtimeVersion() const = 0;
    // A new browser in `parent`; none (with the reason) when it fails.
    virtual WebController* createController(QWidget* parent, Failure* failure) = 0;

    // The installed engine, else one without a runtime.
    static WebEngine& current();
    // Not owned; nullptr restores the one without a runtime.
    static void install(WebEngine* engine);
};

// The rules every embedded page follows.
namespace web_rules {
// Web pages open only http and https addresses (and the blank page).
bool isNavigable(const QUrl& url);
// The addition to the user agent: the client parameters and the user's web
// login, only for the application's own web pages; nothing for others.
QString userAgentFor(const QUrl& url);
// The address as shown: with the client parameters for the application's
// own web pages, unchanged otherwise.
QString pageAddress(const QString& address);
}  // namespace web_rules
