/*
 * Drives the app bar, its action buttons, the refresh button and the pull-to-refresh wrapper with
 * widget events inside the shell window. The usual path is to build a bar, put it on a page, push
 * the page on the navigator and flush before anything is looked up or clicked. Counters captured
 * by reference in the callbacks show which control an event reached and which it left alone. Two
 * separate sources of time are steered by hand: the clock override decides what the refresh button
 * takes as now, while `delays` moves toasts and sleeping coroutines, so a test that needs both has
 * to move both.
 */
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QToolButton>

#include "ui/base/navigation.h"
#include "support/window_click.h"
#include "ui/base/shell_fixture.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_tap_surface.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_refresh_controls.h"
#include "utils/clock.h"

namespace {

class AppBarTest : public ShellFixture {
protected:
    void TearDown() override {
        // An empty function drops the override. The refresh test installs one that captures its
        // own local by reference, and that local is gone once the test body returns, so the
        // override has to go before the base teardown runs.
        zelto::clock::setForTests({});
        ShellFixture::TearDown();
    }

    // A pushed page with the bar over a long list.
    QListWidget* pushPage(QWidget* bar) {
        // The layout reparents the bar to the page, and the page goes to the navigator, so callers
        // must not delete the bar. The 200 rows give the list something to scroll.
        auto* page = new QWidget();
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(bar);
        auto* list = new QListWidget(page);
        for (int i = 0; i < 200; ++i) list->addItem(QStringLiteral("Row %1").arg(i));
        layout->addWidget(list);
        gotoPage(nav(), page);
        flush();
        return list;
    }
};

TEST_F(AppBarTest, BottomLineOnlyInTheLightThemeWithDivider) {
    // All four combinations are listed, and only a divider in the light theme gives a line. The
    // height stays 56 in each of them, so the line takes no extra room.
    struct Case {
        bool withDivider;
        bool dark;
        bool line;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        setDark(c.dark);
        ZTAppBar bar({.title = QStringLiteral("Bills"), .withDivider = c.withDivider});
        EXPECT_EQ(bar.hasBottomLine(), c.line) << c.withDivider << c.dark;
        EXPECT_EQ(bar.sizeHint().height(), 56);
    }
}

TEST_F(AppBarTest, CloseIconWinsOverLeadingAndClosesThePage) {
    auto* leading = new QLabel(QStringLiteral("lead"));
    // The pointer turns null when the label is destroyed. It shows that a leading widget beaten by
    // the close icon is disposed of, not left without an owner; the flushes give a deferred delete
    // time to run.
    QPointer<QLabel> guard(leading);
    pushPage(ZTAppBar::build({.title = QStringLiteral("Edit"), .leading = leading, .closeIcon = base::Glyph::Close}));
    flush();
    EXPECT_TRUE(guard.isNull());
    auto* bar = nav()->currentPage()->findChild<ZTAppBar*>();
    auto* close = qobject_cast<QToolButton*>(bar->leadingPart());
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->accessibleName(), QStringLiteral("Close"));
    QTest::mouseClick(close, Qt::LeftButton);
    flush();
    EXPECT_EQ(nav()->pageCount(), 1);
}

TEST_F(AppBarTest, BackArrowOnlyWhenThePageCanClose) {
    auto* first = new ZTAppBar({.title = QStringLiteral("Home")});
    // The bar joins the root page by hand, since that page exists already. It is shown explicitly
    // because a child added to a visible parent stays hidden, which would make the check on the
    // arrow below pass for the wrong reason.
    first->setParent(nav()->pageAt(0));
    first->show();
    flush();
    auto* firstBack = first->findChild<QToolButton*>(QStringLiteral("ZTAppBarBack"));
    ASSERT_NE(firstBack, nullptr);
    EXPECT_FALSE(firstBack->isVisible());

    pushPage(ZTAppBar::build({.title = QStringLiteral("Details")}));
    auto* back = nav()->currentPage()->findChild<QToolButton*>(QStringLiteral("ZTAppBarBack"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    flush();
    EXPECT_EQ(nav()->pageCount(), 1);
    // Deleting the bar also takes it off the root page that became its parent.
    delete first;
}

TEST_F(AppBarTest, TapScrollsToTopAndRunsOnTapWhileButtonsKeepWorking) {
    int taps = 0;
    int actions = 0;
    QToolButton* action = ZTAppBar::buildSimpleBarAction([&] { ++actions; }, {.iconAsset = QStringLiteral("assets/icons/ic_appbar_add.png"), .tooltips = QStringLiteral("Add")});
    ZTAppBar::Options options{.title = QStringLiteral("Bills"), .actions = {action}, .tapScrollToTop = true};
    options.onTap = [&] { ++taps; };
    auto* holder = new QWidget();
    QListWidget* list = nullptr;
    {
        // The list must exist before the bar knows it.
        list = new QListWidget();
        for (int i = 0; i < 200; ++i) list->addItem(QStringLiteral("Row %1").arg(i));
        options.primaryScroll = list;
        auto* layout = new QVBoxLayout(holder);
        layout->addWidget(ZTAppBar::build(options));
        layout->addWidget(list);
    }
    gotoPage(nav(), holder);
    flush();
    auto* clickable = holder->findChild<ZTClickableAppBar*>();
    ASSERT_NE(clickable, nullptr);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    // Calls the tap directly; the click on the title label further down takes the event path. The
    // count goes 1, still 1 after the action button, then 2, so a button keeps its click to itself
    // while the title passes it on.
    clickable->tap();
    EXPECT_EQ(taps, 1);
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(action->toolTip(), QStringLiteral("Add"));
    QTest::mouseClick(clickable->bar()->titleLabel(), Qt::LeftButton);
    EXPECT_EQ(taps, 2);

    // Without a tap action the bar is not wrapped at all.
    QWidget* plain = ZTAppBar::build({.title = QStringLiteral("Plain")});
    EXPECT_NE(qobject_cast<ZTAppBar*>(plain), nullptr);
    // The bar was never given a parent, so the test has to free it.
    delete plain;
}

TEST_F(AppBarTest, ClicksOnTheBarsOwnControlsReachThemNotTheTap) {
    // A segmented switch as the title and a tap surface among the actions,
    // as the budget, statistics and reimbursement pages have them.
    int taps = 0;
    QList<int> segments;
    int surfaceTaps = 0;
    auto* switcher = new SwitchButton({QStringLiteral("Monthly"), QStringLiteral("Annual")}, 0,
                                      [&](int index) { segments.append(index); });
    auto* surface = new ZTTapSurface();
    surface->setFixedSize(40, 40);
    surface->setOnTap([&] { ++surfaceTaps; });
    auto* list = new QListWidget();
    for (int i = 0; i < 200; ++i) list->addItem(QStringLiteral("Row %1").arg(i));
    ZTAppBar::Options options{.titleWidget = switcher, .actions = {surface}, .centerTitle = true, .tapScrollToTop = true,
                              .primaryScroll = list};
    options.onTap = [&] { ++taps; };
    auto* holder = new QWidget();
    auto* layout = new QVBoxLayout(holder);
    layout->addWidget(ZTAppBar::build(options));
    layout->addWidget(list);
    gotoPage(nav(), holder);
    flush();

    // The switch starts on segment 0, so clicking 1 and then 0 makes two real changes and records
    // {1, 0}. Clicking 0 first would only repeat the current choice.
    clickInWindow(switcher, switcher->segmentRect(1).center());
    clickInWindow(switcher, switcher->segmentRect(0).center());
    clickInWindow(surface);
    flush();
    EXPECT_EQ(segments, (QList<int>{1, 0}));
    EXPECT_EQ(surfaceTaps, 1);
    EXPECT_EQ(taps, 0);

    // The bar's bare part still scrolls the list up.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    auto* bar = holder->findChild<ZTAppBar*>();
    // The point has to miss both the centred switch and the surface among the actions: in a bar
    // 400 wide it lies at x = 100. A much wider switch would cover it and take the click.
    clickInWindow(bar, QPoint(bar->width() / 4, bar->height() / 2));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(segments.size(), 2);
}

TEST_F(AppBarTest, SimpleBarActionPrefersIconThenPictureThenText) {
    struct Case {
        const char* name;
        ZTAppBar::SimpleBarActionOptions options;
        // Stands for two facts at once: the button has an icon and its text is empty. The text row
        // expects the reverse, and no tooltip even though it passes one.
        bool iconic;
        QString tooltip;
    } cases[] = {
        {"icon and picture", {.icon = base::Glyph::Search, .iconAsset = QStringLiteral("assets/icons/ic_appbar_add.png"), .tooltips = QStringLiteral("Search")}, true, QStringLiteral("Search")},
        {"picture", {.iconAsset = QStringLiteral("assets/icons/ic_appbar_filter.png"), .tooltips = QStringLiteral("Filter")}, true, QStringLiteral("Filter")},
        {"text", {.title = QStringLiteral("Save"), .tooltips = QStringLiteral("ignored")}, false, QString()},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QToolButton> button(ZTAppBar::buildSimpleBarAction({}, c.options));
        EXPECT_EQ(!button->icon().isNull(), c.iconic) << c.name;
        EXPECT_EQ(button->text().isEmpty(), c.iconic) << c.name;
        EXPECT_EQ(button->toolTip(), c.tooltip) << c.name;
    }
}

TEST_F(AppBarTest, RefreshButtonRefusesTapsWithinThreeSecondsOfTheLastAccepted) {
    qint64 now = 1'700'000'000'000;
    // The function reads `now` by reference, so assigning to the variable is all it takes to move
    // the clock.
    zelto::clock::setForTests([&] { return now; });
    int refreshes = 0;
    auto* button = new ZTRefreshAppBarButton([&] { ++refreshes; });
    QPointer<ZTRefreshAppBarButton> key(button);
    pushPage(ZTAppBar::build({.title = QStringLiteral("Assets"), .actions = {button}}));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Refresh"));

    // Refused taps do not restart the interval. The tap at 2999 is refused, yet 3000 is accepted
    // because it counts from 0, not from 2999; likewise 5999 is 2999 ms after the accepted 3000,
    // and 6000 is a full interval after it.
    const struct Step {
        qint64 at;  // ms after the first tap
        bool accepted;
    } steps[] = {{0, true}, {2999, false}, {3000, true}, {5999, false}, {6000, true}};
    const qint64 start = now;
    int expected = 0;
    for (const Step& step : steps) {
        now = start + step.at;
        delays.advance(5000);  // the last toast has gone
        QTest::mouseClick(key.data(), Qt::LeftButton);
        flush();
        if (step.accepted) ++expected;
        EXPECT_EQ(refreshes, expected) << step.at;
        // An accepted tap expects no toast at all, which is why the previous one must have expired
        // before the click and not after it.
        EXPECT_EQ(window->toastLayer()->currentText(),
                  step.accepted ? QString() : QStringLiteral("Do not operate frequently"))
            << step.at;
    }
    // A refreshing button still accepts a tap once the interval has passed.
    key->startRefresh();
    // The last accepted step was at 6000, so this lands exactly on the 3000 ms limit.
    now += 3000;
    QTest::mouseClick(key.data(), Qt::LeftButton);
    EXPECT_EQ(refreshes, expected + 1);
}

TEST_F(AppBarTest, RefreshStateChangesRebuildOnlyOnChange) {
    ZTRefreshAppBarButton button({});
    // Counts are compared with the value after construction, since building the button may itself
    // count. Two starts add one and two stops add one more, ending at base + 2.
    const int base = button.builds();
    button.startRefresh();
    button.startRefresh();
    EXPECT_EQ(button.builds(), base + 1);
    EXPECT_TRUE(button.refreshing());
    EXPECT_TRUE(button.icon().isNull());
    button.stopRefresh();
    button.stopRefresh();
    EXPECT_EQ(button.builds(), base + 2);
    EXPECT_FALSE(button.icon().isNull());
    ZTRefreshAppBarButton idle({});
    const int idleBase = idle.builds();
    idle.stopRefresh();
    EXPECT_EQ(idle.builds(), idleBase);
}

// The task runs at once up to its first suspension, so `started` has risen when the call returns,
// while `done` waits for 500 ms of test time. The coroutine keeps only the pointers, so both
// counters must outlive the sleep.
QCoro::Task<> appBarTestWait(int* started, int* done) {
    ++*started;
    co_await Delays::sleep(500);
    ++*done;
}

TEST_F(AppBarTest, PullWheelDragAndF5ReachTheSameRefresh) {
    int started = 0;
    int done = 0;
    auto* list = new QListWidget();
    for (int i = 0; i < 200; ++i) list->addItem(QStringLiteral("Row %1").arg(i));
    auto* indicator = new ZTRefreshIndicator(list, [&]() { return appBarTestWait(&started, &done); });
    gotoPage(nav(), indicator);
    flush();

    // One notch past the top is not enough; the second starts the refresh.
    auto wheel = [&](int dy) {
        // A delta of 120 is one wheel notch and a positive one scrolls up, which at the top counts
        // as pulling. sendEvent delivers before it returns, so the counters can be checked
        // straight after.
        QWheelEvent event(QPointF(20, 20), list->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, dy),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list->viewport(), &event);
    };
    wheel(120);
    EXPECT_EQ(started, 0);
    wheel(120);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(indicator->isRefreshing());
    indicator->show();  // ignored while one runs
    EXPECT_EQ(started, 1);
    delays.advance(500);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(indicator->isRefreshing());

    // Away from the top the wheel only scrolls.
    list->verticalScrollBar()->setValue(50);
    // Two notches would start a refresh at the top, as they did above; from position 50 they must
    // not.
    wheel(240);
    EXPECT_EQ(started, 1);
    list->verticalScrollBar()->setValue(0);

    // A drag down from the top.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    // The press is at y = 10, so the pointer travels kDragPull + 5, five past the pull distance.
    QTest::mouseMove(list->viewport(), QPoint(20, 10 + ZTRefreshIndicator::kDragPull + 5));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(20, 10 + ZTRefreshIndicator::kDragPull + 5));
    EXPECT_EQ(started, 2);
    delays.advance(500);

    list->setFocus();
    QTest::keyClick(list, Qt::Key_F5);
    EXPECT_EQ(started, 3);
    delays.advance(500);

    // With pulling off only the page's own start refreshes.
    indicator->setPullEnabled(false);
    // Four notches, twice what started a refresh earlier, so a missing start can only come from
    // the switched-off pulling.
    wheel(480);
    QTest::keyClick(list, Qt::Key_F5);
    EXPECT_EQ(started, 3);
    indicator->show();
    EXPECT_EQ(started, 4);
    delays.advance(500);
    EXPECT_EQ(done, 4);
}

TEST_F(AppBarTest, RefreshEndingAfterThePageClosedTouchesNothing) {
    int started = 0;
    int done = 0;
    auto* indicator = new ZTRefreshIndicator(new QListWidget(), [&]() { return appBarTestWait(&started, &done); });
    gotoPage(nav(), indicator);
    flush();
    indicator->show();
    // The page goes while the task still sleeps. The task must run to its end, so `done` reaches
    // 1, but what follows its end may no longer reach the indicator.
    nav()->pop();
    flush();
    delays.advance(500);
    EXPECT_EQ(done, 1);
}

TEST_F(AppBarTest, IndicatorColourFollowsAWhitePrimary) {
    // The colour comes from a different entry of the scheme in each theme: secondary in the light
    // one, primary in the dark one. Both sides read the current theme, so it is set before each
    // comparison.
    setDark(false);
    EXPECT_EQ(ZTRefreshIndicator::indicatorColor(), base::theme().colorScheme.secondary);
    setDark(true);
    EXPECT_EQ(ZTRefreshIndicator::indicatorColor(), base::theme().colorScheme.primary);
}

}  // namespace
