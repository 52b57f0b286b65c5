#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/base/shell_fixture.h"
#include "ui/base/navigation.h"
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
    for (int i = 0; i < rows; ++i) layout->addWidget(new QLabel(QStringLiteral("Account %1").arg(i + 1), body));
    auto* close = new QPushButton(QStringLiteral("Done"), body);
    close->setObjectName(QStringLiteral("sheetClose"));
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
            EXPECT_LE(panel.height(), static_cast<int>(c.size.height() * 0.75));
        } else {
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
    EXPECT_EQ(small->panel()->height(), 320);
    small->close();
    OverlayRoute* tall = openSheet(nav(), [](QWidget* ctx) { return makeSheetBody(ctx, 60); }, full);
    flush();
    EXPECT_EQ(tall->panel()->height(), 720);
    tall->close();
    EXPECT_EQ(bottomSheetHeight(800, 100, false), 100);
    EXPECT_EQ(bottomSheetHeight(800, 700, false), 450);
}

TEST_F(NavigationTest, AwaitingASheetCompletesWhenTheBarrierIsTapped) {
    for (const QSize size : {QSize(1200, 700), QSize(420, 800)}) {
        SCOPED_TRACE(size.width());
        openWindow(size);
        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            co_await showSheet(nav(), [](QWidget* ctx) { return makeSheetBody(ctx); });
            done = true;
        };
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

TEST_F(NavigationTest, GotoPagePushesEveryPageAndPopReturns) {
    gotoPage(nav(), new QLabel(QStringLiteral("first")));
    gotoPage(nav(), new QLabel(QStringLiteral("second")));
    EXPECT_EQ(nav()->pageCount(), 3);
    EXPECT_EQ(qobject_cast<QLabel*>(nav()->currentPage())->text(), QStringLiteral("second"));
    EXPECT_TRUE(popRoute(nav()->currentPage()));
    flush();
    EXPECT_EQ(qobject_cast<QLabel*>(nav()->currentPage())->text(), QStringLiteral("first"));
    EXPECT_TRUE(nav()->pop());
    EXPECT_FALSE(nav()->pop());  // the home page stays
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
        EXPECT_EQ(panel.rgb(), (dialog ? base::theme().dialogBackground : base::theme().bottomSheetBackground).rgb())
            << look.name;
        route->close();
        setDark(false);
    }
}

}  // namespace
