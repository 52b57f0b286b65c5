/*
 * Drives the calculator keypad with mouse clicks and checks the expression text, the saved values,
 * the disabled save-again cell and the layout in each shell look. The fixture puts a panel on a
 * pushed page and gives it callbacks that append to two lists, so a test taps cells and then
 * compares the panel's state with what the callbacks received. The money separators are pinned in
 * SetUp because the expected texts are written with a dot.
 */
#include "ui/bill/calculate_panel.h"

#include <QVBoxLayout>

#include "../base/shell_fixture.h"
#include "core/kv/kv.h"
#include "support/test_home.h"
#include "utils/zt_money_formatter.h"

namespace {

// A page holding the keypad at its foot, as the entry page does.
class CalculatePanelTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        KV::init();  // the amount colours follow the user's colour switch
        ZTMoneyFormatter::setForTests(QStringLiteral("."), QStringLiteral(","));
    }
    void TearDown() override {
        ZTMoneyFormatter::setForTests(QString(), QString());
        ShellFixture::TearDown();
        KV::resetForTests();
    }

    // The callbacks write to the fixture's lists, so the panel must not report after the fixture
    // is gone. onChange keeps the text and drops the number.
    CalculatePanel* pushPanel(bool saveAgain = true) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch();
        CalculatePanelState::Inputs inputs;
        inputs.saveAgainEnabled = saveAgain;
        inputs.onChange = [this](double, const QString& text) { texts.append(text); };
        inputs.onSave = [this](bool again, double value) {
            saves.push_back({again, value});
            return true;
        };
        auto* panel = new CalculatePanel(std::move(inputs), page);
        layout->addWidget(panel);
        nav()->push(page);
        flush();
        return panel;
    }

    static void tap(CalculatePanel* panel, int code) {
        QTest::mouseClick(panel->cell(code), Qt::LeftButton);
    }

    TestHome home;
    QStringList texts;
    std::vector<std::pair<bool, double>> saves;
};

// Codes are cell positions, not digits: 0, 1 and 2 type 1, 2 and 3, but 4 types 4. Saving
// evaluates 12+3.4 to 15.4 and, as onSave returned true, leaves "0".
TEST_F(CalculatePanelTest, TappedCellsEditAndSave) {
    CalculatePanel* panel = pushPanel();
    for (int code : {0, 1, int(CalculatePanelState::kPlus), 2, int(CalculatePanelState::kPoint), 4})
        tap(panel, code);
    EXPECT_EQ(panel->state().text(), QStringLiteral("12+3.4"));
    tap(panel, CalculatePanelState::kSave);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0], std::make_pair(false, 15.4));
    EXPECT_EQ(panel->state().text(), QStringLiteral("0"));
}

TEST_F(CalculatePanelTest, HoldingDeleteClearsWithoutAlsoDeleting) {
    CalculatePanel* panel = pushPanel();
    for (int code : {0, 1, 2}) tap(panel, code);
    InputCell* del = panel->cell(CalculatePanelState::kDelete);
    QTest::mousePress(del, Qt::LeftButton);
    // Puts 500 ms between press and release, which turns the click into a hold.
    delays.advance(500);
    QTest::mouseRelease(del, Qt::LeftButton);
    EXPECT_EQ(panel->state().text(), QStringLiteral("0"));
    EXPECT_EQ(texts.last(), QStringLiteral("0"));
    tap(panel, CalculatePanelState::kDelete);  // on "0": nothing to report
    // The reports are "1", "12", "123" and the cleared "0". A fifth would mean that the release or
    // the tap on "0" had reported too.
    EXPECT_EQ(texts.size(), 4);
}

TEST_F(CalculatePanelTest, SaveAgainIsOffWhenEditing) {
    CalculatePanel* panel = pushPanel(false);
    EXPECT_FALSE(panel->cell(CalculatePanelState::kSaveAgain)->isEnabled());
    tap(panel, 0);
    tap(panel, CalculatePanelState::kSaveAgain);
    EXPECT_TRUE(saves.empty());
    EXPECT_EQ(panel->cell(CalculatePanelState::kDelete)->accessibleName(), QStringLiteral("Delete"));
    EXPECT_EQ(panel->cell(CalculatePanelState::kPoint)->accessibleName(), QStringLiteral("Decimal Point"));
}

TEST_F(CalculatePanelTest, RendersInEveryLook) {
    for (const ShellLook& look : kShellLooks) {
        SCOPED_TRACE(look.name);
        openWindow(look.size);
        setDark(look.dark);
        CalculatePanel* panel = pushPanel(true);
        panel->setBillType(0);
        flush();
        const int margin = CalculatePanelState::getButtonMargin(panel);
        EXPECT_EQ(panel->height(), panel->heightForWidth(panel->width()));
        const QRect first = panel->cell(0)->geometry();
        const QRect last = panel->cell(CalculatePanelState::kSave)->geometry();
        EXPECT_EQ(first.left(), margin);
        // QRect::right() is the last column inside the rectangle, hence the extra 1 to get the
        // gap. One pixel of tolerance leaves room for rounding in the cell sizes.
        EXPECT_NEAR(panel->width() - last.right() - 1, margin, 1);
        EXPECT_NEAR(panel->height() - last.bottom() - 1, margin, 1);
        const QImage image = shot(QStringLiteral("calculate_panel_") + QLatin1String(look.name));
        // The save cell's text is drawn in the spending colour, unlike a digit's.
        EXPECT_NE(panel->cell(CalculatePanelState::kSave)->cellColor(), base::theme().bodyLarge.color);
        EXPECT_FALSE(image.isNull());
    }
}

}  // namespace
