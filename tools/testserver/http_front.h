#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <functional>

#include "server_reply.h"
#include "server_request.h"

class QTcpSocket;

// The server's HTTP/1.1 front: reads each request itself, so that a client
// cannot make the server hold more than it allows.
//   - the header block may hold 64 KiB; beyond it 431
//   - the request must be made for this server: a Host header naming its
//     own loopback address and port (127.0.0.1, localhost or [::1]); any
//     other gets 421, so a web page that rebinds a DNS name to 127.0.0.1
//     reaches nothing; no Host at all gets 400
//   - a body is sent with Content-Length, at most maxBodyBytes; a larger one
//     is refused with 413 before it is read, a chunked one with 411
//   - a connection that sends or takes nothing for idleMs is closed
//   - at most maxConnections are served at once; further ones wait in the
//     system's queue until one ends
// One request per connection: every answer closes its connection.
class HttpFront final : public QObject {
    Q_OBJECT

public:
    struct Limits {
        qint64 maxBodyBytes = 20 * 1024 * 1024;
        int maxHeaderBytes = 64 * 1024;
        int maxConnections = 64;
        int idleMs = 30000;
    };

    class Exchange;
    // Called with each complete request; the exchange answers it, now or
    // later (it is gone when the client has left or timed out meanwhile).
    using Handler = std::function<void(ServerRequest request, QPointer<Exchange> exchange)>;

    HttpFront(Limits limits, Handler handler, QObject* parent = nullptr);

    // The port listened on, or 0 when it cannot listen there.
    quint16 listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    int openConnections() const { return _open; }

    // Whether a Host header value names this server on the port.
    static bool isOwnHost(const QString& host, quint16 port);

private:
    class Server;
    void takeConnections();
    void connectionEnded();

    Limits _limits;
    Handler _handler;
    Server& _server;
    int _open = 0;
};

// One connection: reads its request, hands it on, writes the answer and
// closes.
class HttpFront::Exchange final : public QObject {
    Q_OBJECT

public:
    Exchange(QTcpSocket* socket, const Limits& limits, quint16 port, Handler handler, QObject* parent);
    ~Exchange() override;

    // Writes the answer and closes the connection once it is out.
    void answer(const ServerReply& reply);
    // Drops the connection without an answer.
    void drop();

Q_SIGNALS:
    void ended();

private:
    enum class Stage { Headers, Body, Handling, Answering, Lingering };

    void onReadyRead();
    void onBytesWritten();
    void readHeaders();
    void readBody();
    // Answers before the whole request was read: the rest of what the
    // client sends is read and dropped for a moment, so that it sees the
    // answer rather than a reset connection.
    void refuse(int status, const QString& why);
    void restartIdle();
    void finish();

    QTcpSocket* _socket;
    Limits _limits;
    quint16 _port;
    Handler _handler;
    Stage _stage = Stage::Headers;
    QByteArray _buffer;
    ServerRequest _request;
    qint64 _bodyLength = 0;
    bool _earlyAnswer = false;
    bool _finished = false;
    QTimer _idle;
};
