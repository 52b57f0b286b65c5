/*
 * Delivers the server's messages either to a file and standard error or to a bounded list in
 * memory. A successful open() chooses the file; until then send() fills the list that toJson()
 * shows. For the file, each message becomes one escaped line, and the file is opened and checked
 * anew for every message, so no descriptor is held between them.
 */
#include "outbox.h"

#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens the outbox file to append, owner-only, never through a link.
int outboxOpen(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    struct stat info {};
    // The check is made on the open descriptor, so it concerns the very file that will be written.
    // A device or a pipe is refused.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        // Set after the close, which may change errno; open() turns this value into the reason it
        // reports.
        errno = EINVAL;
        return -1;
    }
    // The mode given when opening applies to a newly created file alone, so an existing one with,
    // say, 0644 is narrowed here.
    if ((info.st_mode & 077) != 0) ::fchmod(fd, 0600);
    return fd;
}

QString outboxEscaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            // Control characters, and the separators some readers break
            // lines at.
            if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

}  // namespace

QByteArray Outbox::lineOf(const QString& to, const QString& subject, const QString& text, qint64 nowMs) {
    const QString when = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC).toString(Qt::ISODate);
    // The four texts are filled in by one call, so a "%1" inside a message is kept as it is.
    // Chained calls would replace it.
    return QStringLiteral("[%1] To %2: %3: %4\n")
        .arg(when, outboxEscaped(to), outboxEscaped(subject), outboxEscaped(text))
        .toUtf8();
}

QString Outbox::fileFor(const QString& dataFile) {
    // Only the last suffix is dropped: "my.data.db" gives "my.data-outbox.txt" in the same folder.
    const QFileInfo info(dataFile);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-outbox.txt"));
}

bool Outbox::open(const QString& file, QString* error) {
    const int fd = outboxOpen(file);
    if (fd < 0) {
        *error = QStringLiteral("cannot open the outbox %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::close(fd);
    // Remembered only after a trial opening succeeded; a failure leaves the former destination in
    // use.
    _file = file;
    return true;
}

void Outbox::send(const QString& to, const QString& subject, const QString& text, qint64 nowMs) {
    if (_file.isEmpty()) {
        _messages.push_back({nowMs, to, subject, text});
        while (_messages.size() > kKept) _messages.pop_front();
        return;
    }
    const QByteArray line = lineOf(to, subject, text, nowMs);
    std::fprintf(stderr, "zelto-server: %s", line.constData());
    std::fflush(stderr);
    const int fd = outboxOpen(_file);
    if (fd < 0) {
        std::fprintf(stderr, "zelto-server: cannot write the outbox %s\n", qPrintable(_file));
        return;
    }
    qsizetype written = 0;
    // A write may take part of the line: if 60 of 100 bytes went, the next call starts at byte 60
    // and asks for 40.
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + written, size_t(line.size() - written));
        if (n <= 0) break;
        written += n;
    }
    ::close(fd);
}

nlohmann::ordered_json Outbox::toJson() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Message& m : _messages)
        list.push_back({{"sent_ms", m.sentMs},
                        {"to", m.to.toStdString()},
                        {"subject", m.subject.toStdString()},
                        {"text", m.text.toStdString()}});
    return list;
}
