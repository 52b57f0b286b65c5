// The changes of the tag list without a window: the server first, then the
// local tables and the refresh counters; refusals and duplicates change
// nothing.
#include <gtest/gtest.h>

#include "core/functions/confirmed_work.h"
#include "support/qt_printers.h"
#include "tag_test_support.h"
#include "tags/tag_list_state.h"

namespace {

using tagtest::TagServerTest;

// Each test starts with group Trips holding Bus, an ungrouped Tea, and a state that has loaded
// both. Names and ids created here are what the duplicate checks and the expected texts below rely
// on.
class TagListStateTest : public TagServerTest {
protected:
    void SetUp() override {
        TagServerTest::SetUp();
        // A fatal failure in the base SetUp ends only that function, so without this check the
        // lines below would run against a half-built fixture.
        if (HasFatalFailure()) return;
        trips = serverGroup(QStringLiteral("Trips"));
        bus = serverTag(trips.id, QStringLiteral("Bus"), QStringLiteral("ff8000"));
        tea = serverTag(std::nullopt, QStringLiteral("Tea"));
        state = std::make_unique<TagListState>();
        // The opener is called when a loading dialog should show and returns the function that
        // closes it. Counting both lets a test see that each opened dialog was closed again.
        state->setLoadingOpener([this]() -> std::function<void()> {
            ++loadingOpened;
            return [this] { ++loadingClosed; };
        });
        // The server helpers write to the server only; this load brings Trips, Bus and Tea into
        // the local tables. The counters are zeroed after it, so that a test counts nothing but
        // its own changes.
        QCoro::waitFor(state->refreshForce());
        counters[0] = counters[1] = counters[2] = 0;
    }
    // The state goes first, while the database, the counters and the login it works with are still
    // there.
    void TearDown() override {
        state.reset();
        TagServerTest::TearDown();
    }
    int counterSum() const { return counters[0] + counters[1] + counters[2]; }

    TagGroup trips;
    Tag bus;
    Tag tea;
    std::unique_ptr<TagListState> state;
    int loadingOpened = 0;
    int loadingClosed = 0;
};

TEST_F(TagListStateTest, DuplicatesAreRefusedBeforeAnyPost) {
    // A null toast means the refusal must be silent; otherwise exactly this one text is expected.
    struct Case {
        const char* name;
        std::function<QCoro::Task<bool>(TagListState&)> run;
        const char* path;
        const char* toast;
    };
    const QString tripsId = trips.id;
    // " Bus " and "Trips " differ from the stored names only by spaces, so they are caught only if
    // the name is trimmed before the comparison. "abcdefghijklm" has 13 characters, one more than
    // the limit.
    const Case cases[] = {
        {"a tag name its group has", [tripsId](TagListState& s) { return s._doAddNewTag(tripsId, QStringLiteral(" Bus "), std::nullopt); },
         "tag/submittag", "Tag already exists"},
        {"an ungrouped tag name", [](TagListState& s) { return s._doAddNewTag(std::nullopt, QStringLiteral("Tea"), std::nullopt, std::nullopt, false); },
         "tag/submittag", "Tag already exists"},
        {"a group name", [](TagListState& s) { return s._doAddNewGroup(std::nullopt, QStringLiteral("Trips ")); },
         "tag/submitgroup", "Group already exists"},
        {"a blank name", [](TagListState& s) { return s._doAddNewTag(std::nullopt, QStringLiteral("  "), std::nullopt); },
         "tag/submittag", nullptr},
        {"a name over 12 characters", [](TagListState& s) { return s._doAddNewTag(std::nullopt, QStringLiteral("abcdefghijklm"), std::nullopt); },
         "tag/submittag", "Name cannot exceed 12 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.texts.clear();
        // The path may already carry requests from SetUp, so the count is compared with its
        // earlier value and not with zero.
        const int before = int(requestsOf(c.path).size());
        EXPECT_FALSE(QCoro::waitFor(c.run(*state)));
        EXPECT_EQ(int(requestsOf(c.path).size()), before);
        EXPECT_EQ(toasts.texts, c.toast ? QStringList{QString::fromLatin1(c.toast)} : QStringList());
        EXPECT_EQ(counterSum(), 0);
    }
    // The same name in another group, and an edit, are sent.
    EXPECT_TRUE(QCoro::waitFor(state->_doAddNewTag(std::nullopt, QStringLiteral("Bus"), std::nullopt)));
    // The fourth argument is the tag being edited. Tea moves into Trips, which holds only Bus, so
    // its name is free there even though an ungrouped Tea exists.
    EXPECT_TRUE(QCoro::waitFor(state->_doAddNewTag(trips.id, QStringLiteral("Tea"), std::nullopt, tea)));
}

TEST_F(TagListStateTest, ANewTagIsSentStoredAndCounted) {
    // "v" is the JSON text expected in the form field of that name, with %1 standing for the id of
    // Trips.
    struct Case {
        const char* name;
        bool inGroup;
        bool loadingDialog;
        const char* v;
    };
    const Case cases[] = {
        {"from a group card", true, true, R"({"groupid":"%1","name":"Train","color":"3792fa"})"},
        {"from the bottom button", false, false, R"({"groupid":null,"name":"Taxi","color":"3792fa"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one state, so the counts start again for each; otherwise the second
        // case would see 2 where 1 is expected.
        loadingOpened = loadingClosed = 0;
        counters[0] = counters[1] = counters[2] = 0;
        const QString name = c.inGroup ? QStringLiteral("Train") : QStringLiteral("Taxi");
        bool busySeen = false;
        // The busy flag is set only while the request runs and is off again when waitFor returns,
        // so it has to be sampled from the change callback.
        state->setOnChanged([&] { busySeen = busySeen || state->tagBusy(); });
        EXPECT_TRUE(QCoro::waitFor(state->_doAddNewTag(c.inGroup ? std::optional<QString>(trips.id) : std::nullopt, name,
                                                       QStringLiteral("3792fa"), std::nullopt, c.loadingDialog)));
        // The callback holds a reference to busySeen, which ends with this pass of the loop, so it
        // is taken off before that.
        state->setOnChanged({});
        const auto posts = requestsOf("tag/submittag");
        // The text of the second case has no %1, and arg() then returns it unchanged, so one line
        // serves both cases.
        EXPECT_EQ(formOf(posts.last(), "v"), QString::fromLatin1(c.v).arg(trips.id));
        EXPECT_EQ(formOf(posts.last(), "did"), QStringLiteral("<none>"));
        EXPECT_EQ(loadingOpened, c.loadingDialog ? 1 : 0);
        EXPECT_EQ(loadingClosed, loadingOpened);
        // Progress is shown in one way only: by the loading dialog if the caller asked for it,
        // otherwise by the busy flag.
        EXPECT_EQ(busySeen, !c.loadingDialog);
        EXPECT_FALSE(state->tagBusy());
        EXPECT_EQ(counters[0], 1);
        EXPECT_EQ(counters[1], 1);
        EXPECT_EQ(counters[2], 1);
        // The lookup takes the group as well as the name, so a tag stored under the wrong group
        // would not be found.
        EXPECT_TRUE(TagDao().findByName(name, c.inGroup ? std::optional<QString>(trips.id) : std::nullopt));
    }
    EXPECT_TRUE(events.isEmpty());
}

// The comparison is of the whole list, so an extra event, a missing one or the reverse order
// fails. The plain names also prove that neither event carries an argument, since the fixture
// would add "(arg)".
TEST_F(TagListStateTest, DeletingATagSendsTheTwoEventsInOrder) {
    EXPECT_TRUE(QCoro::waitFor(state->_doDeleteTag(bus)));
    EXPECT_EQ(events, (QStringList{"bill.main_refresh_local", "asset.detail_change_single"}));
    EXPECT_FALSE(TagDao().findById(bus.id));
    EXPECT_EQ(counterSum(), 3);
    // A refused delete keeps the tag and sends nothing.
    failPath("tag/deletetag");
    // Only the events are cleared. The counters keep the 3 from the first delete, so a sum that is
    // still 3 below shows that the refused delete moved none.
    events.clear();
    EXPECT_FALSE(QCoro::waitFor(state->_doDeleteTag(tea)));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(TagDao().findById(tea.id));
    EXPECT_EQ(counterSum(), 3);
}

TEST_F(TagListStateTest, ArchiveChangeGroupAndGroupOperationsSendNoEvent) {
    EXPECT_TRUE(QCoro::waitFor(state->_doArchiveTag(bus)));
    EXPECT_EQ(TagDao().findById(bus.id)->status, Tag::kStatusArchived);
    // Trips stays in the list with no tags once Bus is archived, and "-" is the heading of the
    // ungrouped tags.
    EXPECT_EQ(localText(Tag::kStatusNormal), QStringLiteral("Trips:|-:Tea"));
    const TagGroup work = serverGroup(QStringLiteral("Work"));
    // Work was made on the server only, so the local tables must be refreshed before a tag is
    // moved into it.
    QCoro::waitFor(state->refreshForce());
    EXPECT_TRUE(QCoro::waitFor(state->_doChangeTagGroup(tea, work)));
    const auto posts = requestsOf("tag/submittag");
    // Moving a tag uses the same request as adding one; the id in "did" makes it an edit. The name
    // and colour are sent along with the new group, here a null colour because Tea has none.
    EXPECT_EQ(formOf(posts.last(), "did"), tea.id);
    EXPECT_EQ(formOf(posts.last(), "v"), QStringLiteral(R"({"groupid":"%1","name":"Tea","color":null})").arg(work.id));
    // With a group as the first argument the call renames it, where std::nullopt would add a new
    // one.
    EXPECT_TRUE(QCoro::waitFor(state->_doAddNewGroup(work, QStringLiteral("Office"))));
    EXPECT_EQ(TagGroupDao().findById(work.id)->name, QStringLiteral("Office"));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(TagListStateTest, AGroupDeleteLeavesItsTagsUngrouped) {
    EXPECT_TRUE(QCoro::waitFor(state->_doDeleteGroup(trips)));
    EXPECT_FALSE(TagGroupDao().findById(trips.id));
    // Bus joins Tea among the ungrouped tags, and both orders are accepted because this test is
    // about the group and not about sorting.
    const QStringList either{"-:Bus,Tea", "-:Tea,Bus"};
    EXPECT_TRUE(either.contains(localText())) << localText().toStdString();
    EXPECT_EQ(state->groups().size(), 1);  // reloaded through the counter
    EXPECT_TRUE(events.isEmpty());
    // The server agrees: its complete list has them ungrouped too.
    QCoro::waitFor(state->refreshForce());
    EXPECT_TRUE(either.contains(localText())) << localText().toStdString();
}

// The busy flag must be cleared on the failing path too, and neither the table nor a counter may
// move when the server says no.
TEST_F(TagListStateTest, ARefusedGroupChangesNothingAndClearsTheBusyFlag) {
    failPath("tag/submitgroup");
    EXPECT_FALSE(QCoro::waitFor(state->_doAddNewGroup(std::nullopt, QStringLiteral("Home"))));
    EXPECT_FALSE(state->groupBusy());
    EXPECT_FALSE(TagGroupDao().findByName(QStringLiteral("Home")));
    EXPECT_EQ(counterSum(), 0);
}

// A page left while its change is on the way: the change is stored and the
// counters still move, so the bill tag picker and the archived-tags page
// reload; a delete still tells the bill lists.
TEST_F(TagListStateTest, ChangesMadeAsThePageClosesStillReachThePicker) {
    // "path" is the request to hold open, "stored" looks in the local tables for the result, and
    // "events" is the full list expected, empty for everything but a tag delete.
    struct Case {
        const char* name;
        const char* path;
        std::function<QCoro::Task<bool>(TagListState&)> run;
        std::function<bool()> stored;
        QStringList events;
    };
    // The lambdas capture these copies and live in the cases table, so the values outlast both the
    // page and the task that uses them.
    const Tag busTag = bus;
    const Tag teaTag = tea;
    const TagGroup tripsGroup = trips;
    const QStringList billEvents{"bill.main_refresh_local", "asset.detail_change_single"};
    // The cases run one after the other on the same tables. Bus is deleted before Trips, so the
    // last case deletes a group that has no tags left.
    const Case cases[] = {
        {"a new tag", "tag/submittag",
         [](TagListState& s) { return s._doAddNewTag(std::nullopt, QStringLiteral("Taxi"), std::nullopt, std::nullopt, false); },
         [] { return bool(TagDao().findByName(QStringLiteral("Taxi"), std::nullopt)); }, {}},
        {"an archive", "tag/archivetag", [teaTag](TagListState& s) { return s._doArchiveTag(teaTag); },
         [teaTag] { return TagDao().findById(teaTag.id)->status == Tag::kStatusArchived; }, {}},
        {"a new group", "tag/submitgroup", [](TagListState& s) { return s._doAddNewGroup(std::nullopt, QStringLiteral("Home")); },
         [] { return bool(TagGroupDao().findByName(QStringLiteral("Home"))); }, {}},
        {"a tag delete", "tag/deletetag", [busTag](TagListState& s) { return s._doDeleteTag(busTag); },
         [busTag] { return !TagDao().findById(busTag.id); }, billEvents},
        {"a group delete", "tag/deletegroup", [tripsGroup](TagListState& s) { return s._doDeleteGroup(tripsGroup); },
         [tripsGroup] { return !TagGroupDao().findById(tripsGroup.id); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        counters[0] = counters[1] = counters[2] = 0;
        events.clear();
        // A page of its own, apart from the fixture's state, so that it can be destroyed in the
        // middle of a request.
        auto page = std::make_unique<TagListState>();
        // This has to come before the task is started, or the answer could arrive before the page
        // is gone and the case would prove nothing.
        holdOpen(c.path);
        QCoro::Task<bool> task = c.run(*page);
        ASSERT_FALSE(task.isReady()) << "the request should still be open";
        // The task is still waiting here. What it does after the answer must therefore not depend
        // on the page that started it.
        page.reset();
        EXPECT_TRUE(QCoro::waitFor(std::move(task)));
        EXPECT_TRUE(c.stored());
        EXPECT_EQ(counters[2], 1) << "the bill tag picker reloads";
        EXPECT_EQ(counterSum(), 3);
        EXPECT_EQ(events, c.events);
        // Work that outlives its page is counted as running; it must be back at 0 once the task
        // has finished.
        EXPECT_EQ(ConfirmedWork::running(), 0);
    }
}

// initialColorOf is static and gets everything from its argument, so this test needs no server and
// no login.
TEST(TagListStateColours, ANewTagStartsWithTheColourOfItsGroupsLastTag) {
    // The outer optional is the tag list itself, which may not be loaded; the inner one is the
    // colour of a single tag, which may be unset.
    struct Case {
        const char* name;
        std::optional<QList<std::optional<QString>>> colors;
        std::optional<quint32> expected;
    };
    // Only the last tag counts: of "000000" and "ff8000" the second is taken, and six digits get
    // the alpha ff in front, giving 0xFFFF8000. In "80112233" the first two digits are already the
    // alpha. A last tag without colour gives none, with no step back to the tag before it.
    const Case cases[] = {
        {"no group tags", std::nullopt, std::nullopt},
        {"six digits are opaque", QList<std::optional<QString>>{QStringLiteral("000000"), QStringLiteral("ff8000")}, 0xFFFF8000},
        {"eight digits as they are", QList<std::optional<QString>>{QStringLiteral("80112233")}, 0x80112233},
        {"a foreign text gives none", QList<std::optional<QString>>{QStringLiteral("blue")}, std::nullopt},
        {"a last tag without colour", QList<std::optional<QString>>{QStringLiteral("ff8000"), std::nullopt}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TagGroup group;
        if (c.colors) {
            QList<Tag> tags;
            for (const auto& color : *c.colors) {
                Tag t;
                t.color = color;
                tags.append(t);
            }
            group.tags = tags;
        }
        const auto color = TagListState::initialColorOf(&group);
        // This is fatal on a mismatch, so the expected value below is never read when it is empty.
        ASSERT_EQ(color.has_value(), c.expected.has_value());
        if (color) {
            EXPECT_EQ(color->rgba(), *c.expected);
        }
    }
    EXPECT_FALSE(TagListState::initialColorOf(nullptr));
}

}  // namespace
