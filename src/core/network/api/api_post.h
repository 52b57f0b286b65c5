#pragma once

#include <memory>

#include "core/network/common_request.h"

namespace api_support {

// Posts the request with a new parser of the type.
template <typename Parser>
QCoro::Task<APIResult> postWith(CommonRequest& request, std::optional<int> timeOutInSec = std::nullopt) {
    request.parser = std::make_shared<Parser>();
    return request.post(timeOutInSec);
}

}  // namespace api_support
