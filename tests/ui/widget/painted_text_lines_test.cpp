// Typed texts with line breaks in rows that paint themselves: one-line slots
// show the breaks as spaces, slots of a few lines break at them, and a text
// cut at the last line ends in an ellipsis.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

#include "support/qt_printers.h"
#include "ui/widget/painted_text_lines.h"

namespace {

TEST(PaintedTextLinesTest, OneLineTurnsEveryKindOfBreakIntoASpace) {
    for (const QString& text : {QStringLiteral("rent\nMay"), QStringLiteral("rent\r\nMay"), QStringLiteral("rent\rMay"),
                                QStringLiteral("rent") + QChar(0x2028) + QStringLiteral("May"),
                                QStringLiteral("rent") + QChar(0x2029) + QStringLiteral("May")}) {
        EXPECT_EQ(painted_text::oneLine(text), QStringLiteral("rent May"));
    }
}

TEST(PaintedTextLinesTest, WrappedLinesBreakAtTheTextsOwnBreaksAndCutTheLast) {
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const int wide = 400;
    struct Case {
        const char* name;
        QString text;
        int width;
        int maxLines;
        QStringList expected;  // empty: checked below by its shape
    };
    const Case cases[] = {
        {"two short lines", QStringLiteral("Holiday\nfor May"), wide, 4, {"Holiday", "for May"}},
        {"blank lines left out", QStringLiteral("Holiday\n\n\r\nfor May\n"), wide, 4, {"Holiday", "for May"}},
        {"the rest joins the last line", QStringLiteral("a\nb\nc"), wide, 2, {"a", "b c"}},
        {"no text", QString(), wide, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(painted_text::wrappedLines(c.text, font, c.width, c.maxLines), c.expected);
    }
    // A long remark of several lines in a narrow slot: two lines, none with
    // a break inside, each within the width, the last ending in an ellipsis.
    const QString remark = QStringLiteral("Saving for the summer trip to the coast\nwith the whole family\nand the dog");
    const int narrow = metrics.horizontalAdvance(QStringLiteral("Saving for the summer"));
    const QStringList lines = painted_text::wrappedLines(remark, font, narrow, 2);
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QLatin1Char('\n')));
        EXPECT_LE(metrics.horizontalAdvance(line), narrow);
    }
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
}

}  // namespace
