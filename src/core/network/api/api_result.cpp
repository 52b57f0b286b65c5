#include "core/network/api/api_result.h"

APIResult APIResult::transportFailure(const QString& message) {
    APIResult result;
    result.ec = kTransportFailure;
    result.em = message;
    return result;
}
