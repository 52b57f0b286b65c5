/*
 * Issues upload tokens and records each in the server state before replying, so a token is already
 * on record when the client receives it.
 */
#include "common_module.h"

#include <QRandomGenerator>

CommonModule::CommonModule(ServerState& state) : EndpointModule(state, {{"common/uploadtoken", "uid dt"}}) {}

ServerReply CommonModule::answer(const QString&, const ServerRequest& request) {
    // A missing or non-integer purpose becomes 0, which the range check below refuses.
    const qint64 purpose = intField(request, "dt").value_or(0);
    if (purpose < 1 || purpose > 3) return refuse(QStringLiteral("dt must be 1, 2 or 3"));
    // The random part is 64 bits in base 16, padded with zeros to 16 digits.
    const QString token = QStringLiteral("upload-%1-%2-%3")
                              .arg(purpose)
                              .arg(uidOf(request))
                              .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    // The storage accepts uploads with the tokens issued here.
    _state.put(QStringLiteral("common"), QString(), QStringLiteral("uploadtoken/") + token,
               Json{{"uid", uidOf(request).toStdString()}, {"dt", purpose}});
    return ok(Json{{"v", token.toStdString()}});
}
