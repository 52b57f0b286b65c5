#include "core/network/common_request.h"
