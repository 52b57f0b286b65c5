/*
 * Runs the repeat picker, the amount dialog and the bill-flag row inside a real window and checks
 * what they report back. A test opens a dialog through the navigation, finds it in the top route,
 * then drives it with mouse clicks, key presses or direct calls. Results arrive through callbacks
 * that append to lists on the fixture, so a test can tell a confirmed dialog from one that refused
 * or was closed. The coupon switch lives in a key-value store shared by the tests, so set-up
 * writes it and tear-down resets the store.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "ui/base/navigation.h"
#include "ui/base/shell_fixture.h"
#include "ui/billflag/bill_flag_dialog.h"
#include "ui/cycle/bill_flag_setting_widget.h"
#include "ui/cycle/repeattask/bill_money_input_dialog.h"
#include "ui/cycle/repeattask/repeat_task_repeat_picker.h"
#include "ui/widget/option_item.h"
#include "ui/widget/picker_wheel.h"
#include "ui/widget/zt_chip.h"
#include "ui/widget/zt_label_widget.h"

namespace {

// The panel may be the wanted widget itself or a frame around it, so the panel is tried first and
// its descendants after. A null route or no match gives null, so callers can assert on the result
// instead of crashing here.
template <typename T>
T* repeatWidgetsOnTop(OverlayRoute* route) {
    if (!route) return nullptr;
    if (auto* found = qobject_cast<T*>(route->panel())) return found;
    return route->findChild<T*>();
}

class RepeatTaskWidgetsTest : public ShellFixture {
protected:
    // The store has to be initialised before the switch is written, and the switch is set before
    // the window opens so that dialogs see it from the start.
    void SetUp() override {
        ShellFixture::SetUp();
        // The amount dialog follows the coupon switch: on, unless a test
        // turns it off (the store outlives a test).
        KV::init();
        UserApiConfigs::updateUserSwitch(QStringLiteral("couponon"), 1);
        openWindow(QSize(1200, 700));
    }
    // The base tears down first, so whatever it still closes finds this test's store in place.
    void TearDown() override {
        ShellFixture::TearDown();
        KV::resetForTests();
    }
    QString toast() const { return window->toastLayer()->currentText(); }

    RepeatTaskRepeatPicker* openPicker(const std::optional<RepeatConfig>& rule) {
        // The callback keeps a pointer to the fixture and runs on confirm; closing the route any
        // other way must leave `picked` empty.
        RepeatTaskRepeatPicker::show(nav(), rule, [this](const QString& kind, const std::optional<QStringList>& values) {
            picked.append({kind, values});
        });
        flush();
        return repeatWidgetsOnTop<RepeatTaskRepeatPicker>(topRoute());
    }
    // A tap can rebuild the value chips, so callers fetch them again by index after each tap
    // instead of keeping old pointers.
    void tapChip(ZTChip* chip) {
        QTest::mouseClick(chip, Qt::LeftButton);
        flush();
    }

    // One entry per confirmed picker: the kind and its chosen values.
    QList<std::pair<QString, std::optional<QStringList>>> picked;
};

TEST_F(RepeatTaskWidgetsTest, PickerByMouseKeepsChoicesPerKindAndConfirms) {
    RepeatConfig weekly;
    weekly.type = "week";
    // Given out of order on purpose: the confirmed list below must come back sorted.
    weekly.value = {"3", "1"};
    RepeatTaskRepeatPicker* picker = openPicker(weekly);
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->valueChips().size(), 7);
    // White text is how a selected chip is recognised here. Chip 0 stands for value "1", so the
    // rule's "1" has to light it.
    EXPECT_EQ(picker->valueChips().at(0)->look().text, QColor(Qt::white));  // Monday selected
    tapChip(picker->kindChips().at(2));  // Monthly
    // Chip i holds the value i + 1, so the chips run from "1" to "32", one more than the longest
    // month has days.
    ASSERT_EQ(picker->valueChips().size(), 32);
    EXPECT_FALSE(picker->hintLabel()->text().isEmpty());
    // Picks "15" under Monthly. It must not leak into the weekly result, and going back to Weekly
    // must find "1" and "3" still chosen.
    tapChip(picker->valueChips().at(14));
    tapChip(picker->kindChips().at(1));  // back to Weekly
    tapChip(picker->valueChips().at(4));  // Friday
    picker->confirm();
    flush();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.at(0).first, "week");
    // "1" and "3" come from the rule and "5" from the tap on chip 4; Monthly's "15" is absent
    // because only the kind on show is reported.
    EXPECT_EQ(picked.at(0).second, std::optional<QStringList>(QStringList{"1", "3", "5"}));
    EXPECT_EQ(topRoute(), nullptr);
}

TEST_F(RepeatTaskWidgetsTest, PickerRefusalsAndClosingWithoutConfirm) {
    RepeatTaskRepeatPicker* picker = openPicker(std::nullopt);
    ASSERT_NE(picker, nullptr);
    // Without a rule nothing is selected, so confirming is refused with a toast and the route
    // stays open.
    picker->confirm();
    flush();
    EXPECT_EQ(toast(), "Please select a recurring cycle");
    EXPECT_NE(topRoute(), nullptr);
    // Ten taps select "1" to "10" and reach the limit. The eleventh, chip 20 for "21", has to be
    // refused and leave the state as it was.
    for (int i = 0; i < 10; ++i) tapChip(picker->valueChips().at(i));
    tapChip(picker->valueChips().at(20));
    EXPECT_EQ(toast(), "Maximum of 10 can be added");
    EXPECT_FALSE(picker->state().holds("21"));
    topRoute()->close();
    flush();
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(RepeatTaskWidgetsTest, PickerYearlyAndStepWheels) {
    RepeatTaskRepeatPicker* picker = openPicker(std::nullopt);
    tapChip(picker->kindChips().at(3));
    ASSERT_NE(picker->monthWheel(), nullptr);
    picker->monthWheel()->setCurrentIndex(1);  // February
    // February offers 29 days whatever the current year, so a leap-day rule can be made. Index 28
    // is then the 29th, and the stored key is "2-29", without zero padding.
    EXPECT_EQ(picker->dayWheel()->count(), 29);
    picker->dayWheel()->setCurrentIndex(28);
    QTest::mouseClick(qobject_cast<QPushButton*>(picker->addButton()), Qt::LeftButton);
    flush();
    // Yearly has no fixed grid: its chips are the dates added so far, and tapping one takes it
    // out.
    ASSERT_EQ(picker->valueChips().size(), 1);
    EXPECT_TRUE(picker->state().holds("2-29"));
    tapChip(picker->valueChips().at(0));  // removes it
    EXPECT_FALSE(picker->state().holds("2-29"));

    tapChip(picker->kindChips().at(4));
    ASSERT_NE(picker->stepWheel(), nullptr);
    // The step wheel always has a current value, so this kind can be confirmed without a pick: the
    // untouched wheel yields "15".
    EXPECT_EQ(picker->stepWheel()->currentText(), "15");
    picker->confirm();
    flush();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.at(0).second, std::optional<QStringList>(QStringList{"15"}));
}

// Trying the kinds one after another moves nothing: the sheet (a dialog on
// the desktop, a bottom sheet on a phone) keeps its place and size.
TEST_F(RepeatTaskWidgetsTest, PickerKeepsItsSizeWhenTheKindChanges) {
    for (const QSize size : {QSize(1200, 700), QSize(420, 800)}) {
        SCOPED_TRACE(size.width());
        openWindow(size);
        RepeatTaskRepeatPicker* picker = openPicker(std::nullopt);
        ASSERT_NE(picker, nullptr);
        // Both rectangles are taken before the first tap. The second is in window coordinates, so
        // it also catches the picker shifting inside a panel that itself stayed put.
        const QRect panel = topRoute()->panel()->geometry();
        const QRect shown = QRect(picker->mapTo(window.get(), QPoint(0, 0)), picker->size());
        // The kind chips are held across the taps, so this loop depends on them surviving a change
        // of kind, unlike the value chips.
        for (ZTChip* kind : picker->kindChips()) {
            SCOPED_TRACE(kind->property("repeatKind").toString().toStdString());
            tapChip(kind);
            EXPECT_EQ(topRoute()->panel()->geometry(), panel);
            EXPECT_EQ(QRect(picker->mapTo(window.get(), QPoint(0, 0)), picker->size()), shown);
        }
        topRoute()->close();
        flush();
    }
}

TEST_F(RepeatTaskWidgetsTest, PickerByKeys) {
    RepeatTaskRepeatPicker* picker = openPicker(std::nullopt);
    // The picker opened on the days of the month, so chip 4 is day "5".
    picker->valueChips().at(4)->setFocus();
    QTest::keyClick(picker->valueChips().at(4), Qt::Key_Space);
    flush();
    EXPECT_TRUE(picker->state().holds("5"));
    // Space rebuilt the chips, so the focused widget is asked for afresh; the old chip pointer may
    // no longer be valid. The property identifies the same day on the new chip.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->property("repeatFocusKey"), "m5");  // the focus survives the rebuild
    // Ctrl+Return confirms from a chip, where Space would toggle it.
    QTest::keyClick(focused, Qt::Key_Return, Qt::ControlModifier);
    flush();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.at(0).second, std::optional<QStringList>(QStringList{"5"}));
}

// Shares the picker fixture's set-up, so coupons are on unless a test switches them off.
class BillMoneyInputDialogTest : public RepeatTaskWidgetsTest {
protected:
    // In `amounts` the first number is the total and the sign of the second says what it is:
    // positive is a fee, negative a coupon. So {1001, 1} opens with fee "1", and {50, -5} with
    // coupon "5". Results use the same form.
    BillMoneyInputDialog* open(int type, Pair<double, double> amounts) {
        BillMoneyInputDialog::show(nav(), type, amounts, [this](const Pair<double, double>& a) { results.append(a); });
        flush();
        return repeatWidgetsOnTop<BillMoneyInputDialog>(topRoute());
    }
    QList<Pair<double, double>> results;
};

TEST_F(BillMoneyInputDialogTest, FieldsByTypeAndStartTexts) {
    BillMoneyInputDialog* income = open(1, {50, 0});
    ASSERT_NE(income, nullptr);
    EXPECT_EQ(income->couponField(), nullptr);
    EXPECT_EQ(income->feeField(), nullptr);
    EXPECT_EQ(income->totalField()->text(), "50");
    // The first dialog has to go before the second opens, since lookups and tear-down work on the
    // top route.
    topRoute()->close();
    flush();
    BillMoneyInputDialog* transfer = open(2, {1001, 1});
    ASSERT_NE(transfer->feeField(), nullptr);
    EXPECT_EQ(transfer->feeField()->text(), "1");
    EXPECT_EQ(transfer->couponField()->text(), "");
}

// With coupons off the dialog offers none, unless the task already has one.
TEST_F(BillMoneyInputDialogTest, TheCouponFieldFollowsTheCouponSwitch) {
    UserApiConfigs::updateUserSwitch(QStringLiteral("couponon"), 0);
    BillMoneyInputDialog* plain = open(0, {50, 0});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->couponField(), nullptr);
    topRoute()->close();
    flush();
    // The -5 is an existing coupon, and that alone brings the field back while the switch is off;
    // otherwise it could not be edited.
    BillMoneyInputDialog* withCoupon = open(0, {50, -5});
    ASSERT_NE(withCoupon, nullptr);
    ASSERT_NE(withCoupon->couponField(), nullptr);
    EXPECT_EQ(withCoupon->couponField()->text(), "5");
}

TEST_F(BillMoneyInputDialogTest, FeeAndCouponExcludeEachOtherAndRefusalsKeepTheDialog) {
    BillMoneyInputDialog* dialog = open(2, {1001, 1});
    QTest::keyClicks(dialog->couponField()->lineEdit(), "0");
    EXPECT_EQ(dialog->feeField()->text(), "1");  // 0 clears nothing
    // A coupon above zero empties the fee, as one signed number cannot carry both.
    dialog->couponField()->setText("4");
    EXPECT_EQ(dialog->feeField()->text(), "");
    // Does two things: it empties the coupon, and at 1002 against a total of 1001 it sets up the
    // refusal.
    dialog->feeField()->setText("1002");
    EXPECT_EQ(dialog->couponField()->text(), "");
    dialog->_onConfirm();
    flush();
    EXPECT_EQ(toast(), "Handling fee cannot exceed the total transfer-out amount");
    // A refusal puts the focus on the field to correct and reports nothing.
    EXPECT_EQ(QApplication::focusWidget(), dialog->feeField()->lineEdit());
    EXPECT_TRUE(results.isEmpty());
    // A fee equal to the total is the largest one accepted, so the limit is inclusive.
    dialog->feeField()->setText("1001");
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    flush();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.at(0), (Pair<double, double>(1001, 1001)));
    EXPECT_EQ(topRoute(), nullptr);
}

TEST_F(BillMoneyInputDialogTest, ByKeysAlone) {
    BillMoneyInputDialog* dialog = open(0, {0, 0});
    ASSERT_EQ(QApplication::focusWidget(), dialog->totalField()->lineEdit());
    // The third decimal is dropped, not rounded: "100.125" stays at "100.12".
    QTest::keyClicks(QApplication::focusWidget(), "100.125");
    EXPECT_EQ(dialog->totalField()->text(), "100.12");
    // Return moves from the total to the coupon, and on that last field it submits. The coupon
    // typed as 1 is reported as -1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), dialog->couponField()->lineEdit());
    QTest::keyClicks(QApplication::focusWidget(), "1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    flush();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.at(0), (Pair<double, double>(100.12, -1)));
}

TEST_F(RepeatTaskWidgetsTest, BillFlagTileLabelsAndReports) {
    const struct {
        std::optional<int> flag;
        const char* label;
    } cases[] = {{std::nullopt, ""}, {0, ""}, {1, "Exclude from Income & Expense"}, {2, "Exclude from Budget"},
                 {3, "Exclude from I&E & Budget"}};
    for (const auto& c : cases) {
        BillFlagSettingWidget tile(c.flag, 0, {});
        // A tile may have no label at all, which counts as the empty text here.
        EXPECT_EQ(tile.label() ? tile.label()->text() : QString(), c.label);
    }
    QList<std::pair<bool, int>> reports;
    // The window is the parent and owns the tile, so the test does not delete it.
    auto* tile = new BillFlagSettingWidget(2, 1, [&](bool on, int flag) { reports.append({on, flag}); },
                                           window.get());
    ZTLabelWidget* label = tile->label();
    // Comparing label pointers shows that nothing was rebuilt. The choice is still reported, as
    // the list below expects.
    tile->onFlagChosen(true, 2);  // unchanged: no rebuild
    EXPECT_EQ(tile->label(), label);
    tile->onFlagChosen(true, 1);
    EXPECT_EQ(tile->label()->text(), "Exclude from Income & Expense");
    // Switching off reports {false, 0} but leaves the row's own flag at 1.
    tile->onFlagChosen(false, 0);  // marks off: the row keeps its label
    EXPECT_EQ(tile->flag(), 1);
    EXPECT_EQ(reports, (QList<std::pair<bool, int>>{{true, 2}, {true, 1}, {false, 0}}));
    tile->openDialog();
    flush();
    auto* dialog = repeatWidgetsOnTop<BillFlagDialog>(topRoute());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->notBudgetBox(), nullptr);  // income: only the not-counted row
}

TEST_F(RepeatTaskWidgetsTest, Screenshots) {
    for (const ShellLook& look : kShellLooks) {
        openWindow(look.size);
        setDark(look.dark);
        RepeatConfig monthly;
        monthly.type = "month";
        monthly.value = {"5", "15", "32"};
        openPicker(monthly);
        shot(QStringLiteral("repeat_picker_%1").arg(QLatin1String(look.name)));
        RepeatTaskRepeatPicker* picker = repeatWidgetsOnTop<RepeatTaskRepeatPicker>(topRoute());
        tapChip(picker->kindChips().at(3));
        picker->state().setYearMonth(3);
        picker->state().setYearDay(15);
        picker->state().addYearDate();
        tapChip(picker->kindChips().at(3));
        shot(QStringLiteral("repeat_picker_year_%1").arg(QLatin1String(look.name)));
        topRoute()->close();
        flush();
        // Nothing is confirmed here, so an empty callback is enough.
        BillMoneyInputDialog::show(nav(), 2, {1001, 1}, {});
        shot(QStringLiteral("money_dialog_%1").arg(QLatin1String(look.name)));
        topRoute()->close();
        flush();
    }
}

}  // namespace
