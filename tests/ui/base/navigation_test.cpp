/*
 * Drives sheets, dialogs and pages through one navigator and checks which of them is on top, how
 * large it is and what closes it. Pages form a stack above the home page, and routes lie over the
 * page they were opened on. A back key goes to the top route first and to the top page only when
 * no route is in reach. Opening and closing finish in the event loop, so tests call flush() before
 * they look at the result. Awaited sheets run as coroutines that resume once the sheet is gone.
 */
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/base/shell_fixture.h"
#include "ui/base/navigation.h"
#include "ui/base/navigator.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/zt_dialog_react.h"

namespace {

// A sheet body with a title, a few rows and a close button.
QWidget* makeSheetBody(QWidget* context, int rows = 4) {
    auto* body = new QWidget(context);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* title = new QLabel(QStringLiteral("Choose an account"), body);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    // The number of rows sets the natural height, so a test can ask for a body far shorter or
    // taller than the limits.
    for (int i = 0; i < rows; ++i) layout->addWidget(new QLabel(QStringLiteral("Account %1").arg(i + 1), body));
    auto* close = new QPushButton(QStringLiteral("Done"), body);
    close->setObjectName(QStringLiteral("sheetClose"));
    // The button hands over itself, and popRoute() finds the route around it, so the body needs no
    // pointer to its own sheet.
    QObject::connect(close, &QPushButton::clicked, close, [close] { popRoute(close); });
    layout->addWidget(close);
    return body;
}

class NavigationTest : public ShellFixture {};

TEST_F(NavigationTest, SheetIsADialogFromDesktopWidthElseABottomSheet) {
    struct Case {
        QSize size;
        bool showAsDialog;
        bool isFullHeight;
        bool expectDialog;
    };
    // The width limit is 1100: one pixel less gives a bottom sheet. showAsDialog forces a dialog
    // at any width, and asking for full height as well does not change that.
    const Case cases[] = {
        {QSize(1100, 700), false, false, true}, {QSize(1099, 700), false, false, false},
        {QSize(420, 800), true, false, true},   {QSize(420, 800), true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << " dialog=" << c.showAsDialog);
        openWindow(c.size);
        SheetOptions options;
        options.showAsDialog = c.showAsDialog;
        options.isFullHeight = c.isFullHeight;
        OverlayRoute* route = openSheet(nav(), [](QWidget* ctx) { return makeSheetBody(ctx); }, options);
        flush();
        ASSERT_NE(route, nullptr);
        const bool isDialog = qobject_cast<ZTDialogReact*>(route->panel()) != nullptr;
        EXPECT_EQ(isDialog, c.expectDialog);
        const QRect panel = route->panel()->geometry();
        if (isDialog) {
            EXPECT_NEAR(panel.center().x(), c.size.width() / 2, 1);
            // A dialog takes at most three quarters of the window height, so 600 of 800 and 525 of
            // 700.
            EXPECT_LE(panel.height(), static_cast<int>(c.size.height() * 0.75));
        } else {
            // QRect::bottom() is top + height - 1, so a sheet that touches the lower edge of an
            // 800 high window ends at 799.
            EXPECT_EQ(panel.bottom(), c.size.height() - 1);
            EXPECT_EQ(panel.width(), c.size.width());
        }
        route->close();
        flush();
    }
}

TEST_F(NavigationTest, FullHeightBottomSheetStaysBetween40And90PercentOfTheHeight) {
    openWindow(QSize(420, 800));
    SheetOptions full;
    full.isFullHeight = true;
    OverlayRoute* small = openSheet(nav(), [](QWidget* ctx) { return makeSheetBody(ctx, 1); }, full);
    flush();
    // One row is too short, so the lower limit applies: 40 % of 800 is 320. The 60 rows below run
    // into the upper one, 90 % or 720.
    EXPECT_EQ(small->panel()->height(), 320);
    small->close();
    OverlayRoute* tall = openSheet(nav(), [](QWidget* ctx) { return makeSheetBody(ctx, 60); }, full);
    flush();
    EXPECT_EQ(tall->panel()->height(), 720);
    tall->close();
    EXPECT_EQ(bottomSheetHeight(800, 100, false), 100);
    // Without full height a sheet keeps its natural height, 100 above, up to a cap of 9/16 of the
    // window: 800 gives 450.
    EXPECT_EQ(bottomSheetHeight(800, 700, false), 450);
}

TEST_F(NavigationTest, AwaitingASheetCompletesWhenTheBarrierIsTapped) {
    for (const QSize size : {QSize(1200, 700), QSize(420, 800)}) {
        SCOPED_TRACE(size.width());
        openWindow(size);
        bool done = false;
        // The lambda has a name because the coroutine reads its captures through the lambda object
        // after each suspension. A temporary one would be gone by the time the sheet closes.
        auto run = [&]() -> QCoro::Task<> {
            co_await showSheet(nav(), [](QWidget* ctx) { return makeSheetBody(ctx); });
            done = true;
        };
        // The call runs up to co_await and returns with the sheet requested. The task is kept
        // until the coroutine has finished.
        auto task = run();
        flush();
        ASSERT_EQ(nav()->routes().size(), 1);
        // A tap on the sheet itself keeps it open.
        QTest::mouseClick(topRoute(), Qt::LeftButton, {}, topRoute()->panel()->geometry().center());
        flush();
        EXPECT_FALSE(done);
        tapBarrier();
        EXPECT_TRUE(done);
        EXPECT_TRUE(nav()->routes().isEmpty());
    }
}

TEST_F(NavigationTest, ContentClosesItsOwnSheetAndEscapeClosesTheTopRoute) {
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        co_await showSheet(nav(), [](QWidget* ctx) { return makeSheetBody(ctx); });
        done = true;
    };
    auto task = run();
    flush();
    auto* close = topRoute()->findChild<QPushButton*>(QStringLiteral("sheetClose"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    flush();
    EXPECT_TRUE(done);

    openSheet(nav(), [](QWidget* ctx) { return makeSheetBody(ctx); });
    openSheet(nav(), [](QWidget* ctx) { return makeSheetBody(ctx); }, SheetOptions{std::nullopt, false, true});
    flush();
    ASSERT_EQ(nav()->routes().size(), 2);
    QTest::keyClick(topRoute(), Qt::Key_Escape);
    flush();
    EXPECT_EQ(nav()->routes().size(), 1);
}

// A page that answers the back keys itself while it holds something.
class GuardedPage : public QLabel, public BackGuard {
public:
    GuardedPage() : QLabel(QStringLiteral("guarded")) {}
    // True means the page has dealt with the key and stays; false lets the navigator close it.
    bool onBackRequested() override {
        ++asked;
        return holding;
    }
    bool holding = true;
    int asked = 0;
};

// Escape and Alt+Left close the top route that may be dismissed, else the
// top page (asking a page that guards itself), never the home page, and
// nothing while the pages are covered.
TEST_F(NavigationTest, TheBackKeysCloseTheTopRouteOrPage) {
    const auto press = [](QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(target, Qt::Key(key), modifiers);
        flush();
    };
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    } backKeys[] = {{Qt::Key_Escape, Qt::NoModifier, "Escape"}, {Qt::Key_Left, Qt::AltModifier, "Alt+Left"}};
    for (const auto& back : backKeys) {
        SCOPED_TRACE(back.name);
        // Both rounds share one navigator, so each must end at the depth it began with.
        const int home = nav()->pageCount();
        gotoPage(nav(), new QLabel(QStringLiteral("first")));
        flush();
        // A route that only its own buttons close stays.
        auto* panel = new QLabel(QStringLiteral("modal"));
        // The last argument, false, makes a route that back keys do not dismiss, so the test has
        // to close it by hand.
        showPanelRoute(nav(), panel, false);
        flush();
        press(panel, back.key, back.modifiers);
        ASSERT_NE(topRoute(), nullptr);
        topRoute()->close();
        flush();
        openSheet(nav(), [](QWidget* ctx) { return makeSheetBody(ctx); });
        flush();
        // The key goes to the page under the sheet, yet the sheet closes and the page stays: what
        // is on top decides, not which widget got the key.
        press(nav()->currentPage(), back.key, back.modifiers);
        EXPECT_EQ(topRoute(), nullptr);
        EXPECT_EQ(nav()->pageCount(), home + 1);
        press(nav()->currentPage(), back.key, back.modifiers);
        EXPECT_EQ(nav()->pageCount(), home);
        press(nav()->currentPage(), back.key, back.modifiers);
        EXPECT_EQ(nav()->pageCount(), home) << "the home page stays";

        auto* guarded = new GuardedPage;
        gotoPage(nav(), guarded);
        flush();
        press(guarded, back.key, back.modifiers);
        EXPECT_EQ(guarded->asked, 1);
        EXPECT_EQ(nav()->currentPage(), guarded);
        nav()->setUnderlayEnabled(false);
        // With the underlay disabled back() does nothing and says so by returning false, even with
        // a page above home.
        EXPECT_FALSE(nav()->back());
        nav()->setUnderlayEnabled(true);
        guarded->holding = false;
        press(guarded, back.key, back.modifiers);
        EXPECT_EQ(nav()->pageCount(), home);
    }
}

TEST_F(NavigationTest, GotoPagePushesEveryPageAndPopReturns) {
    gotoPage(nav(), new QLabel(QStringLiteral("first")));
    gotoPage(nav(), new QLabel(QStringLiteral("second")));
    EXPECT_EQ(nav()->pageCount(), 3);
    EXPECT_EQ(qobject_cast<QLabel*>(nav()->currentPage())->text(), QStringLiteral("second"));
    // Given a page with no route around it, popRoute() takes the page itself off the stack.
    EXPECT_TRUE(popRoute(nav()->currentPage()));
    flush();
    EXPECT_EQ(qobject_cast<QLabel*>(nav()->currentPage())->text(), QStringLiteral("first"));
    EXPECT_TRUE(nav()->pop());
    EXPECT_FALSE(nav()->pop());  // the home page stays
}

// A page opened from an open sheet comes above it: the sheet waits, out of
// sight and out of the back keys' reach, until that page leaves, however
// it leaves; a sheet opened over the new page closes first.
TEST_F(NavigationTest, APageOpenedFromASheetComesAboveIt) {
    openWindow(QSize(420, 800));
    const int home = nav()->pageCount();
    OverlayRoute* sheet = openSheet(nav(), [](QWidget* ctx) { return makeSheetBody(ctx); });
    flush();
    ASSERT_TRUE(sheet);
    auto* managed = new QLabel(QStringLiteral("managed"));
    // The panel is passed as context, so the page is opened from within the sheet and goes above
    // it.
    gotoPage(sheet->panel(), managed);
    flush();
    EXPECT_EQ(nav()->currentPage(), managed);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(nav()->isCovered(sheet));
    // The sheet is still alive, but a covered route does not count as the top one.
    EXPECT_EQ(topRoute(), nullptr);

    // A dialog over the new page is the top route; back closes it, then the page.
    OverlayRoute* over = showPanelRoute(nav(), new QLabel(QStringLiteral("over")), true);
    flush();
    EXPECT_EQ(topRoute(), over);
    // The first back() closes the dialog and the second the page. If the waiting sheet were still
    // in reach, the second would close that instead.
    EXPECT_TRUE(nav()->back());
    flush();
    EXPECT_TRUE(nav()->back());
    flush();
    EXPECT_EQ(nav()->pageCount(), home);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(topRoute(), sheet);

    // A page deleted by its owner frees the sheet as well.
    QPointer<QLabel> second = new QLabel(QStringLiteral("second"));
    gotoPage(sheet->panel(), second);
    flush();
    EXPECT_FALSE(sheet->isVisible());
    // Deleted directly, not popped, so the navigator has to notice the loss itself and bring the
    // sheet back.
    delete second.data();
    flush();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(topRoute(), sheet);
    sheet->close();
    flush();
    EXPECT_EQ(topRoute(), nullptr);
}

TEST_F(NavigationTest, ScrollToTopIgnoresAnEmptyList) {
    QListWidget list;
    commonScrollToTop(&list);  // no rows: nothing happens
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
}

TEST_F(NavigationTest, SheetScreenshots) {
    for (const ShellLook& look : kShellLooks) {
        openWindow(look.size);
        setDark(look.dark);
        gotoPage(nav(), new QLabel(QStringLiteral("Page under the sheet")));
        OverlayRoute* route = openSheet(nav(), [](QWidget* ctx) { return makeSheetBody(ctx); });
        const QImage image = shot(QStringLiteral("sheet_") + QString::fromLatin1(look.name));
        ASSERT_FALSE(image.isNull());
        // The barrier darkens the page; the panel is the theme's surface.
        const QColor panel = image.pixelColor(route->panel()->geometry().center().x(), route->panel()->geometry().bottom() - 4);
        const bool dialog = qobject_cast<ZTDialogReact*>(route->panel()) != nullptr;
        EXPECT_EQ(dialog, look.size.width() >= 1100);
        // The sample lies 4 pixels above the lower edge, inside the body's 16 pixel margin, so it
        // meets plain surface and no text or button.
        EXPECT_EQ(panel.rgb(), (dialog ? base::theme().dialogBackground : base::theme().bottomSheetBackground).rgb())
            << look.name;
        route->close();
        // Puts the light theme back, so that a dark look does not carry over into what runs next.
        setDark(false);
    }
}

}  // namespace
