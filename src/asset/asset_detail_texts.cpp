/*
 * Turns an asset or a set of bill sums into finished texts and flags that a page can lay out as
 * they are. The builders are static, keep nothing between calls and take their labels from the
 * current language. An ordinary header ends after the caption, the amount and the installment
 * note, while a credit card goes on to three cells for limit, statement day and repayment date.
 * Debts and loans have a builder of their own, and InOutDetails breaks the movements of a bill
 * group into labelled rows.
 */
#include "asset/asset_detail_texts.h"

#include <QLocale>
#include <cmath>

#include "bean/stat/stat_set.h"
#include "generated/l10n/s.h"
#include "utils/date_time_extension.h"
#include "utils/date_utils.h"

namespace {

QString assetDetailMoney(double value, const QString& sign) { return date_utils::formatMoney(value, -1, sign); }

}  // namespace

bool AssetDetailHeaderTexts::isSharedLimit(const Asset& asset) {
    return asset.creditInfo && (asset.creditInfo->shareAsset || asset.creditInfo->shareMoney);
}

QString AssetDetailHeaderTexts::getPayDate(const Asset& asset) {
    // Empty when there is no next date to give, including for a card without one set, and the text
    // then falls back to "Not set".
    const std::optional<QDateTime> next = CreditInfo::getNextPayDate(asset.creditInfo);
    if (!next) return S::current().common_not_set();
    return DateTimeExtension::formattedMonthDate(*next);
}

AssetDetailHeaderTexts AssetDetailHeaderTexts::of(const Asset& asset, const QString& sign) {
    const S& s = S::current();
    AssetDetailHeaderTexts t;
    double shown = asset.getMoneyWithInstalment();
    if (asset.type == Asset::kTypeCredit) {
        // A card's balance is negative while money is owed: -120 gives the debt caption, 0 the
        // no-debt one, and 35 the surplus caption with its accent.
        if (shown == 0) t.caption = s.asset_credit_no_debt();
        else if (shown > 0) {
            t.caption = s.asset_credit_over();
            t.captionAccent = true;
        } else t.caption = s.account_credit_debt();
    } else {
        t.caption = s.yue();
        // Debts and loans show the size alone, so -120 reads as 120. A credit card's amount keeps
        // its sign.
        if (asset.isDebtLoan()) shown = std::fabs(shown);
    }
    t.amount = assetDetailMoney(shown, sign);
    const double installment = asset.getInstallMoney();
    if (installment > 0)
        t.installment = s.asset_detail_has_installment_prefix() + assetDetailMoney(installment, sign) +
                        s.asset_detail_has_installment_suffix();
    // Assets other than credit cards leave with `cells` empty.
    if (asset.type != Asset::kTypeCredit) return t;

    // A card without credit info goes on with a default one, so the code below can read the fields
    // without checking for it each time.
    const CreditInfo credit = asset.creditInfo.value_or(CreditInfo{});
    const bool shared = isSharedLimit(asset);
    // -1 stands for no limit. The test further down is `>= 0`, so a limit of 0 counts as set and
    // is shown as money.
    double limit = credit.limit.value_or(-1);
    // A card that rides on another card's limit shows that card's limit. If the other card has
    // none, the cell says "Not set" and the card's own limit is not used instead.
    if (credit.shareAsset && credit.shareAsset->creditInfo)
        limit = credit.shareAsset->creditInfo->limit.value_or(-1);
    AssetDetailHeaderCell limitCell;
    limitCell.title = shared ? s.account_credit_limit_shared() : s.account_credit_limit_short();
    limitCell.isSet = limit >= 0;
    limitCell.value = limitCell.isSet ? assetDetailMoney(limit, sign) : s.common_not_set();
    // The tap follows the same test as the title, so a cell titled as shared is the one that opens
    // the list.
    limitCell.opensShared = shared;

    AssetDetailHeaderCell stateCell;
    stateCell.title = s.account_state_date_short();
    stateCell.isSet = credit.statedate > 0;
    // Padded to two digits, so day 5 reads "05" and day 15 stays "15".
    stateCell.value = stateCell.isSet ? QStringLiteral("%1").arg(credit.statedate, 2, 10, QLatin1Char('0'))
                                      : s.common_not_set();

    AssetDetailHeaderCell payCell;
    payCell.title = s.account_pay_date_short();
    payCell.value = getPayDate(asset);
    payCell.isSet = credit.payDate && !credit.payDate->isEmpty();
    t.cells = {limitCell, stateCell, payCell};
    return t;
}

InOutDetails InOutDetails::of(const StatSet& stat) {
    const S& s = S::current();
    InOutDetails d;
    d.inflow = stat.getInflow();
    d.outflow = stat.getOutflow();
    using Sum = double StatSet::*;
    // Pairs a label with a pointer to the StatSet member that holds its amount, so that a new row
    // needs one more table entry and no further check.
    struct Entry {
        QString label;
        Sum sum;
    };
    // Rows keep the order of the table, and a sum of 0 or below leaves no row. With income 50,
    // refund 0 and transfers 20, the list gets two rows.
    const auto fill = [&stat](QList<InOutDetailRow>& rows, std::initializer_list<Entry> entries) {
        for (const Entry& e : entries)
            if (stat.*e.sum > 0) rows.append({e.label, stat.*e.sum});
    };
    // The total decides first: when it is not above 0, the rows stay empty whatever the single
    // sums hold.
    if (d.inflow > 0)
        fill(d.inflowRows, {{s.income(), &StatSet::incomeIn},
                            {s.baoxiao_inflow(), &StatSet::baoxiaoIn},
                            {s.refund_inflow(), &StatSet::refundIn},
                            {s.transfer_in(), &StatSet::transferIn},
                            {s.credit_huankuan_in(), &StatSet::creditHuanKuanIn},
                            {s.zhaiwu_debt(), &StatSet::zhaiwuDebtIn},
                            {s.zhaiwu_shoukuan(), &StatSet::zhaiwuShouKuanIn},
                            {s.zhaiwu_lixi_income(), &StatSet::zhaiwuLixiIncome}});
    if (d.outflow > 0)
        fill(d.outflowRows, {{s.spend(), &StatSet::spendOut},
                             {s.baoxiao(), &StatSet::baoxiaoOut},
                             {s.transfer_out(), &StatSet::transferOut},
                             {s.credit_huankuan_out(), &StatSet::creditHuanKuanOut},
                             {s.fee(), &StatSet::transferFeeOut},
                             {s.zhaiwu_loan(), &StatSet::zhaiwuLoanOut},
                             {s.zhaiwu_huankuan(), &StatSet::zhaiwuHuanKuanOut},
                             {s.zhaiwu_lixi_outcome(), &StatSet::zhaiwuLixiSpend}});
    return d;
}

QString InOutDetails::inflowText(double amount, const QString& sign) {
    return S::current().inflow() + QStringLiteral(": ") + assetDetailMoney(amount, sign);
}

QString InOutDetails::outflowText(double amount, const QString& sign) {
    return S::current().outflow() + QStringLiteral(": ") + assetDetailMoney(amount, sign);
}

QList<DebtDetailHeaderCell> DebtAssetDetailHeaderTexts::cells(const Asset& asset, const StatSet& totals) {
    const S& s = S::current();
    const bool debt = asset.stype == Asset::kSTypeDebt;
    const bool loan = asset.stype == Asset::kSTypeLoan;
    // Drops the sign, since the title already says whether the money is owed or due.
    const auto money = [](double v) { return date_utils::formatMoney(std::fabs(v)); };
    const std::optional<LoanInfo>& info = asset.loanInfo;
    QList<DebtDetailHeaderCell> out;
    // A subtype that is neither debt nor loan gets "--" here. The titles further down test just
    // for debt, so it would take the loan wording there.
    out.append({debt ? s.title_debtloan_left_pay_amount() : loan ? s.title_debtloan_left_get_amount() : QStringLiteral("--"),
                money(asset.getDebtLoanMoney()), true, std::nullopt});
    // Missing loan info, or info without a principal, shows as an amount of 0 and the cell stays.
    out.append({s.title_debtloan_total_amount(), money(info ? info->money.value_or(0) : 0), false, std::nullopt});
    out.append({debt ? s.title_debt_payed_amount() : s.title_loan_payed_amount(),
                date_utils::formatMoney(info ? info->totalpay.value_or(0) : 0), false, std::nullopt});
    // Interest is money spent on a debt and money earned on a loan, hence the two different sums.
    out.append({s.title_debtloan_total_lixi(), money(debt ? totals.zhaiwuLixiSpend : totals.zhaiwuLixiIncome), false,
                std::nullopt});
    // The loan and repayment dates are stored as text and shown unchanged; an absent or empty one
    // leaves its cell out.
    if (info && info->startdate && !info->startdate->isEmpty())
        out.append({s.title_debtloan_date(), *info->startdate, false, std::nullopt});
    if (info && info->enddate && !info->enddate->isEmpty())
        out.append({s.title_pay_debt_date(), *info->enddate, false, std::nullopt});
    // createtime counts seconds since the epoch.
    out.append({s.debtloan_add_date(), date_utils::format2Date(QDateTime::fromSecsSinceEpoch(asset.createtime)), false,
                std::nullopt});
    out.append({debt ? s.title_debt_incount() : s.title_loan_incount(), asset.incount == 1 ? s.common_yes() : s.common_no(),
                false, std::nullopt});
    if (asset.status == Asset::kStatusFinished) {
        // A missing extra, a missing time and the 0 that a finish without a date stores all end up
        // as "Not set" below.
        const qint64 ftime = asset.extra ? asset.extra->ftime.value_or(0) : 0;
        out.append({s.debtloan_finish_date(),
                    ftime >= 1 ? date_utils::format2Date(QDateTime::fromSecsSinceEpoch(ftime)) : s.common_not_set(), false,
                    s.debtloan_finish_date_hint()});
    }
    return out;
}
