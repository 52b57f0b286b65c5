// The currency sheets, the convert dialog and currency management in the
// window, against zelto-server: what they list, the keyboard, the pick, the
// conversion of a bill's amount, search and selection, and their looks.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "asset/asset_currency_set.h"
#include "bean/asset.h"
#include "core/eventbus/event_names.h"
#include "core/functions/toast_sink.h"
#include "core/kv/expire_records.h"
#include "currency/base_currency_notifier.h"
#include "currency/currency_convertor.h"
#include "database/currency_dao.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "support/test_signing.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigator.h"
#include "ui/base/overlay_route.h"
#include "ui/currency/base_currency_widget.h"
#include "ui/currency/choose_currency_list_sheet.h"
#include "ui/currency/currency_convert_item_widget.h"
#include "ui/currency/convertdialog/currency_convert_dialog.h"
#include "ui/currency/currency_choose_widget.h"
#include "ui/currency/currency_list_model.h"
#include "ui/currency/currency_manage_page.h"
#include "ui/currency/moneysetsheet/currency_set_detail_sheet.h"
#include "ui/currency/selected_currency_list_sheet.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/server_picker_fixture.h"
#include "ui/widget/zt_refresh_controls.h"
#include "utils/money_test_support.h"
#include "utils/zt_money_formatter.h"

namespace {

// Runs the currency sheets, the convert dialog and the management page against a local test server
// and the local currency table. Tests fill the table with made-up currencies and, where no fetch
// is wanted, mark the list as freshly loaded; then they open a page and wait for its asynchronous
// load. Input is mostly sent by keyboard, and results are read from the list models, the text
// fields, the callbacks, the table and the server's request log. The fixture resets the shared
// convertor, base currency and number format, so tests do not depend on each other's order.
Currency currencyPagesCurrency(const char* symbol, double price, int iscommon) {
    Currency c;
    c.symbol = QString::fromLatin1(symbol);
    c.name = c.symbol + QStringLiteral(" money");
    c.sign = QStringLiteral("$");
    // In this data prices are counted in CNY, whose own price is 1, so a USD price of 7.1 means
    // 7.1 CNY for one dollar.
    c.baseprice = price;
    // 1 marks a selected currency and -1 one the user has deselected; 0 is neither, and the
    // selected sheet leaves it out as well.
    c.iscommon = iscommon;
    c.type = 1;
    return c;
}

class CurrencyPagesTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the setup would go on with no working server.
        if (HasFatalFailure()) return;
        CurrencyConvertor::resetForTests();
        baseCurrencyProvider().resetForTests();
        // Fixed marks make expected texts such as 7.10000000 independent of the machine's locale.
        ZTMoneyFormatter::setForTests(QStringLiteral("."), QStringLiteral(","));
        ToastSink::install(&toasts);
        UserApiConfigs::updateUserSwitch(QStringLiteral("mcurrency"), 1);
    }
    void TearDown() override {
        // A sheet can stand on top of a dialog, so routes are closed until none is left. The flush
        // lets one close take effect before topRoute is asked again.
        while (topRoute()) {
            topRoute()->close();
            flush();
        }
        // The sink is a member of the fixture and must not stay installed after it is destroyed.
        ToastSink::install(nullptr);
        ZTMoneyFormatter::setForTests(QString(), QString());
        baseCurrencyProvider().resetForTests();
        ServerPickerFixture::TearDown();
    }
    // Writes to the table only and sends no event. A page that is already open learns of the
    // change when a test sends currencySelectChange.
    static void store(const QList<Currency>& list) {
        for (const Currency& c : list) CurrencyDao().update(c);
    }
    // Changes a price on the server without touching the local table, so a page can show the new
    // value only after a fetch.
    void setServerPrice(const char* symbol, double price) {
        const QByteArray body = "symbol=" + QByteArray(symbol) + "&baseprice=" + QByteArray::number(price, 'g', 12);
        const auto reply = _server->call("POST", QStringLiteral("currency/setprice"), body,
                                         test_signing::signedHeaders("currency", "setprice"));
        // Looks for the code as literal text in the reply. A failure here ends this helper, not
        // the calling test.
        ASSERT_NE(reply.body.indexOf("\"ec\":200"), -1) << reply.body.toStdString();
    }
    // Records the list refresh as just done. Pages opened afterwards read the local table when it
    // has what they need; without this record they ask the server first.
    static void freshList() { functions::recordExpireInLanguage(QString::fromLatin1(CurrencyConvertor::kRefreshKey)); }
    template <typename T>
    T* shown() const {
        // Searches the whole window and gives null once the widget is gone. After closing one
        // sheet, flush before calling this again, or the search may still find the old one.
        return window->findChild<T*>();
    }
    RecordingToastSink toasts;
};

TEST_F(CurrencyPagesTest, SelectedSheetListsTheSelectionAndReloadsOnAChange) {
    freshList();
    std::optional<QString> picked;
    app_pages::openSelectedCurrencySheet(nav(), S::current().currency_manage_title(),
                                         [&](const QString& symbol) { picked = symbol; });
    auto* sheet = shown<SelectedCurrencyListSheet>();
    ASSERT_NE(sheet, nullptr);
    // The sheet loads asynchronously, so its rows and empty view mean nothing until loading has
    // ended.
    ASSERT_TRUE(waitFor([&] { return !sheet->loading(); }));
    EXPECT_TRUE(sheet->emptyView()->isVisible());
    // The refresh recorded above keeps this load away from the server, although the local table
    // has no selection yet.
    EXPECT_EQ(requestsTo("currency/listv2", 0).size(), 0);

    // Another page selects currencies; one deselected stays out.
    store({currencyPagesCurrency("EUR", 7.8, 1), currencyPagesCurrency("CNY", 1, 1),
           currencyPagesCurrency("USD", 7.1, -1)});
    // The rows are already stored, but the open sheet reloads only on this event.
    eventBus().sendEvent(EventNames::currencySelectChange);
    // Three currencies were stored; USD carries -1 and is left out, so two rows remain.
    ASSERT_TRUE(waitFor([&] { return sheet->model()->rowCount() == 2; }));
    EXPECT_FALSE(sheet->emptyView()->isVisible());
    // CNY comes first although EUR was stored before it, so the sheet does not follow the order of
    // storing.
    EXPECT_EQ(sheet->model()->currencyAt(0)->symbol, QStringLiteral("CNY"));
    EXPECT_DOUBLE_EQ(*sheet->model()->priceAt(0), 1.0);
    EXPECT_DOUBLE_EQ(*sheet->model()->priceAt(1), 7.8);

    // Down and Enter pick the second row; the pick closes the sheet.
    sheet->listView()->setFocus();
    // The first row is current when the list takes the focus, so one Down reaches EUR in row 1.
    QTest::keyClick(sheet->listView(), Qt::Key_Down);
    QTest::keyClick(sheet->listView(), Qt::Key_Return);
    flush();
    EXPECT_EQ(picked, QStringLiteral("EUR"));
    EXPECT_EQ(topRoute(), nullptr);
}

TEST_F(CurrencyPagesTest, StaleSelectionIsFetchedAndAFailureShowsTheLocalList) {
    // No fresh mark is set in this test, so opening the sheet goes to the server.
    store({currencyPagesCurrency("GBP", 9, 1)});
    // The error is scripted for one request only; the second load further down gets the real list.
    ASSERT_TRUE(_server->script({{"path", "currency/listv2"}, {"ec", 500}, {"em", "busy"}, {"times", 1}}));
    SelectedCurrencyListSheet::show(nav(), QStringLiteral("Pick"), {});
    auto* sheet = shown<SelectedCurrencyListSheet>();
    ASSERT_TRUE(waitFor([&] { return !sheet->loading(); }));
    EXPECT_EQ(requestsTo("currency/listv2", 1).size(), 1);
    ASSERT_EQ(sheet->model()->rowCount(), 1);
    // The failed fetch did not clear the list: the locally stored GBP is still shown.
    EXPECT_EQ(sheet->model()->currencyAt(0)->symbol, QStringLiteral("GBP"));
    // The next load fetches again and keeps the user's selection.
    QCoro::waitFor(sheet->loadData());
    QStringList codes;
    for (const Currency& c : sheet->model()->currencies()) codes.append(c.symbol);
    // The fetched list brings the server's own selected currencies, and GBP stays among them
    // because the user had it selected before.
    EXPECT_EQ(codes, (QStringList{"CNY", "EUR", "GBP", "HKD", "JPY", "USD"}));
}

TEST_F(CurrencyPagesTest, TwentyDollarsFromAYuanAccountAreConvertedWithTheServersPrice) {
    Asset wallet(QStringLiteral("u1"));
    wallet.assetId = 5;
    wallet.name = QStringLiteral("Wallet");
    std::optional<CurrencyValues> confirmed;
    // The target currency is left open and the account names none, so the dialog has to settle it;
    // the confirmed values below show CNY.
    app_pages::openCurrencyConvert(nav(), 0, wallet, CurrencyValues(QStringLiteral("USD"), 20, std::nullopt, 0, QStringLiteral("CNY"), 0),
                                   [&](const CurrencyValues& values) { confirmed = values; });
    auto* dialog = shown<CurrencyConvertDialog>();
    ASSERT_NE(dialog, nullptr);
    // The price arrives after the dialog is shown, so the fields are read only once it has been
    // filled in.
    ASSERT_TRUE(waitFor([&] { return !dialog->priceField()->text().isEmpty(); }));
    EXPECT_EQ(dialog->priceField()->text(), QStringLiteral("7.10000000"));
    // 20 * 7.1 = 142. Amounts show two decimals, the price eight.
    EXPECT_EQ(dialog->targetField()->text(), QStringLiteral("142.00"));
    EXPECT_EQ(dialog->targetTitleLabel()->text(), S::current().currency_out_money());
    EXPECT_EQ(dialog->formulaLabel()->text(), QStringLiteral("≈20.00*7.10000000"));
    EXPECT_TRUE(dialog->srcField()->hasFocus());

    // Typing the source follows with the target; Tab walks the fields.
    dialog->srcField()->selectAll();
    // The selected text is replaced by the typing, so the source becomes 30 and the target 30 *
    // 7.1 = 213.
    QTest::keyClicks(dialog->srcField(), QStringLiteral("30"));
    EXPECT_EQ(dialog->targetField()->text(), QStringLiteral("213.00"));
    // Return moves on from source to price to target, and only on the last field does it confirm.
    QTest::keyClick(dialog->srcField(), Qt::Key_Return);
    EXPECT_TRUE(dialog->priceField()->hasFocus());
    QTest::keyClick(dialog->priceField(), Qt::Key_Return);
    EXPECT_TRUE(dialog->targetField()->hasFocus());
    // Enter on the target confirms.
    QTest::keyClick(dialog->targetField(), Qt::Key_Return);
    flush();
    ASSERT_TRUE(confirmed.has_value());
    EXPECT_EQ(confirmed->targetSymbol, QStringLiteral("CNY"));
    EXPECT_DOUBLE_EQ(confirmed->srcValue, 30);
    EXPECT_DOUBLE_EQ(confirmed->targetValue, 213);
    // The base currency is CNY, the same as the target, so both amounts are equal.
    EXPECT_DOUBLE_EQ(confirmed->baseValue, 213);
    EXPECT_EQ(topRoute(), nullptr);

    // Escape closes without values; the caller's values are untouched.
    confirmed.reset();
    // The amounts passed in already fit a price of 35.5 / 5 = 7.1, and the price field is read at
    // once, without waiting for a load.
    CurrencyConvertDialog::show(nav(), 0, wallet, CurrencyValues(QStringLiteral("USD"), 5, QStringLiteral("CNY"), 35.5, QStringLiteral("CNY"), 35.5),
                                [&](const CurrencyValues& values) { confirmed = values; });
    dialog = shown<CurrencyConvertDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->priceField()->text(), QStringLiteral("7.10000000"));
    QTest::keyClick(dialog->srcField(), Qt::Key_Escape);
    flush();
    EXPECT_EQ(topRoute(), nullptr);
    EXPECT_FALSE(confirmed.has_value());
}

TEST_F(CurrencyPagesTest, TheSourceCurrencyIsPickedFromTheSelectedSheet) {
    // The three currencies are all selected and the list is marked fresh, so dialog and sheet can
    // work from the table.
    store({currencyPagesCurrency("CNY", 1, 1), currencyPagesCurrency("EUR", 7.8, 1), currencyPagesCurrency("USD", 7.1, 1)});
    freshList();
    CurrencyConvertDialog::show(nav(), 0, std::nullopt, CurrencyValues(QStringLiteral("USD"), 10, std::nullopt, 0, QStringLiteral("CNY"), 0), {});
    auto* dialog = shown<CurrencyConvertDialog>();
    // Waits for both conditions: an ended load alone does not show that the price field has been
    // filled.
    ASSERT_TRUE(waitFor([&] { return !dialog->presenter().loading() && !dialog->priceField()->text().isEmpty(); }));
    QTest::mouseClick(dialog->srcCodeWidget(), Qt::LeftButton);
    flush();
    auto* sheet = shown<SelectedCurrencyListSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitFor([&] { return sheet->model()->rowCount() == 3; }));
    sheet->listView()->setFocus();
    // The rows are CNY, EUR, USD, so one Down reaches EUR. Space picks the row just as Return does
    // in the sheet's own test.
    QTest::keyClick(sheet->listView(), Qt::Key_Down);
    QTest::keyClick(sheet->listView(), Qt::Key_Space);
    flush();
    EXPECT_EQ(shown<SelectedCurrencyListSheet>(), nullptr);
    // The new code can show before its price is ready, so the test also waits for the end of
    // loading. Then 10 * 7.8 gives 78.00.
    ASSERT_TRUE(waitFor([&] { return dialog->srcCodeWidget()->code() == QLatin1String("EUR") && !dialog->presenter().loading(); }));
    EXPECT_EQ(dialog->priceField()->text(), QStringLiteral("7.80000000"));
    EXPECT_EQ(dialog->targetField()->text(), QStringLiteral("78.00"));

    // A transfer's source currency cannot be changed: taps do nothing.
    topRoute()->close();
    // Lets the closed dialog go, so that the next lookup finds the new one.
    flush();
    CurrencyConvertDialog::show(nav(), 2, std::nullopt, CurrencyValues(QStringLiteral("USD"), 10, QStringLiteral("EUR"), 0, QStringLiteral("CNY"), 0), {});
    dialog = shown<CurrencyConvertDialog>();
    EXPECT_FALSE(dialog->srcCodeWidget()->isEnabled());
    QTest::mouseClick(dialog->srcCodeWidget(), Qt::LeftButton);
    flush();
    EXPECT_EQ(shown<SelectedCurrencyListSheet>(), nullptr);
}

TEST_F(CurrencyPagesTest, ManagementListsSearchesAndSelects) {
    // At this narrow width management opens as a page of the navigator, which the cast below
    // relies on; at desktop width it is a sheet.
    openWindow(QSize(420, 800));
    int changes = 0;
    // Counts the selection events, so the test can see that each toggle sends exactly one.
    eventBus().addListener(EventNames::currencySelectChange, EventBus::makeListener([&](const QVariant&) { ++changes; }));
    app_pages::openCurrency(nav());
    auto* page = qobject_cast<CurrencyManagePage*>(nav()->currentPage());
    ASSERT_NE(page, nullptr);
    // The first opening with an empty table fetches at once.
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() > 10 && !page->refreshButton()->refreshing(); }));
    // The number of requests at opening is kept as a starting point, so the later refresh can be
    // recognised as one more.
    const int fetchedAtOpen = static_cast<int>(requestsTo("currency/listv2", 1).size());
    EXPECT_GE(fetchedAtOpen, 1);
    EXPECT_FALSE(page->firstLoad());
    const int all = page->model()->rowCount();
    // The base currency, the header and the search row are the list's
    // first row, so they scroll away with it.
    const int first = page->model()->leadingRows();
    // List rows and currencies are shifted by this one leading row. Row 0 has no currency, so
    // loops over the rows start at first.
    ASSERT_EQ(first, 1);
    EXPECT_FALSE(page->model()->currencyAt(0));
    EXPECT_TRUE(page->listView()->viewport()->isAncestorOf(page->searchField()));
    EXPECT_TRUE(page->listView()->viewport()->isAncestorOf(page->baseCurrencyWidget()));
    // Measured in the page's coordinates: scrolling by 200 pixels must move the field up by
    // exactly 200.
    const int searchTop = page->searchField()->mapTo(page, QPoint(0, 0)).y();
    page->listView()->verticalScrollBar()->setValue(200);
    flush();
    EXPECT_EQ(page->searchField()->mapTo(page, QPoint(0, 0)).y(), searchTop - 200);
    // Back to the top, so the field is in view again for the typing that follows.
    page->listView()->verticalScrollBar()->setValue(0);
    flush();

    page->searchField()->setFocus();
    QTest::keyClicks(page->searchField(), QStringLiteral("usd"));
    // The filter ignores case and is not applied at once, hence the wait. What remains is the
    // leading row plus USD.
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == first + 1; }));
    EXPECT_TRUE(page->searchField()->hasFocus()) << "the field keeps the focus while the rows change";
    EXPECT_EQ(page->searchField()->text(), QStringLiteral("usd"));
    EXPECT_EQ(page->model()->currencyAt(first)->symbol, QStringLiteral("USD"));
    ASSERT_EQ(page->model()->currencyAt(first)->iscommon, 1);
    // Enter goes from the field into the list; Space toggles the row.
    QTest::keyClick(page->searchField(), Qt::Key_Return);
    EXPECT_TRUE(page->listView()->hasFocus());
    // The current row is the first currency, not the leading row that holds the field itself.
    EXPECT_EQ(page->listView()->currentIndex().row(), first);
    QTest::keyClick(page->listView(), Qt::Key_Space);
    // Deselecting gives -1, not 0. The model, the event count and the table are all checked, since
    // a toggle has to reach each of them.
    EXPECT_EQ(page->model()->currencyAt(first)->iscommon, -1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(CurrencyDao().findById(QStringLiteral("USD"))->iscommon, -1);
    // Emptying the field shows the full list with the new state.
    page->searchField()->clear();
    // Unlike typing, emptying the field takes effect at once, so this is read without a wait.
    ASSERT_EQ(page->model()->rowCount(), all);
    // The full list must carry the toggle made while it was filtered, not the state from before
    // the search.
    for (const Currency& c : page->model()->currencies())
        if (c.symbol == QLatin1String("USD")) {
            EXPECT_EQ(c.iscommon, -1);
        }
    // A click on the row toggles back.
    int usdRow = -1;
    for (int i = first; i < all; ++i)
        if (page->model()->currencyAt(i)->symbol == QLatin1String("USD")) usdRow = i;
    // The row may lie outside the visible part, where a click at its rectangle would miss the
    // viewport.
    page->listView()->scrollTo(page->model()->index(usdRow));
    QTest::mouseClick(page->listView()->viewport(), Qt::LeftButton, {},
                      page->listView()->visualRect(page->model()->index(usdRow)).center());
    // Toggling a deselected currency brings it back to 1, and the event count goes from 1 to 2.
    EXPECT_EQ(CurrencyDao().findById(QStringLiteral("USD"))->iscommon, 1);
    EXPECT_EQ(changes, 2);

    // The refresh button always asks the server; a keyword stays in the
    // field while the whole list is shown.
    QTest::keyClicks(page->searchField(), QStringLiteral("eur"));
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == first + 1; }));
    // Changed after the page has loaded, so 8.25 can appear in the list only through the refresh.
    setServerPrice("EUR", 8.25);
    QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
    // Waits for a new request and for the end of the refresh. The second condition alone could
    // hold before the refresh has started.
    ASSERT_TRUE(waitFor([&] {
        return static_cast<int>(requestsTo("currency/listv2", fetchedAtOpen + 1).size()) > fetchedAtOpen &&
               !page->refreshButton()->refreshing();
    }));
    EXPECT_EQ(page->searchField()->text(), QStringLiteral("eur"));
    EXPECT_EQ(page->model()->rowCount(), all);
    for (int i = first; i < all; ++i)
        if (page->model()->currencyAt(i)->symbol == QLatin1String("EUR")) {
            EXPECT_DOUBLE_EQ(*page->model()->priceAt(i), 8.25);
        }
}

TEST_F(CurrencyPagesTest, ManagementIsASheetOnDesktopAndPickingTheSameBaseDoesNothing) {
    store({currencyPagesCurrency("CNY", 1, 1)});
    freshList();
    CurrencyManagePage::show(nav());
    EXPECT_EQ(nav()->pageCount(), 1);
    auto* page = shown<CurrencyManagePage>();
    ASSERT_NE(page, nullptr);
    // The table has only CNY, so the list is the leading row plus one currency. A table that is
    // fresh and not empty causes no fetch.
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == page->model()->leadingRows() + 1; }));
    EXPECT_EQ(requestsTo("currency/listv2", 0).size(), 0);
    EXPECT_EQ(page->baseCurrencyWidget()->codeLabel()->text(), QStringLiteral("CNY"));
    // Kept for comparison: choosing the base that is already set must neither open a route nor
    // close this one.
    OverlayRoute* route = topRoute();
    page->baseCurrencyWidget()->_switchBase(QStringLiteral("CNY"));
    flush();
    EXPECT_EQ(topRoute(), route);
    // Enter on the base row opens the choice of the base currency.
    page->baseCurrencyWidget()->row()->setFocus();
    QTest::keyClick(page->baseCurrencyWidget()->row(), Qt::Key_Return);
    flush();
    EXPECT_NE(shown<ChooseCurrencyListSheet>(), nullptr);
    // A new base re-prices the open list.
    baseCurrencyProvider().set(QStringLiteral("USD"));
    // The label follows the provider directly, even though the change did not come from the choice
    // sheet that is still open.
    EXPECT_EQ(page->baseCurrencyWidget()->codeLabel()->text(), QStringLiteral("USD"));
}

TEST_F(CurrencyPagesTest, CurrencyChooseWidgetDisabledTakesNoTaps) {
    int taps = 0;
    CurrencyChooseWidget enabled(QStringLiteral("USD"), [&] { ++taps; }, true);
    CurrencyChooseWidget disabled(QStringLiteral("EUR"), [&] { ++taps; }, false);
    // These widgets have no window or layout, so they are given a size before the clicks, which
    // aim at their centre.
    enabled.resize(enabled.sizeHint());
    disabled.resize(disabled.sizeHint());
    QTest::mouseClick(&disabled, Qt::LeftButton);
    EXPECT_EQ(taps, 0);
    QTest::mouseClick(&enabled, Qt::LeftButton);
    QTest::keyClick(&enabled, Qt::Key_Return);
    // One click and one Return on the enabled widget make 2; the disabled one shares the counter
    // and added nothing.
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(enabled.accessibleName(), S::current().a11_switch_currency());
    EXPECT_GE(disabled.sizeHint().width(), 72);
}

TEST_F(CurrencyPagesTest, SetDetailRowsConvertEachAmount) {
    AssetCurrencySet set;
    set.record(QStringLiteral("CNY"), 1200.5);
    set.record(QStringLiteral("USD"), 10);
    // The rates are handed to the sheet with the amounts, so this test needs neither the table nor
    // the server.
    const CurrencyPriceMap map = currency_price_map::fromList({currencyPagesCurrency("CNY", 1, 1), currencyPagesCurrency("USD", 7.1, 1)});
    CurrencySetDetailSheet::show(nav(), set, map);
    auto* sheet = shown<CurrencySetDetailSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->model()->rowCount(), 2);
    EXPECT_DOUBLE_EQ(sheet->getValue(QStringLiteral("USD")), 10);
    // A currency that was never recorded counts as 0.
    EXPECT_DOUBLE_EQ(sheet->getValue(QStringLiteral("EUR")), 0);
    // The shortest form still keeps one decimal, so 1 is written as 1.0, not as 1.
    EXPECT_EQ(CurrencyConvertItemWidget::shortestPrice(1.0), QStringLiteral("1.0"));
    EXPECT_EQ(CurrencyConvertItemWidget::shortestPrice(7.1), QStringLiteral("7.1"));
    EXPECT_EQ(CurrencyConvertItemWidget::convertLine(QStringLiteral("CNY"), 1200.5, 1.0), QStringLiteral("¥1200.50 * 1.0 ≈ ¥1200.50"));
    // 10 * 7.1 = 71. The rate is in its shortest form, while both amounts have two decimals.
    EXPECT_EQ(CurrencyConvertItemWidget::convertLine(QStringLiteral("USD"), 10, 7.1), QStringLiteral("$10.00 * 7.1 ≈ ¥71.00"));
    // Rates far from 1 in plain decimals, never in exponent form.
    EXPECT_EQ(CurrencyConvertItemWidget::convertLine(QStringLiteral("USD"), 10, 1500), QStringLiteral("$10.00 * 1500.0 ≈ ¥15000.00"));
    EXPECT_EQ(CurrencyConvertItemWidget::shortestPrice(6.25e-05), QStringLiteral("0.0000625"));
    EXPECT_EQ(CurrencyConvertItemWidget::shortestPrice(1e-7), QStringLiteral("0.0000001"));
    {
        // The rate in the locale's marks, as the amounts beside it.
        ScopedSeparators separators{QLocale(QStringLiteral("de_DE"))};
        // The German marks turn the point into a comma in the rate as well as in both amounts.
        // They are set by an object in this inner block and end with it.
        EXPECT_EQ(CurrencyConvertItemWidget::convertLine(QStringLiteral("USD"), 10, 7.1), QStringLiteral("$10,00 * 7,1 ≈ ¥71,00"));
    }
    topRoute()->close();
    flush();
    // Without a set and without prices the sheet still opens and shows its empty view.
    CurrencySetDetailSheet::show(nav(), std::nullopt, std::nullopt);
    sheet = shown<CurrencySetDetailSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->emptyView()->isVisible());
}

TEST_F(CurrencyPagesTest, Screenshots) {
    // Three currencies are selected and two are not: the selected sheet will list three, the
    // management page all five.
    store({currencyPagesCurrency("CNY", 1, 1), currencyPagesCurrency("EUR", 7.8, 1), currencyPagesCurrency("USD", 7.1, 1),
           currencyPagesCurrency("JPY", 0.048, 0), currencyPagesCurrency("GBP", 9, 0)});
    freshList();
    // Overlays go first, then pages down to the base page, so each look starts from the same
    // window whether the item was opened as a sheet or as a page.
    const auto closeAll = [this] {
        while (topRoute()) {
            topRoute()->close();
            flush();
        }
        while (nav()->pageCount() > 1) nav()->pop();
        flush();
    };
    renderLooks(QStringLiteral("currency_convert_dialog"), [this] {
        Asset card(QStringLiteral("u1"));
        card.assetId = 7;
        // Account, source and base use three different currencies here: EUR, USD and CNY.
        card.currency = QStringLiteral("EUR");
        CurrencyConvertDialog::show(nav(), 0, card, CurrencyValues(QStringLiteral("USD"), 100, std::nullopt, 0, QStringLiteral("CNY"), 0, 5), {});
        // Waits for the price, so the picture shows the dialog filled in.
        waitFor([this] { return !shown<CurrencyConvertDialog>()->priceField()->text().isEmpty(); });
    }, closeAll);
    renderLooks(QStringLiteral("currency_selected_sheet"), [this] {
        SelectedCurrencyListSheet::show(nav(), S::current().currency_manage_title(), {});
        waitFor([this] { return shown<SelectedCurrencyListSheet>()->model()->rowCount() == 3; });
    }, closeAll);
    renderLooks(QStringLiteral("currency_set_detail_sheet"), [this] {
        AssetCurrencySet set;
        set.record(QStringLiteral("CNY"), 1200.5);
        set.record(QStringLiteral("USD"), 310);
        // A negative amount, so the pictures also show how a debt looks.
        set.record(QStringLiteral("EUR"), -42.3);
        CurrencySetDetailSheet::show(nav(), set, currency_price_map::fromList({currencyPagesCurrency("CNY", 1, 1),
                                                                             currencyPagesCurrency("USD", 7.1, 1),
                                                                             currencyPagesCurrency("EUR", 7.8, 1)}));
    }, closeAll);
    renderLooks(QStringLiteral("currency_manage_page"), [this] {
        CurrencyManagePage::show(nav());
        // Five currencies plus the leading row make 6.
        waitFor([this] { return shown<CurrencyManagePage>()->model()->rowCount() == 6; });
    }, closeAll);
}

}  // namespace
