// The web engine's plugin: Qt WebEngine behind the pages' engine interface.
// Only this file links the engine; the program loads it when the first web
// page opens.
#include <QObject>
#include <QPointer>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

#include "ui/webview/web_engine.h"
#include "ui/webview/web_engine_plugin.h"

namespace {

// Asks the controller about the navigations the engine reports. The raw controller pointer holds
// because the page is a child of the view, and the controller's destructor deletes that view if it
// still exists.
class ZeltoWebPage final : public QWebEnginePage {
public:
    ZeltoWebPage(QWebEngineProfile* profile, WebController* controller, QObject* parent)
        : QWebEnginePage(profile, parent), _controller(controller) {}

protected:
    // Navigation type and the main-frame flag are ignored, so a frame inside a page is held to the
    // same rule as the page itself. Returning false cancels the navigation.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        return _controller->allowNavigation(url);
    }
    // Links that would open a new window open none.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    WebController* _controller;
};

// Adds the controller's user agent text, page by page: only the
// application's own pages get one.
class ZeltoAgentInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    ZeltoAgentInterceptor(WebController* controller, QByteArray baseAgent, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), _controller(controller), _baseAgent(std::move(baseAgent)) {}
    // Setting the header replaces the engine's value, so the profile's own agent text is put in
    // front of the addition. With no addition the header is left as the engine made it. The choice
    // goes by the address of the request itself.
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString extra = _controller->userAgentFor(info.requestUrl());
        if (!extra.isEmpty()) info.setHttpHeader("User-Agent", _baseAgent + extra.toUtf8());
    }

private:
    WebController* _controller;
    QByteArray _baseAgent;
};

QString webPermissionName(QWebEnginePage::Feature feature) {
    switch (feature) {
    case QWebEnginePage::MediaAudioCapture: return QStringLiteral("microphone");
    case QWebEnginePage::MediaVideoCapture: return QStringLiteral("camera");
    case QWebEnginePage::MediaAudioVideoCapture: return QStringLiteral("camera and microphone");
    case QWebEnginePage::Geolocation: return QStringLiteral("geolocation");
    case QWebEnginePage::Notifications: return QStringLiteral("notifications");
    case QWebEnginePage::DesktopVideoCapture: return QStringLiteral("screen");
    case QWebEnginePage::DesktopAudioVideoCapture: return QStringLiteral("screen and audio");
    default: return QStringLiteral("other");
    }
}

// Ownership is split: the profile is a child of this controller, the view a child of the widget
// passed in, and the page a child of the view. View and page can therefore vanish first, and the
// methods below check for that.
class QtWebController final : public WebController {
public:
    explicit QtWebController(QWidget* parent) : WebController(parent) {
        // An off-the-record profile per browser: nothing of the pages is
        // kept on disk.
        _profile = new QWebEngineProfile(this);
        _profile->setUrlRequestInterceptor(
            new ZeltoAgentInterceptor(this, _profile->httpUserAgent().toUtf8(), _profile));
        _view = new QWebEngineView(parent);
        // With the view as its parent, the page dies with it; Qt requires a page to be gone before
        // its profile is destroyed.
        _page = new ZeltoWebPage(_profile, this, _view);
        _view->setPage(_page);
        connect(_page, &QWebEnginePage::urlChanged, this, &WebController::urlChanged);
        connect(_page, &QWebEnginePage::titleChanged, this, &WebController::titleChanged);
        connect(_page, &QWebEnginePage::loadStarted, this, [this] { Q_EMIT loadingChanged(true); });
        connect(_page, &QWebEnginePage::loadFinished, this, [this] { Q_EMIT loadingChanged(false); });
        // The engine changes to or from full screen only once the request is accepted; the signal
        // then tells the surrounding widget which way to follow.
        connect(_page, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
            request.accept();
            Q_EMIT fullScreenRequested(request.toggleOn());
        });
        connect(_page, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                    // The decision may arrive after the page has been deleted, so the callback
                    // holds a guarded pointer and copies of the origin and feature. NoDecision
                    // sets nothing on the page.
                    QPointer<QWebEnginePage> page(_page.data());
                    requestPermission(origin, webPermissionName(feature), [page, origin, feature](WebPermissionDecision d) {
                        if (!page || d == WebPermissionDecision::NoDecision) return;
                        page->setFeaturePermission(origin, feature,
                                                   d == WebPermissionDecision::Allow
                                                       ? QWebEnginePage::PermissionGrantedByUser
                                                       : QWebEnginePage::PermissionDeniedByUser);
                    });
                });
    }
    // The profile is deleted by the QObject base destructor, which runs after this body, so
    // deleting the view here gives the required order. If the view is already gone the guarded
    // pointer is null and the delete does nothing.
    ~QtWebController() override {
        // The page goes before its profile. The view belongs to the widget
        // that shows it, which may already have deleted it (and the page
        // with it) before this controller, its sibling, goes.
        delete _view.data();
    }

    // Null once the widget that owned the view has deleted it.
    QWidget* view() override { return _view; }
    void setBackgroundColor(const QColor& color) override {
        if (_page) _page->setBackgroundColor(color);
    }
    // Nothing to switch on: createWindow already returns no page for every window type.
    void denyPopups() override {}
    // Applies the rule that page navigations follow before the address reaches the engine; a
    // refused address leaves the current page showing.
    void load(const QUrl& url) override {
        if (!_view || !allowNavigation(url)) return;
        _view->load(url);
    }
    bool canGoBack() const override { return _page && _page->history()->canGoBack(); }
    void goBack() override {
        if (_view) _view->back();
    }
    // The tools window has no parent, so closing it is what frees it, through WA_DeleteOnClose.
    void openDevTools() override {
        if (!_page) return;
        auto* tools = new QWebEngineView();
        tools->setAttribute(Qt::WA_DeleteOnClose);
        _page->setDevToolsPage(tools->page());
        tools->resize(900, 600);
        tools->show();
    }

private:
    QWebEngineProfile* _profile;
    QPointer<QWebEngineView> _view;
    QPointer<ZeltoWebPage> _page;
};

class QtWebEngineBackend final : public WebEngine {
public:
    QString runtimeVersion() const override { return QStringLiteral(QTWEBENGINECORE_VERSION_STR); }
    // The failure argument is left untouched; the caller gets a controller whose lifetime is tied
    // to the parent widget.
    WebController* createController(QWidget* parent, Failure*) override { return new QtWebController(parent); }
};

}  // namespace

class QtWebEnginePlugin final : public QObject, public WebEnginePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZeltoWebEnginePlugin_iid)
    Q_INTERFACES(WebEnginePlugin)

public:
    WebEngine* engine() override { return &_engine; }

private:
    QtWebEngineBackend _engine;
};

#include "qt_web_engine_plugin.moc"
