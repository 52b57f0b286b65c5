#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QLocalServer;
class QLocalSocket;

// The desktop side of the shortcut channel. The desktop entry's actions
// start "zelto --action <action>"; when Zelto already runs on the data
// folder, that start hands the call to the running instance over a local
// socket that only the user can reach (in the user's runtime folder, named
// after the channel and the data folder) and ends.
//
// One call per connection: one line of JSON, {"method": ..., "argument":
// ...}, at most 1 KiB, answered by {"ok": true} or {"ok": false, "error":
// ...}. Only the shortcut method with one of its three actions, and the
// activation of a start without an action (which raises the window), reach
// the application; another method is answered "Not implemented" and
// anything else (an unknown action, a malformed or oversized line) is
// ignored.
class ShortcutChannelServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxMessageBytes = 1024;
    static constexpr int kClientTimeoutMs = 2000;

    explicit ShortcutChannelServer(QObject* parent = nullptr);
    ~ShortcutChannelServer() override;

    // Listens for the data folder (the application-data folder when empty).
    // Only the holder of the data folder's instance lock listens, so a socket
    // left by an ended instance is removed first. False (logged) when it
    // cannot listen; the shortcuts then stay without effect.
    bool listen(const QString& dataDir = QString());
    bool isListening() const;
    QString fullServerName() const;

    // The socket's name for a data folder.
    static QString serverNameFor(const QString& dataDir = QString());

    // Hands one call to the instance of the data folder and waits briefly
    // for its answer. True when it answered; its error, if any, goes to
    // *error.
    static bool send(const QString& method, const QString& argument, const QString& dataDir = QString(),
                     QString* error = nullptr);

    // The action of a start's arguments ("--action <action>" or
    // "--action=<action>"); none when not given.
    static std::optional<QString> actionFromArguments(const QStringList& arguments);

    // Answers one line of the protocol (without its line break).
    static QByteArray answer(const QByteArray& line);

private:
    void _onConnection();
    void _onReadable(QLocalSocket* socket);

    QLocalServer* _server;
};
