// The asset editor, the balance-difference page, the detail pages, the debt
// forms and the debt list in a window against zelto-server: a card made
// from the keyboard, a corrected balance that books its difference, a loan
// followed to its collection on the detail page and the list, Escape, and
// the pictures in the four looks.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include "asset/choose_asset_presenter_impl.h"
#include "bean/asset_diff_params.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "core/network/api/asset_api.h"
#include "core/network/parser/submit_asset_wrapper.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "support/recording_toasts.h"
#include "ui/asset/asset_helper.h"
#include "ui/asset/debtloan/append/append_debt_page.h"
#include "ui/asset/debtloan/debt_form_rows.h"
#include "ui/asset/debtloan/home/debt_loan_home_page.h"
#include "ui/asset/debtloan/pay/pay_debt_page.h"
#include "ui/asset/debtloan/submit/submit_loan_page.h"
#include "ui/asset/detail/abs_asset_detail_page.h"
#include "ui/asset/diff/asset_diff_page.h"
#include "ui/asset/preview/asset_row_model.h"
#include "ui/asset/submit/choose_asset_sheet_widget.h"
#include "ui/asset/submit/submit_asset_common_widget.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/server_picker_fixture.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_simple_dialog.h"
#include "utils/money_test_support.h"

namespace {

// Takes assets through their forms as a user would and checks what ends up in the local tables.
// Assets needed beforehand are created through the server API and copied into the local table; the
// forms are then filled by key events, or by setters where the input itself is not the subject.
// Saving is asynchronous, so a test waits for the form to disappear before it reads AssetDao or
// BillDao. The detail page and the loan list are opened last and must follow the same figures.
class AssetEditorPagesTest : public ServerPickerFixture {
protected:
    // The form of a new credit asset of that sub-type, as the type sheet opens it.
    SubmitAssetCommonWidget* openNewCreditForm(int stype, const QString& name) {
        // The window is opened here, so a test using this helper does not open one itself.
        openWindow(QSize(1200, 700));
        AssetType type;
        type.type = Asset::kTypeCredit;
        type.stype = stype;
        type.name = name;
        SubmitAssetCommonWidget::show(window.get(), type);
        flush();
        // Null when the form did not come up, which the callers check before going on.
        return top<SubmitAssetCommonWidget>();
    }
    // The early return keeps the toast sink uninstalled when the base fixture could not start.
    void SetUp() override {
        ServerPickerFixture::SetUp();
        if (HasFatalFailure()) return;
        ToastSink::install(&toasts);
    }
    // Takes back the address of the member sink before the base class shuts down what might still
    // report to it.
    void TearDown() override {
        ToastSink::install(nullptr);
        ServerPickerFixture::TearDown();
    }
    // Returns the last visible match, so with two widgets of the type under one parent the one
    // added later wins. Null means that none is shown.
    template <typename T>
    T* top() const {
        T* found = nullptr;
        for (T* w : window->findChildren<T*>())
            if (w->isVisible()) found = w;
        return found;
    }
    // Leaves forms without saving: overlays are closed first, then pages are popped until none is
    // left or one refuses to go.
    void closeAll() {
        while (topRoute()) topRoute()->close();
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
    }
    // Creates the asset on the server, waits for the reply and returns the saved asset with its
    // real id. The tests edit and book against these assets through the server, so a row in the
    // local table alone would not do.
    static Asset stored(const QString& name, int type, double money, int stype = -1) {
        Asset a(QStringLiteral("u1"));
        a.assetId = -1;
        a.name = name;
        a.type = type;
        // Without a sub-type the first one of the type is taken: type 2 gives 2 * 10 + 1 = 21.
        a.stype = stype > 0 ? stype : type * 10 + 1;
        a.money = money;
        if (type == Asset::kTypeCredit) {
            CreditInfo credit;
            credit.limit = 20000;
            credit.statedate = 5;
            credit.payDate = QStringLiteral("20d");
            a.creditInfo = credit;
        }
        if (type == Asset::kTypeDebtLoan) {
            LoanInfo loan;
            // With nothing paid yet, the loan's amount and the asset's balance start out equal.
            loan.money = money;
            loan.totalpay = 0;
            loan.startdate = QStringLiteral("2025-06-01");
            a.loanInfo = loan;
        }
        // Blocks until the coroutine is done while the event loop keeps running, which lets a
        // plain static function use the API.
        const APIResult made = QCoro::waitFor(AssetAPI().submit(QStringLiteral("u1"), a, std::nullopt, std::nullopt));
        const auto* reply = made.dataAs<SubmitAssetWrapper>();
        // ASSERT macros need a function returning void, so a failed creation is recorded here and
        // the unsaved asset is handed back.
        EXPECT_TRUE(reply && reply->asset);
        Asset saved = reply && reply->asset ? *reply->asset : a;
        // The reply is also written to the local table, which the pages and checks read.
        AssetDao().update(saved);
        return saved;
    }

    RecordingToastSink toasts;
};

// Follows one card from its creation through a corrected balance to its detail page. The small
// dialogs of the form are tried on the way, before the real values are entered, so each must leave
// the form as it was.
TEST_F(AssetEditorPagesTest, CreditCardFromTheKeyboardAndABalanceCorrectionThatBooksItsDifference) {
    auto* form = openNewCreditForm(22, QStringLiteral("Credit line"));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->creditPart()->isVisible());
    // The debt row carries its hint; the name takes 30 characters.
    auto* debtHint = form->balanceItem()->findChild<QLabel*>(QStringLiteral("OptionSubTitle"));
    ASSERT_TRUE(debtHint);
    EXPECT_TRUE(debtHint->isVisible());
    EXPECT_EQ(debtHint->text(), S::current().account_credit_debt_hint());
    // Forty characters are typed and the field keeps thirty, so the limit holds for typing and not
    // just at saving.
    QTest::keyClicks(form->nameItem()->lineEdit(), QString(40, QLatin1Char('x')));
    EXPECT_EQ(form->nameItem()->text().size(), 30);
    // Emptied again, or the real name typed later would be added to a field that is already full.
    form->nameItem()->lineEdit()->clear();

    // A tap on the statement-day-bills row flips it; its help mark opens
    // the help, which only a button closes.
    auto* stateInRow = form->findChild<OptionItem*>(QStringLiteral("SubmitAssetStateInRow"));
    ASSERT_TRUE(stateInRow);
    EXPECT_FALSE(form->presenter().state().stateIn);
    // Remembered so that a later comparison tells whether a click has put another overlay on top
    // of the form.
    OverlayRoute* formRoute = topRoute();
    // Beside the title, short of the switch.
    QTest::mouseClick(stateInRow, Qt::LeftButton, {}, QPoint(stateInRow->width() * 3 / 4, stateInRow->height() / 2));
    // A tap flips the switch and opens no overlay; the help mark does the opposite, which is why
    // stateIn is checked again with the help open.
    EXPECT_TRUE(form->presenter().state().stateIn);
    EXPECT_EQ(topRoute(), formRoute);
    auto* help = form->findChild<QToolButton*>(QStringLiteral("SubmitAssetStateInHelp"));
    ASSERT_TRUE(help);
    help->click();
    flush();
    ASSERT_NE(topRoute(), formRoute);
    auto* helpDialog = topRoute() ? topRoute()->findChild<ZTDialogReact*>() : nullptr;
    ASSERT_TRUE(helpDialog && helpDialog->confirmButton());
    EXPECT_EQ(helpDialog->confirmButton()->text(), S::current().common_confirm());
    EXPECT_TRUE(form->presenter().state().stateIn);
    helpDialog->confirmButton()->click();
    flush();

    // The limit-type choice ends with a cancel row that closes it.
    form->_chooseLimit();
    flush();
    ASSERT_TRUE(topRoute() && topRoute()->findChild<ZTSimpleDialog*>());
    // The cancel row is a class of its own, apart from the options, so it is found by type and not
    // by name.
    auto* cancel = topRoute()->findChild<ZTSimpleDialogOptionCancel*>();
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(topRoute()->findChild<ZTSimpleDialogOption*>(QStringLiteral("CreditLimitOptionSet")));
    shot(QStringLiteral("credit_limit_choice"));
    cancel->tap();
    flush();
    // Written as a negated pair so that it also holds when no overlay is left at all.
    EXPECT_FALSE(topRoute() && topRoute()->findChild<ZTSimpleDialog*>());

    QTest::keyClicks(form->nameItem()->lineEdit(), QStringLiteral("Travel card"));
    // The limit and both days are set on the presenter directly, since this part is about typing
    // the balance and saving by key.
    form->presenter().setLimit(20000);
    form->presenter().state().stateDate = 5;
    form->presenter().state().payDate = QStringLiteral("20d");
    QTest::keyClicks(form->balanceItem()->lineEdit(), QStringLiteral("-120.5"));
    // Return in the balance field saves the form, without a click on a button.
    QTest::keyClick(form->balanceItem()->lineEdit(), Qt::Key_Return);
    // The form disappears when the save has gone through, so after this the card can be looked for
    // in the table.
    ASSERT_TRUE(waitFor([this] { return !top<SubmitAssetCommonWidget>(); }));
    std::optional<Asset> card;
    // The server chose the id, so the card is found by its name. It is copied out of the list,
    // which ends with the loop.
    for (const auto& a : AssetDao().listAll())
        if (a->name == QStringLiteral("Travel card")) card = *a;
    ASSERT_TRUE(card);
    EXPECT_DOUBLE_EQ(card->money, -120.5);
    ASSERT_TRUE(card->creditInfo);
    EXPECT_EQ(card->creditInfo->statedate, 5);
    EXPECT_EQ(card->creditInfo->payDate.value_or(QString()), QStringLiteral("20d"));

    // Correcting the balance opens the difference page; Generate books it.
    AssetHelper::gotoEdit(window.get(), *card);
    flush();
    // The first form is closed, so the pointer is set to the editor that has just opened.
    form = top<SubmitAssetCommonWidget>();
    ASSERT_TRUE(form);
    // Compared by its start because the editor writes two decimals: -120.5 appears as -120.50.
    ASSERT_TRUE(waitFor([form] { return form->balanceItem()->text().startsWith(QStringLiteral("-120.5")); }));
    form->balanceItem()->setText(QStringLiteral("-100"));
    // The new balance differs from the stored one, so saving leads to the difference page and does
    // not close the editor yet.
    form->_onSave();
    ASSERT_TRUE(waitFor([this] { return top<AssetDiffPage>() != nullptr; }));
    auto* diff = top<AssetDiffPage>();
    EXPECT_EQ(diff->presenter()._getBillType(), 1);
    diff->_confirmResult(true);
    ASSERT_TRUE(waitFor([this] { return !top<SubmitAssetCommonWidget>(); }));
    // The card ends at exactly -100: booking the difference explains the change and must not move
    // the balance a second time.
    EXPECT_DOUBLE_EQ(AssetDao().findById(card->assetId)->money, -100);
    const auto bills = BillDao().listByAsset(QStringLiteral("u1"), card->assetId);
    ASSERT_EQ(bills.size(), 1);
    // From -120.5 to -100 the balance rises by 20.5, and that is booked as one bill with a
    // positive amount.
    EXPECT_DOUBLE_EQ(bills[0]->money, 20.5);

    // Its detail page lists the bill and Escape leaves it.
    AssetHelper::gotoDetails(window.get(), *AssetDao().findById(card->assetId));
    flush();
    auto* detail = qobject_cast<CreditAssetDetailPage*>(nav()->currentPage());
    ASSERT_TRUE(detail);
    // The header card and the space are two rows, so more than two means that the bill has been
    // loaded.
    ASSERT_TRUE(waitFor([detail] { return detail->billListView()->billModel()->rowCount() > 2; }));
    QTest::keyClick(detail, Qt::Key_Escape);
    flush();
    // Only the addresses are compared, because the page may already be gone.
    EXPECT_NE(nav()->currentPage(), detail);
}

// The editor's balance, the credit limit and a debt bill's amount start with
// the amount in the locale's form and read back what they show, also where
// the decimal mark is a comma and the point groups thousands.
// A new card's form draws its values in their colours from the first
// frame: the type in the accent colour, the days still to choose and the
// currency (multi-currency off) in the hint colour.
TEST_F(AssetEditorPagesTest, ANewCardsFormShowsItsValuesInTheirColoursAtOnce) {
    auto* form = openNewCreditForm(21, QStringLiteral("Credit card"));
    ASSERT_TRUE(form);
    const ThemeData& t = base::theme();
    // A label that is missing gives an invalid colour, which equals none of the theme's colours,
    // so the check fails without reading a null pointer.
    const auto colourOf = [form](const char* name) {
        auto* label = form->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->palette().color(QPalette::WindowText) : QColor();
    };
    EXPECT_EQ(colourOf("SubmitAssetTypeName"), t.colorScheme.secondary);
    EXPECT_EQ(colourOf("SubmitAssetStateDate"), t.hintColor);
    EXPECT_EQ(colourOf("SubmitAssetPayDate"), t.hintColor);
    // And on the screen, not only in the palette: the type's text is drawn
    // in the accent colour.
    auto* name = form->findChild<QLabel*>(QStringLiteral("SubmitAssetTypeName"));
    ASSERT_TRUE(name);
    // The label is drawn into an image, which shows the colour as painted even where a style
    // overrides the palette.
    const QImage shot = name->grab().toImage();
    // Smoothed glyph edges blend with the background, so a pixel within 24 of the accent colour in
    // each channel counts, and the search ends at the first one.
    bool accent = false;
    for (int y = 0; y < shot.height() && !accent; ++y)
        for (int x = 0; x < shot.width() && !accent; ++x) {
            const QColor c = shot.pixelColor(x, y);
            accent = std::abs(c.red() - t.colorScheme.secondary.red()) < 24 &&
                     std::abs(c.green() - t.colorScheme.secondary.green()) < 24 &&
                     std::abs(c.blue() - t.colorScheme.secondary.blue()) < 24;
        }
    EXPECT_TRUE(accent);
}

// Runs the same editing under three locales. The forms are closed without saving, so the stored
// 1234.5 is there again for the next one.
TEST_F(AssetEditorPagesTest, AmountsShowAndReadBackInEachLocale) {
    openWindow(QSize(1200, 700));
    const Asset bank = stored(QStringLiteral("Bank"), Asset::kTypeMoney, 1234.5);
    const Asset card = stored(QStringLiteral("Card"), Asset::kTypeCredit, -10);
    for (const char* name : {"en_US", "de_DE", "zh_CN"}) {
        SCOPED_TRACE(name);
        // Holds the locale's separators for one turn of the loop; the decimal mark below is read
        // after it, so that it belongs to this locale.
        ScopedSeparators separators{QLocale(QString::fromLatin1(name))};
        const QString sep = ZTMoneyFormatter::decimalSeparator();

        AssetHelper::gotoEdit(window.get(), bank);
        flush();
        auto* form = top<SubmitAssetCommonWidget>();
        ASSERT_TRUE(form);
        // The amount is filled up to two decimals and has no thousands mark: 1234,50 in German. A
        // grouping point there could be taken for a decimal mark when read back.
        EXPECT_EQ(form->balanceItem()->text(), QStringLiteral("1234") + sep + QStringLiteral("50"));
        EXPECT_DOUBLE_EQ(ZTMoneyFormatter::string2Double(form->presenter().state().balanceText), 1234.5);
        QLineEdit* balance = form->balanceItem()->lineEdit();
        // Cleared before typing, because the keys would otherwise go into the amount already
        // shown.
        balance->clear();
        balance->setFocus();
        QTest::keyClicks(balance, QStringLiteral("-12") + sep + QStringLiteral("75"));
        EXPECT_EQ(balance->text(), QStringLiteral("-12") + sep + QStringLiteral("75"));
        shot(QStringLiteral("asset_balance_") + QString::fromLatin1(name));
        // The shown text is parsed with the same separators, so writing and reading have to agree:
        // -12,75 gives -12.75 in German.
        EXPECT_DOUBLE_EQ(ZTMoneyFormatter::string2Double(balance->text()), -12.75);
        closeAll();

        AssetHelper::gotoEdit(window.get(), card);
        flush();
        form = top<SubmitAssetCommonWidget>();
        ASSERT_TRUE(form);
        // A limit is set first, which makes the empty field below mean something: the dialog does
        // not start with the old amount.
        form->presenter().setLimit(20000.5);
        form->_inputLimit();
        flush();
        QLineEdit* limit = topRoute() ? topRoute()->findChild<QLineEdit*>(QStringLiteral("CreditLimitInput")) : nullptr;
        ASSERT_TRUE(limit);
        // An empty field with the amount's form as its hint; no sign.
        EXPECT_EQ(limit->text(), QString());
        EXPECT_EQ(limit->placeholderText(), QStringLiteral("0") + sep + QStringLiteral("00"));
        limit->setFocus();
        // The minus is typed and must be dropped, since a limit has no sign; the digits and the
        // decimal mark stay.
        QTest::keyClicks(limit, QStringLiteral("-5000") + sep + QStringLiteral("5"));
        EXPECT_EQ(limit->text(), QStringLiteral("5000") + sep + QStringLiteral("5"));
        shot(QStringLiteral("credit_limit_") + QString::fromLatin1(name));
        auto* dialog = topRoute()->findChild<TextFieldAlertDialog*>();
        ASSERT_TRUE(dialog && dialog->confirmButton());
        dialog->confirmButton()->click();
        flush();
        ASSERT_TRUE(form->presenter().state().limit);
        // Read from the presenter after the confirmation: 20000.5 has been replaced by 5000.5.
        EXPECT_DOUBLE_EQ(*form->presenter().state().limit, 5000.5);
        closeAll();
    }
}

// The name takes 30 characters as typed; a longer stored name is shown
// whole in the editor (the save then asks for a shorter one), never cut.
TEST_F(AssetEditorPagesTest, ADebtNameTakesThirtyCharacters) {
    openWindow(QSize(1200, 700));
    SubmitLoanPage::show(window.get(), Asset::kSTypeDebt);
    flush();
    auto* create = top<SubmitLoanPage>();
    ASSERT_TRUE(create);
    // Thirty-five keys are sent and the last five must have no effect.
    QTest::keyClicks(create->nameItem()->lineEdit(), QString(35, QLatin1Char('a')));
    EXPECT_EQ(create->nameItem()->lineEdit()->text(), QString(30, QLatin1Char('a')));
    closeAll();

    Asset old = stored(QStringLiteral("Bob"), Asset::kTypeDebtLoan, -100);
    old.stype = Asset::kSTypeDebt;
    // The long name is put on the local copy only and handed to the page, so neither the server
    // nor the table has to accept it.
    old.name = QString(40, QLatin1Char('b'));
    SubmitLoanPage::show(window.get(), Asset::kSTypeDebt, old);
    flush();
    auto* edit = top<SubmitLoanPage>();
    ASSERT_TRUE(edit);
    // All forty characters are shown, so the limit on typing must not shorten a text that is set
    // by the form.
    EXPECT_EQ(edit->nameItem()->lineEdit()->text(), old.name);
    closeAll();
}

// The amounts run through the whole test. The bank goes from 1000 to 700 when 300 is lent, to 600
// when 100 is added, and to 762 when 150 and 12 interest come back. The loan goes 300, 400, 250:
// interest reaches the bank but does not reduce the loan.
TEST_F(AssetEditorPagesTest, LoanLentAddedToAndCollectedWithInterest) {
    openWindow(QSize(1200, 700));
    const Asset bank = stored(QStringLiteral("Bank"), Asset::kTypeMoney, 1000);
    SubmitLoanPage::show(window.get(), Asset::kSTypeLoan);
    flush();
    auto* create = top<SubmitLoanPage>();
    ASSERT_TRUE(create);
    // Each date's picker offers its own range: the loan date up to the first
    // of next month, the repayment date up to five years on.
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        // The name belongs to the label inside the row, so the parents are climbed to the
        // OptionItem that takes the click. Without one the loop ends at null and the next check
        // fails.
        QWidget* row = create->findChild<QLabel*>(QStringLiteral("DebtFormDate%1").arg(index));
        while (row && !qobject_cast<OptionItem*>(row)) row = row->parentWidget();
        ASSERT_TRUE(row);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
        flush();
        auto* picker = top<DatePickerWidget>();
        ASSERT_TRUE(picker);
        const QDate today = QDate::currentDate();
        // The limits come from the presenter's own functions, so this checks that each row passes
        // the right range to its picker, not the dates themselves.
        const auto range = index == 0 ? SubmitLoanPresenterImpl::startDateRange(today)
                                      : SubmitLoanPresenterImpl::endDateRange(today);
        EXPECT_EQ(picker->minDate().date(), range.first);
        EXPECT_EQ(picker->maxDate().date(), range.last);
        ASSERT_TRUE(topRoute());
        // Closed without a choice, which leaves the form's dates as they were for the save below.
        topRoute()->close();
        flush();
    }
    QTest::keyClicks(create->nameItem()->lineEdit(), QStringLiteral("Ann"));
    QTest::keyClicks(create->moneyItem()->lineEdit(), QStringLiteral("300"));
    // The account is set directly here; the way through the row and its sheet is tried later, on
    // the append form.
    create->rows()->setAccount(bank);
    create->_onSave();
    ASSERT_TRUE(waitFor([this] { return !top<SubmitLoanPage>(); }));
    EXPECT_DOUBLE_EQ(AssetDao().findById(bank.assetId)->money, 700);
    std::optional<Asset> loan;
    // The loop keeps the last entry, which is enough because this test creates a single loan.
    for (const auto& a : AssetDao().listDebtLoan(QStringLiteral("u1"), false, false)) loan = *a;
    ASSERT_TRUE(loan);
    EXPECT_DOUBLE_EQ(loan->money, 300);

    // The detail page: Append then Repay, each with the bank account.
    AssetHelper::gotoDetails(window.get(), *loan);
    flush();
    auto* detail = qobject_cast<DebtAssetDetailPage*>(nav()->currentPage());
    ASSERT_TRUE(detail);
    // The form is given the page's present asset, so it starts from the balance the page shows.
    AppendDebtPage::show(detail, detail->asset());
    flush();
    auto* append = top<AppendDebtPage>();
    ASSERT_TRUE(append);
    QTest::keyClicks(append->moneyItem()->lineEdit(), QStringLiteral("100"));
    // The account through its row and the sheet, by keyboard: a pick closes the sheet.
    auto* accountLabel = append->findChild<QLabel*>(QStringLiteral("DebtFormAccount"));
    ASSERT_TRUE(accountLabel);
    auto* accountRow = qobject_cast<OptionItem*>(accountLabel->parentWidget());
    // The direct parent is tried first; if it is not the row, the search goes up until an
    // OptionItem is found.
    for (QWidget* w = accountLabel->parentWidget(); w && !accountRow; w = w->parentWidget()) accountRow = qobject_cast<OptionItem*>(w);
    ASSERT_TRUE(accountRow);
    accountRow->setFocus();
    QTest::keyClick(accountRow, Qt::Key_Return);
    flush();
    auto* sheet = top<ChooseAssetSheetWidget>();
    ASSERT_TRUE(sheet);
    // The sheet may first ask how to choose. Taking the list mode brings both cases to the same
    // state.
    if (sheet->showChooseMode()) sheet->chooseMode(ChooseAssetPresenterImpl::kModeList);
    // Looks the bank up by id each time it is called, since its position is unknown until the
    // items are loaded; -1 means that it is not there yet.
    const auto bankAt = [sheet, &bank] {
        for (int i = 0; i < sheet->items().size(); ++i)
            if (sheet->items().at(i).asset && sheet->items().at(i).asset->assetId == bank.assetId) return i;
        return -1;
    };
    // The item being present is not enough: the sheet must also have stopped loading, so that the
    // index used for the tap still fits.
    ASSERT_TRUE(waitFor([&] { return bankAt() >= 0 && !sheet->loading(); }));
    sheet->tapItem(bankAt());
    flush();
    EXPECT_FALSE(top<ChooseAssetSheetWidget>()) << "the pick closes the sheet";
    EXPECT_EQ(accountLabel->text(), QStringLiteral("Bank"));
    append->_onSave();
    ASSERT_TRUE(waitFor([this] { return !top<AppendDebtPage>(); }));
    // The open page has to take over the new balance by itself, 300 + 100. Whole numbers this
    // small are exact in a double, so == is enough.
    ASSERT_TRUE(waitFor([detail] { return detail->asset().money == 400; }));
    PayDebtPage::show(detail, detail->asset());
    flush();
    auto* pay = top<PayDebtPage>();
    ASSERT_TRUE(pay);
    QTest::keyClicks(pay->principalItem()->lineEdit(), QStringLiteral("150"));
    QTest::keyClicks(pay->interestItem()->lineEdit(), QStringLiteral("12"));
    // Read again from the table, because bank still holds the balance of 1000 from before the
    // loan.
    pay->rows()->setAccount(*AssetDao().findById(bank.assetId));
    pay->_onSave();
    ASSERT_TRUE(waitFor([this] { return !top<PayDebtPage>(); }));
    // Only the principal lowers the loan: 400 - 150 = 250.
    ASSERT_TRUE(waitFor([detail] { return detail->asset().money == 250; }));
    EXPECT_DOUBLE_EQ(AssetDao().findById(bank.assetId)->money, 762);
    ASSERT_TRUE(waitFor([detail] { return detail->billListView()->billModel()->rowCount() >= 6; }));

    // The loan list shows it with its balance.
    gotoPage(window.get(), new DebtLoanHomePage(Asset::kSTypeLoan, 0));
    flush();
    auto* home = qobject_cast<DebtLoanHomePage*>(nav()->currentPage());
    ASSERT_TRUE(home);
    // The page loads its list after it is shown, so the first entry is read once exactly one loan
    // has arrived.
    ASSERT_TRUE(waitFor([home] { return home->stat().assetList.size() == 1; }));
    EXPECT_DOUBLE_EQ(home->stat().assetList.first().money, 250);
}

// Stores its data once, then gives each screen a function that opens it and one that closes it
// again, with no picture depending on an earlier one.
TEST_F(AssetEditorPagesTest, ScreenshotsOfTheEditorDifferenceDebtFormsDetailAndList) {
    const Asset card = stored(QStringLiteral("Travel card"), Asset::kTypeCredit, -1280.5);
    const Asset loan = stored(QStringLiteral("Ann"), Asset::kTypeDebtLoan, 300, Asset::kSTypeLoan);
    // Bob gets the same sub-type as Ann, so both appear in the one list that is drawn at the end.
    stored(QStringLiteral("Bob"), Asset::kTypeDebtLoan, -500, Asset::kSTypeLoan);
    // A fixed time, and not the present one, keeps the date in the picture the same from run to
    // run.
    Bill bill = Bill::newInstance(QStringLiteral("u1"), Bill::kTypeSpend, QStringLiteral("Dinner"), 88, 1749900000, std::nullopt);
    bill.assetid = card.assetId;
    BillDao().insertOrReplace(bill);
    renderLooks(QStringLiteral("asset_editor"), [&] { AssetHelper::gotoEdit(window.get(), card); }, [&] { closeAll(); });
    renderLooks(QStringLiteral("asset_diff"), [&] { AssetDiffPage::show(window.get(), {}, 150, 100); }, [&] { closeAll(); });
    renderLooks(QStringLiteral("asset_detail_credit"), [&] {
        AssetHelper::gotoDetails(window.get(), card);
        flush();
        // Gives the event loop another turn after the flush, so that work queued by the opening
        // page is done before the picture is taken.
        QCoreApplication::processEvents();
    }, [&] { closeAll(); });
    renderLooks(QStringLiteral("asset_detail_debt"), [&] {
        AssetHelper::gotoDetails(window.get(), loan);
        flush();
        QCoreApplication::processEvents();
    }, [&] { closeAll(); });
    renderLooks(QStringLiteral("debt_submit"), [&] { SubmitLoanPage::show(window.get(), Asset::kSTypeDebt); }, [&] { closeAll(); });
    renderLooks(QStringLiteral("debt_append"), [&] { AppendDebtPage::show(window.get(), loan); }, [&] { closeAll(); });
    renderLooks(QStringLiteral("debt_pay"), [&] { PayDebtPage::show(window.get(), loan); }, [&] { closeAll(); });
    renderLooks(QStringLiteral("debt_home"), [&] {
        auto* home = new DebtLoanHomePage(Asset::kSTypeLoan, 0);
        gotoPage(window.get(), home);
        flush();
        // Waits for both loans, so the picture does not show the list while it is still being
        // filled.
        waitFor([home] { return home->stat().assetList.size() == 2; });
        flush();
    }, [&] { closeAll(); });
}

}  // namespace
