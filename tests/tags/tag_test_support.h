/*
 * Gives the tag tests a logged-in user, a server and a way to see what the code under test did.
 * The helpers serverGroup and serverTag change the server only, so a test has to load before the
 * local tables know the result. Events and counter moves are collected by listeners that SetUp
 * registers, and formOf picks fields out of recorded requests. groupsText turns groups and tags
 * into one short text, so a whole list can be compared in one line.
 */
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

#include "bean/tag.h"
#include "bean/tag_group.h"
#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "core/network/api/tag_api.h"
#include "database/tag_dao.h"
#include "database/tag_group_dao.h"
#include "support/logged_in_server_test.h"
#include "tags/tag_manage_presenter_impl.h"
#include "tags/tag_refresh_counters.h"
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
        // The tag list is optional; a group without one gives the same text as a group with an
        // empty one, for example "Work:".
        if (g->tags)
            for (const Tag& t : *g->tags) names.append(t.name);
        parts.append(g->name.value_or(QStringLiteral("-")) + QLatin1Char(':') + names.join(QLatin1Char(',')));
    }
    return parts.join(QLatin1Char('|'));
}

class TagServerTest : public LoggedInServerTest {
protected:
    // The tag counters are shared by the whole process, so they are reset before the listeners are
    // added. The clock is set before the login and before a test makes any data.
    void SetUp() override {
        LoggedInServerTest::SetUp();
        if (HasFatalFailure()) return;
        tag_refresh::resetForTests();
        setNow(kTagTestNow);
        logger::captureForTests(true);
        loginAs(kTagTestUser);
        for (const char* name : {"bill.main_refresh_local", "asset.detail_change_single"}) {
            const QString event = QString::fromLatin1(name);
            // An argument is marked with "(arg)", so a test that expects the plain name also
            // checks that the event came without one.
            eventBus().addListener(event, EventBus::makeListener([this, event](const QVariant& argument) {
                events.append(event + (argument.isValid() ? QStringLiteral("(arg)") : QString()));
            }));
        }
        // The ids are kept in the order of the counters: 0 for the tag list, 1 for the archived
        // tags, 2 for the tag picker. TearDown relies on that order.
        counterIds = {refreshTagListProvider().addListener([this] { ++counters[0]; }),
                      refreshArchiveTagProvider().addListener([this] { ++counters[1]; }),
                      refreshTagsSelectProvider().addListener([this] { ++counters[2]; })};
    }
    // The counter listeners hold a pointer to this fixture, so they must be gone before it is.
    // value() gives 0 and does not fail if SetUp stopped before the ids were filled.
    void TearDown() override {
        refreshTagListProvider().removeListener(counterIds.value(0));
        refreshArchiveTagProvider().removeListener(counterIds.value(1));
        refreshTagsSelectProvider().removeListener(counterIds.value(2));
        logger::captureForTests(false);
        LoggedInServerTest::TearDown();
        tag_refresh::resetForTests();
    }

    // The app's clock and the server's.
    void setNow(qint64 ms) {
        LoggedInServerTest::setNow(ms);
        // Both clocks move together, because the server compares its own change times with the
        // fetch time the app sends.
        setServerClock(ms);
    }

    static QString formOf(const nlohmann::ordered_json& request, const char* field) {
        const auto& form = request["form"];
        // This check comes first because reading a missing key of a const JSON object with [] is
        // not allowed.
        if (!form.contains(field)) return QStringLiteral("<none>");
        const auto& value = form[field];
        // Text is returned without quotes and anything else as its JSON form, so the number -1
        // gives "-1".
        return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
    }

    // Made on the server, as another device would.
    TagGroup serverGroup(const QString& name) {
        const APIResult result = QCoro::waitFor(TagAPI().submitGroup(kTagTestUser, std::nullopt, name));
        // A fatal ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded and an empty group goes back to the caller.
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

    // The local groups with their tags of the status, as "group:tag,tag|...".
    static QString localText(int status = -1) { return text(TagDao().listAllTags(std::nullopt, status)); }
    static QString text(const TagDao::GroupList& groups) { return groupsText(groups); }

    // Runs the event loop until the condition holds or 10 seconds have passed. The condition is
    // asked once more at the end, so it must be one that can be asked repeatedly.
    static bool waitUntil(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    int counters[3] = {0, 0, 0};
    QList<int> counterIds;
};

}  // namespace tagtest
