#include "utils/logger.h"
#include "book/book_manager.h"
