/*
 * Posts the request for the currency list, which needs only the user id, and parses the reply with
 * CurrencyListParser.
 */
#include "core/network/api/currency_api.h"

#include "bean/currency.h"
#include "core/network/api/api_post.h"

QCoro::Task<APIResult> CurrencyAPI::list(const QString& userId) {
    CommonRequest request;
    request.path(QStringLiteral("currency"), QStringLiteral("listv2")).userId(userId);
    return api_support::postWith<CurrencyListParser>(request);
}
