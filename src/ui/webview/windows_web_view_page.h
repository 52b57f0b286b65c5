#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <optional>

class QStackedLayout;
class SimplePageBar;
class WebController;

// The web page of the sign-ins: shows an address in the embedded browser
// and, when the WeChat sign-in sends the user back to the application's
// return page, hands the sign-in's code and state to the application
// ("wechat_auth_callback") and closes. Without a web engine it shows the
// panel that says so.
class WindowsWebViewPage : public QWidget {
    Q_OBJECT
public:
    WindowsWebViewPage(QString url, QString title, int kind = 0, QWidget* parent = nullptr);
    ~WindowsWebViewPage() override;

    // Not yet known until the runtime check ran after the first frame.
    std::optional<bool> enabled() const { return _enabled; }
    QString runtimeVersion() const { return _version; }
    int kind() const { return _kind; }
    QString latestUrl() const { return _latestUrl; }
    QString shownTitle() const;
    bool isLoading() const { return _loading; }
    // Out of line: the controller's class is only declared here.
    WebController* controller() const;
    SimplePageBar* bar() const { return _bar; }
    QWidget* body() const;

    // True when the address is the sign-in return page with both values:
    // the event is sent and the page closes.
    bool _checkWeChatAuth(const QUrl& url);
    // Whether the address is the return page: https (http only for a
    // local stand-in server), the exact host, port and path of the
    // configured return address.
    static bool isWeChatReturnPage(const QUrl& url);

    void _checkWebViewEnabled();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void initPlatformState();
    void compositeView();
    void buildAppBar();
    void _onPermissionRequested(const QUrl& origin, const QString& kind,
                                std::function<void(int decision)> reply);
    void _showError(const QString& code, const QString& message);

    QString _url;
    QString _title;
    int _kind;
    std::optional<bool> _enabled;
    QString _version;
    QString _latestUrl;
    std::optional<QString> _pageTitle;
    bool _loading = false;
    bool _started = false;
    bool _closing = false;
    SimplePageBar* _bar;
    QWidget* _loadingIndicator = nullptr;
    QWidget* _infoButton = nullptr;
    QStackedLayout* _body;
    QPointer<WebController> _controller;
};
