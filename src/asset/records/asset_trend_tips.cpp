/*
 * Picks the trend page's tip from the caller's flag and a stored acknowledgement, which stays set
 * once acknowledge() saved it.
 */
#include "asset/records/asset_trend_tips.h"

#include <QString>

#include "core/kv/kv.h"

std::optional<int> AssetTrendTips::tipKind(bool debtLoanWithoutFinishDate) {
    if (!debtLoanWithoutFinishDate || KV::getUserBool(QString::fromLatin1(kAcknowledgedKey), false)) return std::nullopt;
    return kDebtLoanNoFinishDate;
}

void AssetTrendTips::acknowledge() { KV::saveUserBool(QString::fromLatin1(kAcknowledgedKey), true); }
