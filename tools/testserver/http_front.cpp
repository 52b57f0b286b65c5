/*
 * Accepts connections up to a limit and carries each through one request and one answer. HttpFront
 * takes sockets while _open is below the limit; an Exchange then owns the socket and moves forward
 * through its stages, driven by the socket's signals and one timer. A request refused early skips
 * the handler and lingers briefly after its answer. The end runs through finish(), whose ended
 * signal frees the place for the next waiting connection.
 */
#include "http_front.h"

#include <QDateTime>
#include <QTcpSocket>
#include <QUrl>
#include <sys/socket.h>

namespace {

// What the system hands a socket to read before the server reads it: a
// client that sends faster than the server reads waits in the network.
constexpr qint64 kHttpFrontSocketBuffer = 256 * 1024;
// How long a refused client may go on sending before the connection is cut.
constexpr int kHttpFrontLingerMs = 2000;

QByteArray httpFrontReason(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 421: return "Misdirected Request";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// Bytes from 0x80 up fail whether char is signed or not: as negative numbers they are below the
// blank, as positive ones above 126.
bool httpFrontIsToken(const QByteArray& text) {
    if (text.isEmpty()) return false;
    for (const char c : text)
        if (c <= ' ' || c >= 127 || QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c)) return false;
    return true;
}

}  // namespace

// Makes each accepted socket with a bounded read buffer, so that one the
// front has not taken yet, or no longer reads, cannot fill the memory.
class HttpFront::Server final : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        // The bound is set before the descriptor, since the socket can start reading as soon as it
        // has one.
        socket->setReadBufferSize(kHttpFrontSocketBuffer);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        addPendingConnection(socket);
    }
};

HttpFront::HttpFront(Limits limits, Handler handler, QObject* parent)
    : QObject(parent), _limits(limits), _handler(std::move(handler)), _server(*new Server(this)) {
    // Qt holds at most one accepted connection the front has not taken;
    // the rest wait in the system's queue.
    _server.setMaxPendingConnections(1);
    connect(&_server, &QTcpServer::newConnection, this, &HttpFront::takeConnections);
}

// With port 0 the system picks a free port, and the one it picked is returned.
quint16 HttpFront::listen(const QHostAddress& address, quint16 port) {
    return _server.listen(address, port) ? _server.serverPort() : 0;
}

quint16 HttpFront::port() const { return _server.serverPort(); }

// Splits the value into name and port: "[::1]:8080" gives "[::1]" and "8080". Inside brackets the
// colons belong to the address, so the port is looked for only after the closing one.
bool HttpFront::isOwnHost(const QString& host, quint16 port) {
    QString name = host.trimmed().toLower();
    QString portText;
    if (name.startsWith(QLatin1Char('['))) {
        const qsizetype close = name.indexOf(QLatin1Char(']'));
        if (close < 0) return false;
        portText = name.mid(close + 1);
        name = name.left(close + 1);
        if (!portText.isEmpty() && !portText.startsWith(QLatin1Char(':'))) return false;
        portText = portText.mid(1);
    } else if (const qsizetype colon = name.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        portText = name.mid(colon + 1);
        name = name.left(colon);
    }
    if (name != QLatin1String("127.0.0.1") && name != QLatin1String("localhost") && name != QLatin1String("[::1]"))
        return false;
    if (portText.isEmpty()) return port == 80;
    bool ok = false;
    const uint named = portText.toUInt(&ok);
    // toUInt() would also take a sign, as in "+8080", so the first character must be a digit.
    return ok && named == port && portText.front().isDigit();
}

// Runs on a new connection and again when one ends: a socket left pending at the limit may get no
// further newConnection signal.
void HttpFront::takeConnections() {
    while (_open < _limits.maxConnections && _server.hasPendingConnections()) {
        QTcpSocket* socket = _server.nextPendingConnection();
        if (!socket) break;
        ++_open;
        auto* exchange = new Exchange(socket, _limits, _server.serverPort(), _handler, this);
        connect(exchange, &Exchange::ended, this, &HttpFront::connectionEnded);
    }
}

void HttpFront::connectionEnded() {
    --_open;
    takeConnections();
}

HttpFront::Exchange::Exchange(QTcpSocket* socket, const Limits& limits, quint16 port, Handler handler, QObject* parent)
    : QObject(parent), _socket(socket), _limits(limits), _port(port), _handler(std::move(handler)) {
    _socket->setParent(this);
    _idle.setSingleShot(true);
    connect(&_idle, &QTimer::timeout, this, [this] {
        // Idle too long (or, lingering, long enough): the connection goes.
        _socket->abort();
        finish();
    });
    connect(_socket, &QTcpSocket::readyRead, this, &Exchange::onReadyRead);
    connect(_socket, &QTcpSocket::bytesWritten, this, &Exchange::onBytesWritten);
    connect(_socket, &QTcpSocket::disconnected, this, &Exchange::finish);
    connect(_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // While the answer is going out, the client's close alone does not end the exchange here;
        // the disconnected signal or the timer does. Any other error, or a close at another stage,
        // ends it at once.
        if (error != QAbstractSocket::RemoteHostClosedError || _stage != Stage::Answering) finish();
    });
    restartIdle();
    // Bytes that came before readyRead was connected may raise no signal of their own. The call is
    // queued so that takeConnections() has connected ended before the request can be refused.
    if (_socket->bytesAvailable() > 0) QMetaObject::invokeMethod(this, &Exchange::onReadyRead, Qt::QueuedConnection);
}

HttpFront::Exchange::~Exchange() = default;

void HttpFront::Exchange::restartIdle() { _idle.start(_stage == Stage::Lingering ? kHttpFrontLingerMs : _limits.idleMs); }

// Reached from the timer, the socket's signals and drop(), but the flag lets ended out once, so
// _open goes down once for each connection. The signals are cut before abort(), which would
// otherwise call back in here, and deletion is deferred because a caller may still be running in
// this object.
void HttpFront::Exchange::finish() {
    if (_finished) return;
    _finished = true;
    _idle.stop();
    _socket->disconnect(this);
    if (_socket->state() != QAbstractSocket::UnconnectedState) _socket->abort();
    Q_EMIT ended();
    deleteLater();
}

void HttpFront::Exchange::onReadyRead() {
    if (_finished) return;
    switch (_stage) {
    case Stage::Headers:
        restartIdle();
        readHeaders();
        break;
    case Stage::Body:
        restartIdle();
        readBody();
        break;
    case Stage::Lingering:
        // The timer is not restarted here, so a client that keeps sending is still cut off after
        // kHttpFrontLingerMs. Skipping makes room in the bounded read buffer.
        _socket->skip(_socket->bytesAvailable());
        break;
    case Stage::Handling:
    case Stage::Answering:
        // What follows the request is not read: the connection ends with
        // the answer.
        break;
    }
}

void HttpFront::Exchange::readHeaders() {
    // Takes at most the limit and the four bytes of the blank line, so _buffer never passes 65540
    // bytes at the default 65536. Anything beyond waits in the socket for readBody().
    _buffer += _socket->read(qMin(_socket->bytesAvailable(), qint64(_limits.maxHeaderBytes) + 4 - _buffer.size()));
    const qsizetype end = _buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (_buffer.size() > _limits.maxHeaderBytes) refuse(431, QStringLiteral("The request's headers are too large"));
        return;
    }
    const QByteArray head = _buffer.left(end);
    const QByteArray rest = _buffer.mid(end + 4);
    _buffer.clear();

    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> start = lines.front().trimmed().split(' ');
    if (start.size() != 3 || !httpFrontIsToken(start[0]) || !start[2].startsWith("HTTP/1.")) {
        refuse(400, QStringLiteral("Malformed request line"));
        return;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        const qsizetype colon = line.indexOf(':');
        // Folded lines and names with blanks are refused: they are read
        // differently by different servers.
        if (colon <= 0 || !httpFrontIsToken(line.left(colon))) {
            refuse(400, QStringLiteral("Malformed header line"));
            return;
        }
        const QString name = QString::fromLatin1(line.left(colon)).toLower();
        const QString value = QString::fromUtf8(line.mid(colon + 1).trimmed());
        // A header sent twice with 5 becomes "5, 5", which the Content-Length check below takes
        // apart again. A repeated Host joined this way matches no own name and is refused.
        if (_request.headers.contains(name)) _request.headers[name] += QStringLiteral(", ") + value;
        else _request.headers.insert(name, value);
    }

    _request.method = QString::fromLatin1(start[0]);
    const QUrl url = QUrl::fromEncoded(start[1]);
    // The path is taken decoded, while the query stays encoded, so that an escaped "&" in it can
    // still be told from a separator.
    _request.path = url.path();
    if (_request.path.startsWith(QLatin1Char('/'))) _request.path.remove(0, 1);
    _request.query = url.query(QUrl::FullyEncoded);

    if (!_request.hasHeader(QStringLiteral("Host"))) {
        refuse(400, QStringLiteral("Host header expected"));
        return;
    }
    if (!isOwnHost(_request.header(QStringLiteral("Host")), _port)) {
        refuse(421, QStringLiteral("This server answers only requests made for 127.0.0.1:%1").arg(_port));
        return;
    }
    if (_request.hasHeader(QStringLiteral("Transfer-Encoding"))) {
        refuse(411, QStringLiteral("A body must be sent with its Content-Length"));
        return;
    }
    _bodyLength = 0;
    if (_request.hasHeader(QStringLiteral("Content-Length"))) {
        // Repeated headers were joined: every copy must give the same length.
        std::optional<qint64> length;
        for (const QString& part : _request.header(QStringLiteral("Content-Length")).split(QLatin1Char(','))) {
            bool ok = false;
            const QString digits = part.trimmed();
            const qint64 value = digits.toLongLong(&ok);
            // Equal copies pass ("5, 5" gives 5), while "5, 6", "+5" and an empty part are
            // refused.
            if (!ok || digits.isEmpty() || !digits.front().isDigit() || value < 0 || (length && *length != value)) {
                refuse(400, QStringLiteral("Malformed Content-Length"));
                return;
            }
            length = value;
        }
        _bodyLength = *length;
    }
    if (_bodyLength > _limits.maxBodyBytes) {
        refuse(413, QStringLiteral("The body is larger than %1 bytes").arg(_limits.maxBodyBytes));
        return;
    }
    // Comes after the size check, so a client waiting for leave to send too large a body gets the
    // 413 instead.
    if (_request.header(QStringLiteral("Expect")).compare(QLatin1String("100-continue"), Qt::CaseInsensitive) == 0)
        _socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    _request.body.reserve(_bodyLength);
    _request.body.append(rest.constData(), qMin(rest.size(), qsizetype(_bodyLength)));
    _stage = Stage::Body;
    // Called directly, since the body may be empty or already here, and then no further readyRead
    // would come.
    readBody();
}

void HttpFront::Exchange::readBody() {
    // Read what has come, never more: read(n) would first make room for n.
    const qint64 wanted = qMin(_socket->bytesAvailable(), _bodyLength - _request.body.size());
    if (wanted > 0) _request.body += _socket->read(wanted);
    if (_request.body.size() < _bodyLength) return;
    // The stage changes before the handler runs, as the handler may answer at once. With the idle
    // timer stopped, a slow handler is not cut off by it; answer() starts it again.
    _stage = Stage::Handling;
    _idle.stop();
    _request.receivedMs = QDateTime::currentMSecsSinceEpoch();
    _request.clientAddress = _socket->peerAddress().toString();
    _handler(std::move(_request), QPointer<Exchange>(this));
}

void HttpFront::Exchange::refuse(int status, const QString& why) {
    // Must be set before the answer goes out: it makes onBytesWritten() linger instead of
    // disconnecting.
    _earlyAnswer = true;
    const nlohmann::ordered_json body = {{"ec", status}, {"em", why.toStdString()}, {"data", nullptr}};
    answer(ServerReply::raw(status, QByteArray::fromStdString(body.dump()),
                            QByteArrayLiteral("application/json; charset=utf-8")));
}

void HttpFront::Exchange::answer(const ServerReply& reply) {
    if (_finished || _stage == Stage::Answering || _stage == Stage::Lingering) return;
    _stage = Stage::Answering;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + httpFrontReason(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto& [name, value] : reply.headers) {
        // A line break in a value would start a header line of its own, so such a header is left
        // out and the rest still goes.
        if (!httpFrontIsToken(name) || value.contains('\r') || value.contains('\n')) continue;
        out += name + ": " + value + "\r\n";
    }
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    restartIdle();
    _socket->write(out);
}

void HttpFront::Exchange::drop() {
    if (_finished) return;
    _socket->abort();
    // abort() may already have led to finish() through the disconnected signal; this call then
    // returns at the flag.
    finish();
}

void HttpFront::Exchange::onBytesWritten() {
    if (_finished) return;
    restartIdle();
    // The 100 Continue line also ends up here, before any answer has begun, and must not close the
    // connection.
    if (_stage != Stage::Answering || _socket->bytesToWrite() > 0) return;
    if (!_earlyAnswer) {
        _socket->disconnectFromHost();
        return;
    }
    // The client may still be sending the request: the writing half
    // closes, and what comes meanwhile is dropped for a moment.
    _stage = Stage::Lingering;
    ::shutdown(int(_socket->socketDescriptor()), SHUT_WR);
    // Bytes left unread during the answer may have filled the read buffer, and a full one lets
    // nothing more in.
    _socket->skip(_socket->bytesAvailable());
    restartIdle();
}
