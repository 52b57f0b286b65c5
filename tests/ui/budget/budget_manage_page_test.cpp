// The budgets page in the window: the cards and rows of a loaded month,
// the empty month, editing from the keyboard, the period switch, the
// logged-out hint, looked at in both themes and both window sizes.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "budget/budget_display.h"
#include "core/locale/language_manager.h"
#include "ui/base/language_applier.h"
#include "ui/base/zelto_dialog.h"
#include "ui/budget/budget_manage_page.h"
#include "ui/budget/budget_widgets.h"
#include "ui/home/budget_dashboard_fixture.h"
#include "ui/statistics/widget/date_filter_pick_widget.h"
#include "support/window_click.h"
#include "ui/widget/date_picker_title_widget.h"
#include "ui/widget/process_button.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_page_guide_widget.h"
#include "ui/widget/zt_refresh_controls.h"

namespace {

// Runs the budgets page in a real window over budgets and bills saved beforehand, then compares
// its labels, rows and buttons with the presenter's state. A test saves its data first, because
// openPage pushes the page and settles it, and the checks read what was loaded by then. Input goes
// in as key presses, mouse events or direct calls of the page's handlers, and settle() runs after
// it before the result is read. Edits live in the presenter until they are saved, so several tests
// follow its editing flag together with the Save bar. The amounts expected in the tests come from
// seedJune.
class BudgetManagePageTest : public BudgetDashboardFixture {
protected:
    // June: total 1000, Food 300 with Snacks 100, Travel 100 (spent 150).
    void seedJune() {
        // Snacks (category 11) belongs to Food (category 10), so its 100 lies inside Food's 300.
        // The category sum is therefore 300 + 100 = 400 and not 500, which leaves 600 of the 1000
        // total free.
        saveBudgets({bdBudget(1, UserBudget::kFlagTotal, 1000, std::nullopt), bdBudget(2, UserBudget::kFlagCategory, 300, 10),
                     bdBudget(3, UserBudget::kFlagCategory, 100, 11), bdBudget(4, UserBudget::kFlagCategory, 100, 20)});
        // Food has 30 of its own plus 20 from Snacks, and Travel has 150, which makes 200 spent.
        // Changing an amount here changes the "Expenses:200.00" expected in several tests, the
        // ones for the whole year included.
        saveBills({bdBill(1, 0, 30, cate(10), bdLocalSecs(2024, 6, 3)), bdBill(2, 0, 20, cate(11), bdLocalSecs(2024, 6, 21, 9)),
                   bdBill(3, 0, 150, cate(20), bdLocalSecs(2024, 6, 5))});
    }
    // The default is the seeded month. With std::nullopt the page has to choose its period itself,
    // which the logged-out test uses.
    BudgetManagePage* openPage(const std::optional<DateFilter>& period = DateFilter::create(2024, 6)) {
        auto* page = new BudgetManagePage(period);
        nav()->push(page);
        settle();
        return page;
    }
    // Looked up anew on each call, and null when no dialog is open. The tests rely on that null to
    // see that a dialog has closed, so don't keep the pointer across a confirm or an Escape.
    TextFieldAlertDialog* dialog() const { return window->findChild<TextFieldAlertDialog*>(); }
    // Replaces the prefilled amount instead of typing behind it, then sends Return to the field's
    // inner editor. The assertion for a missing dialog ends this helper, not the test that called
    // it.
    void typeAndConfirm(const QString& text) {
        TextFieldAlertDialog* d = dialog();
        ASSERT_NE(d, nullptr);
        d->field()->setText(text);
        QTest::keyClick(d->field()->editor(), Qt::Key_Return);
        settle();
    }
    // Takes four pictures, two sizes times two themes, with names such as budget_manage_1200_light
    // and budget_manage_420_dark.
    void shots(BudgetManagePage* page, const QString& name) {
        for (const QSize size : {QSize(1200, 700), QSize(420, 800)}) {
            window->resize(size);
            for (bool dark : {false, true}) {
                setDark(dark);
                settle();
                grabTo(window.get(), QStringLiteral("%1_%2_%3").arg(name).arg(size.width()).arg(dark ? "dark" : "light"));
            }
        }
        // Back to the light theme and the wide window, because the keyboard test goes on working
        // with the page after its pictures.
        setDark(false);
        window->resize(1200, 700);
        settle();
        Q_UNUSED(page);
    }
};

TEST_F(BudgetManagePageTest, ShowsTheMonthsBudgets) {
    seedJune();
    BudgetManagePage* page = openPage();
    ASSERT_EQ(page->bodyState(), QStringLiteral("list"));
    // Used 200 of the categories' 400 (Food 50 with Snacks, Travel 150).
    EXPECT_EQ(page->fullCard()->summaryLabel()->text(), QStringLiteral("Total:1000.00 | Expenses:200.00"));
    EXPECT_EQ(page->categorySummary()->text(), QStringLiteral("Total:400.00"));
    // The total budget has its own card and is no row, so four saved budgets give three rows:
    // Snacks is row 1 and Travel is row 2. Other tests address Travel by that 2.
    ASSERT_EQ(page->categoryList()->budgetModel()->rowCount(), 3);
    EXPECT_EQ(budget_display::categoryName(page->categoryList()->budgetModel()->budgetAt(1)), QStringLiteral("Snacks"));
    // Worked out directly from Travel's figures, 150 spent against a limit of 100, and not read
    // from the row.
    const budget_display::Ring travel = budget_display::ring(150, 100);
    EXPECT_TRUE(travel.exceeded);
    EXPECT_TRUE(page->rulesCard()->isVisible());
    EXPECT_FALSE(page->saveBar()->isVisible());
    EXPECT_EQ(page->periodBar()->title(), QStringLiteral("6/2024"));
    shots(page, QStringLiteral("budget_manage"));
}

TEST_F(BudgetManagePageTest, AnEmptyMonthShowsNotSetAndTheHint) {
    BudgetManagePage* page = openPage();
    // A month without budgets is still in the "list" state; the hint takes the place of the sum,
    // while the rows and the rules card are hidden.
    ASSERT_EQ(page->bodyState(), QStringLiteral("list"));
    EXPECT_EQ(page->fullCard()->summaryLabel()->text(), QStringLiteral("Not Set"));
    EXPECT_EQ(page->categorySummary()->text(), S::current().budget_category_empty_tips());
    EXPECT_FALSE(page->categoryList()->isVisible());
    EXPECT_FALSE(page->rulesCard()->isVisible());
    shots(page, QStringLiteral("budget_manage_empty"));
}

TEST_F(BudgetManagePageTest, EditingFromTheKeyboard) {
    seedJune();
    BudgetManagePage* page = openPage();
    // The starting point for the later check that this button is gone while editing.
    ASSERT_NE(page->refreshButton(), nullptr);
    // Enter on the total card opens its dialog; Escape closes it unchanged.
    page->fullCard()->setFocus();
    QTest::keyClick(page->fullCard(), Qt::Key_Return);
    settle();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->field()->text(), QStringLiteral("1000.00"));
    QTest::keyClick(dialog()->field()->editor(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_FALSE(page->presenter().editing());

    // Below the category sum: refused, nothing changes.
    QTest::keyClick(page->fullCard(), Qt::Key_Return);
    settle();
    // 300 is less than the 400 the categories already take, so the total stays at 1000 and the
    // page does not start editing.
    typeAndConfirm(QStringLiteral("300"));
    EXPECT_EQ(page->fullCard()->summaryLabel()->text(), QStringLiteral("Total:1000.00 | Expenses:200.00"));
    EXPECT_FALSE(page->saveBar()->isVisible());

    // Enter on a row edits its limit; the page starts editing.
    BudgetCategoryListView* list = page->categoryList();
    list->setFocus();
    // Return and Delete act on the current row, so it is set explicitly; row 2 is Travel.
    list->setCurrentIndex(list->budgetModel()->index(2));
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    EXPECT_EQ(dialog()->field()->text(), QStringLiteral("100.00"));
    // Food's 300 and the new 250 make 550, which fits in the total of 1000, so the edit is taken
    // without a further question.
    typeAndConfirm(QStringLiteral("250"));
    EXPECT_TRUE(page->presenter().editing());
    EXPECT_TRUE(page->saveBar()->isVisible());
    EXPECT_EQ(page->refreshButton(), nullptr) << "no refresh while editing";
    EXPECT_FALSE(page->refresher()->pullEnabled());
    EXPECT_EQ(page->categorySummary()->text(), QStringLiteral("Total:550.00"));
    shots(page, QStringLiteral("budget_manage_editing"));

    // Delete removes the current row.
    list->setFocus();
    list->setCurrentIndex(list->budgetModel()->index(2));
    QTest::keyClick(list, Qt::Key_Delete);
    settle();
    EXPECT_EQ(list->budgetModel()->rowCount(), 2);
    EXPECT_EQ(page->categorySummary()->text(), QStringLiteral("Total:300.00"));

    // A failed save (no server here) keeps the edits and the Save bar.
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    // Waits for the save to end, for at most 20 rounds of 20 ms plus settling. If the rounds run
    // out, the check of saving() below fails.
    for (int i = 0; i < 20 && page->presenter().saving(); ++i) {
        QTest::qWait(20);
        settle();
    }
    EXPECT_FALSE(page->presenter().saving());
    EXPECT_TRUE(page->presenter().editing());
    EXPECT_TRUE(page->saveBar()->isVisible());
    // The database still holds the total and three categories although the page now shows two
    // rows: neither the new limit nor the deletion has been written.
    EXPECT_EQ(UserBudgetDao().listByDateFilter(QStringLiteral("u1"), Book(-1, QStringLiteral("u1")), DateFilter::create(2024, 6)).size(), 4);
}

// Edits not yet saved outlive a language switch: the page shows them again
// in the new language, the Save bar still there.
TEST_F(BudgetManagePageTest, UnsavedEditsOutliveALanguageSwitch) {
    seedJune();
    // Starts from the default language, since the texts below are compared with English ones. The
    // reset at the end keeps the last choice from reaching other tests.
    LanguageProvider::resetForTests();
    LanguageApplier applier;
    BudgetManagePage* page = openPage();
    BudgetCategoryListView* list = page->categoryList();
    list->setFocus();
    list->setCurrentIndex(list->budgetModel()->index(2));
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    typeAndConfirm(QStringLiteral("250"));
    ASSERT_EQ(page->categorySummary()->text(), QStringLiteral("Total:550.00"));
    const QString englishLeft = page->fullCard()->progress()->ring().label;
    // Choice 0 is a language other than English, and choice 3 further down brings the English
    // texts back.
    ASSERT_TRUE(chooseLanguage(languageChoices().at(0)));
    settle();
    EXPECT_TRUE(page->presenter().editing());
    EXPECT_TRUE(page->saveBar()->isVisible());
    // The list pointer dates from before the switch, so the page must keep the same list view and
    // change its texts in place.
    EXPECT_EQ(list->budgetModel()->budgetAt(2).money, 250);
    // Three checks work together here: the text matches the presenter's set, it still ends in the
    // edited sum, and it is no longer the English wording.
    EXPECT_EQ(page->categorySummary()->text(), budget_display::categorySummary(page->presenter().set()));
    EXPECT_TRUE(page->categorySummary()->text().endsWith(QStringLiteral("550.00")));
    EXPECT_NE(page->categorySummary()->text(), QStringLiteral("Total:550.00"));
    EXPECT_EQ(page->fullCard()->progress()->ring().label, S::current().common_money_left());
    EXPECT_NE(page->fullCard()->progress()->ring().label, englishLeft);
    ASSERT_TRUE(chooseLanguage(languageChoices().at(3)));
    settle();
    EXPECT_EQ(page->categorySummary()->text(), QStringLiteral("Total:550.00"));
    EXPECT_EQ(page->fullCard()->progress()->ring().label, englishLeft);
    EXPECT_TRUE(page->presenter().editing());
    LanguageProvider::resetForTests();
}

TEST_F(BudgetManagePageTest, RowActionsByMouseAndTheOverTotalTip) {
    seedJune();
    BudgetManagePage* page = openPage();
    BudgetCategoryListView* list = page->categoryList();
    // The hovered row shows Edit and Delete where its ring was.
    const QRect travel = list->rowRect(list->budgetModel()->index(2));
    QTest::mouseMove(list->viewport(), travel.center());
    settle();
    EXPECT_EQ(list->hoveredRow(), 2);
    const QPoint edit = BudgetCategoryWidget::editRect(travel).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, edit);
    settle();
    ASSERT_NE(dialog(), nullptr);
    // 800 more than the total allows: the tip comes first, once.
    typeAndConfirm(QStringLiteral("900"));
    // The amount dialog has closed by now, so the top route holds the tip. The cast gives null if
    // some other panel is on top.
    auto* tip = topRoute() ? qobject_cast<ZTDialogReact*>(topRoute()->panel()) : nullptr;
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(page->presenter().editing());
    tip->confirmButton()->click();
    settle();
    EXPECT_TRUE(page->presenter().editing());
    // Food's 300 and Travel's 900 make 1200, more than the old total of 1000. Confirming the tip
    // raises the total to that sum.
    EXPECT_EQ(page->fullCard()->summaryLabel()->text(), QStringLiteral("Total:1200.00 | Expenses:200.00"));
    EXPECT_EQ(page->categorySummary()->text(), QStringLiteral("Total:1200.00"));
    // Delete by mouse, well after the last click.
    QTest::mouseMove(list->viewport(), travel.center() + QPoint(0, 2));
    settle();
    EXPECT_EQ(list->hoveredRow(), 2);
    // The 600 ms delay before the press keeps this click from counting as the second half of a
    // double click. Removing Travel's 900 leaves Food's 300.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, BudgetCategoryWidget::deleteRect(travel).center(), 600);
    settle();
    EXPECT_EQ(list->budgetModel()->rowCount(), 2);
    EXPECT_EQ(page->categorySummary()->text(), QStringLiteral("Total:300.00"));
}

TEST_F(BudgetManagePageTest, ChangingThePeriodDropsEditsAndLoadsIt) {
    seedJune();
    saveBudgets({bdBudget(9, UserBudget::kFlagTotal, 500, std::nullopt, DateFilter::newYearFilter(2024))});
    functions::recordExpire(HomeBudgetLoader::homeBudgetRefreshKey(DateFilter::newYearFilter(2024), Book(-1, QStringLiteral("u1"))));
    BudgetManagePage* page = openPage();
    // Which budget goes does not matter; the deletion is there to give the page an unsaved edit.
    page->_onDeleteBudget(page->presenter().set().budgets[3]);
    ASSERT_TRUE(page->presenter().editing());
    page->_onChangeType(DateFilter::newYearFilter(2024));
    settle();
    EXPECT_FALSE(page->presenter().editing());
    // The 500 is the year's own budget and not a sum over months, while the 200 are the June
    // bills, which fall in 2024 as well.
    EXPECT_EQ(page->fullCard()->summaryLabel()->text(), QStringLiteral("Total:500.00 | Expenses:200.00"));
    EXPECT_EQ(page->periodBar()->dateFilter().getValue(), QStringLiteral("2024"));
    // Left in the period bar steps back a year.
    page->periodBar()->setFocus();
    QTest::keyClick(page->periodBar(), Qt::Key_Left);
    settle();
    EXPECT_EQ(page->presenter().period().getValue(), QStringLiteral("2023"));
    EXPECT_EQ(page->fullCard()->summaryLabel()->text(), QStringLiteral("Not Set"));
}

TEST_F(BudgetManagePageTest, TheAppBarsPeriodSwitchTakesMouseClicks) {
    seedJune();
    saveBudgets({bdBudget(9, UserBudget::kFlagTotal, 500, std::nullopt, DateFilter::newYearFilter(2024))});
    BudgetManagePage* page = openPage();
    // Finds the switch again for each use, so no pointer is held while the period changes. Segment
    // 0 stands for a month and segment 1 for a year.
    const auto segments = [page] { return page->findChild<DatePickerTitleWidget*>()->segments(); };
    clickInWindow(segments(), segments()->segmentRect(1).center());
    settle();
    EXPECT_EQ(page->presenter().period().getValue(), QStringLiteral("2024"));
    EXPECT_EQ(segments()->selectedIndex(), 1);
    EXPECT_EQ(page->fullCard()->summaryLabel()->text(), QStringLiteral("Total:500.00 | Expenses:200.00"));
    clickInWindow(segments(), segments()->segmentRect(0).center());
    settle();
    EXPECT_TRUE(page->presenter().period().isMonthFilter());
    EXPECT_EQ(page->presenter().period().year, 2024);
    EXPECT_EQ(segments()->selectedIndex(), 0);
}

TEST_F(BudgetManagePageTest, LoggedOutShowsTheLoginHint) {
    // Has to come before openPage, so that the page finds no user when it loads.
    session.userId.clear();
    BudgetManagePage* page = openPage(std::nullopt);
    EXPECT_EQ(page->bodyState(), QStringLiteral("login"));
    EXPECT_EQ(page->refreshButton(), nullptr);
    EXPECT_EQ(page->presenter().period().getValue(), QStringLiteral("2024,6"));
    shots(page, QStringLiteral("budget_manage_logged_out"));
}

}  // namespace
