#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QObject;

// The one bridge to WeChat that the login, account and deletion pages share:
// it obtains an authorisation code, from the WeChat kit or, when WeChat is
// not installed (always, on a system without the kit), from WeChat's
// QR-connect page in the embedded web page, and hands it to its owner's
// callback. Each startAuth makes a new state, and a
// state is used once: a second answer with it (a replay) is refused.
// One per owning page; UI thread only.
class WeChatAuthHelper {
public:
    using Callback = std::function<void(const QString& code, bool webAuth)>;
    using ErrorCallback = std::function<void()>;
    // Opens the embedded web page with the address and the title on the
    // context's window; set by the application shell.
    using WebAuthOpener = std::function<void(QObject* context, const QString& url, const QString& title)>;

    // Settings that identify the product on WeChat.
    static constexpr const char* kAppId = "wx5a1f0c3e9b7d2468";
    // ZELTO_WECHAT_HOST, when it holds an allowed server address (a local
    // server standing in), serves both the QR-connect page and the return
    // page ("service/wechatauth.html").
    static constexpr const char* kConnectHostEnv = "ZELTO_WECHAT_HOST";

    WeChatAuthHelper();
    ~WeChatAuthHelper();
    WeChatAuthHelper(const WeChatAuthHelper&) = delete;
    WeChatAuthHelper& operator=(const WeChatAuthHelper&) = delete;

    void init(Callback callback, ErrorCallback errorCallback = {});
    // Whether WeChat sign-in can run here: through the kit, or through the
    // QR page once the application shell gave the web page's opener. When
    // not, startAuth does nothing and the page shows its hint.
    bool isAvailable() const;
    // Starts one authorisation; false (nothing sent) when not available.
    bool startAuth(QObject* context);
    void onWebAuthCallback(const std::optional<QString>& code, const QString& state);
    void dispose();

    const QString& currentState() const { return _state; }
    bool installed() const { return _installed; }
    // The QR-connect address for the state.
    static QString qrConnectUrl(const QString& state);
    // The host of the QR-connect page, with a trailing "/".
    static QString connectHost();
    // The page WeChat sends the web page back to with the code and state.
    static QString returnPageUrl();

    static void setWebAuthOpener(WebAuthOpener opener);

private:
    void _onAnswer(bool fromWeb, const std::optional<QString>& code, const QString& state, int errorCode);

    bool _subscribed = false;
    bool _installed = false;
    QString _state;
    Callback _callback;
    ErrorCallback _errorCallback;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
