/*
 * Checks that a BaseState page puts its handlers on the shared event bus in initState and takes
 * off just those when it is disposed or destroyed. Pages list their handlers in initEventBus, and
 * an independent listener shows whether other registrations survive. sendEvent returns false once
 * a name's whole list is dropped, which the tests use to detect too broad a removal.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/eventbus/base_state.h"

namespace {

// A page that handles three events and counts what it receives.
class CountingPage : public BaseState {
public:
    // The handlers capture this page, so they must leave the bus before the page is destroyed.
    std::optional<EventMap> initEventBus() override {
        EventMap map;
        for (const char* name : {"bill.add", "bill.edit", "account.change"})
            map.emplace_back(QString::fromLatin1(name), handler([this](const QVariant&) { ++received; }));
        return map;
    }
    int received = 0;
};

class SilentPage : public BaseState {};

class BaseStateTest : public ::testing::Test {
protected:
    // The bus is shared by the whole process, so registrations would otherwise carry over between
    // tests.
    void SetUp() override { EventBus::resetForTests(); }
    void TearDown() override { EventBus::resetForTests(); }
};

TEST_F(BaseStateTest, EachInstanceRegistersAndRemovesOnlyItsOwnHandlers) {
    int others = 0;
    const auto other = EventBus::makeListener([&](const QVariant&) { ++others; });
    eventBus().addListener(QStringLiteral("bill.add"), other);

    CountingPage first;
    auto second = std::make_unique<CountingPage>();
    first.initState();
    second->initState();
    first.initState();  // a second start registers nothing more
    eventBus().sendEvent(QStringLiteral("bill.add"));
    EXPECT_EQ(first.received, 1);
    EXPECT_EQ(second->received, 1);
    EXPECT_EQ(others, 1);

    second.reset();  // its end removes its three handlers
    eventBus().sendEvent(QStringLiteral("bill.add"));
    eventBus().sendEvent(QStringLiteral("account.change"));
    // One from the first post, then one each for "bill.add" and "account.change"; the independent
    // listener hears the former alone.
    EXPECT_EQ(first.received, 3);
    EXPECT_EQ(others, 2);

    first.dispose();
    // A second dispose must do no harm.
    first.dispose();
    eventBus().sendEvent(QStringLiteral("bill.edit"));
    eventBus().sendEvent(QStringLiteral("account.change"));
    EXPECT_TRUE(eventBus().sendEvent(QStringLiteral("bill.add")));
    EXPECT_EQ(first.received, 3);
    EXPECT_EQ(others, 3);
}

TEST_F(BaseStateTest, APageWithoutEventsLeavesTheBusAlone) {
    const auto other = EventBus::makeListener([](const QVariant&) {});
    eventBus().addListener(QStringLiteral("bill.add"), other);
    {
        SilentPage page;
        page.initState();
        page.dispose();
    }
    EXPECT_TRUE(eventBus().sendEvent(QStringLiteral("bill.add")));
}

// A null handler in a page's map must not clear the other pages' handlers of
// that event when the page ends.
class PageWithNullHandler : public BaseState {
public:
    std::optional<EventMap> initEventBus() override { return EventMap{{QStringLiteral("bill.add"), nullptr}}; }
};

TEST_F(BaseStateTest, ANullHandlerDoesNotDropOtherPagesHandlers) {
    const auto other = EventBus::makeListener([](const QVariant&) {});
    eventBus().addListener(QStringLiteral("bill.add"), other);
    {
        PageWithNullHandler page;
        page.initState();
    }
    // Removing with a null listener drops the name's whole list, so a page that passed its null
    // entry on would make this false.
    EXPECT_TRUE(eventBus().sendEvent(QStringLiteral("bill.add")));
}

}  // namespace
