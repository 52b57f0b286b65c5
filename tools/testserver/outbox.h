#pragma once

#include <QString>
#include <deque>
#include <nlohmann/json.hpp>

// Where the server's messages to people go (verification codes and the
// like): what a mail or a text message would carry to the account's owner.
//   - with a data file (the program's server): printed on the server's
//     standard error, the terminal of ./run.sh, and appended to a file
//     beside the data file that only its owner may read
//     (<data file's name>-outbox.txt)
//   - without (the tests): kept in memory, the last kKept, and listed by
//     GET /__control/outbox
// A message is never part of a reply to the request that caused it.
class Outbox {
public:
    static constexpr size_t kKept = 200;

    struct Message {
        qint64 sentMs = 0;
        QString to;
        QString subject;
        QString text;
    };

    // Writes to this file from now on (created 0600; an existing one is
    // narrowed to 0600). False, with the reason, when it cannot be opened.
    bool open(const QString& file, QString* error);
    // The outbox file that belongs to a data file.
    static QString fileFor(const QString& dataFile);

    void send(const QString& to, const QString& subject, const QString& text, qint64 nowMs);
    // The line a message takes in the file: "[time] To <to>: <subject>:
    // <text>" and a line break, each part escaped so that it holds no line
    // break nor other control character ("\\", "\\n", "\\r", "\\t",
    // "\\uXXXX"): one message is always one line.
    static QByteArray lineOf(const QString& to, const QString& subject, const QString& text, qint64 nowMs);

    // The messages kept in memory (none with a file), oldest first.
    const std::deque<Message>& messages() const { return _messages; }
    nlohmann::ordered_json toJson() const;
    void clear() { _messages.clear(); }

private:
    QString _file;
    std::deque<Message> _messages;
};
