#pragma once

#include <QObject>
#include <optional>

#include "generated/l10n/app_locale.h"

// Decides the locale of the interface: the saved choice, else the system's,
// else simplified Chinese; saves a new choice. UI thread only.
class LanguageManager {
public:
    static const QString kLanguageKey;  // "app_language"
    static const QString kScriptKey;    // "app_intl_script_code"
    static const QString kCountryKey;   // "app_intl_country_code"

    // The locale to use now, from the preferences and the system; never none.
    static AppLocale loadAppLocale();
    // The current locale, loaded on first use and kept.
    static AppLocale getCurrentLocaleNoneNull();
    // Makes the locale current and saves its codes (canonical forms); a code
    // the locale lacks removes its key.
    static void setCurrentLocale(const AppLocale& locale);
    // Forgets the kept locale.
    static void resetForTests();
};

// The application-state value of the locale.
class LanguageProvider : public QObject {
    Q_OBJECT
public:
    static LanguageProvider& instance();
    static void resetForTests();

    std::optional<AppLocale> value() const { return _value; }
    // Emits changed() when the locale differs.
    void setValue(const std::optional<AppLocale>& locale);

Q_SIGNALS:
    void changed();

private:
    LanguageProvider();
    std::optional<AppLocale> _value;
};

// Loads the catalog of a locale (resolved against the supported locales) and
// makes it the default locale of date and number formatting.
void loadCatalogFor(const AppLocale& locale);
