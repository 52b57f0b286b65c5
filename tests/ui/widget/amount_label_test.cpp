// Amounts are shown whole wherever they stand: the amount label, the bill
// row's amount, the statistics' summary cells and the calendar's day lines
// take a smaller font, or a shorter form, rather than wrapping or cutting
// the figure.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <cmath>

#include "ui/bill/list/bill_item_delegate.h"
#include "ui/home/mainbilllist/calendar_value_item_builder.h"
#include "ui/statistics/stat_top_header.h"
#include "ui/widget/amount_label.h"

namespace {

const QString kLarge = QStringLiteral("-¥1,234,567.89");

int advance(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

TEST(AmountLabelTest, AsksForItsWholeTextAndDrawsItSmallerRatherThanCutting) {
    AmountLabel label(kLarge);
    QFont font = label.font();
    font.setPixelSize(15);
    font.setBold(true);
    label.setFont(font);
    EXPECT_FALSE(label.wordWrap());
    const int whole = advance(font, kLarge);
    EXPECT_GE(label.sizeHint().width(), whole);
    // At least the text at the smallest size.
    QFont smallest = font;
    smallest.setPixelSize(int(std::ceil(15 * AmountLabel::kSmallest)));
    EXPECT_GE(label.minimumSizeHint().width(), advance(smallest, kLarge));
    EXPECT_LT(label.minimumSizeHint().width(), whole);

    // Beside a name in a row too narrow for both: the name gives way, and
    // the amount is drawn whole, smaller when it must.
    QWidget row;
    auto* line = new QHBoxLayout(&row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(QStringLiteral("A rather long name of a category"), &row);
    name->setMinimumWidth(20);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(name, 1);
    auto* amount = new AmountLabel(kLarge, &row);
    amount->setFont(font);
    line->addWidget(amount);
    for (const int width : {600, 200, whole + 20, label.minimumSizeHint().width() + 20}) {
        SCOPED_TRACE(width);
        row.resize(width, 40);
        row.show();
        line->activate();
        EXPECT_TRUE(amount->showsWhole());
        EXPECT_GE(amount->width(), amount->minimumSizeHint().width());
        EXPECT_LE(advance(amount->shownFont(), kLarge), amount->contentsRect().width());
        EXPECT_EQ(amount->shownFont().pixelSize() == 15, amount->width() >= whole);
    }
}

TEST(AmountLabelTest, FittedFontsKeepTheirSizeWhenTheyFitAndStopAtTheSmallest) {
    QFont font;
    font.setPixelSize(16);
    const int whole = advance(font, kLarge);
    EXPECT_EQ(AmountLabel::fitted(font, kLarge, whole).pixelSize(), 16);
    const QFont smaller = AmountLabel::fitted(font, kLarge, whole * 85 / 100);
    EXPECT_LT(smaller.pixelSize(), 16);
    EXPECT_LE(advance(smaller, kLarge), whole * 85 / 100);
    EXPECT_EQ(AmountLabel::fitted(font, kLarge, 10).pixelSize(), int(std::ceil(16 * AmountLabel::kSmallest)));
}

// A bill row's amount takes the room it needs from the title, which keeps
// its least room; only a row too narrow for both draws it smaller.
TEST(AmountLabelTest, BillRowAmountsTakeTheirWidthFromTheTitle) {
    QFont font;
    font.setPixelSize(16);
    font.setWeight(QFont::Medium);
    const int whole = advance(font, kLarge);
    for (const int rowWidth : {whole + BillItemDelegate::kAmountTitleRoom + 12, whole + 100, 2 * whole, 400}) {
        SCOPED_TRACE(rowWidth);
        const BillItemDelegate::Amount amount = BillItemDelegate::amountIn(font, kLarge, rowWidth);
        EXPECT_EQ(amount.font.pixelSize(), 16);
        EXPECT_GE(amount.width, whole);
    }
    const int narrow = whole * 9 / 10 + BillItemDelegate::kAmountTitleRoom;
    const BillItemDelegate::Amount amount = BillItemDelegate::amountIn(font, kLarge, narrow);
    EXPECT_LT(amount.font.pixelSize(), 16);
    EXPECT_LE(advance(amount.font, kLarge), amount.width);
    EXPECT_LE(amount.width, narrow - BillItemDelegate::kAmountTitleRoom);
}

TEST(AmountLabelTest, StatisticsCellsShowTheirAmountWhole) {
    StatTopItemsCellWidget cell(QStringLiteral("Spending"), kLarge, {});
    for (const int width : {240, 150, 120}) {
        SCOPED_TRACE(width);
        cell.resize(width, 56);
        EXPECT_TRUE(cell.valueShownWhole());
    }
}

// A day cell's line: whole, smaller, or in whole units where even the
// smallest font does not hold the cents; never an ellipsis.
TEST(AmountLabelTest, CalendarDayLinesFitTheirCell) {
    QFont font;
    font.setPixelSize(CalendarValueItem::kFontSize);
    const QString text = QStringLiteral("-1748.25");
    const QString shorter = QStringLiteral("-1748");
    const int whole = advance(font, text);
    struct Case {
        int width;
        QString shown;
        bool smaller;
    };
    const Case cases[] = {{whole + 4, text, false}, {whole * 85 / 100, text, true}, {advance(font, shorter), shorter, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const CalendarFittedLine line = CalendarFittedLine::of(text, shorter, font, c.width);
        EXPECT_EQ(line.text, c.shown);
        EXPECT_EQ(line.font.pixelSize() < CalendarValueItem::kFontSize, c.smaller);
        EXPECT_LE(advance(line.font, line.text), c.width);
    }
    EXPECT_EQ(CalendarFittedLine::shortAmount(1748.25), QStringLiteral("1748"));
    EXPECT_EQ(CalendarFittedLine::shortAmount(23456.78), QStringLiteral("23.5K"));
    EXPECT_EQ(CalendarFittedLine::shortAmount(-1234567.89), QStringLiteral("1.23M"));
    CalendarLineFitter fitter;
    EXPECT_EQ(fitter.fitted(text, shorter, font, whole).text, text);
    EXPECT_FALSE(fitter.fitted(text, shorter, font, 12).text.contains(QChar(0x2026)));
}

}  // namespace
