#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include "core/platform/delays.h"
#include "core/platform/system_appearance.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "ui/base/main_window.h"
#include "ui/base/navigation.h"
#include "ui/base/navigator.h"
#include "ui/base/overlay_route.h"
#include "ui/base/toast_layer.h"
#include "ui/theme/theme_applier.h"

// A shown window in English with the fake system appearance and fake time,
// in the light theme unless a test switches to dark.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        zelto::intl::resetForTests();
        S::load(AppLocale(QStringLiteral("en")));
        SystemAppearance::install(&system);
        ThemeProvider::resetForTests();
        Delays::install(&delays);
        appFont = QApplication::font();
        openWindow(QSize(1200, 700));
    }

    void TearDown() override {
        applier.reset();
        window.reset();
        flush();
        Delays::install(nullptr);
        ThemeProvider::resetForTests();
        SystemAppearance::install(nullptr);
        qApp->setStyleSheet(QString());
        QApplication::setFont(appFont);
    }

    void openWindow(const QSize& size) {
        applier.reset();
        window.reset();
        flush();
        window = std::make_unique<MainWindow>();
        window->setMinimumSize(100, 100);
        window->resize(size);
        window->show();
        window->toastLayer()->setAnimated(false);
        applier = std::make_unique<ThemeApplier>(window.get());
        flush();
    }

    void setDark(bool dark) {
        system.setDark(dark);
        flush();
    }

    // Runs posted events (layouts, deferred deletes).
    static void flush() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    Navigator* nav() const { return window->navigator(); }
    OverlayRoute* topRoute() const { return nav()->topRoute(); }

    // Taps the barrier of the top route in its top-left corner.
    void tapBarrier() {
        OverlayRoute* route = topRoute();
        ASSERT_NE(route, nullptr);
        QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(3, 3));
        flush();
    }

    // Puts a widget on a page of its own at the top of the window.
    template <typename W>
    W* place(W* widget) {
        auto* page = new QWidget();
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(widget);
        layout->addStretch();
        gotoPage(nav(), page);
        flush();
        return widget;
    }

    // Saves the window's picture when ZELTO_SCREENSHOT_DIR is set.
    QImage shot(const QString& name) {
        flush();
        const QImage image = window->grab().toImage();
        if (qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR"))
            image.save(qEnvironmentVariable("ZELTO_SCREENSHOT_DIR") + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }

    FakeSystemAppearance system;
    FakeDelays delays;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ThemeApplier> applier;
    QFont appFont;
};

// The four renderings every dialog and sheet is looked at in.
struct ShellLook {
    QSize size;
    bool dark;
    const char* name;
};
inline const ShellLook kShellLooks[] = {
    {QSize(1200, 700), false, "desktop_light"},
    {QSize(1200, 700), true, "desktop_dark"},
    {QSize(420, 800), false, "narrow_light"},
    {QSize(420, 800), true, "narrow_dark"},
};
