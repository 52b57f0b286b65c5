#include "stand_in_server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include "account_module.h"
#include "config_kit_module.h"
#include "form_codec.h"

namespace {

const char* const kControlPrefix = "__control/";
// Beyond this many, the oldest recorded requests are forgotten.
constexpr size_t kMaxRecorded = 10000;

QString methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("OTHER");
    }
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

bool isFormPost(const ServerRequest& request) {
    return request.header(QStringLiteral("Content-Type"))
        .section(QLatin1Char(';'), 0, 0)
        .trimmed()
        .compare(QLatin1String("application/x-www-form-urlencoded"), Qt::CaseInsensitive) == 0;
}

}  // namespace

StandInServer::StandInServer(const ServerOptions& options, QObject* parent)
    : QAbstractHttpServer(parent),
      _options(options),
      _signing(options.signing, options.reqidWindowMs, [this] { return nowMs(); }) {
    if (options.dataFile && !_state.open(*options.dataFile, &_startError)) return;
    _modules = ModuleRegistry::withAllModules(_state, _options);
}

qint64 StandInServer::nowMs() const {
    return _options.clockMs ? *_options.clockMs : QDateTime::currentMSecsSinceEpoch();
}

ServerRequest StandInServer::readRequest(const QHttpServerRequest& request) const {
    ServerRequest r;
    r.method = methodName(request.method());
    r.path = request.url().path();
    if (r.path.startsWith(QLatin1Char('/'))) r.path.remove(0, 1);
    r.query = request.url().query(QUrl::FullyEncoded);
    for (const auto& [name, value] : request.headers()) {
        const QString key = QString::fromLatin1(name).toLower();
        const QString text = QString::fromUtf8(value);
        if (r.headers.contains(key)) r.headers[key] += QStringLiteral(", ") + text;
        else r.headers.insert(key, text);
    }
    r.body = request.body();
    if (r.method == QLatin1String("POST") && isFormPost(r)) r.fields = FormCodec::decode(r.body);
    else if (r.method == QLatin1String("GET")) r.fields = FormCodec::decode(request.url().query(QUrl::FullyEncoded).toUtf8());
    r.receivedMs = QDateTime::currentMSecsSinceEpoch();
    return r;
}

bool StandInServer::handleRequest(const QHttpServerRequest& httpRequest, QTcpSocket* socket) {
    ServerRequest request = readRequest(httpRequest);
    if (request.path.startsWith(QLatin1String(kControlPrefix))) {
        if (_options.dataFile) send(socket, ServerReply::envelope(404, QStringLiteral("Not found"), nullptr, 404));
        else handleControl(request, socket);
        return true;
    }

    request.seq = ++_seq;
    request.signature = _signing.check(request);
    if (_requests.size() >= kMaxRecorded) _requests.erase(_requests.begin());
    _requests.push_back(request);

    const std::optional<Script> script = _scripts.take(request.path);
    if (script && script->delayMs > 0) {
        QTimer::singleShot(script->delayMs, this, [this, script, request, socket = QPointer<QTcpSocket>(socket)] {
            if (socket && socket->state() == QAbstractSocket::ConnectedState) answer(script, request, socket);
        });
        return true;
    }
    answer(script, request, socket);
    return true;
}

void StandInServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) {
    send(socket, ServerReply::envelope(404, QStringLiteral("Not found"), nullptr, 404));
}

void StandInServer::answer(const std::optional<Script>& script, const ServerRequest& request, QTcpSocket* socket) {
    const Script::Kind kind = script ? script->kind : Script::Kind::Pass;
    switch (kind) {
    case Script::Kind::Drop: socket->abort(); return;
    case Script::Kind::HttpStatus:
        send(socket, ServerReply::raw(script->httpStatus, QByteArray("HTTP ") + QByteArray::number(script->httpStatus)));
        return;
    case Script::Kind::RawBody:
        send(socket, ServerReply::raw(200, script->rawBody, QByteArrayLiteral("application/json; charset=utf-8")));
        return;
    case Script::Kind::Envelope: send(socket, ServerReply::envelope(script->ec, script->em, script->data)); return;
    case Script::Kind::Pass: send(socket, answerApi(request)); return;
    }
}

ServerReply StandInServer::answerApi(const ServerRequest& request) {
    Module* module = _modules.find(request.path);
    if (module && !module->signedApi()) {
        _state.begin();
        ServerReply reply = module->handle(request);
        if (!_state.commit()) return ServerReply::raw(500, QByteArrayLiteral("The server could not store the change"));
        return reply;
    }
    if (request.signature != QLatin1String("ok"))
        return ServerReply::envelope(403, QStringLiteral("Invalid request signature"));
    if (request.method == QLatin1String("POST") && !isFormPost(request))
        return ServerReply::envelope(400, QStringLiteral("Form post expected"));
    // The program's server lets a user's requests in only with the token of
    // that user's last login; the client logs out on this answer.
    if (_state.persistent()) {
        const QString uid = request.field(QStringLiteral("uid")).value_or(QString());
        if (!uid.isEmpty() && !AccountModule::isBeforeLogin(request.path) &&
            !AccountModule::tokenAccepted(_state, uid, request.header(QStringLiteral("utoken"))))
            return ServerReply::envelope(
                8888, QStringLiteral(R"({"code":40005,"msg":"Your login has ended, please log in again"})"));
    }
    if (!module) return ServerReply::envelope(404, QStringLiteral("No handler for ") + request.path, nullptr, 404);
    // The changes of the request are stored before its answer goes out.
    _state.begin();
    ServerReply reply = module->handle(request);
    if (!_state.commit()) return ServerReply::envelope(500, QStringLiteral("The server could not store the change"));
    return reply;
}

void StandInServer::handleControl(const ServerRequest& request, QTcpSocket* socket) {
    const QString action = request.path.mid(qsizetype(qstrlen(kControlPrefix)));
    const bool post = request.method == QLatin1String("POST");
    if (action == QLatin1String("requests") && request.method == QLatin1String("GET")) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const ServerRequest& r : _requests) list.push_back(r.toJson());
        send(socket, ServerReply::raw(200, QByteArray::fromStdString(list.dump()),
                                      QByteArrayLiteral("application/json; charset=utf-8")));
    } else if (action == QLatin1String("reset") && post) {
        _requests.clear();
        _scripts.clear();
        _seq = 0;
        _state.clear();
        _modules.resetAll();
        send(socket, ServerReply::envelope(200, QString()));
    } else if (action == QLatin1String("script") && post) {
        const auto json = nlohmann::ordered_json::parse(request.body.toStdString(), nullptr, false);
        QString error;
        std::optional<Script> script = json.is_discarded() ? std::nullopt : Script::fromJson(json, &error);
        if (json.is_discarded()) error = QStringLiteral("the script is not JSON");
        if (!script) {
            send(socket, ServerReply::envelope(400, error, nullptr, 400));
            return;
        }
        _scripts.add(std::move(*script));
        send(socket, ServerReply::envelope(200, QString()));
    } else if (action == QLatin1String("configkit") && post) {
        const auto json = nlohmann::ordered_json::parse(request.body.toStdString(), nullptr, false);
        if (!json.is_object()) {
            send(socket, ServerReply::envelope(400, QStringLiteral("the document is not a JSON object"), nullptr, 400));
            return;
        }
        ConfigKitModule::setDocument(_state, json);
        send(socket, ServerReply::envelope(200, QString()));
    } else if (action == QLatin1String("shutdown") && post) {
        send(socket, ServerReply::envelope(200, QString()));
        // Ends once the answer is out, or after a second at the latest.
        connect(socket, &QAbstractSocket::disconnected, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        QTimer::singleShot(1000, qApp, &QCoreApplication::quit);
    } else {
        send(socket, ServerReply::envelope(404, QStringLiteral("No control action ") + action, nullptr, 404));
    }
}

void StandInServer::send(QTcpSocket* socket, const ServerReply& reply) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    socket->write(out);
    socket->disconnectFromHost();
}
