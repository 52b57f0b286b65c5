/*
 * Sorts a link by its scheme and runs what it names. openGoto hands "ztgoto" links to _goto as a
 * parsed URL, sends http and https links to the browser, and passes other text to _goto as a bare
 * action name. _goto then tries the name against a chain of known actions, and its result tells
 * the caller whether the link was taken care of.
 */
#include "ui/goto/goto_handler.h"

#include <QUrlQuery>

#include "core/functions/functions.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/webview/web_view_page.h"
#include "utils/client_settings.h"
#include "utils/logger.h"

namespace {

bool isWebScheme(const QString& scheme) {
    const QString lower = scheme.toLower();
    return lower == QLatin1String("http") || lower == QLatin1String("https");
}

// No value for a bare action (no URL) or a missing item, but an empty string for an item that is
// present and empty, as in "?url=", so callers test for both. Decoding turns "a%26b" into "a&b".
std::optional<QString> gotoQueryValue(const std::optional<QUrl>& uri, const QString& name) {
    if (!uri) return std::nullopt;
    const QUrlQuery query(*uri);
    if (!query.hasQueryItem(name)) return std::nullopt;
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

}  // namespace

const QString GotoHandler::kScheme = QStringLiteral("ztgoto");

bool GotoHandler::openGoto(QWidget* context, const std::optional<QString>& link) {
    if (!link) return false;
    // An empty string is already invalid here, while a bare name such as "open_budget" parses as a
    // relative URL with an empty scheme and falls through to the last return.
    const QUrl uri(*link);
    if (!uri.isValid()) {
        logger::loge(QStringLiteral("GotoHandler: not a valid link"));
        return false;
    }
    if (uri.scheme().compare(kScheme, Qt::CaseInsensitive) == 0) return _goto(context, uri);
    if (isWebScheme(uri.scheme())) {
        functions::openUrl(*link, false);
        return true;
    }
    return _goto(context, std::nullopt, *link);
}

QString GotoHandler::actionOf(const QUrl& uri) { return uri.path(QUrl::FullyDecoded).remove(QLatin1Char('/')); }

// When `uri` is given, `plainPath` is ignored. Action names are compared case-sensitively, unlike
// the scheme.
bool GotoHandler::_goto(QWidget* context, const std::optional<QUrl>& uri, const QString& plainPath) {
    const QString action = uri ? actionOf(*uri) : plainPath;
    if (action == QLatin1String("open_appstore")) {
        functions::openUrl(ClientSettings::current().docsSiteBaseUrl + QStringLiteral("/change-log/change_log_pc.html"), false);
        return true;
    }
    // The comma runs the call for its effect and then returns true, so true means the action was
    // recognised, not that a page is known to have opened.
    if (action == QLatin1String("open_budget")) return app_pages::openBudget(context), true;
    if (action == QLatin1String("open_import")) return app_pages::openImport(context), true;
    if (action == QLatin1String("open_export")) return app_pages::openExport(context), true;
    if (action == QLatin1String("open_lab")) return app_pages::openLab(context), true;
    if (action == QLatin1String("open_clear")) return app_pages::openClearBook(context), true;
    if (action == QLatin1String("open_setting")) return app_pages::openSetting(context), true;
    if (action == QLatin1String("open_currency")) return app_pages::openCurrency(context), true;
    if (action == QLatin1String("open_book")) return app_pages::openBookList(context), true;
    if (action == QLatin1String("open_repeat")) return app_pages::openRepeat(context, 0), true;
    if (action == QLatin1String("open_calendar")) return app_pages::openCalendar(context, 0, 0), true;
    if (action == QLatin1String("webview")) {
        const std::optional<QString> url = gotoQueryValue(uri, QStringLiteral("url"));
        // A missing or empty address opens nothing, yet the action still counts as handled. The
        // bare name "webview" ends the same way, as it has no query to read.
        if (url && !url->isEmpty())
            gotoPage(context, new WebViewPage(ClientSettings::current().webSiteBaseUrl,
                                              gotoQueryValue(uri, QStringLiteral("title")), *url, true));
        return true;
    }
    if (action == QLatin1String("syswebview")) {
        const std::optional<QString> url = gotoQueryValue(uri, QStringLiteral("url"));
        if (url && !url->isEmpty()) functions::openUrl(*url, false);
        return true;
    }
    if (action == QLatin1String("open_txc")) return false;
    if (action == QLatin1String("appstore_score")) {
        // No store to rate in on the desktop: the download page stands in.
        functions::openUrl(ClientSettings::current().downloadPageUrl, false);
        return true;
    }
    const QString shown = uri ? uri->toString() : plainPath;
    functions::toast(S::current().goto_not_supported() + QLatin1Char(':') + shown);
    return false;
}

QString GotoHandler::buildGotoUrl(const QString& url, const QString& title) {
    // Encoding keeps a "&" or "=" inside a value from splitting the outer query: "a?b=1&c=2"
    // becomes "a%3Fb%3D1%26c%3D2". The result is plain ASCII, so fromLatin1 loses nothing.
    const auto encode = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    return kScheme + QStringLiteral("://") + ClientSettings::current().gotoLinkHost + QStringLiteral("/open_txc?url=") +
           encode(url) + QStringLiteral("&title=") + encode(title);
}
