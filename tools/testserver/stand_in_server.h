#pragma once

#include <QAbstractHttpServer>
#include <vector>

#include "module_registry.h"
#include "request_signing.h"
#include "script_book.h"
#include "server_options.h"
#include "server_state.h"

class QTcpSocket;

// The HTTP side of the stand-in server. Every answer closes its connection.
//
// API requests (every path outside "__control/") are recorded, then:
// a script for the path answers them if there is one; otherwise a request
// whose signature fails is answered {"ec": 403, "em": "Invalid request
// signature", "data": null} (HTTP 200, like every envelope: the client reads
// the server's codes from the envelope, and this one tells a signing fault
// apart from the codes of the modules); a POST that is not a form post gets
// {"ec": 400, "em": "Form post expected"}; a path no module handles gets
// HTTP 404 with {"ec": 404, "em": "No handler for <path>"}; the rest go to
// their module.
//
// Control paths, never recorded, never signed:
//   GET  /__control/requests  the recorded requests, oldest first (JSON list
//                             of ServerRequest::toJson)
//   POST /__control/reset     forgets the requests, the scripts and the
//                             modules' state
//   POST /__control/script    adds a Script (JSON body)
//   POST /__control/shutdown  answers, then ends the process
// With --data (the server of the running program) the control paths are
// off: no other local process may read the requests, script answers, wipe
// the state or stop the server through them.
class StandInServer final : public QAbstractHttpServer {
    Q_OBJECT

public:
    explicit StandInServer(const ServerOptions& options, QObject* parent = nullptr);

    // Why the server cannot serve (its data file could not be opened);
    // empty when it can.
    const QString& startError() const { return _startError; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    ServerRequest readRequest(const QHttpServerRequest& request) const;
    void handleControl(const ServerRequest& request, QTcpSocket* socket);
    void answer(const std::optional<Script>& script, const ServerRequest& request, QTcpSocket* socket);
    ServerReply answerApi(const ServerRequest& request);
    qint64 nowMs() const;

    static void send(QTcpSocket* socket, const ServerReply& reply);

    ServerOptions _options;
    RequestSigning _signing;
    ServerState _state;
    QString _startError;
    ModuleRegistry _modules;
    ScriptBook _scripts;
    std::vector<ServerRequest> _requests;
    qint64 _seq = 0;
};
