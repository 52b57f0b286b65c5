/*
 * Compares error texts with fixed prefixes, to drop them or to shorten them; both lists take the
 * overflow prefix from one place.
 */
#include "utils/crash/appcenter/app_error_white_list.h"

const QString& AppErrorWhiteList::flexOverflowPrefix() {
    static const QString prefix = QStringLiteral("A QBoxLayout overflowed by");
    return prefix;
}

const QStringList& AppErrorWhiteList::ignoredPrefixes() {
    static const QStringList prefixes = {flexOverflowPrefix(),
                                         QStringLiteral("'qtbase/src/widgets/kernel/qboxlayout.cpp'")};
    return prefixes;
}

const QStringList& AppErrorWhiteList::shortenedPrefixes() {
    static const QStringList prefixes = {flexOverflowPrefix()};
    return prefixes;
}

bool AppErrorWhiteList::shouldIgnore(const QString& text) {
    // Only the start of the text counts, and case matters.
    for (const QString& prefix : ignoredPrefixes())
        if (text.startsWith(prefix)) return true;
    return false;
}

QString AppErrorWhiteList::filterErrorMsg(const QString& text) {
    for (const QString& prefix : shortenedPrefixes())
        if (text.startsWith(prefix)) return prefix;
    return text;
}
