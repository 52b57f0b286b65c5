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

#include "account/account_manager.h"
#include "bean/installment.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "core/config/local_configs.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/toast_sink.h"
#include "core/network/api/installment_api.h"
#include "core/network/parser/installment_submit_bean.h"
#include "database/installment_dao.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "support/server_host_test.h"
#include "support/test_home.h"
#include "support/run_events_until.h"
#include "support/test_signing.h"
#include "utils/clock.h"

namespace insttest {

inline const QString kInstTestUser = QStringLiteral("u52");
inline constexpr qint64 kInstCard = 4201;
inline constexpr qint64 kInstCash = 4202;

inline qint64 instSecs(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min)).toSecsSinceEpoch();
}

class InstallmentServerTest : public ServerHostTest {
protected:
    using Json = nlohmann::ordered_json;

    // The server works out period days in its own zone: the same as ours.
    static void SetUpTestSuite() {
        _suiteZone = std::make_unique<ScopedTimeZone>("Europe/Berlin");
        ServerHostTest::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        ServerHostTest::TearDownTestSuite();
        _suiteZone.reset();
    }
    static inline std::unique_ptr<ScopedTimeZone> _suiteZone;

    void SetUp() override {
        ServerHostTest::SetUp();
        if (HasFatalFailure()) return;
        zelto::intl::resetForTests();
        S::load(AppLocale(QStringLiteral("en")));
        qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
        resetEngine();
        setNow(instSecs(2024, 3, 15, 12) * 1000);
        ToastSink::install(&toasts);
        User user;
        user.id = kInstTestUser;
        user.time = 1600000000;
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
        for (const QLatin1String name : {EventNames::assetRefreshForce, EventNames::billMainRefreshLocal,
                                         EventNames::installRefreshLoc, EventNames::installRefreshDetails}) {
            eventBus().addListener(QString(name), EventBus::makeListener([this, name](const QVariant& argument) {
                                       events.append(QString(name));
                                       if (argument.canConvert<Installment>()) detailsPlan = argument.value<Installment>();
                                   }));
        }
        ASSERT_EQ(post("asset/submit", {{"uid", kInstTestUser},
                                        {"v", QStringLiteral(R"({"id":%1,"name":"Card","type":2,"stype":21,"money":0})")
                                                  .arg(kInstCard)}})["ec"],
                  200);
        ASSERT_EQ(post("asset/submit", {{"uid", kInstTestUser},
                                        {"v", QStringLiteral(R"({"id":%1,"name":"Cash","type":1,"stype":11,"money":900})")
                                                  .arg(kInstCash)}})["ec"],
                  200);
    }
    void TearDown() override {
        ToastSink::install(nullptr);
        zelto::clock::setForTests({});
        resetEngine();
        qunsetenv("ZELTO_API_HOST");
        ServerHostTest::TearDown();
    }
    static void resetEngine() {
        AccountManager::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        LocalConfigs::resetForTests();
        EventBus::resetForTests();
        DBProvider::db().close();
    }
    // The program's clock and the server's, in ms.
    void setNow(qint64 ms) {
        _now = ms;
        zelto::clock::setForTests([this] { return _now; });
        _server->call("POST", QStringLiteral("__control/clock"), QByteArray::fromStdString(Json{{"ms", ms}}.dump()));
    }
    static Json post(const char* path, const std::vector<std::pair<QString, QString>>& fields) {
        QByteArray body;
        for (const auto& [key, value] : fields) {
            if (!body.isEmpty()) body += '&';
            body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        const QStringList parts = QString::fromLatin1(path).split(QLatin1Char('/'));
        const auto reply = _server->call("POST", QString::fromLatin1(path), body,
                                         test_signing::signedHeaders(parts[0].toUtf8(), parts[1].toUtf8()));
        return Json::parse(reply.body.toStdString(), nullptr, false);
    }
    // A plan of the card as the wizard builds it.
    static Installment newPlan(const QString& name, qint64 start, int periods, double principal, double fee = 0) {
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
        if (!bean || !bean->install) return plan;
        if (store) InstallmentDao().insertOrReplace(*bean->install);
        return *bean->install;
    }
    QList<Json> requestsOf(const char* path) {
        QList<Json> out;
        for (const auto& r : _server->requests())
            if (r.value("path", std::string()) == path) out.append(r);
        return out;
    }
    void failPath(const char* path, int ec = 500) {
        ASSERT_TRUE(_server->script({{"path", path}, {"ec", ec}, {"em", "busy"}, {"times", 1}}));
    }

    ScopedTimeZone _zone{"Europe/Berlin"};
    RecordingToastSink toasts;
    QStringList events;
    std::optional<Installment> detailsPlan;
    qint64 _now = 0;
};

}  // namespace insttest
