/*
 * Fills an installment plan from the entry form, step by step, and sends it to the server. The
 * caller's plan object carries the state: applyStep1(), applyStep2(), preCheck() and applyDebt()
 * write into it, and save() submits it and stores the reply. The checks return a message to show,
 * or nothing when the step passed. The tips and labels only read the entries and codes and leave
 * the plan unchanged.
 */
#include "cycle/installment/installment_submit_presenter_impl.h"

#include "account/account_manager.h"
#include "bean/bill_extra.h"
#include "core/network/api/installment_api.h"
#include "core/network/parser/installment_submit_bean.h"
#include "cycle/installment/installment_reply_store.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/installment_utils.h"
#include "utils/zt_money_formatter.h"

// Both checks come before the first write, so a refused step leaves the plan as it was. A name of
// blanks counts as empty, and the name is stored trimmed.
std::optional<QString> InstallmentSubmitPresenterImpl::applyStep1(Installment& plan, const QString& name,
                                                                  const std::optional<Asset>& card) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return S::current().installment_name_empty();
    if (!card) return S::current().installment_account_empty();
    plan.name = trimmed;
    plan.assetid = card->assetId;
    return std::nullopt;
}

void InstallmentSubmitPresenterImpl::applyStep2(Installment& plan, const Category& category, const QString& remark,
                                                int billFlag, const QList<Tag>& tags, const QStringList& imageKeys) {
    if (!plan.data) plan.data = InstallmentData();
    InstallmentData& data = *plan.data;
    data.category = category;
    data.cateid = category.id.value_or(-1);
    data.remark = remark;
    data.billflag = billFlag;
    data.tagList = tags;
    // Without tags the ids are cleared rather than left alone, so ids from an earlier pass do not
    // stay behind.
    if (tags.isEmpty()) {
        data.tags = std::nullopt;
    } else {
        QStringList ids;
        for (const Tag& tag : tags) ids.append(tag.id);
        data.tags = ids;
    }
    if (!imageKeys.isEmpty()) data.images = imageKeys;
}

// Only an absent remark falls back to the plan's name; one that is present but empty is returned
// as it is, so a cleared remark does not fill itself in again.
QString InstallmentSubmitPresenterImpl::startRemark(const Installment& plan) {
    if (plan.data && plan.data->remark) return *plan.data->remark;
    return plan.name.value_or(QString());
}

double InstallmentSubmitPresenterImpl::readAmount(const QString& text) {
    return ZTMoneyFormatter::string2Double(text.trimmed(), 0);
}

// Blank text gives 0 without reaching the parser, and the callers here treat 0 as no usable number
// of periods. Other text is wrapped as a JSON string to be handed to parseAsInt.
int InstallmentSubmitPresenterImpl::readCount(const QString& text) {
    if (text.trimmed().isEmpty()) return 0;
    return int(BillExtra::parseAsInt(nlohmann::ordered_json(text.trimmed().toStdString()), 0));
}

// Works on dates alone, so the start's time of day has no effect on the count. Without a start the
// count is 0.
int InstallmentSubmitPresenterImpl::executedCount(const std::optional<QDateTime>& start, const QDate& today,
                                                  int periods) {
    if (!start) return 0;
    return installment_utils::executedCount(start->date(), today, periods);
}

// Values are written as they pass, so a refusal can leave the plan partly updated: with a
// principal of 1200 and 0 periods, totalMoney becomes 1200 while totalCount keeps its old value.
// The start is tested first because later lines dereference it.
std::optional<QString> InstallmentSubmitPresenterImpl::preCheck(Installment& plan, const Amounts& amounts,
                                                                const QDate& today) {
    if (!amounts.start) return S::current().common_select_start_date();
    const double principal = readAmount(amounts.principal);
    if (!(principal > 0)) return S::current().installment_total_empty();
    plan.totalMoney = principal;
    const int periods = readCount(amounts.periods);
    if (periods <= 0) return S::current().installment_periods_empty();
    plan.totalCount = periods;
    plan.startInSec = amounts.start->toSecsSinceEpoch();
    plan.count = executedCount(amounts.start, today, periods);
    const double interest = readAmount(amounts.interest);
    // Empty text reads as 0 and is written too, so emptying the field removes an interest set
    // before.
    if (interest >= 0) plan.totalFee = interest;
    return std::nullopt;
}

namespace {

QString submitMoney(double value) { return date_utils::formatMoney(value); }

// "<head> a <tail> b" for a split whose parts differ.
QString splitTip(const QString& head, double a, const QString& tail, double b) {
    return head + QLatin1Char(' ') + submitMoney(a) + QLatin1Char(' ') + tail + QLatin1Char(' ') + submitMoney(b);
}

}  // namespace

// The text is empty until both entries are usable. Equal parts are reported before the rule is
// looked at, so an even split reads as one amount even without a rule. Parts of 34 and 33 need the
// rule to choose the wording, and a rule in neither group gives "--".
QString InstallmentSubmitPresenterImpl::moneyTips(const Installment& plan, const Amounts& amounts) {
    const int periods = readCount(amounts.periods);
    const double principal = readAmount(amounts.principal);
    if (periods <= 0 || !(principal > 0)) return QString();
    const std::optional<QString> rule = plan.data ? plan.data->lefttype : std::nullopt;
    const QList<double> split = installment_utils::getInstallmentLeftValue(principal, periods, rule);
    const S& s = S::current();
    if (split[0] == split[1]) return s.installment_ave_money_tips_average() + QLatin1Char(' ') + submitMoney(split[0]);
    if (installment_utils::isFirstGroup(rule))
        return splitTip(s.installment_ave_money_tips_first_1(), split[0], s.installment_ave_money_tips_first_2(), split[1]);
    if (installment_utils::isLastGroup(rule))
        return splitTip(s.installment_ave_money_tips_last_1(), split[0], s.installment_ave_money_tips_last_2(), split[1]);
    return QStringLiteral("--");
}

// For the first and last types the interest is shown undivided: 60 stays 60 whatever the number of
// periods. Only the average type is split, by the same lefttype rule as the principal, so the fee
// type has to be settled before the split is worked out.
QString InstallmentSubmitPresenterImpl::feeTips(const Installment& plan, const Amounts& amounts) {
    const int periods = readCount(amounts.periods);
    const double interest = readAmount(amounts.interest);
    if (periods <= 0 || !(interest > 0)) return QString();
    const S& s = S::current();
    const QString feeType = plan.data ? plan.data->feetype.value_or(QString()) : QString();
    if (feeType == InstallmentData::kFeeTypeFirst)
        return s.installment_ave_fee_tips_first_1() + QLatin1Char(' ') + submitMoney(interest) + QLatin1Char(' ') +
               s.installment_ave_fee_tips_first_2();
    if (feeType == InstallmentData::kFeeTypeLast)
        return s.installment_ave_fee_tips_last_1() + s.installment_ave_fee_tips_last_2() + QLatin1Char(' ') +
               submitMoney(interest);
    if (feeType != InstallmentData::kFeeTypeAverage) return QStringLiteral("--");
    const std::optional<QString> rule = plan.data ? plan.data->lefttype : std::nullopt;
    const QList<double> split = installment_utils::getInstallmentLeftValue(interest, periods, rule);
    if (split[0] == split[1]) return s.installment_ave_fee_tips_average() + QLatin1Char(' ') + submitMoney(split[0]);
    if (installment_utils::isFirstGroup(rule))
        return splitTip(s.installment_ave_fee_tips_average_first_1(), split[0],
                        s.installment_ave_fee_tips_average_first_2(), split[1]);
    if (installment_utils::isLastGroup(rule))
        return splitTip(s.installment_ave_fee_tips_average_last_1(), split[0], s.installment_ave_fee_tips_average_last_2(),
                        split[1]);
    return QStringLiteral("--");
}

// A code added here also needs a branch in feeTypeLabel(), or its label is "--".
QStringList InstallmentSubmitPresenterImpl::feeTypeCodes() {
    return {InstallmentData::kFeeTypeAverage, InstallmentData::kFeeTypeFirst, InstallmentData::kFeeTypeLast};
}

// A code added here needs a branch in both leftTypeLabel() and leftTypeTips(); without them its
// label is "--" and its tip is empty.
QStringList InstallmentSubmitPresenterImpl::leftTypeCodes() {
    return {InstallmentData::kLeftAveFirst,   InstallmentData::kLeftAveLast, InstallmentData::kLeftRoundFirst,
            InstallmentData::kLeftRoundLast, InstallmentData::kLeftIntFirst, InstallmentData::kLeftIntLast};
}

QString InstallmentSubmitPresenterImpl::feeTypeLabel(const std::optional<QString>& code) {
    const S& s = S::current();
    const QString c = code.value_or(QString());
    if (c == InstallmentData::kFeeTypeAverage) return s.installment_fee_type_average();
    if (c == InstallmentData::kFeeTypeFirst) return s.installment_fee_type_first();
    if (c == InstallmentData::kFeeTypeLast) return s.installment_fee_type_last();
    return QStringLiteral("--");
}

QString InstallmentSubmitPresenterImpl::leftTypeLabel(const std::optional<QString>& code) {
    const S& s = S::current();
    const QString c = code.value_or(QString());
    if (c == InstallmentData::kLeftAveFirst) return s.installment_left_ave_first();
    if (c == InstallmentData::kLeftAveLast) return s.installment_left_ave_last();
    if (c == InstallmentData::kLeftRoundFirst) return s.installment_left_round_first();
    if (c == InstallmentData::kLeftRoundLast) return s.installment_left_round_last();
    if (c == InstallmentData::kLeftIntFirst) return s.installment_int_first();
    if (c == InstallmentData::kLeftIntLast) return s.installment_int_last();
    return QStringLiteral("--");
}

// An unknown code gives empty text here, where the label gives "--".
QString InstallmentSubmitPresenterImpl::leftTypeTips(const QString& code) {
    const S& s = S::current();
    if (code == InstallmentData::kLeftAveFirst) return s.installment_left_ave_first_tips();
    if (code == InstallmentData::kLeftAveLast) return s.installment_left_ave_last_tips();
    if (code == InstallmentData::kLeftRoundFirst) return s.installment_left_round_first_tips();
    if (code == InstallmentData::kLeftRoundLast) return s.installment_left_round_last_tips();
    if (code == InstallmentData::kLeftIntFirst) return s.installment_int_first_tips();
    if (code == InstallmentData::kLeftIntLast) return s.installment_int_last_tips();
    return QString();
}

// The fee counts as debt only together with the plan itself: inDebt false with feeInDebt true
// gives an inCount of 0 and a false fee flag.
void InstallmentSubmitPresenterImpl::applyDebt(Installment& plan, bool inDebt, bool feeInDebt) {
    plan.userid = AccountManager::instance().getLoginUserId();
    plan.inCount = inDebt ? 1 : 0;
    if (!plan.data) plan.data = InstallmentData();
    plan.data->setIsFeeInCount(inDebt && feeInDebt);
}

// The plan is taken by copy so that it stays valid while the coroutine is suspended. Events are
// posted only once the reply is stored, and without the details event. An exception from the
// request is not caught here and reaches whoever awaits the task.
QCoro::Task<bool> InstallmentSubmitPresenterImpl::save(Installment plan) {
    const APIResult result = co_await InstallmentAPI().submit(AccountManager::instance().getLoginUserId(), plan);
    const InstallmentSubmitBean* reply = result.isSuccess() ? result.dataAs<InstallmentSubmitBean>() : nullptr;
    if (!reply) co_return false;
    const InstallmentSubmitBean stored = *reply;
    if (!installment_reply_store::store(stored)) co_return false;
    installment_reply_store::postEvents(stored, false);
    co_return true;
}
