/*
 * Posts the requests for saving plans and their deposits. A private helper sets the path and the
 * user id, and each method adds its fields before postWith sends the request. Plan and deposit ids
 * are texts here, unlike the numeric ids of cards or installments, so a second helper deals with
 * null ones. No plan data is kept between calls.
 */
#include "core/network/api/saving_plan_api.h"

#include <nlohmann/json.hpp>

#include "bean/deposit_rule.h"
#include "bean/saving_plan.h"
#include "core/network/api/api_post.h"
#include "core/network/api/api_support.h"
#include "core/network/parser/empty_parser.h"
#include "core/network/parser/int_value_parser.h"
#include "core/network/parser/saving_plan_deposit_result.h"

namespace {

CommonRequest savingRequest(const char* action, const QString& userId) {
    CommonRequest request;
    request.path(QStringLiteral("saving"), QString::fromLatin1(action)).userId(userId);
    return request;
}

// Swaps a null text for emptyText; other texts, an empty one included, come back unchanged.
QString savingTextOrEmpty(const QString& text) { return text.isNull() ? api_support::emptyText() : text; }

}  // namespace

QCoro::Task<APIResult> SavingPlanAPI::deposit(const QString& userId, const QString& planId, double amount,
                                              const QString& remark, qint64 time,
                                              const nlohmann::ordered_json& billInfo) {
    CommonRequest request = savingRequest("deposit", userId);
    request.dataId(savingTextOrEmpty(planId)).param(QStringLiteral("amount"), amount);
    // isEmpty is true for a null text as well, so in both cases the remark is left out.
    if (!remark.isEmpty()) request.param(QStringLiteral("remark"), remark);
    // A null billInfo is replaced by an empty object, so that a deposit without a bill sends {}
    // and not a JSON null.
    request.param(QStringLiteral("billInfo"),
                  api_support::jsonText(billInfo.is_null() ? nlohmann::ordered_json::object() : billInfo))
        .param(QStringLiteral("time"), time);
    return api_support::postWith<SavingPlanDepositParser>(request);
}

QCoro::Task<APIResult> SavingPlanAPI::list(const QString& userId) {
    CommonRequest request = savingRequest("list", userId);
    return api_support::postWith<SavingPlanListParser>(request);
}

QCoro::Task<APIResult> SavingPlanAPI::reorder(const QString& userId, const QStringList& planIds) {
    CommonRequest request = savingRequest("reorder", userId);
    request.value(api_support::idListText(planIds));
    return api_support::postWith<EmptyParser>(request);
}

QCoro::Task<APIResult> SavingPlanAPI::cancelDeposit(const QString& userId, const QString& depositId) {
    CommonRequest request = savingRequest("canceldeposit", userId);
    request.dataId(savingTextOrEmpty(depositId));
    return api_support::postWith<EmptyParser>(request);
}

QCoro::Task<APIResult> SavingPlanAPI::remove(const QString& userId, const QString& planId, bool deleteBills) {
    CommonRequest request = savingRequest("delete", userId);
    request.dataId(planId).param(QStringLiteral("deleteBills"), deleteBills ? 1 : 0);
    return api_support::postWith<IntValueParser>(request);
}

QCoro::Task<APIResult> SavingPlanAPI::submit(const QString& userId, const SavingPlan& plan) {
    CommonRequest request = savingRequest("submit", userId);
    // The plan is spread over separate parameters instead of being sent as one JSON text, so a new
    // field of SavingPlan reaches the server only once it is added here. The rule is read only
    // when there is one; without it the parameter is still set, to the text null.
    request.dataId(savingTextOrEmpty(plan.planid))
        .param(QStringLiteral("mode"), savingsModeName(plan.mode))
        .param(QStringLiteral("name"), plan.name)
        .param(QStringLiteral("currency"), plan.currency)
        .param(QStringLiteral("rule"), plan.rule ? api_support::jsonText(plan.rule->toJson()) : QStringLiteral("null"))
        .param(QStringLiteral("remark"), plan.remark)
        .param(QStringLiteral("icon"), plan.icon)
        .param(QStringLiteral("color"), plan.color);
    return api_support::postWith<SavingPlanParser>(request);
}
