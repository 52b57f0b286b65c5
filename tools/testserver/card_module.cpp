/*
 * Keeps a user's cards as one list of records in the shared store and answers the list, delete,
 * reorder and submit requests on it. The requests are tried in turn, and a path that matches none
 * of the first three is handled as a submit. Order in the list lives in each card's "sort" field.
 */
#include "card_module.h"

#include <QDateTime>

CardModule::CardModule(ServerState& state)
    : EndpointModule(state, {
                                {"usercard/mycards", "uid"},
                                {"usercard/submit", "uid v"},
                                {"usercard/delete", "uid did"},
                                {"usercard/reorder", "uid v"},
                            }) {}

ServerReply CardModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    const QString module = QStringLiteral("usercard");
    const QString name = QStringLiteral("cards");
    if (path == QLatin1String("usercard/mycards")) return ok(listData(collection(module, uid, name)));
    if (path == QLatin1String("usercard/delete")) {
        // Looked up before the removal, because the reply carries the card that was removed.
        const Json card = findRecord(module, uid, name, textField(request, "did"));
        if (card.is_null()) return notFound(QStringLiteral("card"));
        removeRecord(module, uid, name, textField(request, "did"));
        return ok(card);
    }
    const auto v = jsonField(request, "v");
    if (path == QLatin1String("usercard/reorder")) {
        if (!v || !v->is_array()) return refuse(QStringLiteral("v must be a list of ids"));
        Json sorted = reordered(collection(module, uid, name), *v);
        // The position in the new order becomes the stored order, so three cards get 0, 1 and 2.
        for (size_t i = 0; i < sorted.size(); ++i) sorted[i]["sort"] = int(i);
        setCollection(module, uid, name, sorted);
        return ok();
    }
    if (!v || !v->is_object() || !v->contains("type")) return refuse(QStringLiteral("v must be a card with a type"));
    Json card = *v;
    // An edit keeps the card's creation time and place in the list; a new
    // card (id -1) gets a fresh id, is created now and goes first.
    const std::optional<qint64> id = card.contains("id") ? readJsonId(card["id"]) : std::nullopt;
    // With id -1, no id or an unreadable one this stays null, and the edit branch below is
    // skipped.
    const Json stored = id && *id > 0 ? findRecord(module, uid, name, QString::number(*id)) : Json();
    if (stored.is_object()) {
        card["createtime"] = stored.value("createtime", Json());
        card["sort"] = stored.value("sort", Json(0));
    }
    // The null test also catches an edit whose stored card had no creation time, since the branch
    // above then copied a null.
    if (!card.contains("createtime") || card["createtime"].is_null()) card["createtime"] = QDateTime::currentSecsSinceEpoch();
    if (!card.contains("sort") || card["sort"].is_null()) card["sort"] = 0;
    return ok(upsertRecord(module, uid, name, card));
}
