#include <gtest/gtest.h>

#include <QStringList>

#include "core/functions/functions.h"
#include "core/platform/delays.h"
#include "core/platform/system_appearance.h"
#include "core/platform/url_launcher.h"

namespace {

TEST(FakeDelaysTest, RunsDueWaitsInOrderAndSkipsCancelledOnesAndDeadContexts) {
    FakeDelays delays;
    QStringList ran;
    delays.after(200, nullptr, [&] { ran << QStringLiteral("b"); });
    delays.after(100, nullptr, [&] {
        ran << QStringLiteral("a");
        // A wait made while running falls due relative to the fake now.
        delays.after(50, nullptr, [&] { ran << QStringLiteral("a2"); });
    });
    const quint64 cancelled = delays.after(120, nullptr, [&] { ran << QStringLiteral("x"); });
    auto context = std::make_unique<QObject>();
    delays.after(130, context.get(), [&] { ran << QStringLiteral("dead"); });
    delays.cancel(cancelled);
    context.reset();

    delays.advance(99);
    EXPECT_TRUE(ran.isEmpty());
    delays.advance(101);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("a"), QStringLiteral("a2"), QStringLiteral("b")}));
    EXPECT_EQ(delays.pending(), 0);
    EXPECT_EQ(delays.now(), 200);
}

TEST(SystemAppearanceTest, PortalColourSchemeOverridesThePalette) {
    EXPECT_TRUE(DesktopSystemAppearance::darkFromColorScheme(1, false));
    EXPECT_FALSE(DesktopSystemAppearance::darkFromColorScheme(2, true));
    EXPECT_TRUE(DesktopSystemAppearance::darkFromColorScheme(0, true));
    EXPECT_FALSE(DesktopSystemAppearance::darkFromColorScheme(7, false));

    FakeSystemAppearance fake;
    int changes = 0;
    QObject::connect(&fake, &SystemAppearance::changed, [&] { ++changes; });
    fake.setDark(true);
    fake.setDark(true);
    EXPECT_EQ(changes, 1);
}

TEST(UrlLauncherTest, OpenUrlGoesThroughTheInstalledLauncher) {
    FakeUrlLauncher launcher;
    UrlLauncher::install(&launcher);
    EXPECT_TRUE(functions::openUrl(QStringLiteral("https://example.org/help"), false));
    ASSERT_EQ(launcher.launched.size(), 1);
    EXPECT_EQ(launcher.launched.first().toString(), QStringLiteral("https://example.org/help"));
    launcher.refuse = true;
    EXPECT_FALSE(functions::openUrl(QStringLiteral("https://example.org/help"), false));
    UrlLauncher::install(nullptr);
}

}  // namespace
