/*
 * Turns the server's import options into the byte, millisecond and path limits of ImportLimits,
 * and words the refusal of a pack over its limit. addOptions must run before the parser parses,
 * since read asks it for the same names.
 */
#include "import_limits.h"

#include <QCommandLineParser>

namespace {

// Reads the option into `value` when it is set; false, with the reason,
// for a value outside low..high.
bool importLimitNumber(const QCommandLineParser& parser, const QString& name, qint64 low, qint64 high, qint64& value,
                       QString* error) {
    // An option not given succeeds and leaves the caller's present limit in place.
    if (!parser.isSet(name)) return true;
    bool ok = false;
    const qint64 given = parser.value(name).toLongLong(&ok);
    if (!ok || given < low || given > high) {
        *error = QStringLiteral("--%1 needs a number from %2 to %3").arg(name).arg(low).arg(high);
        return false;
    }
    value = given;
    return true;
}

}  // namespace

QString ImportLimits::packTooLarge() const {
    return QStringLiteral("The file's bills take more than the %1 KB the server keeps for one import").arg(packBytes / 1024);
}

void ImportLimits::addOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {QStringLiteral("import-memory-mb"), QStringLiteral("Memory of the import reader."), QStringLiteral("N")},
        {QStringLiteral("import-time-ms"), QStringLiteral("Time of the import reader."), QStringLiteral("N")},
        {QStringLiteral("import-pack-kb"), QStringLiteral("What one import's bills may take."), QStringLiteral("N")},
        {QStringLiteral("import-reader"), QStringLiteral("Program that reads import files."), QStringLiteral("PATH")},
    });
}

bool ImportLimits::read(const QCommandLineParser& parser, ImportLimits& limits, QString* error) {
    // Limits go into the options' units first, so one not given comes back unchanged: 1073741824
    // bytes become 1024 MB and return as 1073741824.
    qint64 memoryMb = limits.memoryBytes / (1024 * 1024);
    qint64 timeMs = limits.timeMs;
    qint64 packKb = limits.packBytes / 1024;
    // The first bad number stops the chain, before any limit is changed.
    if (!importLimitNumber(parser, QStringLiteral("import-memory-mb"), 16, 65536, memoryMb, error) ||
        !importLimitNumber(parser, QStringLiteral("import-time-ms"), 1, 600000, timeMs, error) ||
        !importLimitNumber(parser, QStringLiteral("import-pack-kb"), 1, 1024 * 1024, packKb, error))
        return false;
    limits.memoryBytes = memoryMb * 1024 * 1024;
    // At most 600000 when given, so the cast to int loses nothing.
    limits.timeMs = int(timeMs);
    limits.packBytes = packKb * 1024;
    if (parser.isSet(QStringLiteral("import-reader"))) {
        limits.reader = parser.value(QStringLiteral("import-reader"));
        // An empty path fails after the limits were written, so after false the caller must not
        // use them.
        if (limits.reader.isEmpty()) {
            *error = QStringLiteral("--import-reader needs a program");
            return false;
        }
    }
    return true;
}
