#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

#include "basics/text_form.h"
#include "core/network/api/api_result.h"
#include "core/network/api_request_helper.h"
#include "core/network/parser/abs_parser.h"

class RequestSentNotice;

// One call to the application's API server: a path "module/action", form
// fields, extra headers, a reply parser, an error handler and a silent
// flag. post() sends it as a signed form POST to the current API host and
// reads the reply envelope {"ec", "em", "data"}. Failures never leave post()
// as exceptions: a transport failure gives "ec" -1, a server error the
// server's code, and the messages the user has to see are shown as toasts.
//
// Build, post once, drop. The request may be dropped while its post runs:
// post() works on its own copy. UI thread only.
class AbsRequest {
public:
    using Fields = QList<QPair<QString, QString>>;

    // The shared client's connect and receive time-out.
    static constexpr int kDefaultTimeOutInSec = 25;
    // "ec" of a server error whose "em" holds {"code", "msg"}, and the inner
    // code that ends the login.
    static constexpr int kInnerErrorCode = 8888;
    static constexpr int kLogoutInnerCode = 40005;

    // What the frame needs of the login holder beyond LoginSession: the
    // login token ("utoken") and the local logout. Either may be empty (no
    // token; the logout is only logged).
    struct AccountHooks {
        std::function<std::optional<QString>()> token;
        std::function<void()> logout;
    };
    static void setAccountHooks(AccountHooks hooks);

    // Sees every request as it goes out ("fr" already added), with its
    // per-call time-out; tests check the requests the API classes build.
    // Empty: nothing watches.
    using SendObserver = std::function<void(const AbsRequest& request, std::optional<int> timeOutInSec)>;
    static void setSendObserver(SendObserver observer);

    // Requests sent and not yet answered (or failed); tests wait for none
    // before their server goes, so no request is left suspended.
    static int requestsInFlight();

    virtual ~AbsRequest() = default;

    AbsRequest& path(const QString& ctrl, const QString& act);

    // Adds a form field in its text form (integers in decimal, booleans as
    // "true"/"false", reals in their shortest form with a fraction part).
    // An empty key or no value adds nothing; the first value of a key wins.
    AbsRequest& param(const QString& key, const QString& value);
    AbsRequest& param(const QString& key, const char* value);
    AbsRequest& param(const QString& key, const std::optional<QString>& value);
    template <typename T>
        requires std::is_arithmetic_v<T>
    AbsRequest& param(const QString& key, T value) {
        return _put(key, basics::textForm(value));
    }
    template <typename T>
    AbsRequest& param(const QString& key, const std::optional<T>& value) {
        if (value.has_value()) param(key, *value);
        return *this;
    }

    // Sets the header "timezoneoffset"; the first value wins.
    AbsRequest& header(int timeZoneOffsetInSec);

    // Sends the request: through a client of its own when timeOutInSec is
    // above 0, else through the shared client (25 s).
    QCoro::Task<APIResult> post(std::optional<int> timeOutInSec = std::nullopt) const;

    const QString& getPath() const { return _path; }
    const QString& ctrl() const { return _ctrl; }
    const QString& act() const { return _act; }
    const Fields& params() const { return _params; }
    const Fields& headers() const { return _headers; }

    // The headers of a request sent at nowMs, in their order.
    Fields _buildHeader(qint64 nowMs) const;
    // The fields as an URL-encoded UTF-8 form body.
    QByteArray _formBody() const;
    // Adds "fr" when someone is logged in.
    void _beforeRequest();

    std::shared_ptr<ReplyParser> parser;
    RequestErrorHandler errorHandler;
    bool silent = false;
    // When set, marked once the request has gone out to the server, or has
    // ended without (see RequestSentNotice).
    std::shared_ptr<RequestSentNotice> sentNotice;

protected:
    AbsRequest() = default;
    AbsRequest(const AbsRequest&) = default;
    AbsRequest& operator=(const AbsRequest&) = default;

private:
    AbsRequest& _put(const QString& key, const QString& value);
    static QCoro::Task<APIResult> _send(AbsRequest request, std::optional<int> timeOutInSec);
    APIResult _parseAPIResponse(int statusCode, const QByteArray& body) const;

    QString _path;
    Fields _params;
    Fields _headers;
    QString _ctrl;
    QString _act;
};
