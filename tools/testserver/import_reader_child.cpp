#include "import_reader_child.h"

#include <cstdio>
#include <fcntl.h>
#include <new>
#include <string_view>
#include <unistd.h>

#include "import_file_reader.h"
#include "import_platforms.h"
#include "import_reader_confinement.h"
#include "import_sheet_parser.h"

namespace {

using Json = nlohmann::ordered_json;

// Whether the program runs under AddressSanitizer, whose leak check runs
// as the program ends normally.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Ends the reading once its answer is written: the system takes back the
// process's memory at once, where freeing the table's and the records'
// texts one by one would keep the server waiting for the exit. A sanitizer
// build ends as programs do, so that its leak check still sees the reading.
int answered(int code) {
    if (!kSanitized) ::_exit(code);
    return code;
}

bool writeAll(std::string_view text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + written, text.size() - written);
        if (n <= 0) return false;
        written += size_t(n);
    }
    return true;
}

int readImportChild(const QString& path, const ImportPlatformDef& platform) {
    Json answer;
    const ImportTable table = ImportFileReader::readFile(path);
    if (!table.ok()) {
        answer["error"] = table.error.toStdString();
    } else {
        const ImportParse parse = ImportSheetParser::parse(table, platform);
        if (!parse.error.isEmpty()) {
            answer["error"] = parse.error.toStdString();
        } else {
            // {"records":[...],"skipped":N}, written as the tree of it would
            // be, the records' text as it is (a copy of it would touch as
            // many fresh pages again).
            const std::string records = ImportRecord::arrayJson(parse.records);
            const bool written = writeAll("{\"records\":") && writeAll(records) &&
                                 writeAll("," + parse.leftOutJson() + "}");
            return answered(written ? 0 : 1);
        }
    }
    return answered(writeAll(answer.dump(-1, ' ', false, Json::error_handler_t::replace)) ? 0 : 1);
}

}  // namespace

int import_reader_child::run(const QStringList& arguments) {
    // zelto-import-reader --read-import FILE --platform N
    if (arguments.size() != 5 || arguments.at(1) != QLatin1String("--read-import") ||
        arguments.at(3) != QLatin1String("--platform")) {
        std::fprintf(stderr, "zelto-import-reader: --read-import FILE --platform N\n");
        return 2;
    }
    bool numbered = false;
    const ImportPlatformDef* platform = ImportPlatforms::find(arguments.at(4).toLongLong(&numbered));
    if (!numbered || !platform) {
        std::fprintf(stderr, "zelto-import-reader: no such import platform\n");
        return 2;
    }
    // The answer of a file of 10,000 bills is above a megabyte: a pipe of
    // that size takes it in one write or two instead of the twenty that its
    // usual 64 KB would need, each waiting for the server to read. (Not a
    // pipe, or one the system keeps smaller: the writes are as many as they
    // must be.)
    ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
    // From here on the reader reads its file and nothing else: a fault of a
    // parsing library taken over by a file can reach no other.
    QString why;
    switch (import_reader_confinement::confineTo(arguments.at(2), &why)) {
    case import_reader_confinement::Outcome::Confined:
        break;
    case import_reader_confinement::Outcome::Unavailable:
        std::fprintf(stderr, "zelto-import-reader: reading unconfined, as %s\n", qPrintable(why));
        break;
    case import_reader_confinement::Outcome::Failed:
        std::fprintf(stderr, "zelto-import-reader: cannot confine the reading: %s\n", qPrintable(why));
        return kUnconfinedExit;
    }
    try {
        return readImportChild(arguments.at(2), *platform);
    } catch (const std::bad_alloc&) {
        return kOutOfMemoryExit;
    }
}
