/*
 * Checks the option rows by building them with different settings and then typing, clicking or
 * reading their properties. Rows that need focus or real input are put in the fixture's window
 * with place(), while the others are built on the stack and only inspected. The edit rows are
 * tested for limits on typed text, for focus and for clearing; the rest for which parts, lines and
 * paddings their settings produce. The money separators are shared state that has to be set before
 * typing and put back afterwards.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "ui/base/navigation.h"
#include "ui/base/shell_fixture.h"
#include "ui/widget/option_item.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_label_widget.h"
#include "utils/zt_money_formatter.h"

namespace {

class OptionItemTest : public ShellFixture {
protected:
    void TearDown() override {
        // The separators are set through a static call and would otherwise carry over into later
        // tests.
        ZTMoneyFormatter::setForTests(QString(), QString());
        ShellFixture::TearDown();
    }
};

// The text in typed goes in key by key, and kept is what the row must hold at the end.
struct TypingCase {
    const char* name;
    OptionEditItemOptions options;
    QString typed;
    QString kept;
};

TEST_F(OptionItemTest, EditRowAppliesMoneyAndLengthLimitsAsTheUserTypes) {
    // Fixed separators keep the expected texts independent of the system's locale.
    ZTMoneyFormatter::setForTests(QStringLiteral("."), QStringLiteral(","));
    // A refused key is dropped alone and typing goes on: in "1.2.3" the second point is lost but
    // the 3 still counts, giving 1.23. In "12.345" the 5 would be a third decimal.
    const TypingCase cases[] = {
        {"money keeps two decimals", {.isMoney = true}, QStringLiteral("12.345"), QStringLiteral("12.34")},
        {"money refuses a second point", {.isMoney = true}, QStringLiteral("1.2.3"), QStringLiteral("1.23")},
        {"length 12", {.maxLength = 12}, QStringLiteral("abcdefghijklmn"), QStringLiteral("abcdefghijkl")},
        {"no limit at -1", {.maxLength = -1}, QStringLiteral("abcdefghijklmn"), QStringLiteral("abcdefghijklmn")},
        {"no limit at 0", {.maxLength = 0}, QStringLiteral("abcdefghijklmn"), QStringLiteral("abcdefghijklmn")},
    };
    for (const TypingCase& c : cases) {
        auto* row = place(new OptionEditItem(QStringLiteral("Amount"), c.options));
        ASSERT_NE(row->lineEdit(), nullptr) << c.name;
        row->lineEdit()->setFocus();
        QTest::keyClicks(row->lineEdit(), c.typed);
        EXPECT_EQ(row->text(), c.kept) << c.name;
    }
    EXPECT_EQ(OptionEditItem(QStringLiteral("m"), {.isMoney = true}).keyboard(), Qt::ImhFormattedNumbersOnly);
}

TEST_F(OptionItemTest, EditRowLinesEnabledStateAndTapToFocus) {
    // A maxLines of 0 still gives a single-line field; 12 gives the multi-line one.
    OptionEditItem single(QStringLiteral("Name"), {.maxLines = 0});
    EXPECT_NE(single.lineEdit(), nullptr);
    OptionEditItem multi(QStringLiteral("Remark"), {.maxLines = 12});
    EXPECT_NE(multi.textEdit(), nullptr);

    auto* locked = place(new OptionEditItem(QStringLiteral("Fixed"), {.text = QStringLiteral("abc"), .enabled = false}));
    // The click lands 4 pixels from the row's left edge, so it tests the row passing focus on, not
    // the field taking it.
    QTest::mouseClick(locked, Qt::LeftButton, {}, QPoint(4, locked->height() / 2));
    EXPECT_FALSE(locked->lineEdit()->hasFocus());
    QTest::keyClicks(locked->lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(locked->text(), QStringLiteral("abc"));

    auto* open = place(new OptionEditItem(QStringLiteral("Name")));
    QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(4, open->height() / 2));
    EXPECT_TRUE(open->lineEdit()->hasFocus());

    int clears = 0;
    auto* clearable = place(new OptionEditItem(QStringLiteral("Name"), {.text = QStringLiteral("abc"), .showClear = true, .onClear = [&] { ++clears; }}));
    clearable->clearButton()->tap();
    EXPECT_EQ(clearable->text(), QString());
    EXPECT_EQ(clears, 1);
    // The button also works without a field to clear: the callback still runs and the shared
    // counter goes from 1 to 2.
    InputClearButton bare(nullptr, [&] { ++clears; });
    bare.tap();
    EXPECT_EQ(clears, 2);
}

TEST_F(OptionItemTest, RowsFollowTheirSettings) {
    OptionItem plain(QStringLiteral("Title"), new QLabel(QStringLiteral("x")), {.subTitle = QString()});
    // A null subtitle creates no label at all, so no empty line takes up space.
    EXPECT_EQ(plain.subTitleLabel(), nullptr);
    EXPECT_TRUE(plain.bottomLine());
    OptionItem decorated(QStringLiteral("Title"), new QLabel(QStringLiteral("x")), {.decoration = OptionDecoration{}});
    // A row with a decoration gives up its bottom line, and with default values its background is
    // transparent.
    EXPECT_FALSE(decorated.bottomLine());
    EXPECT_EQ(decorated.backgroundNow(), QColor(Qt::transparent));

    // A switch or a subtitle makes the tile taller, so the padding drops to 8; a plain tile gets
    // 12.
    EXPECT_EQ(ZTListTile(QStringLiteral("Lock"), new ZTSwitchWidget(true)).verticalPadding(), 8);
    EXPECT_EQ(ZTListTile(QStringLiteral("Sync"), new QLabel(), {.subTitle = QStringLiteral("s")}).verticalPadding(), 8);
    EXPECT_EQ(ZTListTile(QStringLiteral("About"), new QLabel()).verticalPadding(), 12);

    ListTileWithLongTrailing text(QStringLiteral("Account"), {.trailingText = QStringLiteral("Bank")});
    EXPECT_EQ(text.trailingLabel()->text(), QStringLiteral("Bank"));
    EXPECT_NE(text.findChild<ArrowIndicatorRightWidget*>(), nullptr);
    ListTileWithLongTrailing none(QStringLiteral("Account"));
    EXPECT_EQ(none.trailingPart(), nullptr);

    // The badge adds one space on each side of its text, so text() differs from what was passed
    // in.
    EXPECT_EQ(StatusBadgeWidget(QStringLiteral("abc"), Qt::red).text(), QStringLiteral(" abc "));
    OptionGroup group(QStringLiteral("Group"));
    EXPECT_EQ(group.layout()->contentsMargins().top(), 12);
}

}  // namespace
