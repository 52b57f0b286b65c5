#pragma once

#include <QLocale>
#include <QString>

#include "utils/money_display_settings.h"
#include "utils/zt_money_formatter.h"

// Fixes the money separators for the lifetime of the object.
class ScopedSeparators {
public:
    ScopedSeparators(const QString& decimal, const QString& group) { ZTMoneyFormatter::setForTests(decimal, group); }
    // The separators a start-up in that locale reads.
    explicit ScopedSeparators(const QLocale& locale) {
        ZTMoneyFormatter::setForTests(QString(), QString());
        ZTMoneyFormatter::initFromNative(locale);
    }
    ~ScopedSeparators() { ZTMoneyFormatter::setForTests(QString(), QString()); }
    ScopedSeparators(const ScopedSeparators&) = delete;
    ScopedSeparators& operator=(const ScopedSeparators&) = delete;
};

// A user's display settings, installed for the lifetime of the object.
class FakeMoneyDisplaySettings final : public MoneyDisplaySettings {
public:
    FakeMoneyDisplaySettings() { MoneyDisplaySettings::install(this); }
    ~FakeMoneyDisplaySettings() override { MoneyDisplaySettings::install(nullptr); }
    FakeMoneyDisplaySettings(const FakeMoneyDisplaySettings&) = delete;
    FakeMoneyDisplaySettings& operator=(const FakeMoneyDisplaySettings&) = delete;

    bool isThousandsEnabled() const override { return thousands; }
    QString commonCurrencySign() const override { return sign; }

    bool thousands = false;
    QString sign;
};
