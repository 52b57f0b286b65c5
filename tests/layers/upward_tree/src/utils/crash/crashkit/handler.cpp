#include "core/network/api/client_api.h"
#include "core/config/api_configs.h"
