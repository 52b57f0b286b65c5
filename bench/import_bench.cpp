// Reading an import file of 10,000 rows into the preview: zelto-server reads
// the uploaded file (CSV, then xlsx) into its pack, and the client reads the
// pack and builds the preview's model. The upload itself is outside the
// timing: it is the network's part.
#include <benchmark/benchmark.h>

#include <QUrl>
#include <QUuid>
#include <memory>

#include "bean/import_pack.h"
#include "import/import_preview_presenter_impl.h"
#include "import_bench_files.h"
#include "support/test_server.h"
#include "support/test_signing.h"
#include "ui/import/import_preview_page.h"
#include "bench_size.h"

namespace {

using Json = nlohmann::ordered_json;

// Sends a signed form POST and parses the answer. The signature needs the path's two segments, so
// a path must hold a slash: "import/submitfile" is signed as "import" and "submitfile". Parsing
// runs with exceptions off, so a body that is not JSON comes back as a discarded value instead of
// throwing.
Json importBenchPost(TestServer& server, const char* path, const std::vector<std::pair<QString, QString>>& fields) {
    QByteArray body;
    for (const auto& [key, value] : fields) {
        if (!body.isEmpty()) body += '&';
        // Both sides are encoded so that an '&' or '=' inside a value cannot split the form; the
        // slash in the upload key travels as %2F.
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    const QStringList parts = QString::fromLatin1(path).split(QLatin1Char('/'));
    const auto reply = server.call("POST", QString::fromLatin1(path), body,
                                   test_signing::signedHeaders(parts[0].toUtf8(), parts[1].toUtf8()), 60000);
    return Json::parse(reply.body.toStdString(), nullptr, false);
}

// The file is uploaded once, before the loop, and each iteration submits the same key again, so
// the timing covers the server's reading, the reply and the preview model. The platform has to
// match the file's format: 1 goes with the CSV, 2 with the xlsx.
void importBenchRun(benchmark::State& state, const QByteArray& file, int platform) {
    TestServer server;
    if (!server.isRunning()) {
        state.SkipWithError("zelto-server did not start");
        return;
    }
    const Json token = importBenchPost(server, "common/uploadtoken", {{"uid", "7"}, {"dt", "3"}});
    // A fresh key for each run; the upload stores under it and the submit names it in "v".
    const QString key = QStringLiteral("importfile/") + QUuid::createUuid().toString(QUuid::Id128);
    const QByteArray auth = "UpToken " + QByteArray::fromStdString(token["data"]["v"].get<std::string>());
    server.call("POST", QStringLiteral("storage/upload?key=") + key, file,
                {{"Authorization", auth}, {"Content-Type", "application/octet-stream"}}, 60000);
    for (auto _ : state) {
        const Json reply = importBenchPost(server, "import/submitfile",
                                           {{"uid", "7"}, {"bookid", "-1"}, {"v", key},
                                            {"pt", QString::number(platform)}, {"filename", "bench"}});
        if (reply.value("ec", 0) != 200) {
            state.SkipWithError("the server refused the file");
            return;
        }
        ImportPreviewPresenterImpl presenter(ImportPack::fromJson(reply["data"]["pack"]));
        ImportPreviewModel model(presenter);
        benchmark::DoNotOptimize(model.rowCount());
        // A reading that dropped rows would look faster, so it ends the run as an error.
        if (presenter.pack()->count != kImportBenchRows) {
            state.SkipWithError("the pack lost rows");
            return;
        }
    }
    state.counters["rows"] = kImportBenchRows;
}

void BM_ImportCsvToPreview(benchmark::State& state) { importBenchRun(state, importBenchCsv(), 1); }
void BM_ImportXlsxToPreview(benchmark::State& state) { importBenchRun(state, importBenchXlsx(), 2); }

}  // namespace

BENCHMARK(BM_ImportCsvToPreview)->Unit(benchmark::kMillisecond)->Iterations(benchsize::iterations(3));
BENCHMARK(BM_ImportXlsxToPreview)->Unit(benchmark::kMillisecond)->Iterations(benchsize::iterations(3));
