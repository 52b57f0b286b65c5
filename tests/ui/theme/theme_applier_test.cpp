#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

#include "../base/shell_fixture.h"
#include "core/theme/theme_style.h"

namespace {

using ThemeApplierTest = ShellFixture;

// Rows and cells paint their text with a default font of a given size and
// measure it first: the measure must be the one the widgets draw with under
// the style sheet, or descenders are cut off at the bottom of the box.
TEST_F(ThemeApplierTest, DefaultFontMeasuresTheTextWidgetsDraw) {
    auto* label = new QLabel(QStringLiteral("Shopping"), window.get());
    label->ensurePolished();
    QFont drawn = label->font();
    drawn.setPixelSize(12);
    QFont measured;
    measured.setPixelSize(12);
    EXPECT_EQ(QFontInfo(measured).family(), QFontInfo(drawn).family());
    EXPECT_EQ(QFontMetrics(measured).height(), QFontMetrics(drawn).height());
    EXPECT_EQ(QFontMetrics(measured).descent(), QFontMetrics(drawn).descent());
}

// The window's rules name the faces and leave sizes to the widgets: a label
// given a bold 22 keeps it, one given nothing has the body size.
TEST_F(ThemeApplierTest, ALabelKeepsTheSizeItWasGiven) {
    auto* plain = new QLabel(QStringLiteral("Balance"), window.get());
    auto* amount = new QLabel(QStringLiteral("300.00"), window.get());
    QFont big = amount->font();
    big.setPixelSize(22);
    big.setBold(true);
    amount->setFont(big);
    plain->ensurePolished();
    amount->ensurePolished();
    EXPECT_EQ(amount->font().pixelSize(), 22);
    EXPECT_TRUE(amount->font().bold());
    EXPECT_EQ(plain->font().pixelSize(), CurrentTheme::instance().theme().bodyMedium.size);
    delete plain;
    delete amount;
}

// The English interface draws Latin text in a Latin face, so it never reads
// the CJK font for its own texts; the Chinese ones keep the CJK face first.
// The style sheet names the families of the application font, and a change
// of language takes the families of the new catalog.
TEST_F(ThemeApplierTest, TextFamiliesFollowTheCatalogLanguage) {
    const ThemeData& theme = CurrentTheme::instance().theme();
    struct Case {
        const char* language;
        const char* country;
        const char* firstFace;  // the first face the system has
    };
    const Case cases[] = {
        {"zh", "CN", "Noto Sans CJK SC"},
        {"zh", "TW", "Noto Sans CJK TC"},
        {"zh", "HK", "Noto Sans CJK HK"},
        {"en", "", "Open Sans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language + std::string("_") + c.country);
        const QString country = *c.country ? QString::fromLatin1(c.country) : QString();
        S::load(AppLocale(QString::fromLatin1(c.language), country));
        applier->followLanguage();
        flush();
        const QStringList families = QApplication::font().families();
        ASSERT_GE(families.size(), 2);
        EXPECT_EQ(families.first(), theme.fontFamily);
        EXPECT_EQ(families.at(1), QString::fromLatin1(c.firstFace));
        EXPECT_TRUE(families.contains(QStringLiteral("Noto Sans CJK SC")));
        const QString qss = qApp->styleSheet();
        for (const QString& family : families) {
            const QString named = family == QLatin1String("sans-serif") ? family : QLatin1Char('"') + family + QLatin1Char('"');
            EXPECT_TRUE(qss.contains(named)) << family.toStdString();
        }
        auto* label = new QLabel(QStringLiteral("Shopping"), window.get());
        label->ensurePolished();
        EXPECT_EQ(QFontInfo(label->font()).family(), QString::fromLatin1(c.firstFace));
        delete label;
    }
    EXPECT_EQ(ThemeStyle::fontFamilies(theme, QString()), ThemeStyle::fontFamilies(theme, QStringLiteral("zh_CN")));
}

}  // namespace
