// Start-up through its real sequence into the window: the window's size from
// the saved size and the displays, saved again on resize; the frame-rate
// overlay switch.
#include <cmath>
#include <limits>

#include "core/platform/displays.h"
#include "support/qt_printers.h"
#include "ui/base/app_main.h"
#include "ui/base/app_shell_fixture.h"
#include "ui/base/fps_overlay.h"
#include "ui/base/home_window.h"
#include "ui/base/main_app.h"
#include "ui/base/main_app_widget.h"
#include "utils/logger.h"

namespace {

// Sizes the main window from saved values and display data, then starts AppMain under the shell
// fixture and reads back its log, window and stored values. The displays are a process-wide hook,
// so the fake must be installed before AppMain is built and stay until it is destroyed. A saved
// size goes in through KV, is cut to the display during start and is written back on resize. The
// frame counter needs no application and is fed times by hand.
DisplayInfo displayOf(double w, double h, std::optional<QSizeF> work) { return DisplayInfo{QSizeF(w, h), work, 1.0}; }

// The limit takes the least width and the least height separately, so it may match no real
// display: work areas of 2560x1400 and 1080x1880 give 1080x1400, and a saved 1200x1600 shrinks to
// that. A display without a work area counts with its full size. A saved size of -1 by infinity
// falls back to 1200x700.
TEST(HomeWindowTest, WindowSizeFromTheSavedSizeAndTheSmallestDisplay) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        QSizeF saved;
        QList<DisplayInfo> displays;
        QSizeF expected;
    } cases[] = {
        {"first start", QSizeF(1200, 700), {displayOf(1920, 1080, QSizeF(1920, 1040))}, QSizeF(1200, 700)},
        {"larger than the work area", QSizeF(1600, 1000), {displayOf(1366, 768, QSizeF(1366, 728))}, QSizeF(1366, 728)},
        {"two displays", QSizeF(1500, 1000),
         {displayOf(1920, 1080, QSizeF(1920, 1040)), displayOf(1280, 1024, QSizeF(1280, 984))}, QSizeF(1280, 984)},
        {"each side from its own display", QSizeF(1200, 1600),
         {displayOf(2560, 1440, QSizeF(2560, 1400)), displayOf(1080, 1920, QSizeF(1080, 1880))}, QSizeF(1080, 1400)},
        {"no work area reported", QSizeF(1600, 1000), {displayOf(1280, 800, std::nullopt)}, QSizeF(1280, 800)},
        {"no display", QSizeF(1600, 1000), {}, QSizeF(1600, 1000)},
        {"unusable saved size", QSizeF(-1, inf), {displayOf(1920, 1080, std::nullopt)}, QSizeF(1200, 700)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HomeWindow::chooseWindowSize(c.saved, HomeWindow::_getMonitorSize(c.displays)), c.expected) << c.name;
    }
    // With no display the limit is infinite, so taking the smaller value leaves the saved size as
    // it was.
    EXPECT_TRUE(std::isinf(HomeWindow::_getMonitorSize({}).width()));
}

class AppMainTest : public AppShellFixture {
protected:
    void SetUp() override {
        AppShellFixture::SetUp();
        Displays::install(&displays);
    }
    void TearDown() override {
        // The application goes first, while the fake displays and the singletons it was started
        // with are still in place.
        zelto.reset();
        Displays::install(nullptr);
        AppShellFixture::TearDown();
    }
    // Smaller than the 1600x1000 saved in the start test, so the cut to the work area shows in the
    // window size.
    FakeDisplays displays{{displayOf(1366, 768, QSizeF(1366, 728))}};
    std::unique_ptr<AppMain> zelto;
};

TEST_F(AppMainTest, StartsThroughTheSequenceIntoTheRememberedWindow) {
    KV::saveSysDouble(HomeWindow::kWindowLastWKey, 1600);
    KV::saveSysDouble(HomeWindow::kWindowLastHKey, 1000);
    KV::resetForTests();  // the saved size is read from the file at start

    // Capturing has to be on before start(), since the step lines are logged while it runs.
    logger::captureForTests(true);
    zelto = std::make_unique<AppMain>();
    ASSERT_TRUE(zelto->start());
    QStringList steps;
    // Lines without the marker are skipped. The marker is 10 characters long, so at + 10 leaves
    // the bare step name whatever stands before it.
    for (const QString& line : logger::capturedLines())
        if (const qsizetype at = line.indexOf(QLatin1String("Start-up: ")); at >= 0) steps.append(line.mid(at + 10));
    logger::captureForTests(false);
    // The whole list is compared, so a step that is missing, added or moved fails the test.
    EXPECT_EQ(steps, (QStringList{"preferences", "account", "configuration", "money separators", "tablet flag",
                                  "sqlite engine", "proxy", "service wiring", "database", "current book", "locale",
                                  "window", "interface tree"}));

    MainWindow* window = zelto->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(1366, 728));
    EXPECT_EQ(window->minimumSize(), QSize(400, 500));
    EXPECT_EQ(window->navigator()->pageAt(0), zelto->app()->view());
    // The overlay exists even while switched off; only its enabled state differs.
    ASSERT_TRUE(fpsOverlayKey());
    EXPECT_FALSE(fpsOverlayKey()->overlayEnabled());
    shot(window, QStringLiteral("app_start"));

    // Every resize is saved.
    window->resize(900, 640);
    flush();
    EXPECT_EQ(KV::getSysDouble(HomeWindow::kWindowLastWKey), 900.0);
    EXPECT_EQ(KV::getSysDouble(HomeWindow::kWindowLastHKey), 640.0);
    // The settings switch the overlay at once.
    fpsOverlayKey()->setOverlayEnabled(true);
    EXPECT_TRUE(fpsOverlayKey()->isVisible());
    shot(window, QStringLiteral("app_start_fps"));
}

// Only a stored 1 turns the overlay on; a missing value, 0 and 2 all leave it off.
TEST_F(AppMainTest, FrameRateOverlayFollowsItsStoredSwitch) {
    const struct {
        std::optional<qint64> stored;
        bool shown;
    } cases[] = {{std::nullopt, false}, {0, false}, {2, false}, {1, true}};
    for (const auto& c : cases) {
        if (c.stored) KV::saveSysInt(FpsOverlay::kEnableFpsKey, *c.stored);
        else KV::removeSys(FpsOverlay::kEnableFpsKey);
        zelto = std::make_unique<AppMain>();
        ASSERT_TRUE(zelto->start());
        EXPECT_EQ(fpsOverlayKey()->overlayEnabled(), c.shown) << c.stored.value_or(-1);
        // Each round needs a new start: the application is destroyed, its deferred deletions run,
        // and only then are the singletons reset. KV is opened again because the next round writes
        // to it before start().
        zelto.reset();
        flush();
        resetShellSingletons();
        KV::init();
    }
}

TEST(FpsOverlayTest, CountsTheFramesOfTheLastSecond) {
    QWidget window;
    FpsOverlay overlay(&window, &window);
    overlay.setOverlayEnabled(true);
    // The times run from 10000 to 12000. The count of 40 covers 11025 to 12000, so a frame exactly
    // one second old, at 11000, is already out.
    for (int i = 0; i <= 80; ++i) overlay.frameDrawn(10000 + i * 25);  // 40 a second for two seconds
    EXPECT_EQ(overlay.framesPerSecond(), 40);
    overlay.frameDrawn(14000);  // after a pause, only the new frame
    EXPECT_EQ(overlay.framesPerSecond(), 1);
}

}  // namespace
