// Reading an import file of 10,000 rows (CSV, then xlsx): the server's
// child process that reads it (started, limited, its answer taken as data)
// against the same readers run in this process, which the server no longer
// does. The ratio of the two is the cost of the boundary.
#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <nlohmann/json.hpp>

#include "bench_size.h"
#include "import_bench_files.h"
#include "import_file_reader.h"
#include "import_platforms.h"
#include "import_reader.h"

namespace {

// The file's records and their text, as the child gives them, here in
// process.
ImportReading importBenchReadInProcess(const QByteArray& file, int platform) {
    ImportReading reading;
    const ImportTable table = ImportFileReader::read(file);
    reading.parse = ImportSheetParser::parse(table, *ImportPlatforms::find(platform));
    reading.recordsText = ImportRecord::arrayJson(reading.parse.records);
    return reading;
}

ImportReading importBenchReadInChild(const QByteArray& file, int platform) {
    ImportLimits limits;
    limits.reader = QStringLiteral(ZELTO_IMPORT_READER_PATH);
    ImportReading reading;
    QEventLoop loop;
    ImportReader reader(limits);
    reader.start(file, platform, [&](ImportReading read) {
        reading = std::move(read);
        loop.quit();
    });
    loop.exec();
    return reading;
}

void importBenchRead(benchmark::State& state, const QByteArray& file, int platform,
                     ImportReading (*read)(const QByteArray&, int)) {
    for (auto _ : state) {
        const ImportReading reading = read(file, platform);
        if (reading.parse.records.size() != size_t(kImportBenchRows)) {
            state.SkipWithError(reading.parse.error.isEmpty() ? "the reading lost rows" : qPrintable(reading.parse.error));
            return;
        }
        benchmark::DoNotOptimize(reading.recordsText.size());
    }
    state.counters["rows"] = kImportBenchRows;
}

void BM_ImportReadCsvInProcess(benchmark::State& state) {
    importBenchRead(state, importBenchCsv(), 1, importBenchReadInProcess);
}
void BM_ImportReadCsvInChildProcess(benchmark::State& state) {
    importBenchRead(state, importBenchCsv(), 1, importBenchReadInChild);
}
void BM_ImportReadXlsxInProcess(benchmark::State& state) {
    importBenchRead(state, importBenchXlsx(), 2, importBenchReadInProcess);
}
void BM_ImportReadXlsxInChildProcess(benchmark::State& state) {
    importBenchRead(state, importBenchXlsx(), 2, importBenchReadInChild);
}

}  // namespace

// The child process does its reading on its own clock: timed by the wall
// clock, or the parent's idle CPU time would run them for hundreds of
// iterations.
BENCHMARK(BM_ImportReadCsvInProcess)->Unit(benchmark::kMillisecond)->MinTime(benchsize::minTime(2.0));
BENCHMARK(BM_ImportReadCsvInChildProcess)->Unit(benchmark::kMillisecond)->MinTime(benchsize::minTime(2.0))->UseRealTime();
BENCHMARK(BM_ImportReadXlsxInProcess)->Unit(benchmark::kMillisecond)->MinTime(benchsize::minTime(2.0));
BENCHMARK(BM_ImportReadXlsxInChildProcess)->Unit(benchmark::kMillisecond)->MinTime(benchsize::minTime(2.0))->UseRealTime();
