/*
 * Turns the sums of an AssetStat and the state of single credit cards into the strings and small
 * figures that the asset screens draw. The factories fill plain value structs, so stored texts
 * have to be built again after the stat, the rates or the language change. Amounts arrive signed,
 * with debts below zero. While rates are missing, texts that need them get a placeholder or stay
 * empty, and early returns leave the remaining fields at their defaults.
 */
#include "asset/asset_list_texts.h"

#include <algorithm>
#include <cmath>

#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/clock.h"
#include "utils/decimal.h"
#include "utils/zt_money_formatter.h"

AssetTopHeaderTexts AssetTopHeaderTexts::of(const AssetStat& stat, bool converting) {
    AssetTopHeaderTexts texts;
    const QString sign = CurrencyHelper::getBaseCurrencySign();
    // The net figure always shows; amounts without a rate count as 0 in it
    // until the rate arrives.
    texts.net = date_utils::formatMoney(stat.getLeft(), -1, sign);
    // Set before the early return, so the total can open its breakdown even while it shows the
    // converting text.
    texts.totalOpensDetail = stat.hasMultipleCurrency();
    if (converting || stat.needConvertCurrency()) {
        texts.total = texts.debt = S::current().currency_converting();
        return texts;
    }
    texts.total = date_utils::formatMoney(stat.getTotalMoney(), -1, sign);
    texts.debt = date_utils::formatMoney(stat.getTotalLiability(), -1, sign);
    // Stays false on the early return above, because the dialog prints converted sums.
    texts.debtOpensDetail = true;
    return texts;
}

// The two amounts are the parts of getTotalLiability, so they add up to the debt figure: debts of
// -200 and cards of -300 stand behind -500.
QString AssetTopHeaderTexts::debtDetailMessage(const AssetStat& stat) {
    const S& s = S::current();
    const QString sign = CurrencyHelper::getBaseCurrencySign();
    return s.title_total_debt() + QStringLiteral(": ") + date_utils::formatMoney(stat.debtLeft, -1, sign) +
           QStringLiteral("\n") + s.credit_card_title() + QStringLiteral(": ") +
           date_utils::formatMoney(stat.getTotalCredit(), -1, sign);
}

QString AssetListTexts::groupSum(const AssetStat& stat, const AssetItem& header, bool converting) {
    if (converting || stat.needConvertCurrency()) return {};
    return date_utils::formatMoney(stat.groupMoney(header), -1, CurrencyHelper::getCommonCurrencySign());
}

std::optional<QString> AssetListTexts::installmentText(double installMoney) {
    // The negated comparison turns NaN away too, along with zero and negative sums.
    if (!(installMoney > 0)) return std::nullopt;
    return date_utils::formatMoney(-installMoney);
}

// Expects a stat loaded with only the debts or only the loans and with their rows shown, because
// count is the length of the whole assetList. Signs are dropped: -250 left of a principal of 1000
// gives left 250, total 1000 and share (1000 - 250) / 1000 = 0.75.
DebtLoanSummary DebtLoanSummary::of(const AssetStat& stat, int stype) {
    DebtLoanSummary summary;
    summary.stype = stype;
    const bool debt = stype == 51;
    summary.left = std::abs(debt ? stat.debtLeft : stat.loanLeft);
    summary.total = std::abs(debt ? stat.debtTotal : stat.loanTotal);
    summary.count = int(stat.assetList.size());
    // A zero principal keeps share at 0 instead of dividing by it. With 1100 left of 1000 the
    // quotient is -0.1, which the clamp raises to 0.
    if (summary.total != 0)
        summary.share = std::clamp(Decimal::div(Decimal::sub(summary.total, summary.left), summary.total), 0.0, 1.0);
    return summary;
}

QString DebtLoanSummary::caption() const {
    return isDebt() ? S::current().title_debtloan_left_pay_amount() : S::current().title_debtloan_left_get_amount();
}

QString DebtLoanSummary::leftText() const { return date_utils::formatMoney(left); }

QString DebtLoanSummary::line() const {
    const S& s = S::current();
    return s.debtloan_summary_prefix() + QStringLiteral(" ") + QString::number(count) + QStringLiteral(" ") +
           s.debtloan_summary_suffix() + QStringLiteral(", ") + (isDebt() ? s.title_total_debt() : s.title_total_loan()) +
           QStringLiteral(" ") + date_utils::formatMoney(total);
}

QString DebtLoanSummary::shareText() const { return ZTMoneyFormatter::formatPercent(share * 100); }

AssetCreditFigures AssetCreditFigures::of(const Asset& card) {
    AssetCreditFigures figures;
    // A sharing card whose shareAsset is null falls back to its own limit.
    const Asset* main = card.creditInfo && card.creditInfo->shareAsset ? card.creditInfo->shareAsset.get() : &card;
    if (main->creditInfo) figures.limit = main->creditInfo->limit.value_or(-1);
    // A limit of 0 still counts as a limit; -1 stands for none.
    figures.hasLimit = figures.limit >= 0;
    if (!figures.hasLimit) return figures;
    const double available = card.getAvailable();
    if (available < 0) {
        figures.overdrawn = true;
        figures.fraction = 1;
        figures.available = 0;
    } else {
        figures.available = available;
        // Guards the division for a limit of 0; 250 available of 1000 gives 0.25.
        figures.fraction = figures.limit == 0 ? 0 : available / figures.limit;
    }
    figures.availableText = S::current().asset_credit_available() + QStringLiteral(":") +
                            date_utils::formatMoney(figures.available, -1, CurrencyHelper::getAssetSign(main));
    return figures;
}

// The order of the checks decides the text: no payment date, then already paid, then nothing owed,
// and only then the day count.
AssetPayReminder AssetPayReminder::of(const Asset& card) {
    const S& s = S::current();
    AssetPayReminder reminder;
    const std::optional<QDateTime> next = CreditInfo::getNextPayDate(card.creditInfo);
    if (!next) {
        reminder.text = s.common_not_set();
        return reminder;
    }
    const int month = QDateTime::fromSecsSinceEpoch(zelto::clock::nowSeconds()).date().month();
    if (Asset::isHasPay(*next, card.lastPayTime.value_or(0), month)) {
        reminder.text = s.asset_credit_has_pay();
        return reminder;
    }
    // Returns with an empty text, which means there is nothing to remind of.
    if (card.getMoneyWithInstalment() >= 0) return reminder;
    const int n = CreditInfo::getNextPayDayCount(*next);
    if (n < 0)
        reminder.text = s.common_not_set();
    else if (n == 0)
        reminder.text = s.asset_pay_today();
    else if (n == 1)
        reminder.text = s.asset_pay_tomorrow();
    else if (n == 2)
        reminder.text = s.asset_pay_day2();
    else
        reminder.text = s.asset_pay_day_x_prefix() + QString::number(n) + s.asset_pay_day_x_suffix();
    // Three days ahead uses the general wording yet still alerts, while the payment day itself (n
    // = 0) does not.
    reminder.alert = n >= 1 && n <= 3;
    return reminder;
}
