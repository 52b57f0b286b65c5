/*
 * Helpers that keep no state of their own, apart from the id guard, which remembers the last
 * issued id for the whole process. Toasts are built as a request and given to the installed toast
 * sink, and copyToClipboard confirms through the same path. openUrl checks an address before the
 * platform launcher sees it; an empty address or a failed launch also goes to the crash sink,
 * while an address refused by its rules is only logged.
 */
#include "core/functions/functions.h"

#include "core/functions/clipboard.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QUrl>
#include <QUrlQuery>

#include "core/functions/crash_upload_sink.h"
#include "core/functions/unique_id_guard.h"
#include "core/platform/url_launcher.h"
#include "generated/l10n/s.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/package_utils.h"

namespace functions {

namespace {

// Record ids: the milliseconds followed by the six digits of 100000 + r.
UniqueIdGuard& idGuard() {
    // For millisecond 5 the ids run from 5100000 to 5199999; the offset keeps the last six digits
    // from starting with a zero.
    static UniqueIdGuard guard(1000000, 100000, 100000);
    return guard;
}

void showToast(ToastRequest request) {
    if (ToastSink* sink = ToastSink::current()) {
        sink->show(request);
        return;
    }
    logger::logd(QStringLiteral("toast: ") + request.text);
}

// Whether a mailto address asks the mail program to attach a file
// ("attach=", "attachment=", in any case or encoding).
bool mailAttachesFiles(const QUrl& url) {
    const QUrlQuery query(url);
    // Names are compared after decoding, so "%61ttach=" is caught just like "attach=".
    for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
        if (item.first.trimmed().startsWith(QLatin1String("attach"), Qt::CaseInsensitive)) return true;
    }
    return false;
}

}  // namespace

qint64 generateId() { return idGuard().next(zelto::clock::nowMs()); }

void resetIdsForTests() { idGuard().reset(); }

void toast(const QString& message, int durationInMillSec, std::optional<ToastGravity> gravity) {
    ToastRequest request;
    request.kind = ToastRequest::Kind::Message;
    request.text = message;
    request.durationMs = durationInMillSec;
    request.gravity = gravity;
    // The colour is ARGB: alpha 0xDD is 221 of 255, about 87%. fromRgba keeps that alpha, which
    // the plain QColor constructor from a QRgb would ignore.
    request.background = QColor::fromRgba(0xDD000000);
    request.cornerRadius = 12;
    request.padding = 12;
    showToast(std::move(request));
}

void toastError(const QString& message) {
    // Gravity and padding stay unset here, so the toast layer applies its own defaults.
    ToastRequest request;
    request.kind = ToastRequest::Kind::Error;
    request.text = message;
    request.durationMs = 2000;
    request.background = QColor::fromRgba(0xFFF44336);
    request.cornerRadius = 16;
    showToast(std::move(request));
}

QString md5_encode(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Two missing texts do not count as equal, unlike with the optional's own comparison.
bool strEquals(const std::optional<QString>& a, const std::optional<QString>& b) { return a && b && *a == *b; }

bool openUrl(const QString& address, bool beautyUrl) {
    if (address.trimmed().isEmpty()) {
        const QString text = QStringLiteral("openUrl failed: url=") + address + QStringLiteral(" ex=no address");
        logger::loge(text);
        CrashUploadSink::upload(text);
        return false;
    }
    // The client parameters are added before the checks, so what is checked is exactly the address
    // that gets launched.
    const QString target = beautyUrl ? PackageUtils::beautyWebUrl(address) : address;
    // Strict mode makes a malformed address invalid instead of having Qt repair it into something
    // else.
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool allowed = scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                         scheme == QLatin1String("mailto");
    // A mailto address has no host part, so only web addresses must name one.
    if (!url.isValid() || !allowed || (scheme != QLatin1String("mailto") && url.host().isEmpty())) {
        // Only web and mail addresses are handed to the system: a file or
        // program address from a notice or a link must never be launched.
        logger::loge(QStringLiteral("openUrl: cannot open url=") + target);
        return false;
    }
    if (!url.userInfo().isEmpty()) {
        // "https://bank@evil.example" goes to evil.example, not to the bank.
        logger::loge(QStringLiteral("openUrl: refused an address with user information, host=") + url.host());
        return false;
    }
    if (scheme == QLatin1String("mailto") && mailAttachesFiles(url)) {
        logger::loge(QStringLiteral("openUrl: refused a mail address that attaches files"));
        return false;
    }
    logger::logd(QStringLiteral("openUrl=") + target);
    UrlLauncher& launcher = UrlLauncher::current();
    // launch is tried only after canLaunch agrees; a refusal by either one ends in the report
    // below.
    if (launcher.canLaunch(url) && launcher.launch(url)) return true;
    // The report leaves the query out: it may carry a user's values.
    const QString text = QStringLiteral("openUrl failed: url=") +
                         url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString() +
                         QStringLiteral(" ex=the launcher refused it");
    logger::loge(text);
    CrashUploadSink::upload(text);
    return false;
}

QString getCategoryFirstChar(const QString& text) {
    if (text.isEmpty()) return QStringLiteral("-");
    // A character outside the basic plane takes two QChars, so both halves are kept: an emoji
    // followed by "x" has size 3 and gives the first 2. An unpaired surrogate falls through to the
    // single-unit case.
    if (text.size() >= 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate()) return text.left(2);
    return text.left(1);
}

void copyToClipboard(const std::optional<QString>& text, const std::optional<QString>& toastMsg) {
    if (!text || text->isEmpty()) return;
    Clipboard::current().setText(*text);
    toast(toastMsg.value_or(S::current().common_copied()));
}

QString getFileName(const QString& filePath) {
    // "a/b.png" has its last slash at 1 and gives "b.png"; a path ending in "/" gives an empty
    // name.
    const qsizetype slash = filePath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? filePath : filePath.mid(slash + 1);
}

QString _generateUploadFileKey(const std::optional<QString>& prefix) {
    unsigned char bytes[16];
    zelto::random::fillSecure(bytes, sizeof bytes);
    // The two masks overwrite only the fixed UUID bits and leave the rest random: 0xAB in byte 6
    // becomes 0x4B, and 0xFF in byte 8 becomes 0xBF.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4
    bytes[8] = (bytes[8] & 0x3F) | 0x80;  // RFC 4122 variant
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex();
    return prefix.value_or(QString()) + QString::fromLatin1(hex);
}

bool textIsEmpty(const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); }

}  // namespace functions
