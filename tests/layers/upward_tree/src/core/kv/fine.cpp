#include "core/encrypt/aes.h"
#include "bean/bill.h"
