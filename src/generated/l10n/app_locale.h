#pragma once

#include <QString>

// A locale as the catalog sees it: a language code, an optional script code
// and a country code that may be absent (a null string) or present but empty.
struct AppLocale {
    QString languageCode;
    QString scriptCode;
    QString countryCode;

    AppLocale() = default;
    explicit AppLocale(QString language, QString country = QString(), QString script = QString())
        : languageCode(std::move(language)), scriptCode(std::move(script)), countryCode(std::move(country)) {}

    bool hasCountry() const { return !countryCode.isNull(); }
    // The full name: language, then script, then country, joined by "_".
    QString toString() const;

    bool operator==(const AppLocale& other) const = default;
};
