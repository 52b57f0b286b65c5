// Cost of reading a text through the catalog, which every label pays.
#include <benchmark/benchmark.h>

#include "generated/l10n/s.h"

static void BM_CatalogLookupEnglish(benchmark::State& state) {
    S::load(AppLocale(QStringLiteral("en")));
    for (auto _ : state) benchmark::DoNotOptimize(S::current().common_cancel());
}
BENCHMARK(BM_CatalogLookupEnglish);

static void BM_CatalogLoad(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(&S::load(AppLocale(QStringLiteral("zh"), QStringLiteral("CN"))));
}
BENCHMARK(BM_CatalogLoad);
