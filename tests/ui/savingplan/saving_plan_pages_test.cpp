// The saving plan list, a plan's detail page, the deposit page and the sort
// page in a window against zelto-server: what they show, keyboard use, and
// their pictures in the four looks.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include "core/network/api/saving_plan_api.h"
#include "core/theme/theme_helper.h"
#include "database/saving_plan_dao.h"
#include "database/saving_transaction_dao.h"
#include "savingplan/details/saving_detail_presenter_impl.h"
#include "support/recording_toasts.h"
#include "ui/base/overlay_route.h"
#include "ui/savingplan/deposit/saving_plan_deposit_page.h"
#include "ui/savingplan/details/deposit_level_confetti_widget.h"
#include "ui/savingplan/details/saving_plan_detail_page.h"
#include "ui/savingplan/home/saving_plan_home_page.h"
#include "savingplan/submit/submit_saving_plan_custom_state.h"
#include "savingplan/submit/submit_saving_plan_fixed_amount_state.h"
#include "ui/base/zelto_dialog.h"
#include "ui/currency/convertdialog/currency_convert_dialog.h"
#include "ui/savingplan/deposit/deposit_bill_info_widget.h"
#include "ui/savingplan/sort/saving_plan_sort_page.h"
#include "ui/savingplan/submit/set_icon_widget.h"
#include "ui/savingplan/submit/submit_saving_plan_custom_page.h"
#include "ui/savingplan/submit/submit_saving_plan_fixed_amount_page.h"
#include "ui/savingplan/submit/submit_saving_plan_increasing_page.h"
#include "ui/widget/abs_list_sheet.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/savingplan/widget/saving_plan_item_widget.h"
#include "ui/savingplan/widget/saving_plan_list_model.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/server_picker_fixture.h"
#include "ui/widget/zt_simple_dialog.h"
#include "ui/widget/growing_text_edit.h"
#include "utils/clock.h"
#include "utils/money_test_support.h"

namespace {

// Adds saving plans on the server, recorded toasts and a short alert delay to the window fixture.
// The helpers open pages as the app does and wait until their data is there. The tests then
// compare what a page shows with the requests the server received.
class SavingPlanPagesTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        // ASSERT in the base SetUp leaves just that function, so a failure there has to be noticed
        // here.
        if (HasFatalFailure()) return;
        ToastSink::install(&toasts);
        // The congratulation comes after a delay. Ten milliseconds keep the tests that wait for it
        // short.
        SavingDetailPresenterImpl::setAlertDelayForTests(std::chrono::milliseconds(10));
    }
    void TearDown() override {
        // The delay is a static setting shared by the process, so it goes back to 500 ms for the
        // tests that follow.
        SavingDetailPresenterImpl::setAlertDelayForTests(std::chrono::milliseconds(500));
        ToastSink::install(nullptr);
        ServerPickerFixture::TearDown();
    }

    // Plans on the server for u1: a 52-week plan and a flexible one.
    void serverPlans() {
        const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(9, 0)).toSecsSinceEpoch();
        SavingPlan weekly;
        weekly.name = QStringLiteral("Holiday by the sea");
        weekly.mode = SavingsMode::weekly52;
        // Starts with 1 and grows by 1, so week n asks for n. The amounts 6, 15 and 21 in the
        // tests below follow from this.
        weekly.rule = std::make_shared<DepositRule52Week>(1, 1, start);
        weekly.color = QStringLiteral("FF8C62D1");
        weekly.icon = QStringLiteral("🏖");
        weekly.currency = QStringLiteral("CNY");
        SavingPlan flexible;
        flexible.name = QStringLiteral("New bike");
        flexible.mode = SavingsMode::custom;
        // The goal is 3000 and the end lies 200 days after the start. The edit test checks that
        // this end is dropped.
        flexible.rule = std::make_shared<CustomDepositRule>(3000, start, start + 200 * 86400);
        flexible.remark = QStringLiteral("Before the summer");
        flexible.currency = QStringLiteral("CNY");
        // The order matters: plans[0] is the 52-week plan and plans[1] the flexible one, and the
        // tests index them that way.
        for (const SavingPlan& plan : {weekly, flexible}) {
            const APIResult made = QCoro::waitFor(SavingPlanAPI().submit(QStringLiteral("u1"), plan));
            ASSERT_TRUE(made.dataAs<SavingPlan>());
            // Keeps the server's answer instead of the local plan, because the deposits and the
            // tests need the planid that comes with it.
            plans.append(*made.dataAs<SavingPlan>());
        }
        // Deposits for weeks 1 to 5, dated a week apart, with 1 + 2 + 3 + 4 + 5 = 15 saved in
        // total. The first open cell is therefore week 6. These are also the five requests to
        // saving/deposit that later counts start from.
        for (int week = 0; week < 5; ++week) {
            ASSERT_TRUE(QCoro::waitFor(SavingPlanAPI().deposit(QStringLiteral("u1"), plans[0].planid, week + 1, QString(),
                                                               start + week * 7 * 86400, Json::object()))
                            .isSuccess());
        }
    }
    template <typename T>
    T* top() const {
        // The last visible widget of the type in the order of findChildren, or null. Pages that
        // are hidden under another one are passed over, and a closed page makes this null, which
        // the tests poll for.
        T* found = nullptr;
        for (T* w : window->findChildren<T*>())
            if (w->isVisible()) found = w;
        return found;
    }
    SavingPlanHomePage* openHome() {
        SavingPlanHomePage::open(window.get());
        flush();
        SavingPlanHomePage* page = top<SavingPlanHomePage>();
        EXPECT_TRUE(page);
        // EXPECT does not stop the function, so the lambda has to bear a null page itself.
        EXPECT_TRUE(waitFor([page] { return page && page->presenter().loaded(); }));
        flush();
        return page;
    }
    // Opens the plan of that name: the list puts the newer of two plans
    // first, and the server may make them a second apart or in one second.
    SavingPlanDetailPage* openDetail(const QString& name = QStringLiteral("Holiday by the sea")) {
        SavingPlanHomePage* home = openHome();
        if (!home) return nullptr;
        int row = -1;
        // The row is found by name in the model's own list, since the order of the two plans is
        // not fixed.
        const QList<SavingPlan>& listed = home->model()->plans();
        for (int i = 0; i < listed.size(); ++i)
            if (listed[i].name == name) row = i;
        EXPECT_GE(row, 0) << name.toStdString();
        if (row < 0) return nullptr;
        home->_openPlan(row);
        flush();
        SavingPlanDetailPage* page = top<SavingPlanDetailPage>();
        EXPECT_TRUE(page);
        // Waits for at least one row, so this helper suits the 52-week plan. The flexible plan has
        // no deposits and its list stays at 0 rows, so the test that needs it opens it by hand.
        EXPECT_TRUE(waitFor([page] { return page && page->model()->rowCount() > 0; }));
        flush();
        return page;
    }
    void closeAll() {
        while (topRoute()) topRoute()->close();
        // Ends when the stack is empty or when a pop is refused.
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
    }

    // The rows of the open add sheet, in order.
    QList<SheetOptionColoredItemWidget*> addSheetRows() const {
        QList<SheetOptionColoredItemWidget*> rows;
        if (!topRoute()) return rows;
        for (auto* row : topRoute()->findChildren<SheetOptionColoredItemWidget*>())
            if (row->isVisible()) rows.append(row);
        // findChildren follows the widget tree, not the screen. Sorting by the height in the
        // window gives the order a user sees.
        std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        return rows;
    }
    static QString textOf(QLabel* label) { return label ? label->text() : QString(); }
    // Types into the focused widget, which must be the field.
    static void typeInto(QWidget* field, const QString& text) {
        ASSERT_TRUE(field);
        // Typing goes to the field only if the focus really moved there, so a broken tab or Enter
        // order fails at this line with the field's name.
        ASSERT_TRUE(field->hasFocus()) << field->objectName().toStdString();
        QTest::keyClicks(field, text);
    }
    // The rule travels as JSON text inside a form field and is parsed a second time here. A
    // request without the field gives a JSON null.
    static Json sentRule(const Json& request) {
        return Json::parse(request["form"].value("rule", std::string("null")));
    }

    RecordingToastSink toasts;
    // Filled by serverPlans, and empty in the tests that do not call it.
    QList<SavingPlan> plans;
};

// Goes from the empty home page through the add sheet to the form, fills it by keyboard and
// follows the saved plan back into the home list. The request is compared field by field, since
// the page alone would not show what was sent.
TEST_F(SavingPlanPagesTest, ANew52WeekPlanIsMadeByKeyboardFromTheAddSheet) {
    SavingPlanHomePage* home = openHome();
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->showsEmpty());
    home->_startAddPlan();
    flush();
    QList<SheetOptionColoredItemWidget*> rows = addSheetRows();
    QStringList titles;
    // The titles come from the presenter and fix the order of the modes. The sheet must have as
    // many rows, so rows[2] below stands for the third title, the 52-week plan.
    for (const SavingPlanAddMode& mode : SavingPlanHomePresenterImpl::addPlanModes()) titles << mode.title;
    EXPECT_EQ(titles, (QStringList{"Flexible Savings Plan", "365 Savings Challenge", "52-Weeks Savings Challenge",
                                   "52-Week Reverse Savings Plan", "Fixed Amount Savings Plan", "12-Months Savings Plan",
                                   "36-Months Savings Plan"}));
    ASSERT_EQ(rows.size(), 7);
    // The tap goes through the row's own surface, the part that takes clicks.
    rows[2]->surface()->tap();
    flush();
    EXPECT_FALSE(topRoute());  // the sheet closed
    auto* page = top<SubmitSavingPlanIncreasingPage>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->state().mode(), SavingsMode::weekly52);
    EXPECT_EQ(page->amountRows().size(), 2);
    // The first row is the starting amount and the second the increase. The rule sent at the end
    // maps them to initialAmount and increment.
    EXPECT_EQ(page->amountRows()[0]->text(), QStringLiteral("100"));
    EXPECT_EQ(page->amountRows()[1]->text(), QStringLiteral("1"));
    EXPECT_TRUE(page->previewLabel()->text().startsWith(QStringLiteral("Increase 1.00 each time")));
    EXPECT_EQ(page->iconWidget()->content(), SetIconWidget::Content::defaultPicture);
    EXPECT_EQ(textOf(page->startValue()), QStringLiteral("2025-06-15"));

    // Tab from the icon tile to the name, then Enter from field to field:
    // the remark, both amounts; Enter in the last amount saves.
    ASSERT_TRUE(page->iconTile()->hasFocus());
    QTest::keyClick(page->iconTile(), Qt::Key_Tab);
    // The blanks around the name are typed on purpose: the saved plan is expected to be called
    // "Holiday" without them.
    typeInto(page->nameField(), QStringLiteral(" Holiday "));
    QTest::keyClick(page->nameField(), Qt::Key_Return);
    typeInto(page->remarkField(), QStringLiteral("by the sea"));
    QTest::keyClick(page->remarkField(), Qt::Key_Return);
    QWidget* first = page->amountRows()[0]->field();
    ASSERT_TRUE(first->hasFocus());
    // Selects the preset 100 so that the 2 replaces it. Without this the digit would join the old
    // text.
    QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(first, QStringLiteral("2"));
    // The preview follows the typing, before the field is left or anything is saved.
    EXPECT_TRUE(page->previewLabel()->text().contains(QStringLiteral("starting with 2.00")));
    QTest::keyClick(first, Qt::Key_Return);
    QWidget* second = page->amountRows()[1]->field();
    ASSERT_TRUE(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Return);
    ASSERT_TRUE(waitFor([this] { return !top<SubmitSavingPlanIncreasingPage>(); }));
    // The home page reloads by itself after the save. Nothing here asks it to.
    ASSERT_TRUE(waitFor([home] { return home->model()->rowCount() == 1; }));
    EXPECT_EQ(home->model()->plans()[0].name, QStringLiteral("Holiday"));
    const Json sent = requestsTo("saving/submit", 1).last();
    EXPECT_EQ(sent["form"].value("mode", std::string()), "weekly52");
    EXPECT_EQ(sent["form"].value("remark", std::string()), "by the sea");
    // The amounts are numbers, the period is the 52 weeks, and the start is midnight local time of
    // the date the form showed.
    EXPECT_EQ(sentRule(sent),
              (Json{{"initialAmount", 2.0}, {"increment", 1.0}, {"period", 52},
                    {"start", QDateTime(QDate(2025, 6, 15), QTime(0, 0)).toSecsSinceEpoch()}}));
    // Fifty-two deposits of 2 and an increase that adds 0 to 51: 104 + 1326 = 1430.
    EXPECT_EQ(home->model()->plans()[0].getTotalAmount(), 52 * 2 + 51 * 52 / 2);
}

TEST_F(SavingPlanPagesTest, TheIconTileShowsWhatTheIconValueIs) {
    using Content = SetIconWidget::Content;
    const struct {
        // No value and an empty text are two different cases: the first gives the default picture,
        // the second the smiley.
        std::optional<QString> icon;
        Content content;
    } cases[] = {
        {std::nullopt, Content::defaultPicture},
        {QString(), Content::smiley},
        {QStringLiteral("🚗"), Content::text},
        {QStringLiteral("https://img.example.org/car.png"), Content::picture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon.value_or(QStringLiteral("(none)")).toStdString());
        // The kind is worked out from the text alone by a static function, so no widget and no
        // download is needed for these cases.
        EXPECT_EQ(SetIconWidget::contentOf(c.icon), c.content);
    }
    SetIconWidget tile(std::nullopt, QColor(0xFF326BEB));
    EXPECT_TRUE(tile.pictureAddress().endsWith(QStringLiteral("cate_phone.png")));
    EXPECT_EQ(tile.background().rgb(), QColor(0xFF326BEB).rgb());
    // With a colour given, the tile's background is that colour at 15 %. The tolerance covers the
    // rounding of the stored alpha.
    EXPECT_NEAR(tile.background().alphaF(), 0.15, 0.01);
    tile.setIcon(QString(), std::nullopt);  // no colour: the hint colour at 40 %
    EXPECT_EQ(tile.background().rgb(), base::theme().hintColor.rgb());
    EXPECT_NEAR(tile.background().alphaF(), base::theme().hintColor.alphaF() * 0.4, 0.01);
    EXPECT_EQ(tile.sizeHint(), QSize(56, 56));  // the 32 box of the smile and 12 around it
}

TEST_F(SavingPlanPagesTest, FixedAmountRowsAndTheirDialogs) {
    // The 12-month form: monthly, 12 periods, neither can be changed.
    ASSERT_TRUE(BaseSavingPlanSubmitPage::open(window.get(), SavingsMode::fixedAmount12));
    flush();
    auto* monthly = top<SubmitSavingPlanFixedAmountPage>();
    ASSERT_TRUE(monthly);
    EXPECT_EQ(textOf(monthly->frequencyValue()), QStringLiteral("Monthly"));
    EXPECT_EQ(textOf(monthly->periodValue()), QStringLiteral("12"));
    // Both rows are tapped although they are fixed in this mode. Had either one answered, a route
    // would be open at the check below.
    monthly->frequencyRow()->tap();
    monthly->periodRow()->tap();
    flush();
    EXPECT_FALSE(topRoute());
    // Twelve times the preset 100.00 is 1200.00.
    EXPECT_EQ(monthly->previewLabel()->text(),
              QStringLiteral("Each period you save 100.00, for a total of 12 times, accumulating to 1200.00."));
    closeAll();

    ASSERT_TRUE(BaseSavingPlanSubmitPage::open(window.get(), SavingsMode::fixedAmount));
    flush();
    auto* page = top<SubmitSavingPlanFixedAmountPage>();
    ASSERT_TRUE(page);
    EXPECT_EQ(textOf(page->periodValue()), QStringLiteral("Not set"));
    // Without a number of periods there is no total to tell, so the preview is hidden until one is
    // set.
    EXPECT_TRUE(page->previewLabel()->isHidden());
    // The period dialog: too many is refused with its toast, 10 is taken.
    for (const auto& [typed, shown] : {std::pair{"1025", "Not set"}, {"10", "10"}}) {
        // The dialog is opened anew for each value. The refused 1025 must leave "Not set"
        // standing, and the 10 after it must be taken, so one refusal does not block the next try.
        page->periodRow()->tap();
        flush();
        auto* dialog = topRoute() ? topRoute()->findChild<TextFieldAlertDialog*>() : nullptr;
        ASSERT_TRUE(dialog);
        dialog->field()->setText(QString::fromLatin1(typed));
        dialog->confirm();
        flush();
        EXPECT_EQ(textOf(page->periodValue()), QString::fromLatin1(shown));
    }
    EXPECT_TRUE(toasts.texts.contains(QStringLiteral("The total periods is too large")));
    // The preview came back with the accepted value: 10 times 100.00 is 1000.00.
    EXPECT_EQ(page->previewLabel()->text(),
              QStringLiteral("Each period you save 100.00, for a total of 10 times, accumulating to 1000.00."));
    // The frequency dialog lists the five frequencies and a cancel row.
    page->frequencyRow()->tap();
    flush();
    ZTSimpleDialog* options = topRoute() ? topRoute()->findChild<ZTSimpleDialog*>() : nullptr;
    ASSERT_TRUE(options);
    // At least five, because the cancel row may be counted among the options.
    ASSERT_GE(options->options().size(), 5);
    options->options()[1]->tap();
    flush();
    EXPECT_EQ(textOf(page->frequencyValue()), QStringLiteral("Weekly"));
    // The name is still empty, so the save must stop at the toast and no request may reach the
    // server.
    page->saveButton()->click();
    flush();
    EXPECT_EQ(toasts.texts.value(toasts.texts.size() - 1), QStringLiteral("Please enter the plan name"));
    EXPECT_TRUE(requestsTo("saving/submit", 0).isEmpty());
}

// Edits the flexible plan from its detail page and checks that the currency cannot be changed,
// that the form starts today without an end, and that the open detail page takes over the new
// name. A random plan is then refused with a toast.
TEST_F(SavingPlanPagesTest, EditingAFlexiblePlanKeepsItsCurrencyAndReloadsTheDetail) {
    serverPlans();
    SavingPlanHomePage* home = openHome();
    ASSERT_TRUE(home);
    // Counts up to the first flexible plan. Its place depends on the order the server gave the two
    // plans.
    int row = 0;
    while (row < home->model()->rowCount() && home->model()->planAt(row)->mode != SavingsMode::custom) ++row;
    home->_openPlan(row);
    flush();
    SavingPlanDetailPage* detail = top<SavingPlanDetailPage>();
    ASSERT_TRUE(detail);
    detail->_showOptionDialog();
    flush();
    ZTSimpleDialog* options = topRoute()->findChild<ZTSimpleDialog*>();
    ASSERT_TRUE(options);
    // The option dialog lists Edit first and Delete second. The deletion test uses the second one.
    options->options()[0]->tap();  // Edit
    flush();
    auto* page = top<SubmitSavingPlanCustomPage>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("New bike"));
    EXPECT_EQ(page->amountRows()[0]->text(), QStringLiteral("3000"));
    EXPECT_EQ(textOf(page->currencyValue()), QStringLiteral("CNY"));
    // An edited flexible plan starts today, without an end date.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs());
    EXPECT_EQ(textOf(page->startValue()), now.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_FALSE(page->customState().endDate);
    EXPECT_EQ(textOf(page->endValue()), QStringLiteral("Not required"));
    EXPECT_TRUE(page->endClearButton()->isHidden());
    page->currencyRow()->tap();  // a plan's currency stays
    flush();
    EXPECT_FALSE(topRoute());
    page->nameField()->setFocus();
    // The old name is selected so that the typed one replaces it.
    page->nameField()->selectAll();
    QTest::keyClicks(page->nameField(), QStringLiteral("Road bike"));
    page->saveButton()->click();
    ASSERT_TRUE(waitFor([this] { return !top<SubmitSavingPlanCustomPage>(); }));
    ASSERT_TRUE(waitFor([detail] { return detail->plan().name == QStringLiteral("Road bike"); }));
    // The third submit: serverPlans made two plans and this edit is the next.
    const Json sent = requestsTo("saving/submit", 3).last();
    // The plan's id in the form marks this as a change to the existing plan and not a new one.
    EXPECT_EQ(sent["form"].value("did", std::string()), plans[1].planid.toStdString());
    // The cleared end is sent as null, although the plan on the server had an end date.
    EXPECT_EQ(sentRule(sent)["end"], nullptr);
    EXPECT_EQ(sentRule(sent)["start"], QDateTime(now.date(), QTime(0, 0)).toSecsSinceEpoch());

    // A random plan cannot be edited.
    SavingPlan random = plans[1];
    random.mode = SavingsMode::random;
    random.rule = std::make_shared<RandomDepositRule>(1, 10);
    toasts.texts.clear();
    SavingPlanDetailPage::open(window.get(), random);
    flush();
    top<SavingPlanDetailPage>()->_editPlan();
    flush();
    EXPECT_EQ(toasts.texts, QStringList{"Not Supported"});
    EXPECT_FALSE(top<BaseSavingPlanSubmitPage>());
}

TEST_F(SavingPlanPagesTest, ADepositWithItsTransferBill) {
    serverPlans();
    SavingPlanDetailPage* detail = openDetail();
    ASSERT_TRUE(detail);
    // No scheduled deposit is passed, so the amount is free and the test fills it in itself.
    SavingPlanDepositPage::open(detail, detail->plan(), std::nullopt);
    flush();
    SavingPlanDepositPage* deposit = top<SavingPlanDepositPage>();
    ASSERT_TRUE(deposit);
    DepositBillInfoWidget* bill = deposit->billInfo();
    EXPECT_FALSE(bill->addButton()->isHidden());
    EXPECT_TRUE(bill->group()->isHidden());

    // The first switch-on shows the guide, once.
    bill->addButton()->click();
    flush();
    auto* guide = topRoute() ? qobject_cast<ZTDialogReact*>(topRoute()->panel()) : nullptr;
    ASSERT_TRUE(guide);
    // Confirming the guide must also switch the bill on, which the visible group shows.
    guide->confirmButton()->click();
    flush();
    EXPECT_FALSE(bill->group()->isHidden());
    // The default book by its name in this language, not its stored one.
    EXPECT_EQ(textOf(bill->bookValue()), S::current().book_default_name());
    // Off and on again: the second time the group opens without the guide, so no route may appear.
    bill->closeButton()->click();
    bill->addButton()->click();
    flush();
    EXPECT_FALSE(topRoute());

    // Without accounts nothing is sent.
    deposit->amountField()->setText(QStringLiteral("7"));
    QTest::keyClick(deposit->amountField(), Qt::Key_Return);
    flush();
    EXPECT_EQ(toasts.texts.value(toasts.texts.size() - 1),
              QStringLiteral("Please select the account information of the bill"));
    Asset out, in, dollars;
    out.assetId = 31;
    out.name = QStringLiteral("Cash");
    in.assetId = 32;
    in.name = QStringLiteral("Savings account");
    dollars = in;
    dollars.assetId = 33;
    dollars.currency = QStringLiteral("USD");
    // The first argument picks the side: false is the account the money goes into, true the one it
    // comes from.
    bill->chooseAsset(false, dollars);  // not the plan's currency: the tips
    flush();
    ASSERT_TRUE(topRoute());
    topRoute()->close();
    flush();
    // The refused dollar account left no trace in the row.
    EXPECT_EQ(textOf(bill->inValue()), QStringLiteral("Please select"));
    // From dollars the first save asks for the conversion and sends nothing.
    bill->chooseAsset(true, dollars);
    bill->chooseAsset(false, in);
    QTest::keyClick(deposit->amountField(), Qt::Key_Return);
    flush();
    ASSERT_TRUE(topRoute());
    EXPECT_TRUE(topRoute()->findChild<CurrencyConvertDialog*>());
    topRoute()->close();
    flush();
    // Still the five deposits from serverPlans, so neither of the refused saves was sent.
    EXPECT_EQ(requestsTo("saving/deposit", 0).size(), 5);
    // Replaces the dollar account, so the next save needs no conversion and the bill carries no
    // currency.
    bill->chooseAsset(true, out);
    EXPECT_EQ(textOf(bill->outValue()), QStringLiteral("Cash"));
    EXPECT_EQ(textOf(bill->inValue()), QStringLiteral("Savings account"));
    // "Save" is bold in the secondary colour, and a spinner while it is sent.
    auto* save = deposit->findChild<QToolButton*>(QStringLiteral("SavingDepositSave"));
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->font().bold());
    // Holds the next deposit back for 300 ms, once. Without the delay the spinner could be gone
    // before the wait below sees it.
    ASSERT_TRUE(_server->script({{"path", "saving/deposit"}, {"delay_ms", 300}, {"times", 1}}));
    QTest::keyClick(deposit->amountField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([deposit] { return deposit->findChild<QToolButton*>(QStringLiteral("SavingDepositSaving")); }));
    ASSERT_TRUE(waitFor([this] { return !top<SavingPlanDepositPage>(); }));
    // The sixth deposit is the one from this page. Its bill travels as JSON text in the form, like
    // the rule of a plan.
    const Json info = Json::parse(requestsTo("saving/deposit", 6).last()["form"].value("billInfo", std::string("{}")));
    EXPECT_EQ(info["outAssetId"], 31);
    EXPECT_EQ(info["inAssetId"], 32);
    EXPECT_FALSE(info.contains("currency"));
    // The detail page beneath reloads after the deposit: 15 + 7 = 22.
    ASSERT_TRUE(waitFor([detail] { return detail->plan().savedAmount == 22; }));
}

// Works from the grid: Return on the first open cell brings a deposit page with that week's amount
// and date, and saving ticks the cell, raises the total and shows one congratulation. A free
// deposit without an amount is refused afterwards.
TEST_F(SavingPlanPagesTest, DepositFromAGridCellTicksItAndCongratulatesOnce) {
    serverPlans();
    SavingPlanDetailPage* page = openDetail();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->model()->rowCount(), 52);
    EXPECT_EQ(page->listView()->viewMode(), QListView::IconMode);
    EXPECT_EQ(page->plan().savedAmount, 15);
    // The first open cell is current: week 6, 6.00.
    const int open = page->listView()->currentIndex().row();
    // Rows count from 0, so row 5 is week 6. Weeks 1 to 5 were paid by serverPlans.
    ASSERT_EQ(open, 5);
    EXPECT_FALSE(page->model()->transactions()[open].hasRecord());

    QTest::keyClick(page->listView(), Qt::Key_Return);
    flush();
    SavingPlanDepositPage* deposit = top<SavingPlanDepositPage>();
    ASSERT_TRUE(deposit);
    EXPECT_EQ(deposit->amountField()->text(), QStringLiteral("6"));
    // Five weeks after the start: 1 January plus 35 days is 5 February.
    EXPECT_EQ(deposit->depositTime().date(), QDate(2024, 2, 5));
    deposit->remarkField()->setText(QStringLiteral("  week six  "));
    QTest::keyClick(deposit->amountField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([this] { return !top<SavingPlanDepositPage>(); }));
    // The 15 saved before and the 6 of this week.
    ASSERT_TRUE(waitFor([page] { return page->plan().savedAmount == 21; }));
    EXPECT_TRUE(page->model()->transactions()[open].hasRecord());
    // The blanks typed around the remark are cut off before it is sent.
    EXPECT_EQ(requestsTo("saving/deposit", 6).last()["form"].value("remark", std::string()), "week six");

    // The level-1 alert shows once.
    ASSERT_TRUE(waitFor([this] { return top<DepositLevelConfettiWidget>() != nullptr; }));
    DepositLevelConfettiWidget* alert = top<DepositLevelConfettiWidget>();
    EXPECT_FALSE(alert->title().isEmpty());
    EXPECT_FALSE(alert->body().isEmpty());
    EXPECT_TRUE(alert->playing());
    // The alert is a route over the pages, so it is closed before the next deposit page opens.
    topRoute()->close();
    flush();

    // An empty amount is refused with its toast.
    SavingPlanDepositPage::open(page, page->plan(), std::nullopt);
    flush();
    deposit = top<SavingPlanDepositPage>();
    ASSERT_TRUE(deposit);
    EXPECT_TRUE(deposit->amountField()->text().isEmpty());
    QTest::keyClick(deposit->amountField(), Qt::Key_Return);
    flush();
    EXPECT_EQ(toasts.texts.value(toasts.texts.size() - 1), QStringLiteral("Please enter the deposit amount"));
    // The page stays open after the refusal, so the user can still enter an amount.
    EXPECT_TRUE(top<SavingPlanDepositPage>());
}

// A deposit pre-filled from the schedule is sent as the amount it shows,
// also where the decimal mark is a comma (10.5 was sent as 105 there).
TEST_F(SavingPlanPagesTest, APreFilledDepositIsSentAsShownInEachLocale) {
    serverPlans();
    SavingPlanDetailPage* detail = openDetail();
    ASSERT_TRUE(detail);
    // The deposits so far, five from serverPlans. The loop raises this before each lookup, so its
    // three passes wait for the 6th, 7th and 8th request.
    int sent = requestsTo("saving/deposit", 0).size();
    for (const char* name : {"en_US", "de_DE", "zh_CN"}) {
        SCOPED_TRACE(name);
        // The separators are in force for one pass and are restored when the object leaves the
        // scope, before the next locale is set.
        ScopedSeparators separators{QLocale(QString::fromLatin1(name))};
        const QString sep = ZTMoneyFormatter::decimalSeparator();
        SavingTransaction scheduled;
        scheduled.planid = detail->plan().planid;
        // A half is needed here: a whole number would have no decimal mark and would look the same
        // in the three locales.
        scheduled.amount = 10.5;
        scheduled.time = QDateTime(QDate(2024, 3, 1), QTime(9, 0)).toSecsSinceEpoch();
        SavingPlanDepositPage::open(detail, detail->plan(), scheduled);
        flush();
        SavingPlanDepositPage* deposit = top<SavingPlanDepositPage>();
        ASSERT_TRUE(deposit);
        // The field shows the mark of the locale, for example "10,5" in German.
        EXPECT_EQ(deposit->amountField()->text(), QStringLiteral("10") + sep + QStringLiteral("5"));
        EXPECT_EQ(deposit->amountField()->placeholderText(), QStringLiteral("0") + sep + QStringLiteral("00"));
        shot(QStringLiteral("saving_deposit_prefilled_") + QString::fromLatin1(name));
        deposit->amountField()->setFocus();
        QTest::keyClick(deposit->amountField(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([this] { return !top<SavingPlanDepositPage>(); }));
        const QList<Json> requests = requestsTo("saving/deposit", ++sent);
        ASSERT_EQ(requests.size(), sent);
        // What is sent has a point in each of the three locales, whatever mark the field showed.
        EXPECT_EQ(requests.last()["form"].value("amount", std::string()), "10.5");
        while (topRoute()) topRoute()->close();
        flush();
    }
}

TEST_F(SavingPlanPagesTest, ListOrGridByWidthAndDeleteFromTheOptions) {
    serverPlans();
    openWindow(QSize(420, 800));
    SavingPlanHomePage* home = openHome();
    ASSERT_TRUE(home);
    // The same home page is a list at a width of 420 and a grid at 1200.
    EXPECT_FALSE(home->isGrid());
    EXPECT_EQ(home->model()->rowCount(), 2);
    // The pages are closed before another window is opened, and home is fetched anew after that.
    closeAll();
    openWindow(QSize(1200, 700));
    home = openHome();
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->isGrid());
    // An arrow and Enter open the other plan: a flexible plan lists its
    // deposits. The newer plan comes first, and the server may have made the
    // two in one second, so either may be the first.
    const bool bikeFirst = home->model()->planAt(0)->name == QStringLiteral("New bike");
    home->listView()->setFocus();
    // Starts on the other plan, so that the arrow key does the work. With the bike in row 0 it
    // starts in row 1 and goes left, otherwise it starts in row 0 and goes right. Both ways end on
    // the bike.
    home->listView()->setCurrentIndex(home->model()->index(bikeFirst ? 1 : 0));
    QTest::keyClick(home->listView(), bikeFirst ? Qt::Key_Left : Qt::Key_Right);
    QTest::keyClick(home->listView(), Qt::Key_Return);
    flush();
    SavingPlanDetailPage* detail = top<SavingPlanDetailPage>();
    ASSERT_TRUE(detail);
    flush();
    EXPECT_EQ(detail->plan().name, QStringLiteral("New bike"));
    EXPECT_EQ(detail->listView()->viewMode(), QListView::ListMode);
    // The flexible plan lists the deposits made, not a schedule, and none were made for it.
    EXPECT_EQ(detail->model()->rowCount(), 0);

    detail->_showOptionDialog();
    flush();
    ZTSimpleDialog* options = topRoute()->findChild<ZTSimpleDialog*>();
    ASSERT_TRUE(options);
    options->options()[1]->tap();  // Edit, Delete
    flush();
    // The choice of Delete opened a second dialog, so the options are looked up again. The earlier
    // pointer belongs to the first dialog.
    options = topRoute()->findChild<ZTSimpleDialog*>();
    ASSERT_TRUE(options);
    options->options()[1]->tap();  // with its bills
    ASSERT_TRUE(waitFor([this] { return !top<SavingPlanDetailPage>(); }));
    // Of the two plans the 52-week one is left in the home list.
    ASSERT_TRUE(waitFor([home] { return home->model()->rowCount() == 1; }));
    // Gone from the local database as well, not just from the page.
    EXPECT_FALSE(SavingPlanDao().findById(SqlValue(plans[1].planid)));
    // The second option of that dialog sends deleteBills as "1".
    EXPECT_EQ(requestsTo("saving/delete", 1).last()["form"].value("deleteBills", std::string()), "1");
}

TEST_F(SavingPlanPagesTest, ScreenshotsOfTheSavingPlanPages) {
    serverPlans();
    // Shared by the looks below, so that each picture starts from a window without pages or
    // routes.
    const auto close = [this] { closeAll(); };
    renderLooks(QStringLiteral("saving_home"), [this] { openHome(); }, close);
    renderLooks(QStringLiteral("saving_detail"), [this] { openDetail(); }, close);
    renderLooks(QStringLiteral("saving_deposit"), [this] {
        if (SavingPlanDetailPage* page = openDetail()) {
            // The detail page has the first open week as its current cell, so Return opens the
            // deposit page filled in for it.
            QTest::keyClick(page->listView(), Qt::Key_Return);
            flush();
        }
    }, close);
    renderLooks(QStringLiteral("saving_alert"), [this] {
        // The alert is shown directly, without a deposit, so the looks do not change the data on
        // the server.
        DepositLevelConfettiWidget::showAlert(window.get(), S::current().saving_plan_level_1_a());
        flush();
    }, close);
    renderLooks(QStringLiteral("saving_add_sheet"), [this] {
        if (SavingPlanHomePage* home = openHome()) home->_startAddPlan();
        // Waits a fixed time for the animation. Taken earlier, the picture would show the sheet on
        // its way up.
        QTest::qWait(300);  // the bottom sheet slides in
        // On every width the sheet shows its rows.
        ASSERT_TRUE(topRoute() && topRoute()->panel());
        // A sheet that opened without its rows would be lower than this.
        EXPECT_GT(topRoute()->panel()->height(), 200);
    }, close);
    renderLooks(QStringLiteral("saving_submit_52"), [this] {
        BaseSavingPlanSubmitPage::open(window.get(), SavingsMode::weekly52);
        flush();
        if (auto* page = top<BaseSavingPlanSubmitPage>()) {
            page->nameField()->setText(QStringLiteral("Holiday"));
            // A long remark wraps over several lines.
            page->remarkField()->setText(QStringLiteral("A week by the sea next summer, with the train there and back "
                                                        "and a boat trip to the islands"));
            // The text is long enough to need a second line in each of the looks. If the field did
            // not grow, the picture would hide part of it.
            EXPECT_GE(page->remarkField()->shownLines(), 2);
        }
    }, close);
    // The plan passed along puts the form into editing, so it is shown filled in.
    renderLooks(QStringLiteral("saving_submit_custom"), [this] { BaseSavingPlanSubmitPage::open(window.get(), SavingsMode::custom, plans[1]); }, close);
    renderLooks(QStringLiteral("saving_submit_fixed"), [this] {
        BaseSavingPlanSubmitPage::open(window.get(), SavingsMode::fixedAmount);
        flush();
        if (auto* page = top<SubmitSavingPlanFixedAmountPage>()) {
            // The value goes straight into the form's state, past the dialog, so the page has to
            // be told to refresh before it shows it.
            page->fixedState().setPeriodText(QStringLiteral("10"));
            page->refresh();
        }
    }, close);
    renderLooks(QStringLiteral("saving_deposit_bill"), [this] {
        if (SavingPlanDetailPage* page = openDetail()) {
            SavingPlanDepositPage::open(page, page->plan(), std::nullopt);
            flush();
            if (SavingPlanDepositPage* deposit = top<SavingPlanDepositPage>()) {
                deposit->remarkField()->setText(QStringLiteral("Week six\nfrom the bonus"));
                EXPECT_EQ(deposit->remarkField()->shownLines(), 2);
                // Marks the guide as seen, as a confirmed guide would. Otherwise its dialog would
                // cover the bill fields in the picture.
                KV::saveUserBool(QString::fromLatin1(DepositBillInfoPresenterImpl::kGuideKey), true);
                deposit->billInfo()->_switchAddBill();
            }
        }
    }, close);
    renderLooks(QStringLiteral("saving_sort"), [this] {
        openHome();
        SavingPlanSortPage::open(window.get());
        flush();
        // Moves the second plan to the top, so the picture shows the page after a change of order.
        // The sort page is opened anew for each look.
        if (SavingPlanSortPage* sort = top<SavingPlanSortPage>()) sort->list()->moveRow(1, 0);
        flush();
    }, close);
}

}  // namespace
