#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"

// The common module ("common/..."): upload tokens of the object storage.
// Make one per call.
class CommonAPI {
public:
    // Upload purposes.
    static constexpr int kUploadBillImage = 1;
    static constexpr int kUploadCoverOrAvatar = 2;
    static constexpr int kUploadImportFile = 3;

    // "common/uploadtoken": the data is the token text; "location" is the
    // location mark (empty on the mainland).
    QCoro::Task<APIResult> getUploadToken(const QString& userId, int purpose);
};
