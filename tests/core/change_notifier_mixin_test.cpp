/*
 * Checks how a state built on the mixin connects the callbacks of its notifier map on initState
 * and disposes those notifiers on dispose, and how a plain notifier copes with a listener that
 * leaves while being called. PasswordState counts map reads and callback runs, so the tests
 * compare counters.
 */
#include "core/functions/change_notifier_mixin.h"

#include <gtest/gtest.h>

namespace {

// A page state with a watched field and a notifier nobody listens to.
class PasswordState : public ChangeNotifierMixin {
public:
    NotifierMap changeNotifier() override {
        ++mapCalls;
        // Both callbacks of field run once per notification; idle has an empty pair, so its
        // disposal has to come from its place in the map alone.
        return {{field, {[this] { ++checks; }, [this] { ++redraws; }}}, {idle, {}}};
    }
    std::shared_ptr<ChangeNotifier> field = std::make_shared<ChangeNotifier>();
    std::shared_ptr<ChangeNotifier> idle = std::make_shared<ChangeNotifier>();
    int checks = 0;
    int redraws = 0;
    int mapCalls = 0;
};

TEST(ChangeNotifierMixinTest, ConnectsOnInitAndDisposesOnEnd) {
    PasswordState state;
    state.initState();
    state.initState();  // the map is read once
    EXPECT_EQ(state.mapCalls, 1);

    state.field->notifyListeners();
    state.field->notifyListeners();
    EXPECT_EQ(state.checks, 2);
    EXPECT_EQ(state.redraws, 2);

    state.dispose();
    EXPECT_TRUE(state.field->isDisposed());
    EXPECT_TRUE(state.idle->isDisposed());  // also without callbacks
    EXPECT_FALSE(state.field->hasListeners());
    state.field->notifyListeners();
    EXPECT_EQ(state.checks, 2);
}

TEST(ChangeNotifierMixinTest, DisposeBeforeInitTouchesNothing) {
    PasswordState state;
    state.dispose();
    EXPECT_FALSE(state.field->isDisposed());
    EXPECT_EQ(state.mapCalls, 0);
}

TEST(ChangeNotifierTest, ListenerRemovingItselfWhileNotified) {
    ChangeNotifier notifier;
    int first = 0, second = 0;
    int id = 0;
    // The id is captured by reference because addListener returns it only after the lambda is
    // made; a copy would still hold 0.
    id = notifier.addListener([&] {
        ++first;
        notifier.removeListener(id);
    });
    notifier.addListener([&] { ++second; });
    notifier.notifyListeners();
    notifier.notifyListeners();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

}  // namespace
