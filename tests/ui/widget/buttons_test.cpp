/*
 * Drives the button, switch and check box widgets with simulated clicks and keys, then compares
 * what their callbacks recorded with the state the widgets show. Callbacks write into locals
 * captured by reference, so an expected list also proves that nothing extra was reported. For the
 * segmented button and the switch, a tap is only a report, and the selection changes when the
 * owner calls the setter; the check box flips itself unless its guard refuses. Checks that depend
 * on a page or sheet opening or closing come after flush().
 */
#include <QLabel>
#include <QSignalSpy>

#include "ui/base/navigation.h"
#include "support/window_click.h"
#include "ui/base/overlay_route.h"
#include "ui/base/shell_fixture.h"
#include "ui/widget/bottom_sheet_close_button.h"
#include "ui/widget/process_button.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_check_box.h"

namespace {

class ButtonsTest : public ShellFixture {};

TEST_F(ButtonsTest, ProcessButtonIgnoresTapsWhileLoadingAndWithoutAction) {
    int presses = 0;
    auto* button = place(new ProcessButton(QStringLiteral("Save"), [&] { ++presses; }));
    EXPECT_TRUE(button->labelPart()->isVisible());
    EXPECT_FALSE(button->spinner()->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);

    button->setLoading(true);
    flush();
    EXPECT_FALSE(button->labelPart()->isVisible());
    EXPECT_TRUE(button->spinner()->isVisible());
    // Loading leaves the button enabled, so Qt still delivers the events below and the button
    // itself has to drop them, for Space as well as for the mouse.
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(presses, 1);

    button->setLoading(false);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(presses, 2);

    auto* bare = place(new ProcessButton(QStringLiteral("Nothing"), {}));
    EXPECT_TRUE(bare->isEnabled());
    QTest::mouseClick(bare, Qt::LeftButton);  // no action: nothing happens, no crash
}

TEST_F(ButtonsTest, ProcessButtonWidthFollowsFullWidth) {
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    auto* full = new ProcessButton(QStringLiteral("Save"), {});
    auto* fit = new ProcessButton(QStringLiteral("Save"), {}, {.fullWidth = false});
    layout->addWidget(full);
    layout->addWidget(fit);
    // The stretch takes the spare height of the page, so the check against 36 measures the button
    // and not a share of the empty space.
    layout->addStretch();
    gotoPage(nav(), page);
    flush();
    EXPECT_GE(full->height(), 36);
    // The 40 pixels allow for the layout's margins. On a page 300 wide, the full button must
    // exceed 260 and the fitted one must stay under 100.
    EXPECT_GT(full->width(), page->width() - 40);
    EXPECT_LT(fit->width(), page->width() / 3);
}

TEST_F(ButtonsTest, SwitchButtonReportsEveryTapAndShowsTheOwnersSelection) {
    QList<int> taps;
    // Index 0 points at nothing in an empty list; the widget must accept that and ask for no
    // space.
    auto* empty = place(new SwitchButton({}, 0, [&](int i) { taps << i; }));
    EXPECT_EQ(empty->sizeHint(), QSize(0, 0));

    // Declared before it is assigned because the callback captures the variable itself; the
    // pointer is set by the time the first tap arrives.
    SwitchButton* button = nullptr;
    // The last argument turns each value into its label, while the callback gets the position: a
    // tap on 365 reports 2.
    button = place(SwitchButton::of(QList<int>{7, 30, 365}, 1, [&](int i) {
        taps << i;
        button->setSelectedIndex(i);
    }, [](int days) { return QString::number(days) + QStringLiteral(" d"); }));
    EXPECT_EQ(button->items(), (QStringList{"7 d", "30 d", "365 d"}));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->segmentRect(1).center());  // already selected
    QTest::mouseClick(button, Qt::LeftButton, {}, button->segmentRect(2).center());
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Left);
    QTest::keyClick(button, Qt::Key_Left);
    QTest::keyClick(button, Qt::Key_Left);  // at the first: nothing
    // The click on the selected segment still reports 1, the next one 2; Left then steps from 2 to
    // 1 and to 0, and the third Left adds no entry.
    EXPECT_EQ(taps, (QList<int>{1, 2, 1, 0}));
    EXPECT_EQ(button->selectedIndex(), 0);
    // Segments sit side by side in one row, in list order.
    EXPECT_LT(button->segmentRect(0).right(), button->segmentRect(1).left());
}

TEST_F(ButtonsTest, SwitchWidgetReportsAndWithoutCallbackDoesNotSwitch) {
    QList<bool> reported;
    auto* on = place(new ZTSwitchWidget(false, [&](bool v) { reported << v; }));
    QTest::mouseClick(on, Qt::LeftButton);
    EXPECT_EQ(reported, QList<bool>{true});
    EXPECT_FALSE(on->value());  // the owner decides
    // Setting the value reports nothing: the list below holds only the two taps, each carrying the
    // opposite of the value held at that moment.
    on->setValue(true);
    QTest::mouseClick(on, Qt::LeftButton);
    EXPECT_EQ(reported, (QList<bool>{true, false}));

    // With no callback nobody could act on a tap, so the switch takes neither clicks nor focus.
    auto* still = place(new ZTSwitchWidget(true));
    EXPECT_FALSE(still->interactive());
    EXPECT_EQ(still->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(still, Qt::LeftButton);
    EXPECT_TRUE(still->value());

    auto* quiet = place(new ExcludeSemanticsSwitch(false, [](bool) {}));
    EXPECT_TRUE(quiet->accessibleName().isEmpty());
}

// A dialog's control that closes it as soon as it is pressed.
class ClosesOnPress : public QWidget {
public:
    // Large enough to cover the centre of the target beneath, which the test asserts before it
    // presses.
    QSize sizeHint() const override { return QSize(300, 300); }

protected:
    // Closing on the press leaves the release of the same click still to come, with no dialog
    // there to receive it.
    void mousePressEvent(QMouseEvent*) override { OverlayRoute::closeRouteOf(this); }
};

TEST_F(ButtonsTest, TheEndOfAClickThatClosedADialogReachesNothingUnderIt) {
    QList<bool> switched;
    QList<int> segments;
    QList<bool> checked;
    auto* toggle = new ZTSwitchWidget(false, [&](bool v) { switched << v; });
    auto* segmented = new SwitchButton({QStringLiteral("On"), QStringLiteral("Off")}, 0, [&](int i) { segments << i; });
    auto* box = new ZTCheckBox(false, [&](bool v) { checked << v; });
    // The casts give the braced list a single element type; three different pointer types would
    // not compile.
    for (QWidget* target : {static_cast<QWidget*>(toggle), static_cast<QWidget*>(segmented), static_cast<QWidget*>(box)}) {
        // The target in the middle of its page, where the dialog will be.
        auto* page = new QWidget();
        (new QVBoxLayout(page))->addWidget(target, 0, Qt::AlignCenter);
        gotoPage(nav(), page);
        flush();
        // Taken in window coordinates before the sheet opens, so press and release hit the same
        // spot whatever lies on top.
        const QPoint at = target->mapTo(window.get(), target->rect().center());
        auto* closer = new ClosesOnPress();
        openSheet(nav(), [closer](QWidget*) { return closer; });
        flush();
        ASSERT_NE(topRoute(), nullptr);
        ASSERT_TRUE(closer->rect().contains(closer->mapFrom(window.get(), at)));
        // Sent to the native window and not to a widget, so Qt picks the receiver under the point
        // as it does for a real click. Naming the widget would bypass the routing under test.
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
        flush();  // the dialog is gone before the button comes up
        EXPECT_EQ(topRoute(), nullptr);
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
        flush();
        // A click of its own still works.
        EXPECT_TRUE(switched.isEmpty() && segments.isEmpty() && checked.isEmpty());
        clickInWindow(target);
        flush();
        // The sum covers whichever target this round uses: exactly one of the three lists gains
        // one entry.
        EXPECT_EQ(switched.size() + segments.size() + checked.size(), 1);
        // The lists are shared by all rounds; a leftover entry would fail the emptiness check of
        // the next target.
        switched.clear();
        segments.clear();
        checked.clear();
    }
}

// One row per answer a guard can give. Only an explicit false stops the change; a missing guard or
// an empty optional lets it through.
struct CheckBoxCase {
    const char* name;
    ZTCheckBox::BeforeChange before;
    bool flips;
};

TEST_F(ButtonsTest, CheckBoxAsksBeforeChangingAndFollowsTheOwner) {
    const CheckBoxCase cases[] = {
        {"no guard", {}, true},
        {"guard says yes", [] { return std::optional<bool>(true); }, true},
        {"guard gives no answer", [] { return std::optional<bool>(); }, true},
        {"guard says no", [] { return std::optional<bool>(false); }, false},
    };
    for (const CheckBoxCase& c : cases) {
        QList<bool> changes;
        auto* box = place(new ZTCheckBox(false, [&](bool v) { changes << v; }, c.before, QMargins(6, 6, 6, 6)));
        // The margins count towards the size: 6 + 18 + 6 = 30, which leaves 18 for the picture.
        EXPECT_EQ(box->size(), QSize(30, 30)) << c.name;
        // The point (2, 2) lies inside the 6-pixel margin, so this proves that the padding belongs
        // to the tap area.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, 2));  // on the padding
        EXPECT_EQ(box->checked(), c.flips) << c.name;
        EXPECT_EQ(changes, c.flips ? QList<bool>{true} : QList<bool>{}) << c.name;
        EXPECT_EQ(box->pictureName(), c.flips ? QStringLiteral("assets/icons/ic_checkbox_on.svg")
                                              : QStringLiteral("assets/icons/ic_checkbox_off.svg"))
            << c.name;
    }

    QList<bool> changes;
    auto* owned = place(new ZTCheckBox(false, [&](bool v) { changes << v; }));
    // A change made by the owner shows at once but is not reported back, so an owner that calls
    // this from its own callback starts no loop.
    owned->setValue(true);
    EXPECT_TRUE(owned->checked());
    EXPECT_TRUE(changes.isEmpty());

    // Without a callback the box is only a picture of its value, and a click leaves it checked.
    auto* picture = place(new ZTCheckBox(true));
    QTest::mouseClick(picture, Qt::LeftButton);
    EXPECT_TRUE(picture->checked());
}

TEST_F(ButtonsTest, CloseButtonClosesItsSheetOrRunsItsCallback) {
    openSheet(nav(), [](QWidget*) {
        auto* panel = new QWidget();
        auto* layout = new QVBoxLayout(panel);
        // Built without a callback, the button has to find and close the sheet it sits in.
        layout->addWidget(new BottomSheetCloseButton());
        return panel;
    });
    flush();
    ASSERT_NE(topRoute(), nullptr);
    auto* close = topRoute()->findChild<BottomSheetCloseButton*>();
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    flush();
    EXPECT_EQ(topRoute(), nullptr);

    int closes = 0;
    // A callback replaces the closing: the click runs it once and leaves the button's page open.
    auto* own = place(new BottomSheetCloseButton([&] { ++closes; }));
    QTest::mouseClick(own, Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(nav()->pageCount(), 2);  // its page stays
}

TEST_F(ButtonsTest, TintedButtonsAndSpacers) {
    int taps = 0;
    auto* small = place(ZTAlertButton::small(QStringLiteral("Quit"), [&] { ++taps; }));
    EXPECT_TRUE(small->isSmall());
    EXPECT_GE(small->width(), 56);
    EXPECT_GE(small->height(), 32);
    QTest::mouseClick(small, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(place(new ZTSecondaryButton(QStringLiteral("Edit"), {}))->isSmall());
    // The height is there straight after construction, with no layout or show; an argument
    // replaces the default of 24.
    EXPECT_EQ(SafeAreaEmpty().height(), 24);
    EXPECT_EQ(SafeAreaEmpty(40).height(), 40);
}

}  // namespace
