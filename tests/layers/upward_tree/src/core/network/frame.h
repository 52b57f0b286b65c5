#include "core/network/api/api_result.h"
#include "core/network/api/client_api.h"
