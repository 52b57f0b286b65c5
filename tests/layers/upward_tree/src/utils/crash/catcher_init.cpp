#include "utils/crash/crashkit/crash_kit_handler.h"
