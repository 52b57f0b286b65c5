#pragma once

#include "generated/l10n/app_locale.h"

// The locale the desktop session runs in.
class SystemLocale {
public:
    virtual ~SystemLocale() = default;
    virtual AppLocale locale() const = 0;

    // The installed source, else the session's locale.
    static SystemLocale& current();
    // Not owned; nullptr restores the session's locale.
    static void install(SystemLocale* locale);

    // A platform locale name ("en_US", "zh-Hant-TW", "zh_CN.UTF-8") as a
    // locale: language, optional script, optional country. The C and POSIX
    // locales ("C", "C.UTF-8", "POSIX") are English.
    static AppLocale fromName(const QString& name);
};

class FakeSystemLocale : public SystemLocale {
public:
    explicit FakeSystemLocale(AppLocale locale = AppLocale(QStringLiteral("en"), QStringLiteral("US")))
        : _locale(std::move(locale)) {}
    AppLocale locale() const override { return _locale; }
    void setLocale(AppLocale locale) { _locale = std::move(locale); }

private:
    AppLocale _locale;
};
