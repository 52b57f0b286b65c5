#pragma once

// A temporary home with a logged-in user, a fake clock that the server's
// clock follows, recorded toasts and events, and zelto-server behind
// ZELTO_API_HOST; helpers that make tags and groups on the server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <functional>

#include <qcoro/qcorotask.h>

#include "account/account_manager.h"
#include "bean/tag.h"
#include "bean/tag_group.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "core/config/local_configs.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "core/functions/toast_sink.h"
#include "core/kv/kv.h"
#include "core/network/api/tag_api.h"
#include "database/tag_dao.h"
#include "database/tag_group_dao.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "support/server_host_test.h"
#include "tags/tag_manage_presenter_impl.h"
#include "tags/tag_refresh_counters.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace tagtest {

inline const QString kTagTestUser = QStringLiteral("u40");
// 1 June 2024, noon UTC.
inline constexpr qint64 kTagTestNow = 1717243200000;

// The groups with their tags as "group:tag,tag|..." (none: "-").
inline QString groupsText(const TagDao::GroupList& groups) {
    QStringList parts;
    for (const auto& g : groups) {
        QStringList names;
        if (g->tags)
            for (const Tag& t : *g->tags) names.append(t.name);
        parts.append(g->name.value_or(QStringLiteral("-")) + QLatin1Char(':') + names.join(QLatin1Char(',')));
    }
    return parts.join(QLatin1Char('|'));
}

class TagServerTest : public ServerHostTest {
protected:
    void SetUp() override {
        ServerHostTest::SetUp();
        if (HasFatalFailure()) return;
        zelto::intl::resetForTests();
        S::load(AppLocale(QStringLiteral("en")));
        qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
        resetEngine();
        setNow(kTagTestNow);
        ToastSink::install(&toasts);
        logger::captureForTests(true);
        User user;
        user.id = kTagTestUser;
        user.time = 1600000000;
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
        for (const char* name : {"bill.main_refresh_local", "asset.detail_change_single"}) {
            const QString event = QString::fromLatin1(name);
            eventBus().addListener(event, EventBus::makeListener([this, event](const QVariant& argument) {
                events.append(event + (argument.isValid() ? QStringLiteral("(arg)") : QString()));
            }));
        }
        counterIds = {refreshTagListProvider().addListener([this] { ++counters[0]; }),
                      refreshArchiveTagProvider().addListener([this] { ++counters[1]; }),
                      refreshTagsSelectProvider().addListener([this] { ++counters[2]; })};
    }
    void TearDown() override {
        refreshTagListProvider().removeListener(counterIds.value(0));
        refreshArchiveTagProvider().removeListener(counterIds.value(1));
        refreshTagsSelectProvider().removeListener(counterIds.value(2));
        ToastSink::install(nullptr);
        logger::captureForTests(false);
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
        tag_refresh::resetForTests();
        DBProvider::db().close();
    }

    // The app's clock and the server's.
    void setNow(qint64 ms) {
        _now = ms;
        zelto::clock::setForTests([this] { return _now; });
        ASSERT_EQ(_server->call("POST", QStringLiteral("__control/clock"),
                                QByteArray::fromStdString(nlohmann::ordered_json{{"ms", ms}}.dump())).status, 200);
    }

    // The requests of the path, oldest first.
    QList<nlohmann::ordered_json> requestsOf(const char* path) {
        QList<nlohmann::ordered_json> out;
        for (const auto& r : _server->requests())
            if (r.value("path", std::string()) == path) out.append(r);
        return out;
    }
    static QString formOf(const nlohmann::ordered_json& request, const char* field) {
        const auto& form = request["form"];
        if (!form.contains(field)) return QStringLiteral("<none>");
        const auto& value = form[field];
        return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
    }

    // Made on the server, as another device would.
    TagGroup serverGroup(const QString& name) {
        const APIResult result = QCoro::waitFor(TagAPI().submitGroup(kTagTestUser, std::nullopt, name));
        EXPECT_TRUE(result.isSuccess());
        const TagGroup* group = result.dataAs<TagGroup>();
        return group ? *group : TagGroup();
    }
    Tag serverTag(const std::optional<QString>& groupId, const QString& name, const std::optional<QString>& color = std::nullopt) {
        const APIResult result = QCoro::waitFor(TagAPI().submitTag(kTagTestUser, groupId, std::nullopt, name, color));
        EXPECT_TRUE(result.isSuccess());
        const Tag* tag = result.dataAs<Tag>();
        return tag ? *tag : Tag();
    }
    // The server answers the path with this result code from now on.
    void failPath(const char* path, int ec = 500) {
        ASSERT_TRUE(_server->script({{"path", path}, {"ec", ec}, {"em", "busy"}}));
    }

    // The local groups with their tags of the status, as "group:tag,tag|...".
    static QString localText(int status = -1) { return text(TagDao().listAllTags(std::nullopt, status)); }
    static QString text(const TagDao::GroupList& groups) { return groupsText(groups); }

    static bool waitUntil(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    RecordingToastSink toasts;
    QStringList events;
    int counters[3] = {0, 0, 0};
    QList<int> counterIds;
    qint64 _now = 0;
};

}  // namespace tagtest
