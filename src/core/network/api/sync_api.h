#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"

class RequestSentNotice;

// The pull of the bill sync ("syncv2/pull"); its push is BillAPI::syncAll
// and its tag pull TagAPI::listAll.
class SyncApi {
public:
    // One page of the bills changed on the server since the last-change
    // times; the result's data is a SyncResultPull. sentNotice, when given,
    // is marked once the request has gone out.
    QCoro::Task<APIResult> pull(const QString& userId, qint64 bookId, const nlohmann::ordered_json& lastTimes,
                                int pageOffset, const std::optional<QString>& pageSign,
                                std::shared_ptr<RequestSentNotice> sentNotice = nullptr);
};
