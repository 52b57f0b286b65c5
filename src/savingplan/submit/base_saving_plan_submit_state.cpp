/*
 * Holds what the three rule families share in the create and edit form: it picks the subclass for
 * a mode, fills the common fields and runs the save. startSave checks the name, then calls the
 * subclass's checkSave, which validates its own fields, makes a rule and ends in buildPlan. The
 * finished plan goes to the server, and the plan that comes back goes to the local database and
 * bumps the counters of the home and detail pages. _saving keeps a second save out while one is
 * awaited, and _alive tells the coroutine whether the form still exists after the wait.
 */
#include "savingplan/submit/base_saving_plan_submit_state.h"

#include "account/account_manager.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_error.h"
#include "core/functions/functions.h"
#include "core/kv/kv.h"
#include "core/network/api/saving_plan_api.h"
#include "core/theme/decorations.h"
#include "database/saving_plan_dao.h"
#include "generated/l10n/s.h"
#include "savingplan/home/saving_plan_home_presenter_impl.h"
#include "savingplan/saving_plan_providers.h"
#include "savingplan/submit/submit_saving_plan_custom_state.h"
#include "savingplan/submit/submit_saving_plan_fixed_amount_state.h"
#include "savingplan/submit/submit_saving_plan_increasing_state.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/logger.h"
#include "utils/zt_money_formatter.h"

std::optional<BaseSavingPlanSubmitState::Page> BaseSavingPlanSubmitState::pageOf(SavingsMode mode) {
    switch (mode) {
    case SavingsMode::fixedAmount:
    case SavingsMode::fixedAmount12:
    case SavingsMode::fixedAmount36:
        return Page::fixedAmount;
    case SavingsMode::daily365:
    case SavingsMode::weekly52:
    case SavingsMode::reverseWeekly52:
        return Page::increasing;
    case SavingsMode::custom:
        return Page::custom;
    // Random leaves the switch for the empty result, which create turns into a null pointer.
    case SavingsMode::random:
        break;
    }
    return std::nullopt;
}

std::unique_ptr<BaseSavingPlanSubmitState> BaseSavingPlanSubmitState::create(SavingsMode mode,
                                                                             std::optional<SavingPlan> plan) {
    // The mode is read here, before plan is moved into the constructor below. A given plan's mode
    // beats the argument: create(daily365, a custom plan) yields the custom form.
    const SavingsMode own = plan ? plan->mode : mode;
    const std::optional<Page> page = pageOf(own);
    if (!page) return nullptr;
    switch (*page) {
    case Page::fixedAmount:
        return std::make_unique<SubmitSavingPlanFixedAmountState>(own, std::move(plan));
    case Page::increasing:
        return std::make_unique<SubmitSavingPlanIncreasingState>(own, std::move(plan));
    case Page::custom:
        return std::make_unique<SubmitSavingPlanCustomState>(std::move(plan));
    }
    return nullptr;
}

BaseSavingPlanSubmitState::BaseSavingPlanSubmitState(SavingsMode mode, std::optional<SavingPlan> plan)
    : _plan(std::move(plan)), _mode(_plan ? _plan->mode : mode), _isEdit(_plan.has_value()) {
    startDate = date_utils::toDate(zelto::clock::nowSeconds());
    color = QColor::fromRgba(kDefaultColor);
    currency = UserApiConfigs::getBaseCurrency();
    // A new plan keeps the defaults set above. An edited one replaces them below, except
    // startDate, which stays at now unless a subclass sets it, and a colour or currency that the
    // plan lacks.
    if (!_plan) return;
    SavingPlan& edited = *_plan;
    nameText = edited.name;
    remarkText = edited.remark.value_or(QString());
    amountText = amountFieldText(edited.getTotalAmount());
    icon = edited.icon;
    if (const std::optional<QColor> own = edited.getPlanColor()) color = *own;
    if (edited.currency && !edited.currency->isEmpty()) currency = *edited.currency;
}

// A running startSave holds its own pointer to this flag, so the flag outlives the form and can
// still be read afterwards.
BaseSavingPlanSubmitState::~BaseSavingPlanSubmitState() { *_alive = false; }

qint64 BaseSavingPlanSubmitState::startSeconds() const {
    return date_utils::getStartOfDay(date_utils::toTime(startDate));
}

void BaseSavingPlanSubmitState::setIcon(const std::optional<QString>& chosen, const QColor& chosenColor) {
    icon = chosen;
    if (chosenColor.isValid()) color = chosenColor;
}

double BaseSavingPlanSubmitState::parseAmount(const QString& text) {
    return ZTMoneyFormatter::string2Double(text.trimmed());
}

QString BaseSavingPlanSubmitState::amountFieldText(double amount) {
    return ZTMoneyFormatter::inputText(amount, true);
}

QDateTime BaseSavingPlanSubmitState::startFromRule() const {
    // No plan, no rule and a start time of 0 or below all fall back to now.
    const qint64 start = _plan && _plan->rule ? _plan->rule->startTime() : 0;
    return start > 0 ? date_utils::toDate(start) : date_utils::toDate(zelto::clock::nowSeconds());
}

SavingPlan BaseSavingPlanSubmitState::buildPlan(const QString& name, std::shared_ptr<const DepositRule> rule) {
    SavingPlan plan;
    // _plan alone does not mean editing, because the last line of this method also stores a
    // checked new plan there. _isEdit is fixed at construction, so a retried new plan still goes
    // out with an empty id.
    plan.planid = _isEdit && _plan ? _plan->planid : QString();
    plan.userid = AccountManager::instance().getLoginUserId();
    plan.name = name;
    const QString remark = remarkText.trimmed();
    // A remark of blanks only is sent as no remark, not as an empty string.
    plan.remark = remark.isEmpty() ? std::nullopt : std::optional<QString>(remark);
    plan.icon = icon;
    plan.color = base::colorToHex(color);
    plan.currency = currency;
    plan.mode = _mode;
    plan.rule = std::move(rule);
    plan.createtime = 0;
    plan.updateTime = 0;
    plan.sort = 0;
    plan.status = 1;
    // Replaced last, since the id above is read from the old value.
    _plan = plan;
    return plan;
}

void BaseSavingPlanSubmitState::changed() {
    if (onChanged) onChanged();
}

QCoro::Task<bool> BaseSavingPlanSubmitState::startSave() {
    if (_saving) co_return false;
    const QString name = nameText.trimmed();
    if (name.isEmpty()) {
        functions::toast(S::current().saving_plan_submit_empty_name());
        co_return false;
    }
    // Runs before the flag is set, so a failed check leaves the form ready for another try.
    const std::optional<SavingPlan> plan = checkSave(name, startSeconds());
    if (!plan) co_return false;
    // Set before the wait begins, so a second tap during the request returns at the first line.
    _saving = true;
    changed();
    // Copied: the form may go while the reply is out.
    const std::shared_ptr<bool> alive = _alive;
    const bool editing = _isEdit;
    // The form may be destroyed during this wait. After it, members may be touched only once
    // *alive has been found true; everything else must come from locals.
    const APIResult result = co_await SavingPlanAPI().submit(AccountManager::instance().getLoginUserId(), *plan);
    // Null both for a failed reply and for a successful one without a plan; the two are handled
    // alike.
    const SavingPlan* made = result.isSuccess() ? result.dataAs<SavingPlan>() : nullptr;
    if (!made) {
        if (*alive) {
            _saving = false;
            changed();
        }
        co_return false;
    }
    try {
        SavingPlanDao().insertOrReplace(*made);
    } catch (const DbError& error) {
        // The server has the plan: the list fetches it on its next load.
        logger::loge(QStringLiteral("BaseSavingPlanSubmitState: the plan cannot be stored: ") +
                     QString::fromUtf8(error.what()));
        KV::removeUser(QString::fromLatin1(SavingPlanHomePresenterImpl::kRefreshKey));
    }
    // No member is used from here on, so the counters go up even when the form is gone.
    refreshSavingHomeProvider().increment();
    if (editing) refreshSavingDetailProvider(made->planid).increment();
    co_return true;
}
