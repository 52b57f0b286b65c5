/*
 * Posts the requests that list, submit, configure, prepay and delete installments. A private
 * helper sets the path and the user id; structured data is built as JSON and sent as a single
 * text. Config, prepayment and submit share one parser, so a caller can handle their results
 * alike.
 */
#include "core/network/api/installment_api.h"

#include <nlohmann/json.hpp>

#include "bean/filter/sort_filter.h"
#include "bean/installment.h"
#include "core/network/api/api_post.h"
#include "core/network/api/api_support.h"
#include "core/network/parser/empty_parser.h"
#include "core/network/parser/installment_submit_bean.h"

namespace {

CommonRequest installmentRequest(const char* action, const QString& userId) {
    CommonRequest request;
    request.path(QStringLiteral("installment"), QString::fromLatin1(action)).userId(userId);
    return request;
}

}  // namespace

QCoro::Task<APIResult> InstallmentAPI::list(const QString& userId, const SortFilter& sortFilter) {
    nlohmann::ordered_json filters;
    // The null value becomes an object at this first key, so a sort of "type,1" gives
    // {"sort":"type,1"}. toStdString yields UTF-8, which nlohmann JSON expects in its strings.
    filters["sort"] = sortFilter.getValue().toStdString();
    CommonRequest request = installmentRequest("list", userId);
    request.param(QStringLiteral("flts"), api_support::jsonText(filters));
    return api_support::postWith<InstallmentListParser>(request);
}

QCoro::Task<APIResult> InstallmentAPI::remove(const QString& userId, qint64 installmentId) {
    CommonRequest request = installmentRequest("delete", userId);
    request.dataId(installmentId);
    return api_support::postWith<EmptyParser>(request);
}

QCoro::Task<APIResult> InstallmentAPI::config(const QString& userId, qint64 installmentId, bool inCount,
                                              bool feeInCount) {
    // Both flags are sent on each call, so a caller that changes one must pass the present state
    // of the other. inCount true with feeInCount false gives {"incount":1,"feeincount":0}.
    nlohmann::ordered_json v;
    v["incount"] = inCount ? 1 : 0;
    v["feeincount"] = feeInCount ? 1 : 0;
    CommonRequest request = installmentRequest("config", userId);
    request.dataId(installmentId).value(api_support::jsonText(v));
    return api_support::postWith<InstallmentSubmitParser>(request);
}

// No data id is set, so whatever names the installment must already be inside the JSON.
QCoro::Task<APIResult> InstallmentAPI::prepayment(const QString& userId, const nlohmann::ordered_json& prepayment) {
    CommonRequest request = installmentRequest("prepay", userId);
    request.value(api_support::jsonText(prepayment));
    return api_support::postWith<InstallmentSubmitParser>(request);
}

QCoro::Task<APIResult> InstallmentAPI::submit(const QString& userId, const Installment& installment) {
    CommonRequest request = installmentRequest("submit", userId);
    request.value(api_support::jsonText(installment.toJson()));
    return api_support::postWith<InstallmentSubmitParser>(request);
}
