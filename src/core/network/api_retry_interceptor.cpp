/*
 * The hooks have empty bodies, so what they receive stays as it came.
 */
#include "core/network/api_retry_interceptor.h"

void ApiRetryInterceptor::onRequest(QNetworkRequest&) const {}
void ApiRetryInterceptor::onResponse(QNetworkReply&) const {}
void ApiRetryInterceptor::onError(QNetworkReply&) const {}
