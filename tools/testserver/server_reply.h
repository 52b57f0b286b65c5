#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

struct ServerReply;

// An answer that comes later: the module's work goes on outside the event
// loop (a child process), and when it ends the module calls finish() with
// the rest of the request. The server runs that in a transaction of its
// own, as it runs a module, and answers with its reply.
class LaterReply {
public:
    using Work = std::function<ServerReply()>;
    void finish(Work work);
    // Set by the server: what finish() hands the work to.
    void onFinish(std::function<void(Work)> run);

private:
    std::function<void(Work)> _run;
    Work _work;  // finished before the server took it
};

// One answer to write back.
struct ServerReply {
    int status = 200;
    QByteArray contentType = QByteArrayLiteral("application/json; charset=utf-8");
    QByteArray body;
    // Whether the request was refused (an envelope whose "ec" is not 200, an
    // HTTP status of 400 or more): the server then stores none of its
    // changes, unless keepChanges says they must stay (a counted try).
    bool refused = false;
    bool keepChanges = false;
    // Set when the answer comes later; nothing is written now.
    std::shared_ptr<LaterReply> later;
    // Further header lines (name, value) of the services' web pages; the
    // front leaves out any whose name or value holds a line break.
    std::vector<std::pair<QByteArray, QByteArray>> headers;

    // The reply envelope {"ec", "em", "data"}; a none "em" is written as null.
    static ServerReply envelope(int ec, const std::optional<QString>& em,
                                const nlohmann::ordered_json& data = nullptr, int status = 200);
    static ServerReply answerLater(std::shared_ptr<LaterReply> later);
    static ServerReply raw(int status, const QByteArray& body,
                           const QByteArray& contentType = QByteArrayLiteral("text/plain; charset=utf-8"));
    // "303 See Other" to the address (already encoded), with a short page
    // that links it.
    static ServerReply seeOther(const QByteArray& location);
};
