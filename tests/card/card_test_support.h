#pragma once

// A temporary home with the database and the preference store, user "u54"
// logged in, a fake clock, recorded toasts, clipboard and "card.submit"
// events, and zelto-server behind ZELTO_API_HOST.
#include <gtest/gtest.h>

#include <QStringList>

#include <qcoro/qcorotask.h>

#include "account/account_manager.h"
#include "bean/card.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "card/card_manage_presenter_impl.h"
#include "core/config/local_configs.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/toast_sink.h"
#include "core/kv/kv.h"
#include "core/network/api/card_api.h"
#include "database/card_dao.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "support/server_host_test.h"
#include "utils/clock.h"

namespace cardtest {

inline const QString kCardTestUser = QStringLiteral("u54");
// 1 June 2024, noon UTC.
inline constexpr qint64 kCardTestNow = 1717243200000;

inline Card cardOf(qint64 id, int type, const char* number, const char* bank = nullptr, int sort = 0,
                   const QString& user = kCardTestUser) {
    Card card;
    card.id = id;
    card.userid = user;
    card.type = type;
    card.cardno = QString::fromLatin1(number);
    if (bank) card.bank = QString::fromUtf8(bank);
    card.createtime = 1700000000 + id;
    card.sort = sort;
    return card;
}

class CardServerTest : public ServerHostTest {
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override {
        ServerHostTest::SetUp();
        if (HasFatalFailure()) return;
        zelto::intl::resetForTests();
        S::load(AppLocale(QStringLiteral("en")));
        qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
        resetEngine();
        setNow(kCardTestNow);
        ToastSink::install(&toasts);
        CardManagePresenterImpl::setClipboardForTests([this](const QString& text) { clipboard.append(text); });
        login();
        eventBus().addListener(QString(EventNames::cardSubmit),
                               EventBus::makeListener([this](const QVariant&) { events.append(QStringLiteral("card.submit")); }));
    }
    void TearDown() override {
        CardManagePresenterImpl::setClipboardForTests({});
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
    static void login() {
        User user;
        user.id = kCardTestUser;
        user.time = 1600000000;
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
    }

    void setNow(qint64 ms) {
        _now = ms;
        zelto::clock::setForTests([this] { return _now; });
    }

    // The requests to the path the server has seen, in order.
    QList<Json> requestsOf(const char* path) {
        QList<Json> out;
        for (const auto& r : _server->requests())
            if (r.value("path", std::string()) == path) out.append(r);
        return out;
    }
    // The server answers the path with this result code from now on.
    void failPath(const char* path, int ec = 500) {
        ASSERT_TRUE(_server->script({{"path", path}, {"ec", ec}, {"em", "busy"}}));
    }
    // Cards on the server for the user, as the submit page sends them;
    // answers the cards the server stored.
    QList<Card> serverCards(const QList<Card>& cards) {
        QList<Card> out;
        for (Card card : cards) {
            card.id = -1;
            const APIResult made = QCoro::waitFor(CardAPI().submit(kCardTestUser, card.toJson()));
            EXPECT_TRUE(made.dataAs<Card>());
            if (made.dataAs<Card>()) out.append(*made.dataAs<Card>());
        }
        return out;
    }
    static void store(const QList<Card>& cards) {
        for (const Card& card : cards) CardDao().insertOrReplace(card);
    }
    static QList<qint64> storedIds(const QString& user = kCardTestUser) {
        QList<qint64> ids;
        QueryOptions order;
        order.orderCols = {OrderByCol{QStringLiteral("sort"), true}, OrderByCol{QStringLiteral("createtime"), false}};
        for (const auto& row : CardDao().listAll({QStringLiteral("userid")}, {SqlValue(user)}, order)) ids.append(row->id);
        return ids;
    }
    static QList<qint64> idsOf(const QList<Card>& cards) {
        QList<qint64> ids;
        for (const Card& card : cards) ids.append(card.id);
        return ids;
    }

    RecordingToastSink toasts;
    QStringList clipboard;
    QStringList events;
    qint64 _now = 0;
};

}  // namespace cardtest
