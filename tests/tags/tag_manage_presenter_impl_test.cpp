// Loading tags without a window: the cache first, the server's complete
// list or its "nothing changed", refusals, and the archived presenter.
#include <gtest/gtest.h>

#include "core/kv/expire_records.h"
#include "support/qt_printers.h"
#include "tag_test_support.h"

namespace {

using tagtest::TagServerTest;

// Records what the presenter tells, as "cache:<groups>" or "api:<groups>".
class TagViewRecorder : public TagManageView {
public:
    // The prefix tells the two callbacks apart, so one list shows which of them came, in what
    // order and with which groups.
    void onGetDataFromCache(const TagDao::GroupList& groups) override {
        calls.append(QStringLiteral("cache:") + tagtest::groupsText(groups));
    }
    void onGetDataFromApi(const TagDao::GroupList& groups) override {
        calls.append(QStringLiteral("api:") + tagtest::groupsText(groups));
    }
    // A callback with no groups still leaves an entry, "cache:" or "api:", which differs from no
    // callback at all.
    QStringList calls;
};

class TagManagePresenterTest : public TagServerTest {
protected:
    // -1 stands for a missing record, so it cannot be mistaken for a stored time.
    qint64 refreshRecord() { return KV::getUserInt(TagManagePresenterImpl::kRefreshKey).value_or(-1); }
    TagViewRecorder view;
};

// The last fetch time is saved on the device and sent as "lasttime"; the server answers with the
// complete list or with nothing changed. Only the first of these reaches the view as an "api:"
// call.
TEST_F(TagManagePresenterTest, LoadAutoShowsTheCacheThenAsksWithTheLastFetchTime) {
    struct Case {
        const char* name;
        bool cached;            // the local tables were filled by an earlier load
        bool changedOnServer;   // a tag changed on the server after that load
        const char* lasttime;   // what the server is sent
        const char* calls;      // what the view is told
    };
    // The cached cases load first at kTagTestNow, which is 1717243200000, and that time is what
    // the second load sends. In the last case Train is added 5 seconds later, so it is newer than
    // the time sent and the complete list comes back. Without a record 0 is sent.
    const Case cases[] = {
        {"first start: empty tables, the complete list", false, false, "0", "cache:;api:Trips:Bus|-:Tea"},
        {"nothing changed: the cache stays", true, false, "1717243200000", "cache:Trips:Bus|-:Tea"},
        {"changed since: the complete list replaces the cache", true, true, "1717243200000",
         "cache:Trips:Bus|-:Tea;api:Trips:Bus,Train|-:Tea"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(_server->reset());
        // The database is closed before its file is removed, so that the next use opens a new,
        // empty one and not the old file through an open handle.
        DBProvider::db().close();
        QFile::remove(DBProvider::getDataBaseFile());
        KV::removeUser(TagManagePresenterImpl::kRefreshKey);
        // The server's data is made a minute before the first load, so that it is clearly older
        // than the fetch time and does not count as changed.
        setNow(tagtest::kTagTestNow - 60000);
        const TagGroup trips = serverGroup(QStringLiteral("Trips"));
        serverTag(trips.id, QStringLiteral("Bus"));
        serverTag(std::nullopt, QStringLiteral("Tea"));
        setNow(tagtest::kTagTestNow);
        if (c.cached) {
            // This presenter has no view, so filling the tables leaves no entry in the recorder.
            TagManagePresenterImpl first(Tag::kStatusNormal, nullptr);
            ASSERT_TRUE(QCoro::waitFor(first.loadFromAPI(true)).has_value());
        }
        if (c.changedOnServer) {
            setNow(tagtest::kTagTestNow + 5000);
            serverTag(trips.id, QStringLiteral("Train"));
        }
        setNow(tagtest::kTagTestNow + 10000);
        // Earlier loads used the same path, so the check below is for exactly one request more.
        const int before = int(requestsOf("tag/list").size());
        TagManagePresenterImpl presenter(Tag::kStatusNormal, &view);
        view.calls.clear();
        QCoro::waitFor(presenter.loadAuto(false));
        const auto lists = requestsOf("tag/list");
        ASSERT_EQ(int(lists.size()), before + 1);
        EXPECT_EQ(formOf(lists.last(), "lasttime"), QString::fromLatin1(c.lasttime));
        // The presenter shows normal tags only, yet it asks for every status; the filter is
        // applied to what is shown, not to what is fetched.
        EXPECT_EQ(formOf(lists.last(), "status"), QStringLiteral("-1"));
        EXPECT_EQ(view.calls.join(QLatin1Char(';')), QString::fromLatin1(c.calls));
        // Every answered fetch renews the record, an empty one too.
        EXPECT_EQ(refreshRecord(), tagtest::kTagTestNow + 10000);
    }
}

// An empty complete list is a real answer and must clear the tables, unlike the "nothing changed"
// answer, which leaves them alone.
TEST_F(TagManagePresenterTest, AForcedLoadOfAnEmptyListEmptiesTheTables) {
    const TagGroup trips = serverGroup(QStringLiteral("Trips"));
    const Tag bus = serverTag(trips.id, QStringLiteral("Bus"));
    TagManagePresenterImpl presenter(Tag::kStatusNormal, &view);
    QCoro::waitFor(presenter.loadAuto(true));
    ASSERT_EQ(localText(), QStringLiteral("Trips:Bus"));
    // Another device deleted everything.
    ASSERT_TRUE(QCoro::waitFor(TagAPI().deleteTag(tagtest::kTagTestUser, bus.id)).isSuccess());
    ASSERT_TRUE(QCoro::waitFor(TagAPI().deleteGroup(tagtest::kTagTestUser, trips.id)).isSuccess());
    view.calls.clear();
    QCoro::waitFor(presenter.loadAuto(true));
    // A forced load tells the view only the server's list; there is no "cache:" entry before it.
    EXPECT_EQ(view.calls, QStringList{"api:"});
    EXPECT_EQ(localText(), QString());
    EXPECT_TRUE(TagGroupDao().listAllOfUser().isEmpty());
}

TEST_F(TagManagePresenterTest, ARefusalChangesNothing) {
    const TagGroup trips = serverGroup(QStringLiteral("Trips"));
    serverTag(trips.id, QStringLiteral("Bus"));
    TagManagePresenterImpl presenter(Tag::kStatusNormal, &view);
    QCoro::waitFor(presenter.loadAuto(true));
    const qint64 record = refreshRecord();
    // The server's list now differs from the local one, so a load that was applied in spite of the
    // refusal would show up in the tables.
    serverTag(trips.id, QStringLiteral("Train"));
    failPath("tag/list");
    // The clock moves on, so that a record renewed by mistake would differ from the one kept
    // above.
    setNow(tagtest::kTagTestNow + 1000);
    view.calls.clear();
    EXPECT_FALSE(QCoro::waitFor(presenter.loadFromAPI(true)).has_value());
    EXPECT_TRUE(view.calls.isEmpty());
    EXPECT_EQ(localText(), QStringLiteral("Trips:Bus"));
    EXPECT_EQ(refreshRecord(), record);
    EXPECT_EQ(toasts.texts.size(), 1);  // not silent
}

// Groups are kept even when none of their tags is archived, so Work appears with an empty list,
// and Bus is left out of Trips.
TEST_F(TagManagePresenterTest, TheArchivedPresenterKeepsOnlyArchivedTags) {
    const TagGroup trips = serverGroup(QStringLiteral("Trips"));
    serverTag(trips.id, QStringLiteral("Bus"));
    const Tag old = serverTag(trips.id, QStringLiteral("Ferry"));
    serverGroup(QStringLiteral("Work"));
    ASSERT_TRUE(QCoro::waitFor(TagAPI().archiveTag(tagtest::kTagTestUser, old.id)).isSuccess());
    TagManagePresenterImpl archived(Tag::kStatusArchived, &view);
    QCoro::waitFor(archived.loadFromAPI(true));
    EXPECT_EQ(view.calls, QStringList{"api:Trips:Ferry|Work:"});
    view.calls.clear();
    // The tables hold both statuses after the load, so reading them back has to apply the same
    // filter as the server's list did.
    archived.loadFromCache();
    EXPECT_EQ(view.calls, QStringList{"cache:Trips:Ferry|Work:"});
    // Both statuses are stored.
    EXPECT_EQ(localText(), QStringLiteral("Trips:Bus,Ferry|Work:"));
}

}  // namespace
