#include "import_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/resource.h>

#include "bean/json_nesting.h"
#include "import_reader_child.h"

namespace {

using Json = nlohmann::ordered_json;

// Whether the reader program runs under AddressSanitizer. It is built with
// the server, so it is when this code is, or when a program built without
// the checks (a benchmark of the sanitizer build) starts that build's reader.
#if defined(__SANITIZE_ADDRESS__) || defined(ZELTO_READER_SANITIZED)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// What the server keeps of the child's complaints for its own log.
constexpr qsizetype kMaxErrorBytes = 2048;

// The reader program the server starts unless told another: the one built
// beside it.
QString defaultReaderProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zelto-import-reader");
}

}  // namespace

ImportReading ImportReader::takeAnswer(const QByteArray& answer) {
    ImportReading reading;
    const auto damaged = [&reading] {
        reading = ImportReading();
        reading.parse.error = QStringLiteral("The file could not be read: its reader gave no answer the server takes");
        return reading;
    };
    const std::string_view text(answer.constData(), size_t(answer.size()));
    if (json_nesting::nestsDeeperThan(text, 4)) return damaged();
    const Json json = Json::parse(text, nullptr, false);
    if (!json.is_object()) return damaged();
    if (const auto error = json.find("error"); error != json.end()) {
        if (!error->is_string() || error->get_ref<const std::string&>().empty()) return damaged();
        reading.parse.error = QString::fromStdString(error->get<std::string>()).left(1000);
        return reading;
    }
    const auto records = json.find("records");
    if (records == json.end() || !records->is_array() || records->empty() ||
        records->size() > size_t(ImportFileReader::kMaxRows))
        return records != json.end() && records->is_array() && records->empty() ? reading : damaged();
    try {
        reading.parse.records.reserve(records->size());
        for (const Json& record : *records) {
            if (!record.is_object()) return damaged();
            reading.parse.records.push_back(ImportRecord::fromJson(record));
        }
        // Kept as the server reads it again, nothing of the child's beside:
        // the array of the records' own JSON.
        reading.recordsText = ImportRecord::arrayJson(reading.parse.records);
        reading.parse.skipped = int(json.value("skipped", qint64(0)));
    } catch (const Json::exception&) {
        return damaged();
    }
    return reading;
}

ImportReader::ImportReader(const ImportLimits& limits, QObject* parent) : QObject(parent), _limits(limits) {
    _clock.setSingleShot(true);
    connect(&_clock, &QTimer::timeout, this, [this] {
        _stoppedFor = QStringLiteral("The file took too long to read (more than %1 s)").arg((_limits.timeMs + 999) / 1000);
        _process.kill();
    });
}

ImportReader::~ImportReader() {
    _done = nullptr;
    _process.disconnect(this);
    if (_process.state() != QProcess::NotRunning) {
        _process.kill();
        _process.waitForFinished(2000);
    }
}

void ImportReader::start(const QByteArray& bytes, int platform, Done done) {
    _done = std::move(done);
    // A private file of the server's own naming, removed with the reader.
    _file.setFileTemplate(QDir::tempPath() + QStringLiteral("/zelto-import-XXXXXX"));
    if (!_file.open() || _file.write(bytes) != bytes.size() || !_file.flush()) {
        QTimer::singleShot(0, this, [this] { fail(QStringLiteral("The server cannot read files now")); });
        return;
    }

    // The child reads hostile bytes: it gets nothing of the server's
    // environment (signing values, secrets) but what reading needs, the
    // time zone first, as times are read as local ones.
    const QProcessEnvironment server = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment;
    for (const char* name : {"PATH", "TZ", "LANG", "LC_ALL", "LC_CTYPE", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (server.contains(QLatin1String(name))) environment.insert(QLatin1String(name), server.value(QLatin1String(name)));
    // Without TZ the C library looks at the system's zone file again at
    // every local time it converts, a file system call per time read;
    // named, the same file is read once.
    if (!environment.contains(QStringLiteral("TZ"))) environment.insert(QStringLiteral("TZ"), QStringLiteral(":/etc/localtime"));
    // A fresh process touches every page of its heap for the first time;
    // huge pages make that a few hundred faults instead of thousands.
    environment.insert(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.malloc.hugetlb=1"));
    if (kAddressSanitizer) {
        // The sanitizer reserves more address space than any limit allows;
        // it watches the memory the child really uses instead.
        QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
        if (!options.isEmpty()) options += QLatin1Char(':');
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           options + QStringLiteral("hard_rss_limit_mb=%1").arg(_limits.memoryBytes / (1024 * 1024)));
    }
    _process.setProcessEnvironment(environment);
    _process.setProcessChannelMode(QProcess::SeparateChannels);
    _process.setStandardInputFile(QProcess::nullDevice());
    const rlim_t memory = rlim_t(_limits.memoryBytes);
    const rlim_t seconds = rlim_t((_limits.timeMs + 999) / 1000);
    _process.setChildProcessModifier([memory, seconds] {
        // Only what is safe between fork and exec: the child ends with the
        // server, and runs within its limits from its first instruction.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const rlimit cpu{seconds, seconds + 1};
        ::setrlimit(RLIMIT_CPU, &cpu);
        if (!kAddressSanitizer) {
            const rlimit space{memory, memory};
            ::setrlimit(RLIMIT_AS, &space);
        }
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
        ::setrlimit(RLIMIT_CORE, &none);
    });
    connect(&_process, &QProcess::readyReadStandardOutput, this, &ImportReader::onOutput);
    connect(&_process, &QProcess::readyReadStandardError, this, [this] {
        const QByteArray more = _process.readAllStandardError();
        _errors += more.left(qMax<qsizetype>(0, kMaxErrorBytes - _errors.size()));
    });
    connect(&_process, &QProcess::finished, this, &ImportReader::onFinished);
    connect(&_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        std::fprintf(stderr, "zelto-server: cannot start the import reader %s: %s\n", qPrintable(_process.program()),
                     qPrintable(_process.errorString()));
        fail(QStringLiteral("The server cannot read files now"));
    });
    const QString program = _limits.reader.isEmpty() ? defaultReaderProgram() : _limits.reader;
    _clock.start(_limits.timeMs);
    _process.start(program, {QStringLiteral("--read-import"), _file.fileName(), QStringLiteral("--platform"),
                             QString::number(platform)});
}

void ImportReader::onOutput() {
    if (!_stoppedFor.isEmpty()) {
        _process.readAllStandardOutput();
        return;
    }
    _output += _process.readAllStandardOutput();
    if (_output.size() > _limits.outputBytes()) {
        _stoppedFor = _limits.packTooLarge();
        _output.clear();
        _process.kill();
    }
}

void ImportReader::onFinished(int exitCode, QProcess::ExitStatus status) {
    _clock.stop();
    onOutput();
    const bool crashed = status == QProcess::CrashExit;
    QString why = _stoppedFor;
    if (why.isEmpty() && crashed && (exitCode == SIGXCPU || exitCode == SIGKILL))
        why = QStringLiteral("The file took too long to read (more than %1 s)").arg((_limits.timeMs + 999) / 1000);
    if (why.isEmpty() && !crashed && exitCode == import_reader_child::kOutOfMemoryExit)
        why = QStringLiteral("The file needs more memory to read than the server gives an import");
    if (why.isEmpty() && (crashed || exitCode != 0))
        why = QStringLiteral("The file could not be read: its reader stopped");
    if (!why.isEmpty()) {
        const QByteArray first = _errors.left(_errors.indexOf('\n') < 0 ? _errors.size() : _errors.indexOf('\n'));
        std::fprintf(stderr, "zelto-server: an import reader ended (%s %d): %s%s%s\n", crashed ? "signal" : "exit code",
                     exitCode, qPrintable(why), first.isEmpty() ? "" : " - ", first.constData());
        fail(why);
        return;
    }
    // The answer is read off the event loop; the reader stays until then.
    auto* watcher = new QFutureWatcher<ImportReading>(this);
    connect(watcher, &QFutureWatcher<ImportReading>::finished, this, [this, watcher] { finish(watcher->result()); });
    watcher->setFuture(QtConcurrent::run(&ImportReader::takeAnswer, std::exchange(_output, QByteArray())));
}

void ImportReader::fail(const QString& why) {
    ImportReading reading;
    reading.parse.error = why;
    finish(std::move(reading));
}

void ImportReader::finish(ImportReading reading) {
    Done done = std::exchange(_done, nullptr);
    _file.remove();
    if (done) done(std::move(reading));
}
