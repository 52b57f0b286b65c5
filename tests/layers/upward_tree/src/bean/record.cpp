#include "utils/crash/crashkit/crash_kit_handler.h"
#include "core/config/user_api_configs.h"
#include "core/functions/functions.h"
