#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "module.h"

// What the QR sign-in page hands out: one-use authorisation codes, each
// naming the WeChat identity that confirmed it. Held in memory only, for
// kLifetimeMs, at most kMaxCodes at a time (the oldest goes first).
class WeChatGrants {
public:
    static constexpr qint64 kLifetimeMs = 5 * 60 * 1000;
    static constexpr int kMaxCodes = 256;

    struct Grant {
        QString openId;    // the identity: the same for the same name
        QString nickname;  // as confirmed on the page
        qint64 expiresMs = 0;
    };

    explicit WeChatGrants(std::function<qint64()> clock);

    // A new code for the identity.
    QString issue(const QString& openId, const QString& nickname);
    // The code's grant, once: a second take of the same code finds none,
    // as does an expired or unknown one.
    std::optional<Grant> take(const QString& code);
    void clear();

    // The identity of a name confirmed on the page.
    static QString openIdOf(const QString& nickname);
    qint64 now() const { return _clock(); }

private:
    void _dropExpired();

    std::function<qint64()> _clock;
    QHash<QString, Grant> _codes;
    QList<QString> _order;  // oldest first
};

// The stand-in for WeChat's QR sign-in on the web, on the server's own
// address: GET "connect/qrconnect" (appid, redirect_uri, response_type
// "code", scope "snsapi_login", state) shows the page that a phone would
// scan; the page's confirmation, POST "connect/confirm" (ticket, name),
// stands in for the phone's, and sends the browser to the return page with
// a new authorisation code and the state. The return page,
// "service/wechatauth.html", is served here too. The return address must be
// that page on this server (no other site ever receives a code), and every
// field is checked; pending pages are held in memory, at most kMaxTickets,
// for WeChatGrants::kLifetimeMs.
class WeChatConnectModule final : public Module {
public:
    // The application id the client is registered under.
    static constexpr const char* kAppId = "wx5a1f0c3e9b7d2468";
    static constexpr int kMaxTickets = 64;
    static constexpr int kMaxStateLength = 128;
    static constexpr int kMaxNameLength = 32;
    static constexpr const char* kReturnPath = "/service/wechatauth.html";

    explicit WeChatConnectModule(std::shared_ptr<WeChatGrants> grants);

    QStringList paths() const override;
    ServerReply handle(const ServerRequest& request) override;
    QStringList fieldsOf(const QString& path) const override;
    void reset() override;
    bool signedApi() const override { return false; }

private:
    struct Ticket {
        QString returnUrl;
        QString state;
        qint64 expiresMs = 0;
    };

    ServerReply _qrConnect(const ServerRequest& request);
    ServerReply _confirm(const ServerRequest& request);
    ServerReply _page(const QString& ticket, const QString& error, int status);
    void _dropExpired();

    std::shared_ptr<WeChatGrants> _grants;
    QHash<QString, Ticket> _tickets;
    QList<QString> _order;  // oldest first
};
