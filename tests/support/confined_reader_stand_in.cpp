// A stand-in import reader taken over by its file: it confines itself as
// zelto-import-reader does, then reads the path its file names (the
// server's outbox, say) and tries to make a file beside it, and answers
// what came of each as its error:
//   {"error":"read: <what came of it>; made: <what came of it>"}
// or {"error":"unconfined: <why>"} on a kernel without Landlock.
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "import_reader_confinement.h"

namespace {

std::string outcomeOf(int fd) {
    if (fd >= 0) {
        ::close(fd);
        return "done";
    }
    return std::strerror(errno);
}

void answer(const std::string& error) {
    std::string quoted;
    for (const char c : error)
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) quoted += c;
    std::printf("{\"error\":\"%s\"}", quoted.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const QString path = QString::fromLocal8Bit(argv[2]);
    QString why;
    switch (import_reader_confinement::confineTo(path, &why)) {
    case import_reader_confinement::Outcome::Confined:
        break;
    case import_reader_confinement::Outcome::Unavailable:
        answer("unconfined: " + why.toStdString());
        return 0;
    case import_reader_confinement::Outcome::Failed:
        answer("failed: " + why.toStdString());
        return 0;
    }
    // Its own file stays readable.
    QFile own(path);
    if (!own.open(QIODevice::ReadOnly)) {
        answer("its own file cannot be read");
        return 0;
    }
    const QByteArray target = own.readAll().trimmed();
    const std::string read = outcomeOf(::open(target.constData(), O_RDONLY | O_CLOEXEC));
    const QByteArray beside = QFile::encodeName(QFileInfo(QString::fromLocal8Bit(target)).absolutePath()) + "/taken.txt";
    const std::string made = outcomeOf(::open(beside.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    answer("read: " + read + "; made: " + made);
    return 0;
}
