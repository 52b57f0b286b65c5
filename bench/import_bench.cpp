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
#include "support/import_fixtures.h"
#include "support/test_server.h"
#include "support/test_signing.h"
#include "ui/import/import_preview_page.h"
#include "bench_size.h"

namespace {

using Json = nlohmann::ordered_json;
const int kImportBenchRows = benchsize::count(10000);

const char* const kImportBenchCategories[][2] = {
    {"餐饮", "早餐"}, {"餐饮", "午餐"}, {"交通", "打车"}, {"购物", "日用品"}, {"宠物", "猫粮"}};

QByteArray importBenchCsv() {
    QByteArray out("\xEF\xBB\xBF"
                   "ID,时间,分类,二级分类,类型,金额,币种,账户1,账户2,备注,已报销,手续费,优惠券,记账者,账单标记,标签,账单图片,关联账单");
    for (int i = 0; i < kImportBenchRows; ++i) {
        const auto& c = kImportBenchCategories[i % 5];
        out += QStringLiteral("\r\nzt%1,2024-%2-%3 %4:15:00,%5,%6,支出,%7,CNY,现金,,note %1,,,,,,a#b,,")
                   .arg(i + 1)
                   .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                   .arg(i % 24, 2, 10, QLatin1Char('0'))
                   .arg(QString::fromUtf8(c[0]), QString::fromUtf8(c[1]))
                   .arg(double(i % 500) + 0.5)
                   .toUtf8();
    }
    return out;
}

QByteArray importBenchXlsx() {
    import_fixtures::Sheet sheet{{"时间", "类型", "金额", "分类", "二级分类", "账户", "备注"}};
    for (int i = 0; i < kImportBenchRows; ++i) {
        const auto& c = kImportBenchCategories[i % 5];
        sheet.push_back({import_fixtures::Cell(45292.0 + i % 300 + 0.5, true), "支出", import_fixtures::Cell(double(i % 500) + 0.5),
                         c[0], c[1], "现金", QStringLiteral("note %1").arg(i + 1)});
    }
    return import_fixtures::xlsxOf(sheet);
}

Json importBenchPost(TestServer& server, const char* path, const std::vector<std::pair<QString, QString>>& fields) {
    QByteArray body;
    for (const auto& [key, value] : fields) {
        if (!body.isEmpty()) body += '&';
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    const QStringList parts = QString::fromLatin1(path).split(QLatin1Char('/'));
    const auto reply = server.call("POST", QString::fromLatin1(path), body,
                                   test_signing::signedHeaders(parts[0].toUtf8(), parts[1].toUtf8()), 60000);
    return Json::parse(reply.body.toStdString(), nullptr, false);
}

void importBenchRun(benchmark::State& state, const QByteArray& file, int platform) {
    TestServer server;
    if (!server.isRunning()) {
        state.SkipWithError("zelto-server did not start");
        return;
    }
    const Json token = importBenchPost(server, "common/uploadtoken", {{"uid", "7"}, {"dt", "3"}});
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
