#include "database/bill_dao.h"
