/*
 * Wraps the base request so that a chain of calls keeps the derived type. The field setters go
 * through param, which hands key and value to the base and returns this object, so path, userId
 * and value can follow one another in one expression.
 */
#pragma once

#include "core/network/abs_request.h"

// A request with setters for the fields most endpoints share.
class CommonRequest final : public AbsRequest {
public:
    CommonRequest() = default;

    template <typename T>
    CommonRequest& userId(const T& id) { return param(QStringLiteral("uid"), id); }
    template <typename T>
    CommonRequest& bookId(const T& id) { return param(QStringLiteral("bookid"), id); }
    template <typename T>
    CommonRequest& type(const T& value) { return param(QStringLiteral("t"), value); }
    template <typename T>
    CommonRequest& value(const T& value) { return param(QStringLiteral("v"), value); }
    template <typename T>
    CommonRequest& dataId(const T& id) { return param(QStringLiteral("did"), id); }
    template <typename T>
    CommonRequest& pageIndex(const T& page) { return param(QStringLiteral("page"), page); }

    // The base's building operations, returning this request for chaining.
    CommonRequest& path(const QString& ctrl, const QString& act) {
        AbsRequest::path(ctrl, act);
        return *this;
    }
    // Hides the base's param. The qualified call inside is needed, since an unqualified one would
    // pick this method again and recurse without end.
    template <typename V>
    CommonRequest& param(const QString& key, const V& value) {
        AbsRequest::param(key, value);
        return *this;
    }
    CommonRequest& header(int timeZoneOffsetInSec) {
        AbsRequest::header(timeZoneOffsetInSec);
        return *this;
    }
};
