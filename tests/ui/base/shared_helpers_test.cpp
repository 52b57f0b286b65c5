/*
 * Exercises the shared widget builders in a real shown window: list titles, the corner button,
 * text field helpers, the drop-down animation and the avatar. Tests push a fresh page through
 * pushPage, put the widgets on it, let posted events run so layouts settle, and then send input or
 * read geometry, text and colours. The network image cache is shared by the whole process, so the
 * fixture resets it on both sides of a test. The last test puts the helpers together on one page
 * in each look and checks only the picture's size.
 */
#include <QBuffer>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "imageupload/network_image_cache.h"
#include "responsive/responsive.h"
#include "support/run_events_until.h"
#include "support/test_home.h"
#include "ui/base/account_input_decoration.h"
#include "ui/base/animation_utils.h"
#include "ui/base/avatar_layout.h"
#include "ui/base/fab_button.h"
#include "ui/base/shell_fixture.h"
#include "ui/base/text_editor_helper.h"
#include "ui/theme/list_title.h"

namespace {

class SharedHelpersTest : public ShellFixture {
protected:
    void SetUp() override {
        // The reset comes before the base SetUp, which opens the window, so widgets created from
        // there on start with a freshly reset cache.
        NetworkImageCache::resetForTests();  // its folder under this test's home
        ShellFixture::SetUp();
    }
    void TearDown() override {
        // The base teardown destroys the window and runs deferred deletes, so the pages are gone
        // before the cache is reset under them.
        ShellFixture::TearDown();
        NetworkImageCache::resetForTests();
    }
    // A page on the window's stack, for widgets that need a shown window.
    QWidget* pushPage() {
        auto* page = new QWidget();
        nav()->push(page);
        // Runs the posted layout work, so that callers can read the page's size and focus its
        // children at once.
        flush();
        return page;
    }

    // Built with the fixture object, before SetUp, and destroyed after TearDown, so both cache
    // resets happen while it exists.
    TestHome home;
};

TEST_F(SharedHelpersTest, ListTitleShowsTheValueOrTheTrailingViewAndTaps) {
    QWidget* page = pushPage();
    int taps = 0;
    ListTitle* plain = AppTheme::buildListTitle(QStringLiteral("Currency"), QStringLiteral("CNY"),
                                                {.onTap = [&] { ++taps; }}, page);
    ListTitle* none = AppTheme::buildListTitle(QStringLiteral("Empty"), std::nullopt, {}, page);
    auto* mark = new QLabel(QStringLiteral(">"));
    // Both a value and a trailing widget are given: the widget wins, no value label is made, and
    // the title becomes the widget's parent. A title with neither, as above, still has a value
    // label, with empty text.
    ListTitle* custom = AppTheme::buildListTitle(QStringLiteral("Custom"), QStringLiteral("ignored"),
                                                 {.trailingWidget = mark}, page);
    EXPECT_EQ(plain->titleLabel()->text(), QStringLiteral("Currency"));
    EXPECT_EQ(plain->valueLabel()->text(), QStringLiteral("CNY"));
    EXPECT_EQ(plain->valueLabel()->font().pixelSize(), 14);
    EXPECT_EQ(none->valueLabel()->text(), QString());
    EXPECT_EQ(custom->valueLabel(), nullptr);
    EXPECT_EQ(custom->trailing(), mark);
    EXPECT_EQ(mark->parentWidget(), custom);

    // A child added to a page that is already visible stays hidden until it is shown, and a hidden
    // widget cannot take focus. The page has no layout, so the size is set by hand.
    plain->resize(400, 48);
    plain->show();
    QTest::mouseClick(plain, Qt::LeftButton);
    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_Return);
    // One from the click and one from the Return key.
    EXPECT_EQ(taps, 2);
    EXPECT_FALSE(none->tappable());  // no action: not a tap target
}

TEST_F(SharedHelpersTest, FabButtonKeepsToTheCornerAndRunsItsActions) {
    QWidget* page = pushPage();
    int taps = 0;
    int tooltips = 0;
    FabButton* fab = base::buildFabButton([&] { ++taps; }, [&] { ++tooltips; }, QStringLiteral("Add"), page);
    flush();
    // Captures fab and page by reference, so after both are reassigned below the same check
    // applies to the new button and page.
    const auto expectCorner = [&] {
        // QRect::bottomRight is the last pixel inside the rectangle, hence the extra 1. On a page
        // 600 wide with a margin of, say, 16, the expected x is 583, which leaves columns 584 to
        // 599 free.
        EXPECT_EQ(fab->geometry().bottomRight(),
                  QPoint(page->width() - FabButton::kEdgeMargin - 1, page->height() - FabButton::kEdgeMargin - 1));
    };
    expectCorner();
    EXPECT_EQ(fab->size(), QSize(56, 56));
    // Opening a new window destroys the old one, so the earlier page and button pointers must not
    // be used again; both are replaced before the next check.
    openWindow(QSize(420, 800));
    page = pushPage();
    fab = base::buildFabButton([&] { ++taps; }, [&] { ++tooltips; }, QStringLiteral("Add"), page);
    flush();
    expectCorner();
    // Here the button is kept and only the window changes size, so the button has to move itself
    // back to the corner.
    window->resize(600, 760);
    flush();
    expectCorner();

    QTest::mouseClick(fab, Qt::LeftButton);
    fab->setFocus();
    QTest::keyClick(fab, Qt::Key_Return);
    QTest::keyClick(fab, Qt::Key_Space);
    // The click, Return and Space each run the action once.
    EXPECT_EQ(taps, 3);
    // The help event is sent directly instead of hovering until the toolkit raises it, which keeps
    // the test free of real waiting.
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), fab->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(fab, &help);
    EXPECT_EQ(tooltips, 1);
    EXPECT_EQ(fab->toolTip(), QStringLiteral("Add"));
}

// Tab into a field selects its whole text; with the helper the caret sits
// at the end instead, and the text is kept.
TEST_F(SharedHelpersTest, ResetSelectOnFocusPutsTheCaretAtTheEnd) {
    QWidget* page = pushPage();
    auto* column = new QVBoxLayout(page);
    // Only a starting point: Tab follows the order in which the fields were created, so it leads
    // from here to plain and then to helped.
    auto* first = new QLineEdit(page);
    auto* plain = new QLineEdit(QStringLiteral("plain text"), page);
    auto* helped = new QLineEdit(QStringLiteral("12.50"), page);
    column->addWidget(first);
    column->addWidget(plain);
    column->addWidget(helped);
    TextEditorHelper::resetSelectOnFocus(helped);
    flush();
    first->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(plain->hasFocus());
    EXPECT_EQ(plain->selectedText(), QStringLiteral("plain text"));  // the toolkit's own behaviour
    QTest::keyClick(plain, Qt::Key_Tab);
    ASSERT_TRUE(helped->hasFocus());
    EXPECT_FALSE(helped->hasSelectedText());
    // "12.50" has five characters, so position 5 is behind the last one.
    EXPECT_EQ(helped->cursorPosition(), 5);
    EXPECT_EQ(helped->text(), QStringLiteral("12.50"));
    // Again after the caret was moved and the text selected elsewhere.
    helped->setSelection(0, 2);
    first->setFocus(Qt::OtherFocusReason);
    // A shortcut is another focus reason on which a plain QLineEdit selects its text, so the
    // helper is tested beyond the Tab key.
    helped->setFocus(Qt::ShortcutFocusReason);
    EXPECT_FALSE(helped->hasSelectedText());
    EXPECT_EQ(helped->cursorPosition(), 5);
}

TEST_F(SharedHelpersTest, DropDownPanelSlidesDownFromOneHeightAboveAlongEaseInOut) {
    QWidget* page = pushPage();
    auto* panel = new QWidget(page);
    panel->setGeometry(0, 40, 300, 120);
    // The animation is never started. The test sets its time by hand, so the positions do not
    // depend on a running clock.
    QVariantAnimation controller;
    controller.setStartValue(0.0);
    controller.setEndValue(1.0);
    controller.setDuration(200);
    // The helper is a child of the controller and is deleted with it when the test returns.
    DropDownPanelAnim* slide = AnimationUtils::buildDropDownPanelAnim(&controller);
    EXPECT_EQ(slide->parent(), &controller);
    slide->slide(panel, QPoint(0, 40));

    const struct {
        int ms;
        double y;
    } steps[] = {{0, -1.0}, {100, -0.5}, {200, 0.0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.ms);
        controller.setCurrentTime(step.ms);
        EXPECT_NEAR(slide->value().y(), step.y, 1e-6);
        EXPECT_EQ(slide->value().x(), 0.0);
        // The offset counts in panel heights from the resting place at y 40. With a height of 120,
        // -1.0 gives -80, -0.5 gives -20 and 0.0 gives 40.
        EXPECT_EQ(panel->y(), 40 + static_cast<int>(std::lround(step.y * 120)));
    }
    // Ease in and out: slow at both ends, symmetric about the middle.
    const double quarter = DropDownPanelAnim::offsetAt(0.25).y() + 1.0;
    EXPECT_LT(quarter, 0.25);
    EXPECT_NEAR(DropDownPanelAnim::offsetAt(0.75).y() + 1.0, 1.0 - quarter, 1e-6);
    // Backwards it goes up again.
    controller.setDirection(QAbstractAnimation::Backward);
    controller.setCurrentTime(0);
    EXPECT_EQ(panel->y(), 40 - 120);
}

TEST_F(SharedHelpersTest, AccountInputFloatsItsLabelAndColoursItsBorderByState) {
    QWidget* page = pushPage();
    auto* column = new QVBoxLayout(page);
    auto* other = new QLineEdit(page);
    auto* field = new QLineEdit();
    AccountInputDecoration* input =
        base::buildAccountInputDecoration(field, QStringLiteral("E-mail"), QStringLiteral("name@example.com"), page);
    column->addWidget(other);
    column->addWidget(input);
    column->addStretch(1);
    flush();
    EXPECT_EQ(field->parentWidget(), input);
    const ThemeData& theme = base::theme();
    // Focus is put elsewhere first, so that the empty field is seen at rest.
    other->setFocus();
    EXPECT_FALSE(input->labelFloats());
    EXPECT_FALSE(input->hintShown());
    EXPECT_EQ(input->borderColor(), theme.dividerColor);  // at rest, light theme

    field->setFocus();
    EXPECT_TRUE(input->labelFloats());
    EXPECT_TRUE(input->hintShown());
    QColor focus = theme.colorScheme.secondary;
    focus.setAlphaF(0.6);
    EXPECT_EQ(input->borderColor(), focus);

    // Typed text replaces the hint, while the label stays up because the field is both focused and
    // filled.
    QTest::keyClicks(field, QStringLiteral("a@b.c"));
    EXPECT_TRUE(input->labelFloats());
    EXPECT_FALSE(input->hintShown());
    // Taken before the error is set, to show that the error text makes the widget ask for more
    // height.
    const int plainHeight = input->sizeHint().height();
    input->setErrorText(QStringLiteral("Please enter a valid e-mail"));
    EXPECT_EQ(input->borderColor(), theme.colorScheme.error);  // focused with an error
    EXPECT_GT(input->sizeHint().height(), plainHeight);
    // The error colour outranks both the focus colour and the resting colour, so leaving the field
    // does not change the border.
    other->setFocus();
    EXPECT_EQ(input->borderColor(), theme.colorScheme.error);
    EXPECT_TRUE(input->labelFloats());  // it holds text
    input->setErrorText(std::nullopt);
    setDark(true);
    EXPECT_EQ(input->borderColor(), base::theme().hintColor);  // at rest, dark theme
}

TEST_F(SharedHelpersTest, AvatarDecodesTheCachedPictureAtItsShownSize) {
    EXPECT_EQ(AvatarLayout::decodeSize(1.0), QSize(80, 80));
    EXPECT_EQ(AvatarLayout::decodeSize(1.5), QSize(120, 120));
    // The side is 80 times the pixel ratio, rounded: 80 * 1.33 = 106.4 becomes 106.
    EXPECT_EQ(AvatarLayout::decodeSize(1.33), QSize(106, 106));

    // The source is not square and has one flat colour, so the centre pixel checked below is the
    // same however the picture is fitted into the circle.
    QImage source(400, 300, QImage::Format_RGB32);
    source.fill(QColor(0x25, 0xB8, 0x7A));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.save(&buffer, "PNG"));
    const QString url = QStringLiteral("https://img.example.invalid/avatar.png");
    // The bytes go into the cache first, so the avatar needs no network; names under .invalid
    // never resolve.
    ASSERT_TRUE(NetworkImageCache::instance().putFile(url, png));

    QWidget* page = pushPage();
    AvatarLayout* avatar = base::buildAvatarLayout(url, page);
    EXPECT_EQ(avatar->size(), QSize(80, 80));
    // The picture arrives through the event loop, so the test waits for it rather than reading it
    // straight after building.
    ASSERT_TRUE(runEventsUntil([avatar] { return !avatar->picture().isNull(); }));
    EXPECT_EQ(avatar->picture().size(), AvatarLayout::decodeSize(Responsive::devicePixelRatio(avatar)));
    const QImage drawn = avatar->grab().toImage();
    EXPECT_EQ(QColor(drawn.pixel(drawn.width() / 2, drawn.height() / 2)).green(), 0xB8);

    // An address the cache does not load leaves the circle empty.
    AvatarLayout* none = base::buildAvatarLayout(QStringLiteral("not a url"), page);
    flush();
    EXPECT_TRUE(none->picture().isNull());
}

// The helpers on one page, in the four looks.
TEST_F(SharedHelpersTest, Screenshots) {
    for (const ShellLook& look : kShellLooks) {
        SCOPED_TRACE(look.name);
        // Replaces the previous window and its page, so each look starts from an empty stack.
        openWindow(look.size);
        setDark(look.dark);
        QWidget* page = pushPage();
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        column->addWidget(AppTheme::buildListTitle(QStringLiteral("Base currency"), QStringLiteral("CNY"), {.onTap = [] {}}));
        column->addWidget(AppTheme::buildListTitle(QStringLiteral("No value"), std::nullopt));
        auto* filled = new QLineEdit(QStringLiteral("someone@example.com"));
        column->addWidget(base::buildAccountInputDecoration(filled, QStringLiteral("E-mail"), QStringLiteral("Your e-mail")));
        auto* empty = new QLineEdit();
        column->addWidget(base::buildAccountInputDecoration(empty, QStringLiteral("Password"), QStringLiteral("6 to 16 characters")));
        auto* wrong = new QLineEdit(QStringLiteral("12"));
        AccountInputDecoration* error = base::buildAccountInputDecoration(wrong, QStringLiteral("Code"), QString());
        error->setErrorText(QStringLiteral("The code is wrong"));
        column->addWidget(error);
        column->addWidget(base::buildAvatarLayout(QString()));
        column->addStretch(1);
        // The button gets the page as its parent and stays out of the column, because it places
        // itself in the corner.
        base::buildFabButton([] {}, {}, QStringLiteral("Add"), page);
        flush();
        // Focus on the empty field makes the picture show a floating label together with its hint,
        // beside the filled field and the one with an error.
        empty->setFocus();
        const QImage image = shot(QStringLiteral("shared_helpers_") + QString::fromLatin1(look.name));
        // The grabbed image is measured in device pixels: at a ratio of 2, a 420 by 800 window
        // gives 840 by 1600.
        EXPECT_EQ(image.size(), look.size * image.devicePixelRatio());
    }
}

}  // namespace
