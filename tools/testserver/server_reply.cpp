/*
 * Builds the replies a request can end in and joins late work with whoever runs it. The factories
 * derive `refused` from the codes they are given. In LaterReply, finish() and onFinish() may come
 * in either order: the first stores its half, the second starts the work.
 */
#include "server_reply.h"

#include <utility>

ServerReply ServerReply::envelope(int ec, const std::optional<QString>& em, const nlohmann::ordered_json& data,
                                  int status) {
    nlohmann::ordered_json json;
    json["ec"] = ec;
    json["em"] = em ? nlohmann::ordered_json(em->toStdString()) : nlohmann::ordered_json(nullptr);
    json["data"] = data;
    ServerReply reply;
    reply.status = status;
    // Either code is enough: ec 500 with status 200 is refused, and so is ec 200 with status 404.
    reply.refused = ec != 200 || status >= 400;
    reply.body = QByteArray::fromStdString(json.dump());
    return reply;
}

ServerReply ServerReply::raw(int status, const QByteArray& body, const QByteArray& contentType) {
    ServerReply reply;
    reply.status = status;
    reply.body = body;
    reply.refused = status >= 400;
    reply.contentType = contentType;
    return reply;
}

ServerReply ServerReply::seeOther(const QByteArray& location) {
    // The page needs the address escaped for HTML, the header takes it unchanged. 303 is below
    // 400, so the reply is not refused.
    ServerReply reply = raw(303, QByteArrayLiteral("<!doctype html><title>Redirect</title><a href=\"") +
                                     QString::fromLatin1(location).toHtmlEscaped().toLatin1() +
                                     QByteArrayLiteral("\">Continue</a>"),
                            QByteArrayLiteral("text/html; charset=utf-8"));
    reply.headers.emplace_back(QByteArrayLiteral("Location"), location);
    return reply;
}

ServerReply ServerReply::answerLater(std::shared_ptr<LaterReply> later) {
    ServerReply reply;
    reply.later = std::move(later);
    return reply;
}

void LaterReply::finish(Work work) {
    if (_run) {
        // Taken out of the member first, so what the runner captured is freed after the call.
        const auto run = std::exchange(_run, nullptr);
        run(std::move(work));
    } else {
        _work = std::move(work);
    }
}

void LaterReply::onFinish(std::function<void(Work)> run) {
    if (_work) run(std::exchange(_work, nullptr));
    else _run = std::move(run);
}
