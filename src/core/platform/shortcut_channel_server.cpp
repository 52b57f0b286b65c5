/*
 * Holds both ends of a protocol of one JSON line and one reply over a local socket. listen() and
 * send() derive the socket's name through serverNameFor(), so they meet only when given the same
 * data folder. On the listening side _onConnection() sets up the client, _onReadable() collects
 * one line, and answer() checks it and passes it to NativeMethodChannel::invoke(). send() is the
 * client end and blocks with bounded waits, so it needs no event loop.
 */
#include "core/platform/shortcut_channel_server.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include "core/platform/native_method_channel.h"
#include "utils/app_paths.h"
#include "utils/logger.h"

namespace {

QByteArray shortcutReply(bool ok, const QString& error = QString()) {
    nlohmann::ordered_json reply = {{"ok", ok}};
    // The error appears only in a failure, as in {"ok":false,"error":"Malformed message"}.
    if (!ok) reply["error"] = error.toStdString();
    return QByteArray::fromStdString(reply.dump());
}

}  // namespace

ShortcutChannelServer::ShortcutChannelServer(QObject* parent) : QObject(parent), _server(new QLocalServer(this)) {
    // Takes effect only when set before listen(), which creates the socket with these rights.
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    _server->setMaxPendingConnections(4);
    connect(_server, &QLocalServer::newConnection, this, &ShortcutChannelServer::_onConnection);
}

ShortcutChannelServer::~ShortcutChannelServer() = default;

QString ShortcutChannelServer::serverNameFor(const QString& dataDir) {
    // A relative and an absolute spelling of the folder give the same name. Symbolic links are not
    // resolved, so a path through a link gives another one.
    const QString folder = QFileInfo(dataDir.isEmpty() ? AppPaths::appDataDir() : dataDir).absoluteFilePath();
    // Sixteen hex digits keep the name short whatever the folder's length, as Unix limits a socket
    // path to about a hundred bytes.
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    QString name = NativeMethodChannel::kChannelName;
    // A '/' would be taken for a folder separator in the socket's path.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name += QLatin1Char('-') + QString::fromLatin1(digest);
    // The user's runtime folder is the user's alone; the temporary folder is
    // the fallback, where the socket's own mode keeps others out.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

bool ShortcutChannelServer::listen(const QString& dataDir) {
    const QString name = serverNameFor(dataDir);
    // On Unix a leftover socket file makes listen() fail because the address is in use. The
    // removal would cut off a live instance just as well, so the caller must own the data folder.
    QLocalServer::removeServer(name);
    if (!_server->listen(name)) {
        logger::loge(QStringLiteral("The shortcut channel cannot listen: ") + _server->errorString());
        return false;
    }
    return true;
}

bool ShortcutChannelServer::isListening() const { return _server->isListening(); }

QString ShortcutChannelServer::fullServerName() const { return _server->fullServerName(); }

void ShortcutChannelServer::_onConnection() {
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _onReadable(socket); });
        // A client that says nothing is not waited for.
        QPointer<QLocalSocket> guard(socket);
        // The time runs from the connection and is not extended by arriving data, so a client that
        // sends its line piecemeal is cut off too. With the socket as context, the timer is
        // dropped when the socket is deleted.
        QTimer::singleShot(kClientTimeoutMs, socket, [guard] {
            if (guard) guard->abort();
        });
        // Bytes that arrived before the connection to readyRead was made may raise no further
        // signal.
        if (socket->bytesAvailable() > 0) _onReadable(socket);
    }
}

void ShortcutChannelServer::_onReadable(QLocalSocket* socket) {
    // One call per connection: whatever follows the first line is read and thrown away.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // An incomplete line stays in the socket's buffer for the next readyRead, unless it has
    // already outgrown the limit.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxMessageBytes) {
            logger::loge(QStringLiteral("The shortcut channel dropped an oversized message"));
            socket->abort();
        }
        return;
    }
    // Asking for one byte more than the limit lets a longer line show itself as 1025 bytes. The
    // line break counts, so at most 1023 bytes of text pass.
    const QByteArray line = socket->readLine(kMaxMessageBytes + 1);
    if (line.size() > kMaxMessageBytes) {
        logger::loge(QStringLiteral("The shortcut channel dropped an oversized message"));
        socket->abort();
        return;
    }
    // Set before answer(), because a handler that runs its own event loop could let more data in
    // and start a second call.
    socket->setProperty("answered", true);
    const QByteArray reply = answer(line.trimmed());
    socket->write(reply + '\n');
    socket->flush();
    // Unlike abort(), this lets the pending reply go out before the socket closes.
    socket->disconnectFromServer();
}

QByteArray ShortcutChannelServer::answer(const QByteArray& line) {
    // With exceptions turned off, bad JSON gives a discarded value. The presence of both keys is
    // tested before they are read, since a const object must not be indexed with a missing key.
    const nlohmann::json call = nlohmann::json::parse(line.constData(), line.constData() + line.size(), nullptr, false);
    if (call.is_discarded() || !call.is_object() || call.size() != 2 || !call.contains("method") ||
        !call.contains("argument") || !call["method"].is_string() || !call["argument"].is_string()) {
        logger::loge(QStringLiteral("The shortcut channel ignored a malformed message"));
        return shortcutReply(false, QStringLiteral("Malformed message"));
    }
    const QString method = QString::fromStdString(call["method"].get<std::string>());
    const QString argument = QString::fromStdString(call["argument"].get<std::string>());
    QString error;
    if (!NativeMethodChannel::invoke(method, argument, &error)) return shortcutReply(false, error);
    // Also the reply for an ignored action or a missing handler, as invoke() returns true for
    // both.
    return shortcutReply(true);
}

bool ShortcutChannelServer::send(const QString& method, const QString& argument, const QString& dataDir, QString* error) {
    QLocalSocket socket;
    socket.connectToServer(serverNameFor(dataDir));
    if (!socket.waitForConnected(1000)) return false;
    const nlohmann::ordered_json call = {{"method", method.toStdString()}, {"argument", argument.toStdString()}};
    socket.write(QByteArray::fromStdString(call.dump()) + '\n');
    if (!socket.waitForBytesWritten(1000)) return false;
    QByteArray reply;
    // Ends at a line break, after more than 1024 bytes, or when the wait for data fails or times
    // out; what was collected is then parsed.
    while (!reply.contains('\n') && reply.size() <= kMaxMessageBytes) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(kClientTimeoutMs)) break;
        reply += socket.readAll();
    }
    const nlohmann::json answerJson = nlohmann::json::parse(reply.trimmed().toStdString(), nullptr, false);
    if (answerJson.is_discarded() || !answerJson.is_object() || !answerJson.contains("ok")) return false;
    // A refusal still returns true, because the result only says that an instance answered; the
    // refusal shows in *error alone.
    if (error && answerJson.contains("error") && answerJson["error"].is_string())
        *error = QString::fromStdString(answerJson["error"].get<std::string>());
    return true;
}

std::optional<QString> ShortcutChannelServer::actionFromArguments(const QStringList& arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A trailing "--action" without a value is passed over. The first match wins.
        if (argument == QLatin1String("--action") && i + 1 < arguments.size()) return arguments[i + 1];
        // The prefix has 9 characters. "--action=" alone gives an empty action, which differs from
        // none.
        if (argument.startsWith(QLatin1String("--action="))) return argument.mid(9);
    }
    return std::nullopt;
}
