/*
 * Pins down the contract of the event bus: names map to ordered lists of listeners, and sendEvent
 * runs them synchronously and reports whether the name has a list. Most tests register tagged
 * recorders that append to one shared call list and then compare that list with the expected
 * order. The harder cases change the registrations, post again or throw while a dispatch is
 * running. The bus is shared by the process, so it is reset around each test.
 */
#include "core/eventbus/event_bus.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <stdexcept>

#include "core/eventbus/event_names.h"
#include "utils/logger.h"

namespace {

class EventBusTest : public ::testing::Test {
protected:
    void SetUp() override { EventBus::resetForTests(); }
    void TearDown() override {
        EventBus::resetForTests();
        logger::captureForTests(false);
    }

    // A listener that appends its tag (and the argument, when given) to _calls.
    EventBus::Listener recorder(const QString& tag) {
        // An event sent without an argument arrives as an invalid QVariant and is recorded as the
        // bare tag; one sent with 5 is recorded as "f:5". The listener writes into this fixture,
        // so it must not outlive it.
        return EventBus::makeListener([this, tag](const QVariant& arg) {
            _calls << (arg.isValid() ? tag + QLatin1Char(':') + arg.toString() : tag);
        });
    }

    // Bound before SetUp runs, so resetForTests has to empty this same object and not replace it.
    EventBus& bus = eventBus();
    QStringList _calls;
};

TEST_F(EventBusTest, SendReportsWhetherTheNameHasAList) {
    const auto f = recorder(QStringLiteral("f"));
    EXPECT_FALSE(bus.sendEvent(QStringLiteral("x")));

    bus.addListener(QStringLiteral("x"), nullptr);
    EXPECT_FALSE(bus.sendEvent(QStringLiteral("x"))) << "a null listener registers nothing";

    bus.addListener(QStringLiteral("x"), f);
    // Removing a given listener leaves the name with an empty list, while removal without a
    // listener, further down, drops the name itself. sendEvent tells the two states apart.
    bus.removeListener(QStringLiteral("x"), f);
    EXPECT_TRUE(bus.sendEvent(QStringLiteral("x"))) << "an emptied list still counts";
    EXPECT_TRUE(_calls.isEmpty());

    bus.removeListener(QStringLiteral("x"));
    EXPECT_FALSE(bus.sendEvent(QStringLiteral("x"))) << "removing all drops the list";

    bus.addListener(QStringLiteral("x"), f);
    EXPECT_TRUE(bus.sendEvent(QStringLiteral("x"))) << "a dropped name takes a fresh list";
    EXPECT_EQ(_calls, QStringList{QStringLiteral("f")});
}

TEST_F(EventBusTest, ListenersRunInRegistrationOrderWithTheArgument) {
    const auto f = recorder(QStringLiteral("f"));
    const auto g = recorder(QStringLiteral("g"));
    bus.addListener(QStringLiteral("x"), f);
    bus.addListener(QStringLiteral("x"), g);
    bus.addListener(QStringLiteral("x"), f);
    bus.addListener(QStringLiteral("y"), g);

    EXPECT_TRUE(bus.sendEvent(QStringLiteral("x"), 5));
    EXPECT_EQ(_calls, (QStringList{"f:5", "g:5", "f:5"}));

    // Removing a duplicate removes its first occurrence only.
    _calls.clear();
    bus.removeListener(QStringLiteral("x"), f);
    bus.sendEvent(QStringLiteral("x"));
    EXPECT_EQ(_calls, (QStringList{"g", "f"}));

    // A listener made anew from the same code is a different listener.
    bus.removeListener(QStringLiteral("x"), recorder(QStringLiteral("g")));
    _calls.clear();
    bus.sendEvent(QStringLiteral("x"));
    // Listeners are matched by identity, so removing a newly made "g" finds nothing and the
    // registered one stays.
    EXPECT_EQ(_calls, (QStringList{"g", "f"}));
}

TEST_F(EventBusTest, SendEventWithDataPostsTheAssetTrendRefresh) {
    // sendEventWithData takes no event name; its argument goes to this one event.
    bus.addListener(EventNames::assetTrendRefresh, recorder(QStringLiteral("trend")));
    EXPECT_TRUE(bus.sendEventWithData(42));
    EXPECT_EQ(_calls, QStringList{QStringLiteral("trend:42")});
}

TEST_F(EventBusTest, AListenerAddedDuringADispatchWaitsForTheNextOne) {
    const auto g = recorder(QStringLiteral("g"));
    const auto f = EventBus::makeListener([&](const QVariant&) {
        _calls << QStringLiteral("f");
        // Each run of f adds another g. The list is f, g after the first post and f, g, g after
        // the second, but the second dispatch still calls g once.
        bus.addListener(QStringLiteral("x"), g);
    });
    bus.addListener(QStringLiteral("x"), f);

    bus.sendEvent(QStringLiteral("x"));
    EXPECT_EQ(_calls, QStringList{QStringLiteral("f")});
    _calls.clear();
    bus.sendEvent(QStringLiteral("x"));
    // The g added now waits again; the one added before runs.
    EXPECT_EQ(_calls, (QStringList{"f", "g"}));
}

// Listeners a, b, c, d under "x"; while b runs it removes some of them. The
// listeners still registered after b must all run, those removed before
// their turn must not.
TEST_F(EventBusTest, RemovingDuringADispatchSkipsNoListenerStillRegistered) {
    struct Case {
        const char* name;
        QStringList removedByB;  // empty entry: remove every listener of "x"
        QStringList expected;
    };
    // Removing an earlier listener is the case a plain index loop gets wrong: with b running at
    // index 1, dropping a shifts the list to b, c, d, and going on at index 2 would call d and
    // skip c.
    const Case cases[] = {
        {"b removes itself", {"b"}, {"a", "b", "c", "d"}},
        {"b removes an earlier one", {"a"}, {"a", "b", "c", "d"}},
        {"b removes the next one", {"c"}, {"a", "b", "d"}},
        {"b removes itself and the next", {"b", "c"}, {"a", "b", "d"}},
        {"b removes everything", {""}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The listeners of the previous case would otherwise still be registered under "x".
        EventBus::resetForTests();
        _calls.clear();
        QHash<QString, EventBus::Listener> byTag;
        for (const QString tag : {"a", "c", "d"}) byTag.insert(tag, recorder(tag));
        // The map is captured by reference because b is not in it yet when this listener is made;
        // by the time b runs, it can look itself up. The case is copied into the listener.
        byTag.insert(QStringLiteral("b"), EventBus::makeListener([&, c](const QVariant&) {
                         _calls << QStringLiteral("b");
                         for (const QString& tag : c.removedByB)
                             bus.removeListener(QStringLiteral("x"), tag.isEmpty() ? nullptr : byTag.value(tag));
                     }));
        for (const QString tag : {"a", "b", "c", "d"}) bus.addListener(QStringLiteral("x"), byTag.value(tag));

        EXPECT_TRUE(bus.sendEvent(QStringLiteral("x")));
        EXPECT_EQ(_calls, c.expected);
    }
}

TEST_F(EventBusTest, RemovingOneOfTwoCopiesDuringADispatchRunsTheOtherOnce) {
    const auto f = recorder(QStringLiteral("f"));
    const auto remover = EventBus::makeListener([&](const QVariant&) {
        _calls << QStringLiteral("r");
        bus.removeListener(QStringLiteral("x"), f);
    });
    bus.addListener(QStringLiteral("x"), f);
    bus.addListener(QStringLiteral("x"), remover);
    bus.addListener(QStringLiteral("x"), f);

    bus.sendEvent(QStringLiteral("x"));
    // The first f already ran; one copy stays registered, so it runs once more.
    EXPECT_EQ(_calls, (QStringList{"f", "r"}));
}

TEST_F(EventBusTest, NestedPostsRunInsideTheOuterOne) {
    bus.addListener(QStringLiteral("outer"), EventBus::makeListener([&](const QVariant&) {
                        _calls << QStringLiteral("outer-start");
                        // The inner listeners finish before this call returns, which is why their
                        // entry falls between the start and end marks.
                        bus.sendEvent(QStringLiteral("inner"), QStringLiteral("n"));
                        _calls << QStringLiteral("outer-end");
                    }));
    bus.addListener(QStringLiteral("inner"), recorder(QStringLiteral("inner")));
    bus.sendEvent(QStringLiteral("outer"));
    EXPECT_EQ(_calls, (QStringList{"outer-start", "inner:n", "outer-end"}));
}

TEST_F(EventBusTest, AThrowingListenerEndsTheDispatchAndReachesTheSender) {
    bus.addListener(QStringLiteral("x"), recorder(QStringLiteral("a")));
    bus.addListener(QStringLiteral("x"), EventBus::makeListener([](const QVariant&) {
                        throw std::runtime_error("boom");
                    }));
    bus.addListener(QStringLiteral("x"), recorder(QStringLiteral("c")));
    // The exception passes through sendEvent to the caller, and c, registered after the throwing
    // listener, is not run.
    EXPECT_THROW(bus.sendEvent(QStringLiteral("x")), std::runtime_error);
    EXPECT_EQ(_calls, QStringList{QStringLiteral("a")});
}

TEST_F(EventBusTest, DebugLines) {
    logger::captureForTests(true);
    const auto f = recorder(QStringLiteral("f"));
    bus.removeListener(QStringLiteral("y"), f);
    bus.sendEvent(QStringLiteral("y"));
    EXPECT_TRUE(logger::capturedLines().isEmpty()) << "unknown names log nothing";

    bus.addListener(QStringLiteral("x"), f);
    bus.addListener(QStringLiteral("x"), f);
    bus.sendEvent(QStringLiteral("x"));
    const QStringList lines = logger::capturedLines();
    // Two lines for the two registrations and two for the single post, since a post logs once for
    // each listener it calls. The number at the end is the size of the list: 1 and 2 while adding,
    // then 2 for both calls.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("------添加广播事件 x  1")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("------添加广播事件 x  2")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("------广播通知事件 x  2")));
    EXPECT_EQ(lines[2], lines[3]);
}

}  // namespace
