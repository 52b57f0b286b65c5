#include <QString>

#include "home/home_data_provider.h"
