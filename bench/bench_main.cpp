#include <benchmark/benchmark.h>

#include <QApplication>
#include <vector>

namespace {

// The usual console output, and whether a benchmark ended with an error
// (SkipWithError): such a run counts as failed, so that the test suite's run
// of every benchmark fails when one of them no longer does its work.
class ErrorCountingReporter : public benchmark::BenchmarkReporter {
public:
    explicit ErrorCountingReporter(benchmark::BenchmarkReporter* shown) : _shown(shown) {}

    bool ReportContext(const Context& context) override { return _shown->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.error_occurred) ++_errors;
        _shown->ReportRuns(runs);
    }
    void Finalize() override { _shown->Finalize(); }

    int errors() const { return _errors; }

private:
    benchmark::BenchmarkReporter* _shown;
    int _errors = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets: some benchmarks lay out and paint list views.
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ErrorCountingReporter reporter(::benchmark::CreateDefaultDisplayReporter());
    ::benchmark::RunSpecifiedBenchmarks(&reporter);
    ::benchmark::Shutdown();
    return reporter.errors() == 0 ? 0 : 1;
}
