/*
 * Reads a period's bills, from the database or through the test loader, and publishes them to the
 * given provider. One counter shared by all loaders decides whether a finished load may still
 * publish.
 */
#include "home/home_page_data_loader.h"

#include "home/home_data_provider.h"
#include "home/range_bill_list_presenter_impl.h"
#include "utils/logger.h"

namespace {

quint64& homeLoaderLatest() {
    static quint64 latest = 0;
    return latest;
}

HomePageDataLoader::Loader& homeLoaderOverride() {
    static HomePageDataLoader::Loader loader;
    return loader;
}

}  // namespace

void HomePageDataLoader::setLoaderForTests(Loader loader) { homeLoaderOverride() = std::move(loader); }

quint64 HomePageDataLoader::loadsStarted() { return homeLoaderLatest(); }

QCoro::Task<> HomePageDataLoader::loadData(HomeDataProvider& provider, DateFilter filter) {
    // Taken before any wait: if load 2 starts while load 1 is waiting, load 1 finds 2 here
    // afterwards and drops its result.
    const quint64 number = ++homeLoaderLatest();
    std::shared_ptr<HomePageDataList> data;
    std::optional<HomeDataSource> source;
    if (homeLoaderOverride()) data = co_await homeLoaderOverride()(filter);
    else data = loadHomePageData(filter, &source);
    if (number != homeLoaderLatest()) {
        logger::logd(QStringLiteral("主界面 丢弃旧的加载结果 %1").arg(number));
        co_return;
    }
    // A null result leaves the provider's previous list and source in place.
    if (data) provider.set(std::move(data), std::move(source));
}
