/*
 * Checks the bare main window without a fixture: its title and sizes, and how Enter acts on the
 * buttons inside it. The key test pushes a page of buttons through the navigator, then counts
 * clicks while it sends key events to one button after another. Focus is set before the keys, as
 * Enter is meant for the focused button.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "support/qt_printers.h"
#include "ui/base/main_window.h"
#include "ui/base/navigator.h"

TEST(MainWindowTest, OpensTitledZeltoAtItsDefaultSize) {
    MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zelto"));
    EXPECT_EQ(window.size(), QSize(1200, 700));
    EXPECT_EQ(window.minimumSize(), QSize(400, 500));
    const QImage shot = window.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // The picture is saved only when the variable names a folder.
    if (qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR"))
        shot.save(qEnvironmentVariable("ZELTO_SCREENSHOT_DIR") + QStringLiteral("/main_window.png"));
}

TEST(MainWindowTest, EnterPressesTheFocusedPushOrToolButtonOnce) {
    MainWindow window;
    window.show();
    auto* page = new QWidget;
    auto* push = new QPushButton(QStringLiteral("Delete"), page);
    auto* tool = new QToolButton(page);
    auto* check = new QCheckBox(page);  // another kind of button: Enter is not its key
    auto* disabled = new QPushButton(page);
    disabled->setEnabled(false);
    window.navigator()->push(page);
    int pushes = 0, tools = 0, disabledPushes = 0;
    QObject::connect(push, &QPushButton::clicked, [&] { ++pushes; });
    QObject::connect(tool, &QToolButton::clicked, [&] { ++tools; });
    QObject::connect(disabled, &QPushButton::clicked, [&] { ++disabledPushes; });
    QCoreApplication::processEvents();
    window.activateWindow();

    push->setFocus();
    QTest::keyClick(push, Qt::Key_Return);
    QTest::keyClick(push, Qt::Key_Enter, Qt::KeypadModifier);
    // A held Enter presses once; Shift+Enter is not a press.
    QTest::keyPress(push, Qt::Key_Return, Qt::NoModifier);
    // The last argument marks the event as auto-repeat, which is what a held key sends.
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(push, &held);
    QTest::keyClick(push, Qt::Key_Return, Qt::ShiftModifier);
    // Return, keypad Enter and the first press of the held key make three.
    EXPECT_EQ(pushes, 3);

    tool->setFocus();
    QTest::keyClick(tool, Qt::Key_Return);
    EXPECT_EQ(tools, 1);

    check->setFocus();
    QTest::keyClick(check, Qt::Key_Return);
    EXPECT_FALSE(check->isChecked());
    QTest::keyClick(disabled, Qt::Key_Return);
    EXPECT_EQ(disabledPushes, 0);
}
