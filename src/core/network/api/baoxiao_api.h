#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"

// The reimbursement module ("baoxiao/..."). Make one per call.
class BaoxiaoAPI {
public:
    // "baoxiao/baoxiao": no images are sent as null; amounts maps each reimbursed bill's id (text) to
    // {"money": amount} or {"curr": currency data}; tags none when no tag
    // was chosen (sent as null); "did" only for a receiving asset above 0.
    // The data is a BaoxiaoResult or none.
    QCoro::Task<APIResult> baoxiao(const QString& userId, qint64 assetId, qint64 time, const QStringList& images,
                                   const nlohmann::ordered_json& amounts, const QString& remark,
                                   const std::optional<QStringList>& tags);
    // "baoxiao/cancelbaoxiao": idsJson is the JSON text of the bill ids; the
    // data is a QList<qint64>.
    QCoro::Task<APIResult> cancelBaoXiao(const QString& userId, const QString& idsJson);
    // "baoxiao/upgradev2": the data is 1 when the upgrade is done.
    QCoro::Task<APIResult> upgradeV2(const QString& userId);
};
