#pragma once

class QNetworkRequest;
class QNetworkReply;

// The interceptor of every client the request frame builds. It sees each
// request before it is sent and each reply or error after it ends, and
// passes them on unchanged: no request is ever retried.
class ApiRetryInterceptor {
public:
    void onRequest(QNetworkRequest& request) const;
    void onResponse(QNetworkReply& reply) const;
    void onError(QNetworkReply& reply) const;
};
