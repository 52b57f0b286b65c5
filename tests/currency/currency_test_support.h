#pragma once

// A temporary home with the database and the preference store, a logged-in
// user, the base currency CNY, a fake clock, recorded toasts, events and log
// lines, and zelto-server behind ZELTO_API_HOST.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QUrl>
#include <functional>

#include <qcoro/qcorotask.h>

#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "currency/base_currency_notifier.h"
#include "currency/currency_convertor.h"
#include "database/currency_dao.h"
#include "support/logged_in_server_test.h"
#include "support/test_signing.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace currencytest {

inline const QString kCurrencyTestUser = QStringLiteral("u38");
// 1 June 2024, noon UTC.
inline constexpr qint64 kCurrencyTestNow = 1717243200000;

inline Currency currencyOf(const char* symbol, double price, int iscommon = 0, int type = 1) {
    Currency c;
    c.symbol = QString::fromLatin1(symbol);
    c.name = c.symbol + QStringLiteral(" name");
    c.sign = QStringLiteral("$");
    c.baseprice = price;
    c.iscommon = iscommon;
    c.type = type;
    return c;
}

class CurrencyServerTest : public LoggedInServerTest {
protected:
    void SetUp() override {
        LoggedInServerTest::SetUp();
        if (HasFatalFailure()) return;
        resetConversions();
        setNow(kCurrencyTestNow);
        logger::captureForTests(true);
        loginAs(kCurrencyTestUser);
        for (const char* name : {"asset.refresh_local", "bill.main_refresh_local", "currency.select_change"}) {
            const QString event = QString::fromLatin1(name);
            eventBus().addListener(event, EventBus::makeListener([this, event](const QVariant&) { events.append(event); }));
        }
    }
    void TearDown() override {
        logger::captureForTests(false);
        LoggedInServerTest::TearDown();
        resetConversions();
    }
    static void resetConversions() {
        CurrencyConvertor::resetForTests();
        baseCurrencyProvider().resetForTests();
    }

    // How many times the app asked the server for the path.
    int requestsOf(const char* path) {
        int n = 0;
        for (const auto& r : _server->requests())
            if (r.value("path", std::string()) == path) ++n;
        return n;
    }

    // Changes (or, with none, drops) a price in the server's table.
    void setServerPrice(const char* symbol, std::optional<double> price) {
        QByteArray body = "symbol=" + QByteArray(symbol);
        if (price) body += "&baseprice=" + QByteArray::number(*price, 'g', 12);
        const auto reply = _server->call("POST", QStringLiteral("currency/setprice"), body,
                                         test_signing::signedHeaders("currency", "setprice"));
        ASSERT_EQ(reply.status, 200);
        ASSERT_NE(reply.body.indexOf("\"ec\":200"), -1) << reply.body.toStdString();
    }

    static void store(const QList<Currency>& list) {
        for (const Currency& c : list) CurrencyDao().update(c);
    }
    static std::optional<Currency> stored(const QString& symbol) {
        const CurrencyDao::Ptr row = CurrencyDao().findById(symbol);
        return row ? std::optional<Currency>(*row) : std::nullopt;
    }

    // Runs the event loop until the condition holds (at most 10 s).
    static bool waitUntil(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
};

}  // namespace currencytest
