#include "import_reader_confinement.h"

#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <iconv.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "zip_library.h"

namespace {

// The kernel's interface, written out here: the system's header may be
// older than the kernel the reader runs on, and each version of the
// interface only adds to the one before.
struct RulesetAttr {
    std::uint64_t handledAccessFs;
    std::uint64_t handledAccessNet;
    std::uint64_t scoped;
};
struct PathBeneathAttr {
    std::uint64_t allowedAccess;
    std::int32_t parentFd;
} __attribute__((packed));

constexpr unsigned kCreateRulesetVersion = 1U << 0;
constexpr int kRulePathBeneath = 1;

constexpr std::uint64_t kFsReadFile = 1ULL << 2;
constexpr std::uint64_t kFsReadDir = 1ULL << 3;
// Every right on files of each version: 1 has the first thirteen, 2 adds
// REFER, 3 TRUNCATE, 5 IOCTL_DEV.
std::uint64_t fileRights(int abi) {
    std::uint64_t rights = (1ULL << 13) - 1;
    if (abi >= 2) rights |= 1ULL << 13;
    if (abi >= 3) rights |= 1ULL << 14;
    if (abi >= 5) rights |= 1ULL << 15;
    return rights;
}
constexpr std::uint64_t kNetBindTcp = 1ULL << 0;
constexpr std::uint64_t kNetConnectTcp = 1ULL << 1;
constexpr std::uint64_t kScopeAbstractUnixSocket = 1ULL << 0;
constexpr std::uint64_t kScopeSignal = 1ULL << 1;

#ifndef SYS_landlock_create_ruleset
#define SYS_landlock_create_ruleset 444
#define SYS_landlock_add_rule 445
#define SYS_landlock_restrict_self 446
#endif

long createRuleset(const RulesetAttr* attr, size_t size, unsigned flags) {
    return ::syscall(SYS_landlock_create_ruleset, attr, size, flags);
}

// Adds a rule that lets `rights` of what `path` names (a file, or a folder
// and what is below it); false, with errno, when the kernel refuses it.
bool allow(int ruleset, const char* path, std::uint64_t rights, bool folder) {
    const int fd = ::open(path, O_PATH | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return false;
    const PathBeneathAttr rule{rights, fd};
    const bool added = ::syscall(SYS_landlock_add_rule, ruleset, kRulePathBeneath, &rule, 0) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return added;
}

// The folder of the C library's character set converters, which libfreexl
// loads (through iconv) for the texts of an xls workbook: beside the C
// library itself. Empty when there is none.
QByteArray converterFolder() {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&::iconv_open), &info) || !info.dli_fname) return QByteArray();
    char* real = ::realpath(info.dli_fname, nullptr);
    if (!real) return QByteArray();
    QByteArray folder(real);
    std::free(real);
    folder = folder.left(folder.lastIndexOf('/')) + "/gconv";
    return ::access(folder.constData(), R_OK | X_OK) == 0 ? folder : QByteArray();
}

enum class FileKind { Text, Xlsx, Xls };

FileKind kindOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return FileKind::Text;
    const QByteArray start = file.read(8);
    if (start.startsWith(QByteArrayLiteral("PK\x03\x04"))) return FileKind::Xlsx;
    if (start == QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return FileKind::Xls;
    return FileKind::Text;
}

// What reading needs from the file system is had before the door closes:
// the time zone (times are read as local ones), the GB18030 tables of the
// text decoder and, for an xlsx file, libzip.
void loadWhatReadingNeeds(FileKind kind) {
    ::tzset();
    const time_t now = ::time(nullptr);
    tm local{};
    ::localtime_r(&now, &local);
    QStringDecoder gb("GB18030", QStringDecoder::Flag::Stateless);
    if (gb.isValid()) static_cast<void>(QString(gb.decode(QByteArrayLiteral("\xD6\xD0"))));
    if (kind == FileKind::Xlsx) static_cast<void>(ZipLibrary::get());
}

}  // namespace

import_reader_confinement::Outcome import_reader_confinement::confineTo(const QString& path, QString* why) {
    const auto failed = [why](const QString& what) {
        if (why) *why = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return Outcome::Failed;
    };
    const long abi = createRuleset(nullptr, 0, kCreateRulesetVersion);
    if (abi < 1) {
        // No such call (an older kernel), turned off (EOPNOTSUPP) or refused
        // by a filter around the process (a container's, EPERM): no
        // Landlock to be had here.
        if (why) *why = QStringLiteral("the kernel has no Landlock: ") + QString::fromLocal8Bit(std::strerror(errno));
        return Outcome::Unavailable;
    }
    const FileKind kind = kindOf(path);
    loadWhatReadingNeeds(kind);

    RulesetAttr attr{fileRights(int(abi)), 0, 0};
    size_t size = sizeof(attr.handledAccessFs);
    if (abi >= 4) {
        attr.handledAccessNet = kNetBindTcp | kNetConnectTcp;
        size = offsetof(RulesetAttr, scoped);
    }
    if (abi >= 6) {
        attr.scoped = kScopeAbstractUnixSocket | kScopeSignal;
        size = sizeof(attr);
    }
    const int ruleset = int(createRuleset(&attr, size, 0));
    if (ruleset < 0) return failed(QStringLiteral("no Landlock rule set"));
    const QByteArray file = QFile::encodeName(path);
    // A file the server passed in memory (/proc/self/fd/N of a memfd) is no
    // file of any folder and takes no rule: it stays readable all the same.
    if (!allow(ruleset, file.constData(), kFsReadFile, false) && errno != EBADFD) {
        const Outcome outcome = failed(QStringLiteral("no rule for the file"));
        ::close(ruleset);
        return outcome;
    }
    // An xls workbook's texts go through the system's converters, which
    // are loaded as they are needed: their folder may be read.
    if (kind == FileKind::Xls) {
        const QByteArray converters = converterFolder();
        if (!converters.isEmpty() && !allow(ruleset, converters.constData(), kFsReadFile | kFsReadDir, true)) {
            const Outcome outcome = failed(QStringLiteral("no rule for the converters"));
            ::close(ruleset);
            return outcome;
        }
    }
    // The process's own entries only: /proc/self is the folder of this
    // process, not of any other.
    if (!allow(ruleset, "/proc/self", kFsReadFile | kFsReadDir, true)) {
        const Outcome outcome = failed(QStringLiteral("no rule for /proc/self"));
        ::close(ruleset);
        return outcome;
    }
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) {
        const Outcome outcome = failed(QStringLiteral("the rule set could not be applied"));
        ::close(ruleset);
        return outcome;
    }
    ::close(ruleset);
    return Outcome::Confined;
}
