/*
 * Supplies the parts that embedded pages share: the panel shown when there is no browser, a busy
 * bar, and the rules put on a controller. The panel creates its labels once and refills them
 * through retranslate(), at construction and after a language or palette change. applyWebRules()
 * installs two callbacks, one judging navigations and one giving the user agent addition.
 */
#include "ui/webview/web_page_parts.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/goto/goto_handler.h"
#include "ui/webview/web_engine.h"
#include "utils/client_settings.h"
#include "utils/device_utils.h"
#include "utils/logger.h"

WebViewDisabledPanel::WebViewDisabledPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WebViewDisabledPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 0, 32, 0);
    column->setSpacing(12);
    column->addStretch(1);
    _title = new QLabel(this);
    _title->setAlignment(Qt::AlignCenter);
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    column->addWidget(_title);
    _text = new QLabel(this);
    _text->setWordWrap(true);
    _text->setAlignment(Qt::AlignCenter);
    _text->setTextFormat(Qt::RichText);
    _text->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With external opening off, the label emits linkActivated instead of trying to open the href,
    // which is just the placeholder "download". The handler works out the real address at the
    // click, so it matches the language of that moment.
    _text->setOpenExternalLinks(false);
    connect(_text, &QLabel::linkActivated, this, [](const QString&) { functions::openUrl(downloadUrl(), false); });
    column->addWidget(_text);
    column->addStretch(1);
    retranslate();
}

QString WebViewDisabledPanel::downloadUrl() {
    const QString path = DeviceUtils::languageIsChinese() ? QStringLiteral("/zh-cn/microsoft-edge/webview2")
                                                          : QStringLiteral("/en-us/microsoft-edge/webview2");
    // The path starts with a slash, so a configured host that ended in one would give a double
    // slash.
    return ClientSettings::current().webViewDownloadHost + path;
}

void WebViewDisabledPanel::retranslate() {
    const S& s = S::current();
    _title->setText(s.windows_webview_disabled());
    // The colour is written into the HTML itself, so a new palette reaches the link only by
    // building the text again.
    const QString link = base::theme().colorScheme.secondary.name();
    // The translated parts are escaped before the tags are joined on. In the link, spaces become
    // "&nbsp;" after escaping, so that it does not wrap; the other way round, the entity's own
    // ampersand would be escaped and show as text.
    _text->setText(s.windows_webview_disabled_download_prefix().toHtmlEscaped() +
                   QStringLiteral("<a href=\"download\" style=\"color:%1; font-weight:bold; text-decoration:underline;\">")
                       .arg(link) +
                   s.windows_webview_disabled_download_link().toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;")) +
                   QStringLiteral("</a>") + s.windows_webview_disabled_download_suffix().toHtmlEscaped());
}

void WebViewDisabledPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) retranslate();
}

QWidget* makeWebBusyIndicator(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    // An empty range makes QProgressBar show a moving busy bar rather than a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(40, 6);
    return bar;
}

void applyWebRules(WebController* controller, QWidget* context) {
    // The controller stores the filter, which may run after the page is gone; the guarded pointer
    // then skips the router, and the link is still refused.
    QPointer<QWidget> page(context);
    controller->setNavigationFilter([page](const QUrl& url) {
        if (url.scheme().compare(GotoHandler::kScheme, Qt::CaseInsensitive) == 0) {
            if (page) GotoHandler::openGoto(page, url.toString());
            // False in either case: the router deals with this address, and the browser must not
            // load it too.
            return false;
        }
        if (web_rules::isNavigable(url)) return true;
        logger::loge(QStringLiteral("Web page: refused to open an address of scheme ") + url.scheme());
        return false;
    });
    controller->setUserAgentFor([](const QUrl& url) { return web_rules::userAgentFor(url); });
}
