// What the asset list's cards read: the totals card ("Converting..." while a
// rate is missing), the total-debt dialog, group sums, the installment line,
// the debt and loan summary with its repaid share, and the balance-sheet
// card's debt ratio and the switch that hides it.
#include <gtest/gtest.h>

#include "asset/asset_list_texts.h"
#include "asset/records/balance_sheet.h"
#include "asset/records/balance_sheet_entry.h"
#include "home/home_switch_providers.h"
#include "currency/currency_test_support.h"
#include "utils/date_utils.h"

namespace {

using currencytest::currencyOf;

// Builds an asset in memory without storing it. Without a currency the amount counts as base
// currency, and createtime follows the id, so assets with different ids also differ in age.
Asset textsAsset(qint64 id, int type, double money, std::optional<QString> currency = std::nullopt) {
    Asset a(currencytest::kCurrencyTestUser);
    a.assetId = id;
    a.name = QStringLiteral("A%1").arg(id);
    a.type = type;
    a.stype = type * 10 + 1;
    a.money = money;
    a.currency = std::move(currency);
    a.createtime = id;
    return a;
}

// The balance is what is still open, the principal in the loan info what was originally lent.
// Debts (51) have negative figures and loans (52) positive ones; an incount of 0 keeps the asset
// out of the sums.
Asset textsDebt(qint64 id, int stype, double money, double principal, int incount = 1, int status = 0) {
    Asset a = textsAsset(id, Asset::kTypeDebtLoan, money);
    a.stype = stype;
    a.incount = incount;
    a.status = status;
    LoanInfo loan;
    loan.money = principal;
    a.loanInfo = loan;
    return a;
}

CurrencyPriceMap textsPrices(bool usdRate) {
    CurrencyPriceMap map;
    map.insert(QStringLiteral("CNY"), currencyOf("CNY", 1));
    if (usdRate)
        map.insert(QStringLiteral("USD"), currencyOf("USD", 7));
    else
        map.insert(QStringLiteral("USD"), std::nullopt);
    return map;
}

// Takes the list by value because setAssetList is given a modifiable list, while the case tables
// hold constant ones.
AssetStat textsStat(QList<Asset> list, std::optional<CurrencyPriceMap> prices, int status = 0) {
    AssetStat stat;
    stat.setAssetList(list, status, true, true, std::move(prices), false);
    return stat;
}

class AssetListTextsTest : public currencytest::CurrencyServerTest {};

// A figure as the user's separators write it: "1,000.00" is 1000.
QString money(const char* text) {
    return date_utils::formatMoney(QString::fromUtf8(text).remove(QLatin1Char(',')).toDouble());
}

TEST_F(AssetListTextsTest, TotalsCardAndItsTaps) {
    CurrencyPriceMap baseOnly;
    baseOnly.insert(QStringLiteral("CNY"), currencyOf("CNY", 1));
    // A null figure in a case stands for the "Converting..." text, so one table covers both
    // amounts and the waiting state.
    struct Case {
        const char* name;
        QList<Asset> list;
        std::optional<CurrencyPriceMap> prices;
        bool converting;
        const char *net, *total, *debt;
        bool totalTap, debtTap;
    };
    Asset card = textsAsset(3, Asset::kTypeCredit, -300);
    card.creditInfo = CreditInfo();
    // In the second case 1000 - 300 - 200 gives a net of 500 and debts of -500; the principal of
    // -500 plays no part. With a rate of 7, the 10 USD add 70, which makes 1,070.00. The total
    // opens its detail once a foreign currency is in the list, the debt whenever its figure is
    // known.
    const Case cases[] = {
        {"no assets", {}, baseOnly, false, "0.00", "0.00", "0.00", false, true},
        {"base currency only", {textsAsset(1, 1, 1000), card, textsDebt(4, 51, -200, -500)}, baseOnly, false, "500.00",
         "1,000.00", "-500.00", false, true},
        {"a foreign rate", {textsAsset(1, 1, 1000), textsAsset(2, 1, 10, QStringLiteral("USD"))}, textsPrices(true), false,
         "1,070.00", "1,070.00", "0.00", true, true},
        // The net figure stays, counting the amount without a rate as 0.
        {"a foreign currency without rate",
         {textsAsset(1, 1, 1000), textsAsset(2, 1, 10, QStringLiteral("USD"))}, textsPrices(false), false, "1,000.00",
         nullptr, nullptr, true, false},
        {"rates on their way", {textsAsset(1, 1, 1000)}, baseOnly, true, "1,000.00", nullptr, nullptr, false, false},
    };
    const QString converting = S::current().currency_converting();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AssetStat stat = textsStat(c.list, c.prices);
        // The converting flag alone is enough to hold back total and debt, even if every asset is
        // in the base currency, as the last case shows.
        const AssetTopHeaderTexts texts = AssetTopHeaderTexts::of(stat, c.converting);
        EXPECT_EQ(texts.net, c.net ? money(c.net) : converting);
        EXPECT_EQ(texts.total, c.total ? money(c.total) : converting);
        EXPECT_EQ(texts.debt, c.debt ? money(c.debt) : converting);
        EXPECT_EQ(texts.totalOpensDetail, c.totalTap);
        EXPECT_EQ(texts.debtOpensDetail, c.debtTap);
    }
}

TEST_F(AssetListTextsTest, DebtDialogGroupSumsAndInstallmentLine) {
    CurrencyPriceMap baseOnly;
    baseOnly.insert(QStringLiteral("CNY"), currencyOf("CNY", 1));
    Asset card = textsAsset(3, Asset::kTypeCredit, -300.25);
    card.creditInfo = CreditInfo();
    const AssetStat stat = textsStat({textsAsset(1, 1, 1000), card, textsDebt(4, 51, -200, -500)}, baseOnly);
    // The debts and the cards apart; their sum is the card's "Total debt".
    EXPECT_EQ(AssetTopHeaderTexts::debtDetailMessage(stat),
              S::current().title_total_debt() + QStringLiteral(": -200.00\n") + S::current().credit_card_title() +
                  QStringLiteral(": -300.25"));
    // -200.00 and -300.25 from the dialog add up to this figure.
    EXPECT_EQ(AssetTopHeaderTexts::of(stat, false).debt, QStringLiteral("-500.25"));
    QStringList sums;
    // itemList mixes group headers with the assets below them; sums belong to the headers, which
    // come in the order cards, money, debts.
    for (const AssetItem& item : stat.itemList)
        if (item.isHeader()) sums << AssetListTexts::groupSum(stat, item, false);
    EXPECT_EQ(sums, (QStringList{"-300.25", money("1,000.00"), "-200.00"}));

    const AssetStat missing = textsStat({textsAsset(2, 1, 10, QStringLiteral("USD"))}, textsPrices(false));
    for (const AssetItem& item : missing.itemList)
        if (item.isHeader()) {
            // A group with a missing rate shows no sum at all, where the totals card would show
            // its converting text.
            EXPECT_EQ(AssetListTexts::groupSum(missing, item, false), QString());
        }

    // No line for 0 or less. An amount still to pay is passed as a positive number and shown with
    // a minus, as money owed.
    EXPECT_EQ(AssetListTexts::installmentText(0), std::nullopt);
    EXPECT_EQ(AssetListTexts::installmentText(-5), std::nullopt);
    EXPECT_EQ(AssetListTexts::installmentText(1200.5), money("-1,200.50"));
}

TEST_F(AssetListTextsTest, DebtLoanSummaryTable) {
    struct Case {
        const char* name;
        QList<Asset> list;
        int stype;
        int status;
        double left, total;
        int count;
        const char* share;
    };
    // The share is the repaid part of the principals: (1000 - 250) / 1000 is 75%, and for the loan
    // (1200 - 300) / 1200 gives the same. Principals of 0 give 0% without a division. An overpaid
    // debt of +20 counts as nothing left and doesn't lower what others owe. An uncounted debt
    // raises the count but neither sum, and the finished list has a count without sums.
    const Case cases[] = {
        {"a quarter still to pay", {textsDebt(1, 51, -150, -600), textsDebt(2, 51, -100, -400)}, 51, 0, 250, 1000, 2, "75.00%"},
        {"principals of 0", {textsDebt(1, 51, -100, 0)}, 51, 0, 100, 0, 1, "0.00%"},
        {"an overpaid debt counts 0", {textsDebt(1, 51, 20, -500), textsDebt(2, 51, 0, -500)}, 51, 0, 0, 1000, 2, "100.00%"},
        {"a debt not counted is listed only", {textsDebt(1, 51, -250, -1000), textsDebt(2, 51, -900, -900, 0)}, 51, 0, 250,
         1000, 2, "75.00%"},
        {"loans", {textsDebt(1, 52, 300, 1200)}, 52, 0, 300, 1200, 1, "75.00%"},
        {"the finished list", {textsDebt(1, 51, 0, -1000, 1, Asset::kStatusFinished)}, 51, 1, 0, 0, 1, "0.00%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is constant, so setAssetList gets a copy it may modify.
        QList<Asset> list = c.list;
        AssetStat stat;
        stat.setAssetList(list, c.status, true, false, std::nullopt, true, false);
        const DebtLoanSummary summary = DebtLoanSummary::of(stat, c.stype);
        EXPECT_DOUBLE_EQ(summary.left, c.left);
        EXPECT_DOUBLE_EQ(summary.total, c.total);
        EXPECT_EQ(summary.count, c.count);
        EXPECT_EQ(summary.shareText(), QString::fromUtf8(c.share));
        // The share must stay within 0 and 1 in all cases, including the overpaid debt and the
        // principal of 0.
        EXPECT_GE(summary.share, 0);
        EXPECT_LE(summary.share, 1);
    }
    // The third debt has incount 0: it makes the count 3, while the open amount stays 150 + 100
    // and the principals 1,000.
    QList<Asset> list{textsDebt(1, 51, -150, -600), textsDebt(2, 51, -100, -400), textsDebt(3, 51, -50, -50, 0)};
    AssetStat stat;
    stat.setAssetList(list, 0, true, false, std::nullopt, true, false);
    const DebtLoanSummary summary = DebtLoanSummary::of(stat, 51);
    EXPECT_EQ(summary.caption(), S::current().title_debtloan_left_pay_amount());
    EXPECT_EQ(summary.leftText(), QStringLiteral("250.00"));
    EXPECT_EQ(summary.line(), S::current().debtloan_summary_prefix() + QStringLiteral(" 3 ") +
                                  S::current().debtloan_summary_suffix() + QStringLiteral(", ") +
                                  S::current().title_total_debt() + QStringLiteral(" ") + money("1,000.00"));
    // The caption follows the requested subtype, even though this list holds no loans.
    EXPECT_EQ(DebtLoanSummary::of(stat, 52).caption(), S::current().title_debtloan_left_get_amount());
}

TEST_F(AssetListTextsTest, BalanceSheetRatioTable) {
    struct Case {
        double liability, asset;
        double ratio;
        const char* text;
        double bar;
    };
    // The ratio is the liabilities with their sign turned, divided by the assets: 355 / 1000 is
    // 35.50%. With liabilities but no assets it is set to 1, as there is nothing to divide by.
    // Text and ratio may exceed 100%, the bar may not.
    const Case cases[] = {
        {0, 1000, 0, "0.00%", 0},        // no liabilities
        {0, 0, 0, "0.00%", 0},           // nothing at all
        {-355, 1000, 0.355, "35.50%", 0.355},
        {-200, 0, 1, "100.00%", 1},      // liabilities without assets
        {-1500, 1000, 1.5, "150.00%", 1},  // the bar stays full
        {12, 1000, 0, "0.00%", 0},       // a positive liability total is none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.liability << " / " << c.asset);
        const double ratio = BalanceSheetEntry::debtRatio(c.liability, c.asset);
        EXPECT_DOUBLE_EQ(ratio, c.ratio);
        EXPECT_EQ(BalanceSheetEntry::ratioText(ratio), QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(BalanceSheetEntry::barFraction(ratio), c.bar);
        // The colour follows the uncapped ratio.
        EXPECT_EQ(BalanceSheetEntry::levelColor(ratio), DebtRatio::getLevel(c.ratio).color);
    }
    // Guards the comparison in the loop above, which would also hold if each level had the same
    // colour.
    EXPECT_NE(BalanceSheetEntry::levelColor(1.5), BalanceSheetEntry::levelColor(0.2));
    // The count line, in the singular for one.
    EXPECT_EQ(BalanceSheetEntry::countText(3, 2), QStringLiteral("3 assets | 2 liabilities"));
    EXPECT_EQ(BalanceSheetEntry::countText(1, 1), QStringLiteral("1 asset | 1 liability"));
    EXPECT_EQ(BalanceSheetEntry::countText(0, 1), QStringLiteral("0 assets | 1 liability"));

    // The sheet of the asset list's figures: one asset, one card owing.
    CurrencyPriceMap baseOnly;
    baseOnly.insert(QStringLiteral("CNY"), currencyOf("CNY", 1));
    Asset card = textsAsset(3, Asset::kTypeCredit, -250);
    card.creditInfo = CreditInfo();
    // The card's 250 against assets of 1000 must come out as 25.00%, so the sheet has to keep the
    // sign that debtRatio expects for liabilities.
    const AssetStat stat = textsStat({textsAsset(1, 1, 1000), card}, baseOnly);
    const auto sheet = BalanceSheet::newSheetFromAssetStat(stat, DateFilter::newMonthFilter());
    EXPECT_EQ(sheet->assetCount, 1);
    EXPECT_EQ(sheet->liabilityCount, 1);
    EXPECT_EQ(BalanceSheetEntry::ratioText(BalanceSheetEntry::debtRatio(*sheet)), QStringLiteral("25.00%"));
}

TEST_F(AssetListTextsTest, HidingTheBalanceSheetTurnsTheSwitchOffAtOnceAndTellsTheServer) {
    UserApiConfigs::updateUserSwitch(QStringLiteral("assetrecord"), 1);
    // The provider is shared by the whole process and may still hold a value from before the
    // configuration was set, so it is reset before anyone listens.
    balanceSheetSwitchProvider().resetForTests();
    QList<bool> heard;
    // The returned number is needed to remove the listener at the end; it writes to a local list
    // and must not outlive this test.
    const int listener = balanceSheetSwitchProvider().addListener([&] { heard << balanceSheetSwitchProvider().value(); });
    ASSERT_TRUE(balanceSheetSwitchProvider().value());
    // The server's failure changes nothing: the switch is off locally first.
    failPath("user/updateconfig");
    BalanceSheetEntry::hide();
    // Checked right after hide() without running the event loop, so the switch must have changed,
    // and told its listeners once, before any answer can arrive.
    EXPECT_EQ(heard, (QList<bool>{false}));
    EXPECT_FALSE(UserApiConfigs::isAssetRecordOpened());
    // The request leaves asynchronously, so the test waits for it before reading the log.
    ASSERT_TRUE(waitUntil([this] { return requestsOf("user/updateconfig") == 1; }));
    bool sent = false;
    for (const auto& r : _server->requests())
        if (r.value("path", std::string()) == "user/updateconfig")
            sent = QString::fromStdString(r["form"].value("v", std::string())).contains(QStringLiteral("\"assetrecord\":0"));
    EXPECT_TRUE(sent);
    // Read again after the failing request has gone out: the refusal must not turn the switch back
    // on.
    EXPECT_FALSE(balanceSheetSwitchProvider().value());
    balanceSheetSwitchProvider().removeListener(listener);
    // Resets the shared provider again so that later tests don't start from the value left here.
    balanceSheetSwitchProvider().resetForTests();
}

TEST_F(AssetListTextsTest, CreditCardLimitFiguresTable) {
    const auto card = [](double money, std::optional<double> limit) {
        Asset a = textsAsset(1, Asset::kTypeCredit, money);
        CreditInfo credit;
        credit.limit = limit;
        a.creditInfo = credit;
        return a;
    };
    Asset main = card(-500, 5000);
    main.assetId = 9;
    // This card has no limit of its own (-1) and uses that of card 9. shareMoney is what both owe
    // together, 500 + 500, so 5000 - 1000 leaves 4000, or 0.8 of the limit.
    Asset sharing = card(-500, -1);
    sharing.creditInfo->shareid = 9;
    sharing.creditInfo->shareAsset = std::make_shared<const Asset>(main);
    sharing.creditInfo->shareMoney = -1000;
    struct Case {
        const char* name;
        Asset asset;
        bool hasLimit;
        double available, fraction;
        bool overdrawn;
        const char* text;
    };
    // A limit of -1 and a missing one both mean that no figures are shown. Otherwise 1000 - 300
    // leaves 700, a fraction of 0.7. Owing 1200 on a limit of 1000 stops at 0 available, with the
    // fraction at 1 and the overdrawn mark set. A limit of 0 gives a fraction of 0 without a
    // division, and a surplus of 200 goes beyond the limit to 1.2.
    const Case cases[] = {
        {"no limit set", card(-300, -1), false, 0, 0, false, ""},
        {"no limit at all", card(-300, std::nullopt), false, 0, 0, false, ""},
        {"part used", card(-300, 1000), true, 700, 0.7, false, "700.00"},
        {"more owed than the limit", card(-1200, 1000), true, 0, 1, true, "0.00"},
        {"a limit of 0, nothing owed", card(0, 0), true, 0, 0, false, "0.00"},
        {"a surplus", card(200, 1000), true, 1200, 1.2, false, "1,200.00"},
        {"the main card's limit", sharing, true, 4000, 0.8, false, "4,000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AssetCreditFigures figures = AssetCreditFigures::of(c.asset);
        EXPECT_EQ(figures.hasLimit, c.hasLimit);
        EXPECT_DOUBLE_EQ(figures.available, c.available);
        // The fraction comes from a division, so it is compared with a tolerance.
        EXPECT_NEAR(figures.fraction, c.fraction, 1e-9);
        EXPECT_EQ(figures.overdrawn, c.overdrawn);
        // An empty text in the table means the line is missing altogether, label included.
        EXPECT_EQ(figures.availableText,
                  *c.text ? S::current().asset_credit_available() + QStringLiteral(":") + money(c.text) : QString());
    }
}

TEST_F(AssetListTextsTest, PaymentReminderTable) {
    // Noon on 1 June 2024 at the test's clock.
    const qint64 now = currencytest::kCurrencyTestNow / 1000;
    const S& s = S::current();
    const auto card = [](double money, std::optional<QString> payDate, std::optional<qint64> lastPay = std::nullopt) {
        Asset a = textsAsset(1, Asset::kTypeCredit, money);
        CreditInfo credit;
        credit.statedate = 20;
        credit.payDate = std::move(payDate);
        a.creditInfo = credit;
        a.lastPayTime = lastPay;
        return a;
    };
    const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
    // A payment day is stored as the day of the month in text form. From 1 June, dayIn(2) gives
    // "3".
    const auto dayIn = [today](int days) { return QString::number(today.addDays(days).day()); };
    struct Case {
        const char* name;
        Asset asset;
        QString text;
        bool alert;
    };
    // The order of the checks shows here: a missing payment day comes first, and a payment this
    // month wins over a balance still open. The payment an hour before noon on the 1st still falls
    // in June. The alert is on from three days before until the day before, and off on the day
    // itself.
    const Case cases[] = {
        {"no payment day", card(-100, std::nullopt), s.common_not_set(), false},
        {"nothing owed", card(0, dayIn(2)), QString(), false},
        {"repaid this month", card(0, dayIn(9), now - 3600), s.asset_credit_has_pay(), false},
        {"repaid and still owing", card(-50, dayIn(9), now - 3600), s.asset_credit_has_pay(), false},
        {"on the day", card(-100, dayIn(0)), s.asset_pay_today(), false},
        {"tomorrow", card(-100, dayIn(1)), s.asset_pay_tomorrow(), true},
        {"two days before", card(-100, dayIn(2)), s.asset_pay_day2(), true},
        {"three days before", card(-100, dayIn(3)), s.asset_pay_day_x_prefix() + "3" + s.asset_pay_day_x_suffix(), true},
        {"five days before", card(-100, dayIn(5)), s.asset_pay_day_x_prefix() + "5" + s.asset_pay_day_x_suffix(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AssetPayReminder reminder = AssetPayReminder::of(c.asset);
        EXPECT_EQ(reminder.text, c.text);
        EXPECT_EQ(reminder.alert, c.alert);
    }
}

// The days before the next payment around a statement date (a payment 25
// days after the 20th) and at a short month's end, where a payment day
// beyond it rolls into the next month: the real number of days, so the
// reminder and the grace period speak of the same date.
TEST_F(AssetListTextsTest, PaymentReminderAroundAStatementAndAMonthsEnd) {
    const S& s = S::current();
    // The general wording for a number of days; today, tomorrow and the day after have texts of
    // their own.
    const auto within = [&s](int days) { return s.asset_pay_day_x_prefix() + QString::number(days) + s.asset_pay_day_x_suffix(); };
    struct Case {
        QDate today;
        int statedate;
        const char* payDate;
        QString text;
    };
    // "25d" counts from the statement: 20 May plus 25 days is 14 June, 20 June plus 25 is 15 July.
    // So the reminder jumps from today to 30 days overnight, and passing the statement day on the
    // 20th causes no further jump. February 2024 has 29 days: the 30th becomes 1 March, 29 days
    // after 1 February and 2 days after the 28th, and the 31st becomes 2 March.
    const Case cases[] = {
        {QDate(2024, 6, 14), 20, "25d", s.asset_pay_today()},  // May's statement is due
        {QDate(2024, 6, 15), 20, "25d", within(30)},           // then June's, on 15 July
        {QDate(2024, 6, 19), 20, "25d", within(26)},
        {QDate(2024, 6, 20), 20, "25d", within(25)},
        {QDate(2024, 6, 21), 20, "25d", within(24)},
        {QDate(2024, 2, 1), 5, "30", within(29)},  // "the 30th" of February is 1 March
        {QDate(2024, 2, 1), 5, "31", within(30)},
        {QDate(2024, 2, 28), 5, "30", s.asset_pay_day2()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " " + c.payDate);
        // AssetPayReminder::of takes no date and reads the clock, so the clock must be set before
        // the call.
        setNow(QDateTime(c.today, QTime(12, 0)).toMSecsSinceEpoch());
        // The card must owe something, since a balance of 0 would give an empty reminder.
        Asset card = textsAsset(1, Asset::kTypeCredit, -100);
        CreditInfo credit;
        credit.statedate = c.statedate;
        credit.payDate = QString::fromLatin1(c.payDate);
        card.creditInfo = credit;
        EXPECT_EQ(AssetPayReminder::of(card).text, c.text);
    }
}

}  // namespace
