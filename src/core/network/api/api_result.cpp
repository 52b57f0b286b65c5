#include "core/network/api/api_result.h"
