#include <gtest/gtest.h>

#include <QImage>

#include "support/qt_printers.h"
#include "ui/base/main_window.h"

TEST(MainWindowTest, OpensTitledZeltoAtItsDefaultSize) {
    MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zelto"));
    EXPECT_EQ(window.size(), QSize(1200, 700));
    EXPECT_EQ(window.minimumSize(), QSize(400, 500));
    const QImage shot = window.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    if (qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR"))
        shot.save(qEnvironmentVariable("ZELTO_SCREENSHOT_DIR") + QStringLiteral("/main_window.png"));
}
