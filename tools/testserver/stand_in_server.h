#pragma once

#include <QHostAddress>
#include <QObject>
#include <vector>

#include "http_front.h"
#include "module_registry.h"
#include "outbox.h"
#include "request_signing.h"
#include "script_book.h"
#include "server_options.h"
#include "server_state.h"

// The HTTP side of the stand-in server, behind HttpFront (which refuses
// what is too large, too slow or not made for this server). Every answer
// closes its connection.
//
// API requests (every path outside "__control/") are recorded (in memory
// mode only, and uploads without their bytes), then:
// a script for the path answers them if there is one; otherwise a request
// whose signature fails is answered {"ec": 403, "em": "Invalid request
// signature", "data": null} (HTTP 200, like every envelope: the client reads
// the server's codes from the envelope, and this one tells a signing fault
// apart from the codes of the modules); a POST that is not a form post gets
// {"ec": 400, "em": "Form post expected"}; a path no module handles gets
// HTTP 404 with {"ec": 404, "em": "No handler for <path>"}; the rest go to
// their module. A request a module refuses (or one that holds a value of
// the wrong kind) leaves the state as it was.
//
// Control paths, never recorded, never signed:
//   GET  /__control/requests  the recorded requests, oldest first (JSON list
//                             of ServerRequest::toJson)
//   POST /__control/reset     forgets the requests, the scripts and the
//                             modules' state
//   POST /__control/script    adds a Script (JSON body)
//   POST /__control/configkit replaces the configuration document
//   GET  /__control/outbox    the messages sent to people (Outbox::toJson)
//   POST /__control/clock     {"ms": T}: the server's clock stands at T
//   POST /__control/shutdown  answers, then ends the process
// With --data (the server of the running program) the control paths are
// off: no other local process may read the requests, script answers, wipe
// the state or stop the server through them.
class StandInServer final : public QObject {
    Q_OBJECT

public:
    explicit StandInServer(const ServerOptions& options, QObject* parent = nullptr);

    // Why the server cannot serve (its data file could not be opened);
    // empty when it can.
    const QString& startError() const { return _startError; }
    // The port listened on, 0 when it cannot listen there.
    quint16 listen(const QHostAddress& address, quint16 port) { return _front.listen(address, port); }

private:
    using Exchange = HttpFront::Exchange;

    void handleRequest(ServerRequest request, QPointer<Exchange> exchange);
    void serve(ServerRequest request, QPointer<Exchange> exchange);
    void handleControl(const ServerRequest& request, Exchange* exchange);
    void answer(const std::optional<Script>& script, const ServerRequest& request, Exchange* exchange);
    ServerReply answerApi(const ServerRequest& request);
    // Runs the module on the request inside one change of the state: a
    // refused request, or one the module could not read, changes nothing.
    ServerReply runModule(Module& module, const ServerRequest& request);
    // Runs the work in one change of the state, as runModule does.
    ServerReply runInTransaction(const std::function<ServerReply()>& work, bool signedApi);
    // Answers the exchange once the module's later work has run.
    void answerLater(const std::shared_ptr<LaterReply>& later, Exchange* exchange);
    qint64 nowMs() const;

    ServerOptions _options;
    std::optional<qint64> _clockMs;
    HttpFront _front;
    Outbox _outbox;
    RequestSigning _signing;
    ServerState _state;
    QString _startError;
    ModuleRegistry _modules;
    ScriptBook _scripts;
    std::vector<ServerRequest> _requests;
    qint64 _seq = 0;
};
