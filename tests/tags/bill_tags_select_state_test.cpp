// The bill tag picker without a window: at most eight tags, the hourly
// refresh, the search and the quick add.
#include <gtest/gtest.h>

#include "core/kv/expire_records.h"
#include "support/qt_printers.h"
#include "tag_test_support.h"
#include "tags/bill_tags_select_state.h"

namespace {

using tagtest::TagServerTest;

// Nine tags, T1 to T9, in one group: one more than a bill may have. tags[0] is T1 and tags[8] is
// T9.
class BillTagsSelectStateTest : public TagServerTest {
protected:
    void SetUp() override {
        TagServerTest::SetUp();
        // A fatal assertion in the base only leaves the base's SetUp, so it is checked here before
        // the server is used.
        if (HasFatalFailure()) return;
        trips = serverGroup(QStringLiteral("Trips"));
        for (int i = 1; i <= 9; ++i) tags.append(serverTag(trips.id, QStringLiteral("T%1").arg(i)));
    }
    TagGroup trips;
    QList<Tag> tags;
};

TEST_F(BillTagsSelectStateTest, TheNinthTagIsRefusedAndTheEightKept) {
    BillTagsSelectState state;
    QList<QList<Tag>> published;
    state.setOnSelect([&](const QList<Tag>& selection) { published.append(selection); });
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(state.toggle(tags[i]));
    EXPECT_EQ(published.size(), 8);
    EXPECT_FALSE(state.toggle(tags[8]));
    EXPECT_EQ(toasts.texts, QStringList{"A single bill can have up to 8 tags."});
    EXPECT_EQ(state.selection().size(), 8);
    // The refused toggle published nothing: still one entry for each of the eight accepted ones.
    EXPECT_EQ(published.size(), 8);
    // Removing one allows another.
    EXPECT_TRUE(state.toggle(tags[0]));
    EXPECT_TRUE(state.toggle(tags[8]));
    EXPECT_EQ(published.last().size(), 8);
    // T1 went and T9 came, so the count is eight again, with the newest choice last.
    EXPECT_EQ(published.last().last().id, tags[8].id);
}

TEST_F(BillTagsSelectStateTest, TheServerIsAskedAtMostHourlyWhileGroupsAreStored) {
    struct Case {
        const char* name;
        bool stored;
        // How far the clock moves on between the setup of the case and the load under test.
        std::optional<qint64> fetchedAgo;
        int fetches;
    };
    // The two last rows pin the limit: at exactly 3600000 ms the stored groups still serve, and
    // one millisecond more brings a request.
    const Case cases[] = {
        {"nothing stored: at once, whatever the record", false, 60000, 1},
        {"stored, fetched a minute ago", true, 60000, 0},
        {"stored, fetched exactly an hour ago", true, 3600000, 0},
        {"stored, fetched over an hour ago", true, 3600001, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The database is closed before its file is removed, and the refresh record goes too, so
        // no case inherits groups or a fetch time from the one before.
        DBProvider::db().close();
        QFile::remove(DBProvider::getDataBaseFile());
        KV::removeUser(TagManagePresenterImpl::kRefreshKey);
        setNow(tagtest::kTagTestNow);
        if (c.stored) {
            // Nothing here writes the refresh record by hand, so the stored cases depend on this
            // load to leave both the groups and the record.
            TagManagePresenterImpl loader(-1, nullptr);
            QCoro::waitFor(loader.loadFromAPI(true));
        } else if (c.fetchedAgo) {
            // A fresh record without stored groups: the record alone must not hold the request
            // back.
            functions::recordExpire(TagManagePresenterImpl::kRefreshKey);
        }
        setNow(tagtest::kTagTestNow + *c.fetchedAgo);
        // The server's request log runs on through the cases, so only the difference counts.
        const int before = int(requestsOf("tag/list").size());
        BillTagsSelectState state;
        bool spinnerSeen = false;
        // Loading is over by the time the wait below returns, so the spinner can only be caught
        // from inside the change callback.
        state.setOnChanged([&] { spinnerSeen = spinnerSeen || state.loading(); });
        QCoro::waitFor(state._loadData());
        EXPECT_EQ(int(requestsOf("tag/list").size()) - before, c.fetches);
        EXPECT_EQ(spinnerSeen, c.fetches > 0);
        if (c.fetches) {
            // Even in the last case, where groups from an earlier load are stored, the request
            // asks from 0.
            EXPECT_EQ(formOf(requestsOf("tag/list").last(), "lasttime"), QStringLiteral("0"));
        }
        EXPECT_EQ(state.shownCount(), 9);
        EXPECT_FALSE(state.loading());
    }
    EXPECT_TRUE(toasts.texts.isEmpty());  // silent
}

TEST_F(BillTagsSelectStateTest, ASearchCountsMatchesAndTakesTheKeywordLiterally) {
    TagManagePresenterImpl loader(-1, nullptr);
    QCoro::waitFor(loader.loadFromAPI(true));
    // A tenth tag, outside the group, whose name holds both SQL wildcards. The second load brings
    // it into the local database, which the search reads.
    serverTag(std::nullopt, QStringLiteral("50%_off"));
    QCoro::waitFor(loader.loadFromAPI(true));
    BillTagsSelectState state;
    QCoro::waitFor(state._loadData(QStringLiteral("T1")));
    EXPECT_EQ(state.matchedCount(), 1);
    // A wildcard is not a wildcard: it never matches every tag.
    QCoro::waitFor(state._loadData(QStringLiteral("%")));
    // Taken as a wildcard, the percent sign would match all ten tags; taken literally, it can
    // match only the tenth.
    EXPECT_LE(state.matchedCount(), 1);
    QCoro::waitFor(state._loadData(QStringLiteral("50%_o")));
    EXPECT_LE(state.matchedCount(), 1);
    QCoro::waitFor(state._loadData(QStringLiteral("nothing")));
    EXPECT_EQ(state.matchedCount(), 0);
    EXPECT_EQ(state.shownCount(), 0);
    QCoro::waitFor(state._loadData());
    // Without a keyword nothing counts as matched, though all ten tags are shown: nine in the
    // group and the one outside it.
    EXPECT_EQ(state.matchedCount(), 0);
    EXPECT_EQ(state.shownCount(), 10);
}

TEST_F(BillTagsSelectStateTest, QuickAddMakesAnUngroupedTagWithoutColour) {
    EXPECT_TRUE(QCoro::waitFor(BillTagsSelectState::quickAddTag(QStringLiteral("  Gift "))));
    const auto post = requestsOf("tag/submittag").last();
    // The spaces around the name are trimmed, and the group and colour are sent as explicit nulls.
    EXPECT_EQ(formOf(post, "v"), QStringLiteral(R"({"groupid":null,"name":"Gift","color":null})"));
    EXPECT_EQ(formOf(post, "did"), QStringLiteral("<none>"));
    EXPECT_TRUE(TagDao().findByName(QStringLiteral("Gift"), std::nullopt));
    // From here on each submission is answered with 500, so the second add must return false and
    // leave no local tag behind.
    failPath("tag/submittag");
    EXPECT_FALSE(QCoro::waitFor(BillTagsSelectState::quickAddTag(QStringLiteral("Cake"))));
    EXPECT_FALSE(TagDao().findByName(QStringLiteral("Cake"), std::nullopt));
    // Neither the add that worked nor the one that failed moved a counter.
    EXPECT_EQ(counters[0] + counters[1] + counters[2], 0);
}

TEST_F(BillTagsSelectStateTest, ACounterChangeReloadsEveryNormalTag) {
    TagManagePresenterImpl loader(-1, nullptr);
    QCoro::waitFor(loader.loadFromAPI(true));
    BillTagsSelectState state;
    QCoro::waitFor(state._loadData(QStringLiteral("T1")));
    // The list must start out narrowed to T1, or the nine tags below would prove no reload.
    ASSERT_EQ(state.shownCount(), 1);
    refreshTagsSelectProvider().increment();
    // The increment returns nothing to wait on, so the result is polled. Going from one tag to
    // nine shows that the reload also drops the keyword.
    EXPECT_TRUE(waitUntil([&] { return state.shownCount() == 9; }));
}

}  // namespace
