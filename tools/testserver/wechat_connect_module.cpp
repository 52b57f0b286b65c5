/*
 * Serves a sign-in page that a browser confirms by form, then sends the browser back with a
 * one-time code. qrconnect checks the request and stores a ticket with the return address and
 * state; confirm uses up the ticket, has WeChatGrants issue a code for the name, and redirects to
 * the return page. Whoever holds the shared WeChatGrants exchanges the code for the identity with
 * take(). Tickets and codes are both kept as a map plus a list in order of issue, and the two must
 * change together. Both expire by the same clock.
 */
#include "wechat_connect_module.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <optional>

namespace {

// Gives two lowercase hex digits per byte, so 16 bytes make the 32 characters wechatIsHexTicket
// expects. The array may start uninitialized because the loop writes every byte.
QString wechatRandomHex(int bytes) {
    QByteArray data(bytes, Qt::Uninitialized);
    for (char& c : data) c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(data.toHex());
}

// The security lines of the pages: nothing runs, nothing loads from
// elsewhere, the form goes only to this server, and no other page frames it.
void wechatPageHeaders(ServerReply& reply) {
    // Inline styles must stay allowed, since wechatHtml puts its style sheet into the page itself.
    reply.headers.emplace_back(QByteArrayLiteral("Content-Security-Policy"),
                               QByteArrayLiteral("default-src 'none'; style-src 'unsafe-inline'; img-src data:; "
                                                 "form-action 'self'; frame-ancestors 'none'; base-uri 'none'"));
    // The pages carry a live ticket, and the redirect and return addresses carry the code: neither
    // belongs in a cache or in a Referer header.
    reply.headers.emplace_back(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    reply.headers.emplace_back(QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer"));
}

// Only the title is escaped here. The body goes in as markup, so callers must escape any text they
// place in it.
ServerReply wechatHtml(int status, const QString& title, const QString& body) {
    static const QString style = QStringLiteral(
        "body{margin:0;font-family:sans-serif;background:#f4f5f7;color:#1f2329}"
        "main{max-width:360px;margin:32px auto;padding:24px;background:#fff;border-radius:12px;text-align:center}"
        "h1{font-size:20px;margin:0 0 12px}p{font-size:14px;line-height:1.5;color:#555}"
        ".code{display:block;margin:16px auto;width:180px;height:180px}"
        "label{display:block;text-align:left;font-size:13px;margin:16px 0 4px;color:#555}"
        "input{box-sizing:border-box;width:100%;padding:10px;font-size:15px;border:1px solid #ccd;border-radius:8px}"
        "button{margin-top:16px;width:100%;padding:12px;font-size:16px;border:none;border-radius:8px;"
        "background:#3c8d5a;color:#fff}.error{color:#c0392b}");
    // The three-argument arg() fills the places in one pass, so a "%1" inside the body is left
    // alone instead of being replaced.
    const QString page = QStringLiteral("<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                                        "<title>%1</title><style>%2</style></head><body><main>%3</main></body></html>")
                             .arg(title.toHtmlEscaped(), style, body);
    ServerReply reply = ServerReply::raw(status, page.toUtf8(), QByteArrayLiteral("text/html; charset=utf-8"));
    wechatPageHeaders(reply);
    return reply;
}

ServerReply wechatRefusal(int status, const QString& why) {
    return wechatHtml(status, QStringLiteral("WeChat sign-in"),
                      QStringLiteral("<h1>WeChat sign-in</h1><p class=\"error\">%1</p>"
                                     "<p>Close this page and start the sign-in again.</p>")
                          .arg(why.toHtmlEscaped()));
}

// A square pattern drawn from the ticket, where a phone's code would be. It
// is a picture only: the confirmation below it stands in for the scan.
QString wechatPattern(const QString& ticket) {
    // The hash makes the picture repeatable: a page shown again for the same ticket has the same
    // pattern.
    const QByteArray bits = QCryptographicHash::hash(ticket.toLatin1(), QCryptographicHash::Sha256);
    constexpr int kCells = 17;
    constexpr int kFinder = 5;
    // The three corner squares of a scan code, each a ring with a dot.
    const auto corner = [](int x, int y) -> std::optional<bool> {
        // Maps a column to its place within a corner square: 0 to 5 stay as they are, 11 to 16
        // become -1 to 4, and 6 to 10 belong to no square (-99). The next line does the same for
        // rows.
        const int cx = x < kFinder + 1 ? x : x >= kCells - kFinder - 1 ? x - (kCells - kFinder) : -99;
        const int cy = y < kFinder + 1 ? y : y >= kCells - kFinder - 1 ? y - (kCells - kFinder) : -99;
        // No value means that the cell takes a bit of the hash. The bottom right corner is left
        // out, as a scan code has only three squares.
        if (cx == -99 || cy == -99 || (x >= kCells - kFinder - 1 && y >= kCells - kFinder - 1)) return std::nullopt;
        if (cx < 0 || cy < 0 || cx >= kFinder || cy >= kFinder) return false;  // the gap around it
        // The outer cells form the ring and (2,2) is the dot. Cell x=14, y=2 maps to (2,2) and is
        // dark; x=11 maps to -1 and falls in the light gap.
        return cx == 0 || cy == 0 || cx == kFinder - 1 || cy == kFinder - 1 || (cx == 2 && cy == 2);
    };
    QString cells;
    for (int y = 0; y < kCells; ++y) {
        for (int x = 0; x < kCells; ++x) {
            const int bit = y * kCells + x;
            // The 289 cells need more than the hash's 256 bits, so the byte index wraps: the last
            // cell is bit 288, byte 36, which reads byte 4.
            const bool on = corner(x, y).value_or((quint8(bits[(bit / 8) % bits.size()]) >> (bit % 8)) & 1);
            if (on) cells += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"1\" height=\"1\"/>").arg(x).arg(y);
        }
    }
    // The view is 19 units wide, 17 cells and a light margin of one cell on each side.
    return QStringLiteral("<svg class=\"code\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-1 -1 %1 %1\" "
                          "role=\"img\" aria-label=\"sign-in pattern\"><rect x=\"-1\" y=\"-1\" width=\"%1\" height=\"%1\" "
                          "fill=\"#fff\"/><g fill=\"#1f2329\">%2</g></svg>")
        .arg(kCells + 2)
        .arg(cells);
}

// Tests the form only; whether the ticket exists is for _confirm to look up.
bool wechatIsHexTicket(const QString& text) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    return hex.match(text).hasMatch();
}

}  // namespace

WeChatGrants::WeChatGrants(std::function<qint64()> clock) : _clock(std::move(clock)) {}

QString WeChatGrants::issue(const QString& openId, const QString& nickname) {
    // Expired codes go first, so that live ones are pushed out, oldest first, only when the table
    // is still full.
    _dropExpired();
    while (_order.size() >= kMaxCodes) _codes.remove(_order.takeFirst());
    const QString code = wechatRandomHex(16);
    _codes.insert(code, Grant{openId, nickname, _clock() + kLifetimeMs});
    _order.append(code);
    return code;
}

// A code works once: it is removed before the grant is returned. Expired codes are dropped
// beforehand, so they look the same as unknown ones.
std::optional<WeChatGrants::Grant> WeChatGrants::take(const QString& code) {
    _dropExpired();
    const auto found = _codes.constFind(code);
    if (code.isEmpty() || found == _codes.constEnd()) return std::nullopt;
    // Copied, because the erase ends the life of what found points to.
    const Grant grant = *found;
    _codes.erase(found);
    _order.removeOne(code);
    return grant;
}

void WeChatGrants::clear() {
    _codes.clear();
    _order.clear();
}

// The same name gives the same id without anything being stored. Spaces around it do not count,
// but case does: "Ann" and "ann" are two accounts. The result is "o" and 27 hex digits, 28
// characters.
QString WeChatGrants::openIdOf(const QString& nickname) {
    const QByteArray digest =
        QCryptographicHash::hash(nickname.trimmed().toUtf8(), QCryptographicHash::Sha256).toHex().left(27);
    return QStringLiteral("o") + QString::fromLatin1(digest);
}

// Codes share one lifetime, so the list in order of issue is also in order of expiry, and the loop
// can stop at the first live one. A lifetime that varied by code would break this.
void WeChatGrants::_dropExpired() {
    const qint64 now = _clock();
    while (!_order.isEmpty() && _codes.value(_order.first()).expiresMs <= now) _codes.remove(_order.takeFirst());
}

WeChatConnectModule::WeChatConnectModule(std::shared_ptr<WeChatGrants> grants) : _grants(std::move(grants)) {}

QStringList WeChatConnectModule::paths() const {
    // Paths are listed without a leading slash. kReturnPath has one, because _qrConnect compares
    // it with a URL's path, so it is cut off here.
    return {QStringLiteral("connect/qrconnect"), QStringLiteral("connect/confirm"),
            QString::fromLatin1(kReturnPath).mid(1)};
}

QStringList WeChatConnectModule::fieldsOf(const QString& path) const {
    if (path == QLatin1String("connect/qrconnect"))
        return {QStringLiteral("appid"), QStringLiteral("redirect_uri"), QStringLiteral("response_type"),
                QStringLiteral("scope"), QStringLiteral("state")};
    if (path == QLatin1String("connect/confirm")) return {QStringLiteral("ticket"), QStringLiteral("name")};
    return {};
}

void WeChatConnectModule::reset() {
    _tickets.clear();
    _order.clear();
    // The grants are shared, so codes already issued stop working for their other holders too.
    _grants->clear();
}

// A path that is neither of the two tested is answered as the return page, so a path added to
// paths() needs its own branch before that.
ServerReply WeChatConnectModule::handle(const ServerRequest& request) {
    if (request.path == QLatin1String("connect/qrconnect")) {
        if (request.method != QLatin1String("GET")) return wechatRefusal(405, QStringLiteral("GET expected"));
        return _qrConnect(request);
    }
    if (request.path == QLatin1String("connect/confirm")) {
        if (request.method != QLatin1String("POST")) return wechatRefusal(405, QStringLiteral("POST expected"));
        return _confirm(request);
    }
    // The return page: the application closes it as soon as it is reached.
    if (request.method != QLatin1String("GET")) return wechatRefusal(405, QStringLiteral("GET expected"));
    return wechatHtml(200, QStringLiteral("WeChat sign-in"),
                      QStringLiteral("<h1>Signed in</h1><p>You can close this page.</p>"));
}

ServerReply WeChatConnectModule::_qrConnect(const ServerRequest& request) {
    for (const char* name : {"appid", "redirect_uri", "response_type", "scope", "state"}) {
        const QString key = QString::fromLatin1(name);
        int count = 0;
        // Adds 1 for each field of that name. Both a missing and a repeated parameter are refused,
        // so the values read below are unambiguous.
        for (const auto& field : request.fields) count += field.first == key;
        if (count != 1) return wechatRefusal(400, key + QStringLiteral(" must be given once"));
    }
    if (request.field(QStringLiteral("appid")) != QLatin1String(kAppId))
        return wechatRefusal(400, QStringLiteral("This application is not known"));
    if (request.field(QStringLiteral("response_type")) != QLatin1String("code") ||
        request.field(QStringLiteral("scope")) != QLatin1String("snsapi_login"))
        return wechatRefusal(400, QStringLiteral("Only the code of the web sign-in (snsapi_login) is given here"));
    // This narrow alphabet also lets _confirm put the state into a query without any escaping.
    static const QRegularExpression stateForm(QStringLiteral("^[A-Za-z0-9_-]{1,%1}$").arg(kMaxStateLength));
    const QString state = request.field(QStringLiteral("state")).value_or(QString());
    if (!stateForm.match(state).hasMatch())
        return wechatRefusal(400, QStringLiteral("state must be 1 to %1 letters, digits, - or _").arg(kMaxStateLength));
    // The code goes only to this server's own return page.
    const QString address = request.field(QStringLiteral("redirect_uri")).value_or(QString());
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The address must match the Host header in full, port included. An address with a port is
    // refused if the header has none, and so is any address when the header is missing.
    const QString host = request.header(QStringLiteral("host")).trimmed().toLower();
    if (address.size() > 512 || !url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() || host.isEmpty() ||
        url.authority(QUrl::FullyEncoded).toLower() != host || url.path() != QLatin1String(kReturnPath))
        return wechatRefusal(400, QStringLiteral("redirect_uri must be this server's return page"));

    // Reached only after all checks, so a refused request neither takes a place nor pushes out
    // another ticket.
    _dropExpired();
    while (_order.size() >= kMaxTickets) _tickets.remove(_order.takeFirst());
    const QString ticket = wechatRandomHex(16);
    // Address and state stay on the server under the ticket. The form sends back only the ticket
    // and a name, so the checked values cannot change in between.
    _tickets.insert(ticket, Ticket{url.toString(QUrl::FullyEncoded), state, _grants->now() + WeChatGrants::kLifetimeMs});
    _order.append(ticket);
    return _page(ticket, QString(), 200);
}

// Used for the first display and again after a bad name. The rejected name is not echoed: the
// field starts over with its default value.
ServerReply WeChatConnectModule::_page(const QString& ticket, const QString& error, int status) {
    const QString body =
        QStringLiteral("<h1>Sign in with WeChat</h1>"
                       "<p>This server stands in for the QR page: no phone scans it, so confirm the sign-in "
                       "here. The same name signs in to the same account.</p>%1"
                       "<form method=\"post\" action=\"/connect/confirm\">"
                       "<input type=\"hidden\" name=\"ticket\" value=\"%2\">"
                       "<label for=\"name\">WeChat name</label>"
                       "<input id=\"name\" name=\"name\" maxlength=\"%3\" value=\"WeChat user\" required autofocus>"
                       "%4<button type=\"submit\">Confirm sign-in</button></form>"
                       "<p>Close this page to cancel.</p>")
            .arg(wechatPattern(ticket), ticket)
            .arg(kMaxNameLength)
            .arg(error.isEmpty() ? QString() : QStringLiteral("<p class=\"error\">%1</p>").arg(error.toHtmlEscaped()));
    return wechatHtml(status, QStringLiteral("WeChat sign-in"), body);
}

ServerReply WeChatConnectModule::_confirm(const ServerRequest& request) {
    const QString ticket = request.field(QStringLiteral("ticket")).value_or(QString());
    // Must come before the lookup: it removes entries, and found has to stay valid until the erase
    // below.
    _dropExpired();
    const auto found = wechatIsHexTicket(ticket) ? _tickets.constFind(ticket) : _tickets.constEnd();
    if (found == _tickets.constEnd())
        return wechatRefusal(400, QStringLiteral("This sign-in page has expired or was already used"));
    const QString name = request.field(QStringLiteral("name")).value_or(QString()).trimmed();
    // The length is counted in UTF-16 units after trimming, so an emoji outside the basic plane
    // counts as two.
    bool plain = !name.isEmpty() && name.size() <= kMaxNameLength;
    // Format characters include zero-width and direction marks. With them, names that look alike
    // would hash to different ids.
    for (const QChar c : name) plain = plain && !c.isNonCharacter() && c.category() != QChar::Other_Control &&
                                       c.category() != QChar::Other_Format;
    if (!plain)
        return _page(ticket, QStringLiteral("The name must be 1 to %1 characters, without control characters")
                                 .arg(kMaxNameLength),
                     400);
    // Copied before the erase, then removed before the code is issued, so sending the same form
    // twice yields one code and one refusal.
    const Ticket used = *found;
    _tickets.erase(found);
    _order.removeOne(ticket);
    const QString code = _grants->issue(WeChatGrants::openIdOf(name), name);
    QUrl target(used.returnUrl, QUrl::StrictMode);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("code"), code);
    query.addQueryItem(QStringLiteral("state"), used.state);
    // Replaces the whole query. Nothing is lost by it, as _qrConnect refuses return addresses that
    // have one.
    target.setQuery(query);
    // After a See Other the browser fetches the target with GET, the one method the return page
    // accepts.
    ServerReply reply = ServerReply::seeOther(target.toEncoded());
    // This reply does not pass through wechatHtml, so the headers have to be added here.
    wechatPageHeaders(reply);
    return reply;
}

// Works like the one in WeChatGrants and rests on the same rule: tickets share one lifetime, so
// the oldest expires first.
void WeChatConnectModule::_dropExpired() {
    const qint64 now = _grants->now();
    while (!_order.isEmpty() && _tickets.value(_order.first()).expiresMs <= now) _tickets.remove(_order.takeFirst());
}
