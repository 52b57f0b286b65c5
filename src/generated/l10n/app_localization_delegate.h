#pragma once

#include <QList>

#include "generated/l10n/app_locale.h"

class S;
class QObject;

// What the UI's localisation host needs of the catalog: the supported locales,
// the support test and the load. It holds no state.
class AppLocalizationDelegate {
public:
    // en, zh_CN, zh_HK, zh_TW, in this order; none has a script code.
    static const QList<AppLocale>& supportedLocales();

    bool isSupported(const AppLocale& locale) const { return _isSupported(locale); }
    const S& load(const AppLocale& locale) const;
    bool shouldReload(const AppLocalizationDelegate&) const { return false; }

    // True when the language (in its current form) is one of the supported
    // languages; country and script are not compared.
    static bool _isSupported(const AppLocale& locale);

    // The supported locale the host picks for a locale: same language and
    // country; else the first of the same language; else the first of the
    // same country; else English.
    static AppLocale resolve(const AppLocale& locale);

    // Marks an object as the localisation host, so S::of finds it from any
    // object below it.
    static void installHost(QObject* host);

    // A language code in its current form ("iw" gives "he").
    static QString currentLanguageCode(const QString& code);
};
