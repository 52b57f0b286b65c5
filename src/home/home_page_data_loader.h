#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "bean/billlist/home_page_data_list.h"
#include "bean/filter/date_filter.h"

class HomeDataProvider;

// Loads the desktop home's bills of a period into its provider. Loads are
// numbered across loaders: only the newest load publishes, so a slow earlier
// load never replaces a later one.
class HomePageDataLoader {
public:
    using Loader = std::function<QCoro::Task<std::shared_ptr<HomePageDataList>>(DateFilter)>;

    QCoro::Task<> loadData(HomeDataProvider& provider, DateFilter filter);

    // Replaces the database read (tests); empty restores it.
    static void setLoaderForTests(Loader loader);
    // Loads started in this process.
    static quint64 loadsStarted();
};
