#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"

// The card module ("usercard/..."): the user's list of cards. Make one per
// call.
class CardAPI {
public:
    // "usercard/mycards": the data is a QList<Card>.
    QCoro::Task<APIResult> list(const QString& userId);
    // "usercard/submit": card is the card's JSON form; the data is the Card
    // or none.
    QCoro::Task<APIResult> submit(const QString& userId, const nlohmann::ordered_json& card);
    QCoro::Task<APIResult> remove(const QString& userId, qint64 cardId);
    QCoro::Task<APIResult> reorder(const QString& userId, const QList<qint64>& cardIds);
};
