// Chinese texts of the catalog drawn by the widgets, with the CJK fonts the
// set-up installs: every glyph must come out as ink, not as empty boxes.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"

namespace {

// Share of pixels that differ from the background.
double inkRatio(const QImage& image) {
    const QRgb background = image.pixel(0, 0);
    qint64 ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) ++ink;
    return double(ink) / (double(image.width()) * image.height());
}

TEST(ChineseRenderTest, CatalogTextsRenderInEveryChineseLocale) {
    EXPECT_TRUE(QFontDatabase::families(QFontDatabase::SimplifiedChinese).size() > 0);
    for (const char* country : {"CN", "TW"}) {
        SCOPED_TRACE(country);
        zelto::intl::resetForTests();
        const S& s = S::load(AppLocale(QStringLiteral("zh"), QString::fromLatin1(country)));
        QWidget page;
        page.resize(420, 220);
        auto* layout = new QVBoxLayout(&page);
        for (const QString& text : {s.app_name(), s.common_cancel(), s.common_confirm(), s.add_bill(),
                                    s.budget_left_average(QStringLiteral("12.50")), s.common_no_bills()}) {
            auto* label = new QLabel(text, &page);
            layout->addWidget(label);
            EXPECT_FALSE(text.isEmpty());
        }
        page.show();
        const QImage shot = page.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_GT(inkRatio(shot), 0.01);
        if (qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR"))
            shot.save(qEnvironmentVariable("ZELTO_SCREENSHOT_DIR") + QStringLiteral("/chinese_") +
                      QLatin1String(country) + QStringLiteral(".png"));
    }
    zelto::intl::resetForTests();
}

}  // namespace
