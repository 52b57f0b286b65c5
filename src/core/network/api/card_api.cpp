/*
 * Sends the requests of the card module. A private helper fills in the module path and the user
 * id, each method adds its own value or data id, and postWith posts the request with the parser
 * given as its template argument. Its task is handed straight back, and nothing is kept between
 * calls.
 */
#include "core/network/api/card_api.h"

#include <nlohmann/json.hpp>

#include "bean/card.h"
#include "core/network/api/api_post.h"
#include "core/network/api/api_support.h"
#include "core/network/parser/empty_parser.h"

namespace {

// The action is read as Latin-1, so it must stay plain ASCII: "mycards" gives the path parts
// usercard and mycards.
CommonRequest cardRequest(const char* action, const QString& userId) {
    CommonRequest request;
    request.path(QStringLiteral("usercard"), QString::fromLatin1(action)).userId(userId);
    return request;
}

}  // namespace

QCoro::Task<APIResult> CardAPI::list(const QString& userId) {
    CommonRequest request = cardRequest("mycards", userId);
    return api_support::postWith<CardListParser>(request);
}

QCoro::Task<APIResult> CardAPI::submit(const QString& userId, const nlohmann::ordered_json& card) {
    CommonRequest request = cardRequest("submit", userId);
    request.value(api_support::jsonText(card));
    return api_support::postWith<CardParser>(request);
}

QCoro::Task<APIResult> CardAPI::remove(const QString& userId, qint64 cardId) {
    CommonRequest request = cardRequest("delete", userId);
    request.dataId(cardId);
    return api_support::postWith<CardParser>(request);
}

QCoro::Task<APIResult> CardAPI::reorder(const QString& userId, const QList<qint64>& cardIds) {
    CommonRequest request = cardRequest("reorder", userId);
    request.value(api_support::idListText(cardIds));
    return api_support::postWith<EmptyParser>(request);
}
