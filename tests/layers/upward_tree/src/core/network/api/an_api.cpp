#include "account/account_manager.h"
