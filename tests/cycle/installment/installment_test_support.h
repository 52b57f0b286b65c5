/*
 * Runs the installment tests against one server per suite and records what the program announces.
 * The order of setup matters: the zone is set before the base suite setup, and in each test the
 * clocks are set and the user logged in before the two accounts are posted. Tests build a plan
 * with newPlan and put it on the server with serverPlan, or go through the presenter themselves.
 * Announced events collect in order in the base's list, and a plan carried by one lands in
 * detailsPlan.
 */
#pragma once

// A temporary home with the database and the preference store, a logged-in
// user, the "Europe/Berlin" zone, a fake clock shared with zelto-server
// (behind ZELTO_API_HOST), recorded toasts and the installment events, and
// the user's credit card and cash account on the server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "bean/installment.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/network/api/installment_api.h"
#include "core/network/parser/installment_submit_bean.h"
#include "database/installment_dao.h"
#include "support/logged_in_server_test.h"
#include "support/test_home.h"
#include "support/run_events_until.h"
#include "support/test_signing.h"
#include "utils/clock.h"

namespace insttest {

inline const QString kInstTestUser = QStringLiteral("u52");
inline constexpr qint64 kInstCard = 4201;
inline constexpr qint64 kInstCash = 4202;

// The fields are read as local time, so the result depends on the zone in force at the call. Used
// before the zone is set, it would follow the machine's own. The result is in seconds; the clock
// setters take milliseconds.
inline qint64 instSecs(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min)).toSecsSinceEpoch();
}

class InstallmentServerTest : public LoggedInServerTest {
protected:
    // The server works out period days in its own zone: the same as ours.
    static void SetUpTestSuite() {
        _suiteZone = std::make_unique<ScopedTimeZone>("Europe/Berlin");
        LoggedInServerTest::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        LoggedInServerTest::TearDownTestSuite();
        // Released after the base teardown, the reverse of the setup, so the zone holds for as
        // long as the base suite runs.
        _suiteZone.reset();
    }
    static inline std::unique_ptr<ScopedTimeZone> _suiteZone;

    void SetUp() override {
        LoggedInServerTest::SetUp();
        // A failed ASSERT in the base setup only leaves that function. Without this check the
        // setup would go on and post to a server that may not be there.
        if (HasFatalFailure()) return;
        setNow(instSecs(2024, 3, 15, 12) * 1000);
        loginAs(kInstTestUser);
        for (const QLatin1String name : {EventNames::assetRefreshForce, EventNames::billMainRefreshLocal,
                                         EventNames::installRefreshLoc, EventNames::installRefreshDetails}) {
            // The name is captured by value because the loop variable is gone by the time an event
            // arrives.
            eventBus().addListener(QString(name), EventBus::makeListener([this, name](const QVariant& argument) {
                                       events.append(QString(name));
                                       // Whichever of the four events carries a plan overwrites
                                       // the last one kept; events without a plan leave it alone.
                                       if (argument.canConvert<Installment>()) detailsPlan = argument.value<Installment>();
                                   }));
        }
        // The account ids are chosen here and not by the server, so tests can use the constants
        // without reading them back.
        ASSERT_EQ(post("asset/submit", {{"uid", kInstTestUser},
                                        {"v", QStringLiteral(R"({"id":%1,"name":"Card","type":2,"stype":21,"money":0})")
                                                  .arg(kInstCard)}})["ec"],
                  200);
        ASSERT_EQ(post("asset/submit", {{"uid", kInstTestUser},
                                        {"v", QStringLiteral(R"({"id":%1,"name":"Cash","type":1,"stype":11,"money":900})")
                                                  .arg(kInstCash)}})["ec"],
                  200);
    }
    // The program's clock and the server's, in ms.
    void setNow(qint64 ms) {
        LoggedInServerTest::setNow(ms);
        // Both clocks move together; otherwise the program and the server could disagree on which
        // periods are due.
        setServerClock(ms);
    }
    static Json post(const char* path, const std::vector<std::pair<QString, QString>>& fields) {
        QByteArray body;
        for (const auto& [key, value] : fields) {
            if (!body.isEmpty()) body += '&';
            // Keys and values are percent-encoded, so an & or = inside the JSON text does not
            // split the field.
            body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        // The two halves of the path are signed separately, so the path must contain a slash:
        // "asset/submit" gives "asset" and "submit".
        const QStringList parts = QString::fromLatin1(path).split(QLatin1Char('/'));
        const auto reply = _server->call("POST", QString::fromLatin1(path), body,
                                         test_signing::signedHeaders(parts[0].toUtf8(), parts[1].toUtf8()));
        // Exceptions are switched off, so a reply that is not JSON gives a discarded value instead
        // of ending the test with a throw.
        return Json::parse(reply.body.toStdString(), nullptr, false);
    }
    // A plan of the card as the wizard builds it.
    static Installment newPlan(const QString& name, qint64 start, int periods, double principal, double fee = 0) {
        // Sets only what a caller varies. The count of periods already due is not worked out here
        // as preCheck does it.
        Installment plan = Installment::newInstance();
        plan.name = name;
        plan.userid = kInstTestUser;
        plan.assetid = kInstCard;
        plan.startInSec = start;
        plan.totalCount = periods;
        plan.totalMoney = principal;
        plan.totalFee = fee;
        return plan;
    }
    // The plan saved on the server, and (with `store`) in the local table.
    Installment serverPlan(const Installment& plan, bool store = true) {
        const APIResult made = QCoro::waitFor(InstallmentAPI().submit(kInstTestUser, plan));
        EXPECT_TRUE(made.isSuccess()) << made.em.value_or(QString()).toStdString();
        const InstallmentSubmitBean* bean = made.dataAs<InstallmentSubmitBean>();
        // On failure the unsaved plan comes back, so the caller goes on while the expectation
        // above has already marked the test as failed.
        if (!bean || !bean->install) return plan;
        if (store) InstallmentDao().insertOrReplace(*bean->install);
        return *bean->install;
    }
    static void failPath(const char* path, int ec = 500) { LoggedInServerTest::failPath(path, ec, 1); }

    // A member is built before SetUp runs, so the times computed there already use this zone.
    ScopedTimeZone _zone{"Europe/Berlin"};
    std::optional<Installment> detailsPlan;
};

}  // namespace insttest
