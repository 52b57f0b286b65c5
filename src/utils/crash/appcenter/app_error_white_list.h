#pragma once

#include <QString>
#include <QStringList>

// Errors that are not worth a crash report: the layout's overflow message
// and its layout assertions. The overflow message is also cut down to its
// prefix, so that its varying numbers do not make every report unique.
class AppErrorWhiteList {
public:
    // The opening of the layout's overflow message.
    static const QString& flexOverflowPrefix();
    // Texts that start with one of these are dropped.
    static const QStringList& ignoredPrefixes();
    // Texts that start with one of these are replaced by the prefix alone.
    static const QStringList& shortenedPrefixes();

    static bool shouldIgnore(const QString& text);
    static QString filterErrorMsg(const QString& text);
};
