/*
 * Raises messages with functions::toast and reads them back from the window's toast layer. Time
 * comes from the fixture's fake delays, so durations are checked to the millisecond without
 * waiting. The fixture turns toast animation off whenever it opens a window; the fading test turns
 * it on again. The last test measures place and colour in a grabbed picture.
 */
#include <QLabel>

#include "core/functions/functions.h"
#include "ui/base/navigation.h"
#include "ui/base/shell_fixture.h"

namespace {

class ToastLayerTest : public ShellFixture {};

TEST_F(ToastLayerTest, ToastStaysForItsDurationAndANewOneReplacesIt) {
    functions::toast(QStringLiteral("Saved"));
    flush();
    ToastLayer* layer = window->toastLayer();
    EXPECT_EQ(layer->currentText(), QStringLiteral("Saved"));
    // The default duration is 2000 ms: the toast is still there at 1999 and gone one step later.
    delays.advance(1999);
    EXPECT_EQ(layer->currentText(), QStringLiteral("Saved"));
    delays.advance(1);
    flush();
    EXPECT_EQ(layer->currentToast(), nullptr);

    functions::toast(QStringLiteral("First"), 500);
    delays.advance(400);
    functions::toast(QStringLiteral("Second"), 500);
    flush();
    // The second toast starts at 400 and ends at 900. Now it is 800, past the 500 at which the
    // first would have ended, so a leftover timer of the first would show here.
    delays.advance(400);
    EXPECT_EQ(layer->currentText(), QStringLiteral("Second"));
    delays.advance(100);
    flush();
    EXPECT_EQ(layer->currentToast(), nullptr);
}

TEST_F(ToastLayerTest, AnimatedToastFadesInAndOutAround2Seconds) {
    ToastLayer* layer = window->toastLayer();
    layer->setAnimated(true);
    functions::toast(QStringLiteral("Synced"));
    // The fade-in comes on top of the 2000 ms; this stops one millisecond before the fade-out
    // begins.
    delays.advance(ToastLayer::kFadeMs + 2000 - 1);
    EXPECT_NE(layer->currentToast(), nullptr);
    delays.advance(1);
    EXPECT_NE(layer->currentToast(), nullptr);  // fading out
    delays.advance(ToastLayer::kFadeMs);
    flush();
    EXPECT_EQ(layer->currentToast(), nullptr);
}

TEST_F(ToastLayerTest, ToastLooksBlackOverTheWindowAndDialogs) {
    for (const ShellLook& look : kShellLooks) {
        openWindow(look.size);
        setDark(look.dark);
        // The page's text stays at its top, clear of the toast's edge, so the
        // pixel looked at below shows the toast over the page's background.
        auto* under = new QLabel(QStringLiteral("Page under the toast"));
        under->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        gotoPage(nav(), under);
        functions::toast(QStringLiteral("Saved. The bill is in this month's list."));
        flush();
        QLabel* toast = window->toastLayer()->currentToast();
        ASSERT_NE(toast, nullptr);
        const QRect box = toast->geometry();
        EXPECT_NEAR(box.center().x(), look.size.width() / 2, 1);
        EXPECT_NEAR(box.center().y(), look.size.height() / 2, 1);
        EXPECT_LE(box.width(), look.size.width() - 48);
        const QImage image = shot(QStringLiteral("toast_") + QString::fromLatin1(look.name));
        // 0xDD000000 over the page background.
        const QColor page = base::theme().scaffoldBackground;
        const QColor pixel = image.pixelColor(box.left() + 3, box.center().y());
        // Black at alpha 0xDD lets 0xFF - 0xDD = 0x22 parts of 255 of the page through: a page red
        // of 250 becomes 250 * 34 / 255, about 33.
        EXPECT_NEAR(pixel.red(), page.red() * 0x22 / 255, 2) << look.name;
        setDark(false);
    }
}

}  // namespace
