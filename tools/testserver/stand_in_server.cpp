/*
 * Takes requests from HttpFront, lets serve() split control actions from API calls, and answers
 * the latter from a script or from a module chosen by answerApi(). Module work runs between
 * begin() and commit() of the shared ServerState, and its reply is handed to the exchange only
 * after that. Signing and modules read the time through nowMs(), so setting the clock moves both.
 * An exchange can vanish while an answer is delayed or worked out, which is why it is held in a
 * QPointer across such waits.
 */
#include "stand_in_server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include "account_module.h"
#include "config_kit_module.h"
#include "form_codec.h"
#include "json_fields.h"

namespace {

const char* const kControlPrefix = "__control/";
// Beyond this many, the oldest recorded requests are forgotten.
constexpr size_t kMaxRecorded = 10000;

// Looks at the content type only; callers test the method themselves. Parameters after ";" are
// ignored, so "application/x-www-form-urlencoded; charset=UTF-8" passes.
bool isFormPost(const ServerRequest& request) {
    return request.header(QStringLiteral("Content-Type"))
        .section(QLatin1Char(';'), 0, 0)
        .trimmed()
        .compare(QLatin1String("application/x-www-form-urlencoded"), Qt::CaseInsensitive) == 0;
}

// Only the idle time comes from the options; the other limits keep HttpFront's defaults.
HttpFront::Limits standInLimits(const ServerOptions& options) {
    HttpFront::Limits limits;
    limits.idleMs = options.idleMs;
    return limits;
}

}  // namespace

// The callbacks capture `this` and read _clockMs at each call, so a clock set later reaches
// signing and modules without passing it on. When a file cannot be opened the constructor returns
// early with no modules made: check startError() before listen().
StandInServer::StandInServer(const ServerOptions& options, QObject* parent)
    : QObject(parent),
      _options(options),
      _clockMs(options.clockMs),
      _front(standInLimits(options),
             [this](ServerRequest request, QPointer<Exchange> exchange) { handleRequest(std::move(request), exchange); },
             this),
      _signing(options.signing, options.reqidWindowMs, [this] { return nowMs(); }) {
    // The state opens first because the outbox derives its file name from the resolved path that
    // _state.file() gives.
    if (options.dataFile) {
        if (!_state.open(*options.dataFile, &_startError)) return;
        if (!_outbox.open(Outbox::fileFor(_state.file()), &_startError)) return;
    }
    // Comes after open(), which settles the database in which the modules create their tables.
    _modules = ModuleRegistry::withAllModules(_state, _options, _outbox, [this] { return nowMs(); });
}

// A set clock stands still: every call returns the same value until the clock is set again or
// reset.
qint64 StandInServer::nowMs() const { return _clockMs ? *_clockMs : QDateTime::currentMSecsSinceEpoch(); }

void StandInServer::handleRequest(ServerRequest request, QPointer<Exchange> exchange) {
    // The pointer is null once the exchange has been destroyed; there is nobody left to answer
    // then.
    if (!exchange) return;
    // Nothing a request holds ends the server: what no reader expected is
    // answered as a request the server could not read.
    try {
        serve(std::move(request), exchange);
    } catch (const std::exception&) {
        // An exchange answers once: this does nothing after an answer.
        if (exchange)
            exchange->answer(ServerReply::envelope(400, QStringLiteral("The request could not be read"), nullptr, 400));
    }
}

void StandInServer::serve(ServerRequest request, QPointer<Exchange> exchange) {
    // Fields come from the body of a form post or from the query of a GET. They are filled in
    // before the signature check, the recording and the modules see the request. Any other POST
    // keeps its raw body for a module that reads it.
    if (request.method == QLatin1String("POST") && isFormPost(request)) request.fields = FormCodec::decode(request.body);
    else if (request.method == QLatin1String("GET")) request.fields = FormCodec::decode(request.query.toUtf8());
    // Handled before the numbering, so control calls take no sequence number.
    if (request.path.startsWith(QLatin1String(kControlPrefix))) {
        if (_options.dataFile) exchange->answer(ServerReply::envelope(404, QStringLiteral("Not found"), nullptr, 404));
        else handleControl(request, exchange);
        return;
    }

    request.seq = ++_seq;
    // The outcome is only noted here and judged in answerApi(). That lets a script answer a badly
    // signed request too, and the record shows how the check went.
    request.signature = _signing.check(request);
    // Only the tests' in-memory server keeps what it was sent, and never the
    // bytes of an upload.
    if (!_options.dataFile) {
        // Makes room before adding: request 10001 pushes out the first, and the list stays at
        // 10000.
        if (_requests.size() >= kMaxRecorded) _requests.erase(_requests.begin());
        _requests.push_back(request);
        if (request.path.startsWith(QLatin1String("storage/"))) {
            // Only the recorded copy loses its bytes; `request` still carries the upload to its
            // module. The size is noted so that the record tells how much was sent.
            _requests.back().bodySize = request.body.size();
            _requests.back().body.clear();
        }
    }

    // The script is settled on arrival, not when its delay ends, so a reset during the wait does
    // not change the answer.
    const std::optional<Script> script = _scripts.take(request.path);
    if (script && script->delayMs > 0) {
        // The lambda owns copies, since serve() has returned when it runs. `this` as context
        // cancels the timer if the server is destroyed. If the client left during the delay, the
        // request does not reach its module either.
        QTimer::singleShot(script->delayMs, this, [this, script, request, exchange] {
            if (exchange) answer(script, request, exchange);
        });
        return;
    }
    answer(script, request, exchange);
}

// No script counts as Pass. A Pass script with a delay therefore gives the real answer, only
// later.
void StandInServer::answer(const std::optional<Script>& script, const ServerRequest& request, Exchange* exchange) {
    const Script::Kind kind = script ? script->kind : Script::Kind::Pass;
    switch (kind) {
    case Script::Kind::Drop: exchange->drop(); return;
    case Script::Kind::HttpStatus:
        // The body just names the status: 503 gives "HTTP 503".
        exchange->answer(
            ServerReply::raw(script->httpStatus, QByteArray("HTTP ") + QByteArray::number(script->httpStatus)));
        return;
    case Script::Kind::RawBody:
        exchange->answer(ServerReply::raw(200, script->rawBody, QByteArrayLiteral("application/json; charset=utf-8")));
        return;
    case Script::Kind::Envelope: exchange->answer(ServerReply::envelope(script->ec, script->em, script->data)); return;
    case Script::Kind::Pass: {
        // A reply with `later` set is only a promise: its work runs after the transaction of this
        // request has ended.
        const ServerReply reply = answerApi(request);
        if (reply.later) answerLater(reply.later, exchange);
        else exchange->answer(reply);
        return;
    }
    }
}

void StandInServer::answerLater(const std::shared_ptr<LaterReply>& later, Exchange* exchange) {
    // The work runs even when the client has left meanwhile.
    later->onFinish([this, target = QPointer<Exchange>(exchange)](LaterReply::Work work) {
        // The work gets a transaction of its own, because the one around the module's handle() is
        // closed by now. `true` makes a failed commit answer with an envelope.
        const ServerReply reply = runInTransaction(work, true);
        if (target) target->answer(reply);
    });
}

ServerReply StandInServer::runModule(Module& module, const ServerRequest& request) {
    // What came due for the user is booked in a transaction of its own, so
    // that a refusal of the request itself keeps it.
    const QString uid = request.field(QStringLiteral("uid")).value_or(QString());
    // Skipped for unsigned modules and for requests that name no user.
    if (module.signedApi() && !uid.isEmpty()) {
        _state.begin();
        try {
            _modules.beforeRequest(uid);
            _state.commit();
        } catch (const std::exception&) {
            // A failure here undoes only what was coming due; the request itself still runs below.
            _state.rollback();
        }
    }
    return runInTransaction([&module, &request] { return module.handle(request); }, module.signedApi());
}

// Each begin() is matched by one rollback() or commit(), whatever the work does: exceptions become
// refusals first and then take the same path as a module's own refusal.
ServerReply StandInServer::runInTransaction(const std::function<ServerReply()>& work, bool signedApi) {
    _state.begin();
    ServerReply reply;
    try {
        reply = work();
    } catch (const FieldError& error) {
        reply = ServerReply::envelope(400, error.message());
    } catch (const std::exception&) {
        // A value of a kind no reader expected (the JSON library's own
        // refusals and checks): refused like the others.
        reply = ServerReply::envelope(400, QStringLiteral("The request holds a value of the wrong kind"));
    }
    // A refusal with keepChanges goes on to the commit, so what the module wrote before refusing
    // is stored.
    if (reply.refused && !reply.keepChanges) {
        _state.rollback();
        return reply;
    }
    // The changes are already undone when commit() returns false, so the module's reply would
    // claim something that was not kept. It is replaced, as an envelope for signed calls and as
    // plain text with HTTP 500 for the others.
    if (!_state.commit()) {
        return signedApi
                   ? ServerReply::envelope(500, QStringLiteral("The server could not store the change"))
                   : ServerReply::raw(500, QByteArrayLiteral("The server could not store the change"));
    }
    return reply;
}

// The order of the checks decides which error a client sees: a badly signed request for an unknown
// path gets 403, not 404. Modules outside the signed API skip the checks for signature, form and
// token.
ServerReply StandInServer::answerApi(const ServerRequest& request) {
    Module* module = _modules.find(request.path);
    if (module && !module->signedApi()) return runModule(*module, request);
    if (request.signature != QLatin1String("ok"))
        return ServerReply::envelope(403, QStringLiteral("Invalid request signature"));
    if (request.method == QLatin1String("POST") && !isFormPost(request))
        return ServerReply::envelope(400, QStringLiteral("Form post expected"));
    // The program's server lets a user's requests in only with the token of
    // that user's last login; the client logs out on this answer.
    if (_state.persistent()) {
        const QString uid = request.field(QStringLiteral("uid")).value_or(QString());
        // Paths used before login are exempt, as no token exists for them yet. The refusal has
        // code 8888 and an "em" that is itself JSON text, with its own code 40005 inside.
        if (!uid.isEmpty() && !AccountModule::isBeforeLogin(request.path) &&
            !AccountModule::tokenAccepted(_state, uid, request.header(QStringLiteral("utoken"))))
            return ServerReply::envelope(
                8888, QStringLiteral(R"({"code":40005,"msg":"Your login has ended, please log in again"})"));
    }
    if (!module) return ServerReply::envelope(404, QStringLiteral("No handler for ") + request.path, nullptr, 404);
    // The changes of the request are stored before its answer goes out.
    return runModule(*module, request);
}

// Actions match by name and method together; a GET of "reset" ends in the last branch as an
// unknown action.
void StandInServer::handleControl(const ServerRequest& request, Exchange* exchange) {
    // Drops the 10 characters of the prefix: "__control/clock" leaves "clock".
    const QString action = request.path.mid(qsizetype(qstrlen(kControlPrefix)));
    const bool post = request.method == QLatin1String("POST");
    if (action == QLatin1String("requests") && request.method == QLatin1String("GET")) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const ServerRequest& r : _requests) list.push_back(r.toJson());
        exchange->answer(ServerReply::raw(200, QByteArray::fromStdString(list.dump()),
                                      QByteArrayLiteral("application/json; charset=utf-8")));
    } else if (action == QLatin1String("reset") && post) {
        _requests.clear();
        _scripts.clear();
        _seq = 0;
        // State, outbox and clock are put back before resetAll(), so whatever the modules write
        // then lands in an empty database, at the starting time, and is not wiped again.
        _state.clear();
        _outbox.clear();
        _clockMs = _options.clockMs;
        _modules.resetAll();
        exchange->answer(ServerReply::envelope(200, QString()));
    } else if (action == QLatin1String("script") && post) {
        const auto json = JsonFields::parse(request.body.toStdString());
        QString error;
        // Text that is not JSON and JSON that is no valid script both end without a value; `error`
        // tells the two apart.
        std::optional<Script> script = !json ? std::nullopt : Script::fromJson(*json, &error);
        if (!json) error = QStringLiteral("the script is not JSON");
        if (!script) {
            exchange->answer(ServerReply::envelope(400, error, nullptr, 400));
            return;
        }
        _scripts.add(std::move(*script));
        exchange->answer(ServerReply::envelope(200, QString()));
    } else if (action == QLatin1String("configkit") && post) {
        const auto json = JsonFields::parse(request.body.toStdString());
        if (!json || !json->is_object()) {
            exchange->answer(ServerReply::envelope(400, QStringLiteral("the document is not a JSON object"), nullptr, 400));
            return;
        }
        // No request transaction is open here, so the change is stored at once.
        ConfigKitModule::setDocument(_state, *json);
        exchange->answer(ServerReply::envelope(200, QString()));
    } else if (action == QLatin1String("outbox") && request.method == QLatin1String("GET")) {
        exchange->answer(ServerReply::raw(200, QByteArray::fromStdString(_outbox.toJson().dump()),
                                          QByteArrayLiteral("application/json; charset=utf-8")));
    } else if (action == QLatin1String("clock") && post) {
        const auto json = JsonFields::parse(request.body.toStdString());
        const auto it = json && json->is_object() ? json->find("ms") : JsonFields::Json::const_iterator();
        // The tests short-circuit: the iterator is compared with end() only when it came from this
        // object, since the JSON library refuses to compare iterators of different values.
        // Fractions such as 1.5 and numbers in quotes are turned down.
        if (!json || !json->is_object() || it == json->end() || !it->is_number_integer()) {
            exchange->answer(ServerReply::envelope(400, QStringLiteral("{\"ms\": T} expected"), nullptr, 400));
            return;
        }
        _clockMs = it->get<qint64>();
        exchange->answer(ServerReply::envelope(200, QString()));
    } else if (action == QLatin1String("shutdown") && post) {
        exchange->answer(ServerReply::envelope(200, QString()));
        // Ends once the answer is out, or after a second at the latest.
        connect(exchange, &Exchange::ended, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        // Also covers an exchange that ended inside answer(), before the connection above was
        // made.
        QTimer::singleShot(1000, qApp, &QCoreApplication::quit);
    } else {
        exchange->answer(ServerReply::envelope(404, QStringLiteral("No control action ") + action, nullptr, 404));
    }
}
