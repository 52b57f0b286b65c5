#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"

// The currency module ("currency/..."). Make one per call.
class CurrencyAPI {
public:
    // "currency/listv2": the data is a QList<Currency> with their rates.
    QCoro::Task<APIResult> list(const QString& userId);
};
