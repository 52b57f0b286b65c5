#include "import_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <array>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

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

// The answer of a reading in the very form the reader writes it
// ({"records":[{"type":..,"money":..,"time":..,"cate":"..",...}],"skipped":N,...},
// its keys in ImportRecord's order, no space), read straight into records
// without a tree of it. Whatever it takes, it reads into the values that
// the JSON reading below gives the same text; any other text (another
// order, a space, a number of another kind, an escape it does not know, a
// byte that is no UTF-8, an error, no records) it leaves to that reading.
class ReaderAnswerScan {
public:
    explicit ReaderAnswerScan(std::string_view text) : _p(text.data()), _end(text.data() + text.size()) {}

    std::optional<ImportReading> read() {
        ImportReading reading;
        if (!literal("{\"records\":[")) return std::nullopt;
        // The records' text is written as each is read, as arrayJson()
        // writes it, from the UTF-8 of the answer.
        std::string& out = reading.recordsText;
        out.reserve(size_t(_end - _p));
        out += '[';
        do {
            if (reading.parse.records.size() >= size_t(ImportFileReader::kMaxRows)) return std::nullopt;
            ImportRecord& record = reading.parse.records.emplace_back();
            if (!readRecord(record)) return std::nullopt;
            if (out.size() > 1) out += ',';
            record.appendJson(out, _utf8.data());
        } while (literal(","));
        out += ']';
        // The rows left out follow: a small object of their own.
        if (!literal("],") || _end - _p > 4096) return std::nullopt;
        const Json rest = Json::parse("{" + std::string(_p, size_t(_end - _p)), nullptr, false);
        if (!rest.is_object()) return std::nullopt;
        reading.parse.readLeftOut(rest);
        return reading;
    }

private:
    bool literal(std::string_view text) {
        if (size_t(_end - _p) < text.size() || std::memcmp(_p, text.data(), text.size()) != 0) return false;
        _p += text.size();
        return true;
    }

    bool readRecord(ImportRecord& r) {
        if (!literal("{\"type\":")) return false;
        const auto type = integer(9);
        if (!type || !literal(",\"money\":") || !decimal(r.money) || !literal(",\"time\":")) return false;
        const auto time = integer(18);
        if (!time) return false;
        r.type = int(*type);
        r.time = *time;
        const std::pair<std::string_view, QString*> texts[] = {
            {",\"cate\":", &r.category}, {",\"sub\":", &r.subCategory}, {",\"act\":", &r.account},
            {",\"act2\":", &r.targetAccount}, {",\"remark\":", &r.remark}, {",\"tags\":", &r.tags},
            {",\"no\":", &r.number}};
        for (size_t i = 0; i < std::size(texts); ++i) {
            _utf8[i] = std::string_view();
            if (literal(texts[i].first) && !text(*texts[i].second, i)) return false;
        }
        if (literal(",\"rof\":")) {
            const auto refundOf = integer(9);
            if (!refundOf || *refundOf < 0 || *refundOf >= ImportFileReader::kMaxRows) return false;
            r.refundOf = int(*refundOf);
        }
        if (literal(",\"fee\":") && !decimal(r.transfee)) return false;
        if (literal(",\"flag\":")) {
            const auto flag = integer(9);
            if (!flag) return false;
            r.flag = int(*flag);
        }
        if (literal(",\"bx\":1")) r.reimbursed = true;
        return literal("}");
    }

    // A JSON integer of at most `digits` digits, so that it is exact in
    // any of the record's integer fields.
    std::optional<qint64> integer(int digits) {
        const char* p = _p;
        const bool negative = p < _end && *p == '-';
        if (negative) ++p;
        const char* const first = p;
        qint64 value = 0;
        while (p < _end && *p >= '0' && *p <= '9' && p - first < digits) value = value * 10 + (*p++ - '0');
        if (p == first || (*first == '0' && p - first > 1)) return std::nullopt;
        if (p < _end && ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E')) return std::nullopt;
        _p = p;
        return negative ? -value : value;
    }

    // A JSON number with a fraction or an exponent, as the reader writes
    // every amount, read to the nearest double as the JSON reading does.
    bool decimal(double& value) {
        const char* p = _p;
        auto digits = [&p, this] {
            const char* const first = p;
            while (p < _end && *p >= '0' && *p <= '9') ++p;
            return p - first;
        };
        if (p < _end && *p == '-') ++p;
        const char* const whole = p;
        const auto wholeDigits = digits();
        if (wholeDigits == 0 || (*whole == '0' && wholeDigits > 1)) return false;
        bool exact = true;
        if (p < _end && *p == '.') {
            ++p;
            if (digits() == 0) return false;
            exact = false;
        }
        if (p < _end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < _end && (*p == '+' || *p == '-')) ++p;
            if (digits() == 0) return false;
            exact = false;
        }
        if (exact) return false;
        const auto [end, error] = std::from_chars(_p, p, value);
        if (error != std::errc() || end != p || !std::isfinite(value)) return false;
        _p = p;
        return true;
    }

    // A JSON string of well-formed UTF-8 and the usual escapes, its UTF-8
    // kept as the record's text `field`.
    bool text(QString& value, size_t field) {
        if (!literal("\"")) return false;
        const char* const start = _p;
        std::string& unescaped = _unescaped[field];
        unescaped.clear();
        const char* run = start;  // the first byte not yet in `unescaped`
        bool escaped = false;
        while (true) {
            if (_p == _end) return false;
            const auto c = static_cast<unsigned char>(*_p);
            if (c == '"') break;
            if (c < 0x20) return false;
            if (c == '\\') {
                unescaped.append(run, size_t(_p - run));
                escaped = true;
                if (!escape(unescaped)) return false;
                run = _p;
            } else if (c < 0x80) {
                ++_p;
            } else if (!utf8Sequence()) {
                return false;
            }
        }
        if (escaped) {
            unescaped.append(run, size_t(_p - run));
            _utf8[field] = unescaped;
        } else {
            _utf8[field] = std::string_view(start, size_t(_p - start));
        }
        value = QString::fromUtf8(_utf8[field].data(), qsizetype(_utf8[field].size()));
        ++_p;
        return true;
    }

    // One escape at the backslash, appended as its bytes: the short ones,
    // and \uXXXX of a character outside the surrogates.
    bool escape(std::string& out) {
        if (_end - _p < 2) return false;
        const char c = _p[1];
        const char* const shortOnes = "\"\\/bfnrt";
        const char* const meanings = "\"\\/\b\f\n\r\t";
        if (const char* found = c ? std::strchr(shortOnes, c) : nullptr) {
            out += meanings[found - shortOnes];
            _p += 2;
            return true;
        }
        if (c != 'u' || _end - _p < 6) return false;
        unsigned code = 0;
        for (int i = 2; i < 6; ++i) {
            const char h = _p[i];
            const int digit = h >= '0' && h <= '9' ? h - '0'
                              : h >= 'a' && h <= 'f' ? h - 'a' + 10
                              : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                     : -1;
            if (digit < 0) return false;
            code = code * 16 + unsigned(digit);
        }
        if (code >= 0xD800 && code <= 0xDFFF) return false;
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
        _p += 6;
        return true;
    }

    // One well-formed UTF-8 sequence of two to four bytes at _p.
    bool utf8Sequence() {
        const auto at = [this](int i) { return static_cast<unsigned char>(_p[i]); };
        const unsigned char lead = at(0);
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead == 0xE0) length = 3, low = 0xA0;
        else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) length = 3;
        else if (lead == 0xED) length = 3, high = 0x9F;
        else if (lead == 0xF0) length = 4, low = 0x90;
        else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
        else if (lead == 0xF4) length = 4, high = 0x8F;
        else return false;
        if (_end - _p < length || at(1) < low || at(1) > high) return false;
        for (int i = 2; i < length; ++i)
            if (at(i) < 0x80 || at(i) > 0xBF) return false;
        _p += length;
        return true;
    }

    const char* _p;
    const char* const _end;
    // The UTF-8 of the texts of the record read last, the escaped ones
    // unescaped.
    std::array<std::string_view, 7> _utf8;
    std::array<std::string, 7> _unescaped;
};

}  // namespace

ImportReading ImportReader::takeAnswer(const QByteArray& answer) {
    ImportReading reading;
    const auto damaged = [&reading] {
        reading = ImportReading();
        reading.parse.error = QStringLiteral("The file could not be read: its reader gave no answer the server takes");
        return reading;
    };
    const std::string_view text(answer.constData(), size_t(answer.size()));
    if (auto scanned = ReaderAnswerScan(text).read()) return std::move(*scanned);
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
        records->size() > size_t(ImportFileReader::kMaxRows)) {
        if (records == json.end() || !records->is_array() || !records->empty()) return damaged();
        reading.parse.readLeftOut(json);
        return reading;
    }
    try {
        reading.parse.records.reserve(records->size());
        for (const Json& record : *records) {
            if (!record.is_object()) return damaged();
            reading.parse.records.push_back(ImportRecord::fromJson(record));
        }
        // Kept as the server reads it again, nothing of the child's beside:
        // the array of the records' own JSON.
        reading.recordsText = ImportRecord::arrayJson(reading.parse.records);
        reading.parse.readLeftOut(json);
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

void ImportReader::removeLeftovers() {
    const QDir folder(QDir::tempPath());
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-3600);
    static const QRegularExpression name(QStringLiteral("^zelto-import-[A-Za-z0-9]{6}$"));
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("zelto-import-*")}, QDir::Files | QDir::Hidden)) {
        if (!name.match(file.fileName()).hasMatch() || file.ownerId() != ::getuid() || file.isSymLink()) continue;
        if (file.lastModified().toUTC() < before) QFile::remove(file.absoluteFilePath());
    }
}

void ImportReader::closeFile() {
    if (_fd >= 0) ::close(std::exchange(_fd, -1));
}

ImportReader::~ImportReader() {
    _done = nullptr;
    _process.disconnect(this);
    if (_process.state() != QProcess::NotRunning) {
        _process.kill();
        _process.waitForFinished(2000);
    }
    closeFile();
}

int ImportReader::holdFile(const QByteArray& bytes) {
    // The file goes to the child in memory: a file of no folder, which the
    // child opens through its descriptor (/proc/self/fd/N), which leaves
    // nothing behind when the server is stopped while it reads, and which
    // the child cannot change.
    int fd = ::memfd_create("zelto-import", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    qsizetype written = 0;
    while (fd >= 0 && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0) break;
        written += qsizetype(n);
    }
    if (fd < 0 || written != bytes.size() ||
        ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        std::fprintf(stderr, "zelto-server: cannot hold an import file for its reader: %s\n", std::strerror(errno));
        if (fd >= 0) ::close(std::exchange(fd, -1));
    }
    return fd;
}

void ImportReader::start(const QByteArray& bytes, int platform, Done done) {
    start(holdFile(bytes), platform, std::move(done));
}

void ImportReader::start(int heldFile, int platform, Done done) {
    _done = std::move(done);
    _fd = heldFile;
    if (_fd < 0) {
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
        // The leak check may read its suppressions file only as the process
        // ends, when the confined child can read no file but its input; the
        // child loads none of the libraries such a list names.
        QStringList leakOptions = environment.value(QStringLiteral("LSAN_OPTIONS")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        leakOptions.removeIf([](const QString& option) { return option.startsWith(QLatin1String("suppressions=")); });
        if (environment.contains(QStringLiteral("LSAN_OPTIONS")))
            environment.insert(QStringLiteral("LSAN_OPTIONS"), leakOptions.join(QLatin1Char(':')));
    }
    _process.setProcessEnvironment(environment);
    _process.setProcessChannelMode(QProcess::SeparateChannels);
    _process.setStandardInputFile(QProcess::nullDevice());
    const rlim_t memory = rlim_t(_limits.memoryBytes);
    const rlim_t seconds = rlim_t((_limits.timeMs + 999) / 1000);
    const int fd = _fd;
    _process.setChildProcessModifier([memory, seconds, fd] {
        // Only what is safe between fork and exec: the child ends with the
        // server, and runs within its limits from its first instruction.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // It keeps the file and its standard streams; no other descriptor
        // of the server's outlives the exec, whatever opened it.
        ::close_range(3, unsigned(fd) - 1, CLOSE_RANGE_CLOEXEC);
        ::close_range(unsigned(fd) + 1, ~0U, CLOSE_RANGE_CLOEXEC);
        ::fcntl(fd, F_SETFD, 0);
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
    _process.start(program, {QStringLiteral("--read-import"), QStringLiteral("/proc/self/fd/%1").arg(_fd),
                             QStringLiteral("--platform"), QString::number(platform)});
}

void ImportReader::onOutput() {
    if (!_stoppedFor.isEmpty()) {
        _process.readAllStandardOutput();
        return;
    }
    QByteArray more = _process.readAllStandardOutput();
    _outputBytes += more.size();
    if (!more.isEmpty()) _output.append(std::move(more));
    if (_outputBytes > _limits.outputBytes()) {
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
    if (why.isEmpty() && crashed && exitCode == SIGXCPU)
        why = QStringLiteral("The file took too long to read (more than %1 s)").arg((_limits.timeMs + 999) / 1000);
    else if (why.isEmpty() && crashed && exitCode == SIGKILL)
        why = QStringLiteral("The file could not be read: its reader was killed from outside the server (signal %1)")
                  .arg(exitCode);
    else if (why.isEmpty() && crashed)
        why = QStringLiteral("The file could not be read: its reader crashed (signal %1, %2)")
                  .arg(exitCode)
                  .arg(QString::fromLocal8Bit(::strsignal(exitCode)));
    if (why.isEmpty() && !crashed && exitCode == import_reader_child::kOutOfMemoryExit)
        why = QStringLiteral("The file needs more memory to read than the server gives an import");
    if (why.isEmpty() && !crashed && exitCode == import_reader_child::kUnconfinedExit)
        why = QStringLiteral("The file could not be read: its reader could not be confined to it");
    if (why.isEmpty() && exitCode != 0)
        why = QStringLiteral("The file could not be read: its reader stopped with exit code %1").arg(exitCode);
    if (!why.isEmpty()) {
        const QByteArray first = _errors.left(_errors.indexOf('\n') < 0 ? _errors.size() : _errors.indexOf('\n'));
        std::fprintf(stderr, "zelto-server: an import reader ended (%s %d): %s%s%s\n", crashed ? "signal" : "exit code",
                     exitCode, qPrintable(why), first.isEmpty() ? "" : " - ", first.constData());
        fail(why);
        return;
    }
    // The answer is read off the event loop; the reader stays until then.
    auto* watcher = new QFutureWatcher<ImportReading>(this);
    // The reading is moved out of the future, not copied: it holds every record.
    connect(watcher, &QFutureWatcher<ImportReading>::finished, this,
            [this, watcher] { finish(watcher->future().takeResult()); });
    watcher->setFuture(QtConcurrent::run(
        [chunks = std::exchange(_output, {}), size = std::exchange(_outputBytes, 0)]() mutable {
            QByteArray answer;
            answer.reserve(qsizetype(size));
            for (QByteArray& chunk : chunks) answer += std::exchange(chunk, QByteArray());
            return takeAnswer(answer);
        }));
}

void ImportReader::fail(const QString& why) {
    ImportReading reading;
    reading.parse.error = why;
    finish(std::move(reading));
}

void ImportReader::finish(ImportReading reading) {
    Done done = std::exchange(_done, nullptr);
    closeFile();
    if (done) done(std::move(reading));
}
