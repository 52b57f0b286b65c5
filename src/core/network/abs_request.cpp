/*
 * Builds a form POST, sends it as a coroutine and turns the reply into an APIResult. The chained
 * setters collect fields and headers; post() hands a copy of the request to _send(), which adds
 * the user id, picks a client, watches the time-outs and passes a good reply to
 * _parseAPIResponse(). Transport and format failures travel as RequestFailure up to the single
 * catch in _send(), which reports them and returns a default result. Error codes sent by the
 * server come back as ordinary results instead.
 */
#include "core/network/abs_request.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdint>
#include <limits>
#include <qcoro/qcoronetworkreply.h>
#include <string_view>

#include "bean/json_utils.h"
#include "core/configs.h"
#include "core/functions/functions.h"
#include "core/network/api_retry_interceptor.h"
#include "core/network/host_policy.h"
#include "core/network/proxy/proxy_http_overrides.h"
#include "core/network/reply_envelope_reader.h"
#include "core/network/request_sent_notice.h"
#include "core/network/security.h"
#include "core/network/shared_http_client.h"
#include "core/server_host_config.h"
#include "generated/l10n/s.h"
#include "utils/app_helper.h"
#include "utils/clock.h"
#include "utils/device_utils.h"
#include "utils/logger.h"
#include "utils/login_session.h"
#include "utils/package_utils.h"

namespace {

AbsRequest::AccountHooks& accountHooks() {
    static AbsRequest::AccountHooks hooks;
    return hooks;
}

// None without a hook, in which case the request goes out without the "utoken" header.
std::optional<QString> loginToken() {
    const auto& hooks = accountHooks();
    if (!hooks.token) return std::nullopt;
    return hooks.token();
}

// encodeURIComponent: everything but letters, digits and - _ . ! ~ * ' ( ).
QString uriComponent(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

// The kind decides what the user sees in onRequestError(); the detail always reaches the log.
enum class FailureKind { Timeout, BadResponse, Unreadable, Other };

struct Failure {
    FailureKind kind;
    QString detail;
};

// Shows what the user has to see of a failed request and logs it.
void onRequestError(const AbsRequest& request, const Failure& failure) {
    logger::loge(QStringLiteral("request %1 failed: %2").arg(request.getPath(), failure.detail));
    const S& s = S::current();
    switch (failure.kind) {
    case FailureKind::Timeout:
        // In the peak period a time-out is only logged, without a toast.
        if (!app_helper::isNetworkPeakPeriod())
            functions::toast(s.network_error_timeout() + QStringLiteral("(type=") + failure.detail +
                             QStringLiteral(")"));
        break;
    case FailureKind::BadResponse:
        // A bad status carries no underlying cause.
        functions::toast(s.network_error_common() + QStringLiteral(": (type=null)"));
        break;
    case FailureKind::Unreadable:
        functions::toast(s.network_error_common() + QStringLiteral(": ") + failure.detail);
        break;
    case FailureKind::Other:
        // The silent flag mutes only this kind here; time-outs, bad statuses and unreadable
        // replies are shown regardless.
        if (!request.silent) functions::toast(s.network_error_connection());
        break;
    }
}

// Thrown inside reply reading for the failures that end in "ec" -1.
struct RequestFailure {
    Failure failure;
};

// "ec" as an int; none when it is not an integer or lies outside the int
// range (4294967496 must not wrap round to 200).
std::optional<int> resultCodeOf(const nlohmann::ordered_json& value) {
    // Unsigned values are handled first because the signed read further down would wrap:
    // 18446744073709551615 would come out as -1 and pass the range check.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<int>::max())) return std::nullopt;
        return int(u);
    }
    if (!value.is_number_integer()) return std::nullopt;
    const auto v = value.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return int(v);
}

// Deletion waits for the event loop, so an object can be let go while one of its own signals is
// still being delivered.
struct DeleteLater {
    void operator()(QObject* object) const {
        if (object) object->deleteLater();
    }
};

// A form body that marks its notice once the client has read the last of
// it: the client reads a body on the posting thread and sends what it read
// from its own, so from then on the request goes out whatever this thread
// does.
class NoticedBody final : public QIODevice {
public:
    // The notice must not be null, since readData() uses it unchecked. Unbuffered mode keeps
    // QIODevice from reading ahead, which would mark the notice before the client has asked for
    // the last bytes.
    NoticedBody(QByteArray data, std::shared_ptr<RequestSentNotice> notice)
        : _data(std::move(data)), _notice(std::move(notice)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // Random access with a known size lets the client rewind the body and tell its length in
    // advance.
    bool isSequential() const override { return false; }
    qint64 size() const override { return _data.size(); }

protected:
    qint64 readData(char* out, qint64 maxSize) override {
        // With 10 bytes in all, position 8 and room for 16, count is 2; 8 + 2 reaches the end and
        // marks the notice. An empty body marks it at the first read.
        const qint64 count = std::max<qint64>(0, std::min<qint64>(maxSize, _data.size() - pos()));
        if (count > 0) memcpy(out, _data.constData() + pos(), size_t(count));
        if (pos() + count >= _data.size()) _notice->markDone();
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray _data;
    const std::shared_ptr<RequestSentNotice> _notice;
};

}  // namespace

void AbsRequest::setAccountHooks(AccountHooks hooks) { accountHooks() = std::move(hooks); }

namespace {

// Empty unless setSendObserver() was called; _send() tests it before the call.
AbsRequest::SendObserver& sendObserver() {
    static AbsRequest::SendObserver observer;
    return observer;
}

}  // namespace

void AbsRequest::setSendObserver(SendObserver observer) { sendObserver() = std::move(observer); }

AbsRequest& AbsRequest::path(const QString& ctrl, const QString& act) {
    _ctrl = ctrl;
    _act = act;
    // The joined path forms the URL, while the two parts are kept because the headers, the request
    // id and the token need them separately.
    _path = ctrl + QLatin1Char('/') + act;
    return *this;
}

AbsRequest& AbsRequest::param(const QString& key, const QString& value) { return _put(key, value); }

AbsRequest& AbsRequest::param(const QString& key, const char* value) {
    if (value == nullptr) return *this;
    return _put(key, QString::fromUtf8(value));
}

AbsRequest& AbsRequest::param(const QString& key, const std::optional<QString>& value) {
    if (value.has_value()) _put(key, *value);
    return *this;
}

AbsRequest& AbsRequest::_put(const QString& key, const QString& value) {
    // Null means "not given" and is skipped; an empty but non-null value is still sent as "key=".
    if (key.isEmpty() || value.isNull()) return *this;
    for (const auto& field : _params) {
        // The first value of a key wins: setting "page" to 1 and then to 2 sends 1. Setters may
        // therefore be repeated without producing a field twice.
        if (field.first == key) return *this;
    }
    _params.append({key, value});
    return *this;
}

AbsRequest& AbsRequest::header(int timeZoneOffsetInSec) {
    const QString name = QStringLiteral("timezoneoffset");
    for (const auto& entry : _headers) {
        // As with fields, the first offset set is kept. In _buildHeader() it takes the place of
        // the device's own offset.
        if (entry.first == name) return *this;
    }
    _headers.append({name, QString::number(timeZoneOffsetInSec)});
    return *this;
}

void AbsRequest::_beforeRequest() {
    const LoginSession& session = LoginSession::current();
    // Goes through param(), so an "fr" set by the caller takes precedence. It runs on the copy
    // inside _send(), so a request posted again gets the user logged in at that time.
    if (session.isLoggedIn()) param(QStringLiteral("fr"), session.loginUserId());
}

AbsRequest::Fields AbsRequest::_buildHeader(qint64 nowMs) const {
    const PackageInfo info = PackageUtils::getPackageInfoCompat();
    // The id built here is sent as "Reqidv2" and also goes into "Tok" together with the same two
    // path parts, so the three must not be computed from different values.
    const QString requestId = Security::buildRequestId(info.packageName, nowMs, info.buildNumber.toLongLong(), _ctrl, _act);
    const AppLocale locale = DeviceUtils::currentAppLocale();

    Fields headers;
    headers.append({QStringLiteral("Accept"), QStringLiteral("application/json")});
    headers.append({QStringLiteral("VS"), info.buildNumber});
    // Percent-encoded, as are the system and device names, because a header value should hold only
    // plain ASCII.
    headers.append({QStringLiteral("VSN"), uriComponent(info.version)});
    headers.append({QStringLiteral("os"), QStringLiteral("7")});
    headers.append({QStringLiteral("devid"), Configs::getDeviceID()});
    headers.append({QStringLiteral("osvs"), uriComponent(QSysInfo::prettyProductName())});
    headers.append({QStringLiteral("Pkg"), info.packageName});
    headers.append({QStringLiteral("Devbrand"), uriComponent(QStringLiteral("Windows"))});
    headers.append({QStringLiteral("Devname"), uriComponent(QStringLiteral("Windows"))});
    headers.append({QStringLiteral("Mk"), PackageUtils::getMarket()});
    headers.append({QStringLiteral("Ctrl"), _ctrl});
    headers.append({QStringLiteral("Act"), _act});
    headers.append({QStringLiteral("Reqidv2"), requestId});
    headers.append({QStringLiteral("Tok"), Security::buildRequestToken(requestId, _ctrl, _act)});
    headers.append({QStringLiteral("Clang"), locale.languageCode});
    // Headers without a value are left out, not sent empty.
    if (!locale.countryCode.isEmpty()) headers.append({QStringLiteral("CRegion"), locale.countryCode});
    if (const auto token = loginToken()) headers.append({QStringLiteral("utoken"), *token});
    headers.append({QStringLiteral("timezoneoffset"), QString::number(DeviceUtils::getTimeZoneOffsetInSec())});

    for (const auto& own : _headers) {
        bool replaced = false;
        for (auto& entry : headers) {
            // Header names are case-insensitive in HTTP, so an own header replaces the standard
            // one however it is spelled; only unknown names are appended.
            if (entry.first.compare(own.first, Qt::CaseInsensitive) == 0) {
                entry.second = own.second;
                replaced = true;
            }
        }
        if (!replaced) headers.append(own);
    }
    return headers;
}

// Key and value are encoded separately, so the separators stay unambiguous: the field q with the
// value "a&b" gives "q=a%26b". A space becomes "%20", and a request without fields gives an empty
// body.
QByteArray AbsRequest::_formBody() const {
    QByteArray body;
    for (const auto& field : _params) {
        if (!body.isEmpty()) body.append('&');
        body.append(QUrl::toPercentEncoding(field.first));
        body.append('=');
        body.append(QUrl::toPercentEncoding(field.second));
    }
    return body;
}

// The request is copied into the coroutine, so the object it was built on may be changed or
// destroyed while the post is still running.
QCoro::Task<APIResult> AbsRequest::post(std::optional<int> timeOutInSec) const { return _send(*this, timeOutInSec); }

namespace {

std::atomic<int>& inFlightRequests() {
    static std::atomic<int> count{0};
    return count;
}

// Counts one request for as long as its coroutine lives.
struct InFlightRequest {
    InFlightRequest() { ++inFlightRequests(); }
    ~InFlightRequest() { --inFlightRequests(); }
    // A copy would be counted down without having been counted up.
    InFlightRequest(const InFlightRequest&) = delete;
    InFlightRequest& operator=(const InFlightRequest&) = delete;
};

}  // namespace

int AbsRequest::requestsInFlight() { return inFlightRequests().load(); }

QCoro::Task<APIResult> AbsRequest::_send(AbsRequest request, std::optional<int> timeOutInSec) {
    // Declared first and so destroyed last among the locals; the count falls on every way out,
    // exceptions included.
    const InFlightRequest counted;
    // Must run before the observer, the log line and the body are served, so that all of them see
    // the user id.
    request._beforeRequest();
    if (const auto& observer = sendObserver()) observer(request, timeOutInSec);
    if (logger::enabled()) {
        // The fields as they are sent, each encoded on its own: a value that
        // holds "&" or "=" stays one field, so masking a secret one hides
        // all of it.
        logger::logd(QStringLiteral("post-params:param=") + logger::redact(QString::fromLatin1(request._formBody())));
    }

    // The client: one of its own for a per-call time-out, else the shared one.
    const bool ownClient = timeOutInSec.has_value() && *timeOutInSec > 0;
    // A time-out of 5 gives a client of its own and 5000 ms. Zero, a negative number or none falls
    // back to the shared client and the default.
    const int timeOutMs = (ownClient ? *timeOutInSec : kDefaultTimeOutInSec) * 1000;
    // Declared before the reply, so on leaving the reply is queued for deletion ahead of the
    // client that made it.
    std::unique_ptr<QNetworkAccessManager, DeleteLater> perCallClient;
    QNetworkAccessManager* client = nullptr;
    QString baseUrl;
    if (ownClient) {
        baseUrl = ServerHostConfig::getCurrentHost();
        perCallClient.reset(ProxyHttpOverrides::createHttpClient().release());
        client = perCallClient.get();
    } else {
        client = SharedHttpClient::client();
        baseUrl = SharedHttpClient::baseUrl();
    }
    const ApiRetryInterceptor interceptor;

    // Relative resolution replaces whatever follows the last slash of the base, so a base with a
    // path needs a trailing slash to keep its last segment.
    QNetworkRequest httpRequest(QUrl(baseUrl).resolved(QUrl(request._path)));
    httpRequest.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // A redirect is a bad status like any other outside 200..299: following
    // it would carry the login token to wherever it points.
    httpRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& entry : request._buildHeader(zelto::clock::nowMs()))
        httpRequest.setRawHeader(entry.first.toUtf8(), entry.second.toUtf8());
    // Called after all headers are set, so the interceptor receives the finished request.
    interceptor.onRequest(httpRequest);
    logger::logd(QStringLiteral("POST request: url=") + request._path + QStringLiteral("  baseUrl=") +
                 HostPolicy::forLog(baseUrl));

    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    if (request.sentNotice) {
        auto* body = new NoticedBody(request._formBody(), request.sentNotice);
        reply.reset(client->post(httpRequest, body));
        // post() does not take ownership of the device, which must stay alive while the client
        // reads it. Making the reply its parent ties the two lifetimes together.
        body->setParent(reply.get());
    } else {
        reply.reset(client->post(httpRequest, request._formBody()));
    }
    // Becomes null once the reply is destroyed, which the delayed abort below checks.
    QPointer<QNetworkReply> watched = reply.get();

    // The connect time-out runs until the request is sent, the receive
    // time-out from then on, restarted whenever data arrives.
    bool timedOut = false;
    bool sent = false;
    RequestSentNotice* const notice = request.sentNotice.get();
    // May run more than once, as several signals can report the sending.
    const auto markSent = [&sent, notice] {
        sent = true;
        if (notice) notice->markDone();
    };
    auto* timer = new QTimer(reply.get());
    timer->setSingleShot(true);
    timer->setInterval(timeOutMs);
    QObject::connect(timer, &QTimer::timeout, reply.get(), [&timedOut, watched] {
        timedOut = true;
        // Aborted from the event loop, not from inside the timer's signal.
        QTimer::singleShot(0, watched, [watched] {
            if (watched) watched->abort();
        });
    });
    // Restarting here gives the server the full interval, however long connecting took.
    QObject::connect(reply.get(), &QNetworkReply::requestSent, timer, [timer, markSent] {
        markSent();
        timer->start();
    });
    // A second sign that the request is out: 40 of 100 bytes is ignored, 100 of 100 counts. Once
    // sent is set it no longer restarts the timer, so late progress reports cannot stretch the
    // wait.
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, timer, [timer, &sent, markSent](qint64 done, qint64 total) {
        if (done < total || sent) return;
        markSent();
        timer->start();
    });
    // Reply headers prove that the request went out, even if neither signal above was seen.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, timer, [markSent] { markSent(); });
    // The interval bounds the silence between pieces of data, not the whole download, so a slow
    // but steady reply is not cut off.
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, timer, [timer] { timer->start(); });
    QObject::connect(reply.get(), &QNetworkReply::finished, timer, &QTimer::stop);
    // Started by hand for the connect phase, which no signal announces.
    timer->start();

    // Resumes once the reply has finished, whether by success, error or the abort after a
    // time-out.
    co_await reply.get();
    // Sent or not, the request has nothing more to send.
    if (notice) notice->markDone();

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Zero stands for "no HTTP status", as when the connection was never made.
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    logger::logd(QStringLiteral("POST response: url=") + HostPolicy::forLog(reply->url().toString()) +
                 QStringLiteral(" statusCode=") + QString::number(status));

    try {
        // The order of these checks matters. An abort after a time-out also leaves an error on the
        // reply, and Qt reports many bad statuses as errors as well, so the more specific cause
        // has to be tested first.
        if (timedOut)
            throw RequestFailure{{FailureKind::Timeout,
                                  sent ? QStringLiteral("receiveTimeout") : QStringLiteral("connectionTimeout")}};
        if (statusAttribute.isValid() && (status < 200 || status > 299)) {
            interceptor.onError(*reply);
            throw RequestFailure{{FailureKind::BadResponse, QStringLiteral("HTTP status %1").arg(status)}};
        }
        if (reply->error() != QNetworkReply::NoError) {
            interceptor.onError(*reply);
            throw RequestFailure{{FailureKind::Other, reply->errorString()}};
        }
        interceptor.onResponse(*reply);
        // Inside the try block on purpose: a RequestFailure thrown while parsing takes the same
        // path as a transport failure.
        co_return request._parseAPIResponse(status, reply->readAll());
    } catch (const RequestFailure& failed) {
        onRequestError(request, failed.failure);
    }
    // Callers see such a failure as a default result, not as an exception.
    co_return APIResult();
}

// Checks the reply from the outside in: status, nesting, JSON form, then "ec". A success code
// leads to the data and its parser, any other code to the error handler, the inner error or a
// toast. Throws RequestFailure for what cannot be read.
APIResult AbsRequest::_parseAPIResponse(int statusCode, const QByteArray& body) const {
    // Replies of the account module carry login tokens, and the upload
    // token reply an object-storage token: their bodies are never logged.
    const bool quiet = _ctrl == QLatin1String("account") ||
                       (_ctrl == QLatin1String("common") && _act == QLatin1String("uploadtoken"));
    if (logger::enabled())
        logger::logd(QStringLiteral("_parseAPIResponse:time=") + QString::number(zelto::clock::nowMs()) +
                     QStringLiteral(" statusCode=") + QString::number(statusCode) + QStringLiteral(" body=") +
                     (quiet ? QStringLiteral("(not logged)") : QString::fromUtf8(body)));

    // _send() has already turned away received statuses outside 200..299, so from there this
    // catches status 0, a reply that finished without an HTTP status.
    if (statusCode < 200 || statusCode > 400) {
        functions::toast(QStringLiteral("Wrong request code:") + QString::number(statusCode));
        throw RequestFailure{{FailureKind::Other, QStringLiteral("Wrong Request")}};
    }

    // A reply nested past the bound would exhaust the stack when its data is
    // copied or read: refuse it before it is built.
    const std::string_view text(body.constData(), std::size_t(body.size()));
    if (json_utils::nestsDeeperThan(text))
        throw RequestFailure{{FailureKind::Unreadable,
                              QStringLiteral("the reply is nested deeper than %1 levels").arg(json_utils::kMaxNesting)}};
    // A parser with a reader of its own takes "data" as the text is read;
    // the others read it from the tree of the whole reply.
    const std::unique_ptr<ReplyDataReader> dataReader = parser ? parser->streamReader() : nullptr;
    // Either the envelope or the tree is filled, never both; the code below tests the envelope to
    // know which one to ask.
    std::optional<ReplyEnvelopeReader> envelope;
    nlohmann::ordered_json reply;
    try {
        if (dataReader)
            envelope.emplace(text, *dataReader);
        else
            reply = nlohmann::ordered_json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        // Never the library's text: it quotes the reply, tokens included.
        throw RequestFailure{{FailureKind::Unreadable, QStringLiteral("the reply is ") + json_utils::describeError(e)}};
    }
    if (envelope ? !envelope->isObject() : !reply.is_object())
        throw RequestFailure{{FailureKind::Unreadable, QStringLiteral("the reply is not a JSON object")}};
    // Hides which of the two forms holds the reply; null means the member is absent. With an
    // envelope, every key other than "ec" answers with "em", so a further key needs a case of its
    // own.
    const auto memberOf = [&](const char* key) -> const nlohmann::ordered_json* {
        if (envelope) {
            const std::optional<nlohmann::ordered_json>& value = key == std::string_view("ec") ? envelope->ec() : envelope->em();
            return value ? &*value : nullptr;
        }
        const auto it = reply.find(key);
        return it == reply.end() ? nullptr : &*it;
    };
    const nlohmann::ordered_json* const ecMember = memberOf("ec");
    const std::optional<int> ecValue = ecMember ? resultCodeOf(*ecMember) : std::nullopt;
    if (!ecValue)
        throw RequestFailure{{FailureKind::Unreadable, QStringLiteral("the reply has no integer \"ec\" in the int range")}};
    const int ec = *ecValue;
    std::optional<QString> em;
    // An "em" that is not a text is treated as absent and does not spoil the reply.
    if (const nlohmann::ordered_json* emMember = memberOf("em"); emMember && emMember->is_string())
        em = QString::fromStdString(emMember->get<std::string>());

    APIResult result;
    result.ec = ec;
    result.em = em;

    if (ec == APIResult::kSuccess) {
        if (em.has_value() && !em->isEmpty() && !silent) functions::toast(*em);
        // Moved out of the reply, never copied: the data may be large.
        nlohmann::ordered_json data;
        // With an envelope the local data stays null for now, because the reader has already taken
        // in "data" as the text was read.
        if (!envelope) {
            const auto dataIt = reply.find("data");
            if (dataIt != reply.end()) data = std::move(*dataIt);
        }
        // False when the streamed reply had no "data"; the parser then gets a null value through
        // parseReply(), just as it does without a streaming reader.
        const bool readAsItCame = envelope && envelope->hasData();
        if (parser) {
            ParsedReply parsed;
            try {
                // A parser's exceptions become an error text. JSON exceptions are caught before
                // the general ones because they derive from std::exception, and their own text may
                // quote the reply.
                parsed = readAsItCame ? dataReader->finish() : parser->parseReply(data);
            } catch (const nlohmann::json::exception& e) {
                parsed.error = json_utils::describeError(e);
            } catch (const std::exception& e) {
                parsed.error = QString::fromUtf8(e.what());
            }
            if (!parsed.ok()) throw RequestFailure{{FailureKind::Unreadable, *parsed.error}};
            result.data = std::move(parsed.data);
        }
        // Taken only after finish(), and likewise the tree is moved into the result only after
        // parseReply() has read it. Null data leaves result.json unset.
        if (readAsItCame) data = dataReader->takeRest();
        if (!data.is_null()) result.json = std::move(data);
        return result;
    }

    // Error results carry an empty object as data, not null.
    result.data = nlohmann::ordered_json::object();
    // A handler that returns true has dealt with the error: the inner code is not examined, no
    // toast appears and the logout hook is not called. No answer counts as false.
    if (errorHandler && errorHandler(ec, em).value_or(false)) return result;

    // For this code "em" is itself a JSON text with "code" and "msg". If it does not parse, the
    // failure is thrown and the caller gets the default result instead of this code.
    if (ec == kInnerErrorCode && em.has_value()) {
        nlohmann::ordered_json inner;
        try {
            inner = json_utils::parseText(em->toStdString(), "em");
        } catch (const json_utils::JsonReadError& e) {
            throw RequestFailure{{FailureKind::Unreadable, QString::fromUtf8(e.what())}};
        }
        if (inner.is_object()) {
            const auto code = inner.find("code");
            // The code must be a JSON integer; the same digits as a text do not end the login.
            if (code != inner.end() && code->is_number_integer() && code->get<qint64>() == kLogoutInnerCode) {
                logger::logd(QStringLiteral("the server ended the login"));
                if (const auto& logout = accountHooks().logout) logout();
            }
            const auto msg = inner.find("msg");
            if (msg != inner.end() && msg->is_string()) {
                const QString text = QString::fromStdString(msg->get<std::string>());
                // Shown even for a silent request, and result.em keeps the raw JSON text, not this
                // message.
                if (!text.isEmpty()) functions::toast(text);
            }
        }
        return result;
    }

    const QString shown = em.has_value() && !em->isEmpty() ? *em : S::current().network_error_retry();
    if (!silent) functions::toast(shown);
    // The caller gets the text meant for the user, the fallback included, even when silent kept
    // the toast from appearing.
    result.em = shown;
    return result;
}
