/*
 * Shows one web address under a title bar and creates the browser only when the page is first
 * shown. showEvent() calls initWebView() and then buildWebView(), and the order matters: the first
 * makes the controller and sets its rules, the second loads the address, or falls back to the
 * disabled panel if there is no controller. Titles reported by the browser then flow into the bar.
 */
#include "ui/webview/web_view_page.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/simple_page_bar.h"
#include "ui/webview/web_engine.h"
#include "ui/webview/web_page_parts.h"
#include "utils/logger.h"

BaseWebViewPage::BaseWebViewPage(QString baseUrl, std::optional<QString> title, QString url, bool flag, QWidget* parent)
    : QWidget(parent), _baseUrl(std::move(baseUrl)), _title(std::move(title)), _url(std::move(url)), _flag(flag) {
    setObjectName(QStringLiteral("WebViewPage"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new SimplePageBar(this);
    _bar->setLeading(QStringLiteral("←"), QStringLiteral("Back"), [this] { _onBack(); });
    _bar->addAction(SimplePageBar::barButton(QStringLiteral("×"), QStringLiteral("Close"), [this] { popRoute(this); }));
    _bar->titleLabel()->setAccessibleName(_title && !_title->isEmpty() ? *_title : S::current().app_name());
    _bar->setTitle(titleText());
    column->addWidget(_bar);
    auto* host = new QWidget(this);
    _body = new QStackedLayout(host);
    _body->addWidget(new QWidget(host));  // empty until prepared
    column->addWidget(host, 1);
}

BaseWebViewPage::~BaseWebViewPage() = default;

// A title reported by the browser wins over the given one. With "Help" given, a report of "FAQ"
// shows "FAQ", and a later empty report brings "Help" back.
QString BaseWebViewPage::titleText() const {
    if (!_refreshTitle.isEmpty()) return _refreshTitle;
    return _title.value_or(QString());
}

QWidget* BaseWebViewPage::body() const { return _body->currentWidget(); }

void BaseWebViewPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again whenever the page reappears; the flag, set before the work starts,
    // keeps it to one browser and one load. A failed attempt is not repeated either, so the panel
    // stays.
    if (_initWebViewFuture) return;
    _initWebViewFuture = true;
    initWebView();
    QWidget* view = buildWebView();
    _built = view;
    _body->addWidget(view);
    // Needed because a stacked layout keeps its current widget when another is added, here the
    // empty placeholder.
    _body->setCurrentWidget(view);
}

void BaseWebViewPage::initWebView() {
    WebEngine::Failure failure;
    WebController* controller = WebEngine::current().createController(this, &failure);
    if (!controller) {
        logger::loge(QStringLiteral("Web page: no browser (%1)").arg(failure.message));
        // `_controller` stays unset, which is what buildWebView() tests to choose the panel.
        return;
    }
    _controller = controller;
    buildWebViewDelegate(controller);
}

// Runs before buildWebView() calls load(), so the filter, the user agent and the title connection
// are in place for the first address.
void BaseWebViewPage::buildWebViewDelegate(WebController* controller) {
    applyWebRules(controller, this);
    connect(controller, &WebController::titleChanged, this, &BaseWebViewPage::_setRefreshTitle);
}

QWidget* BaseWebViewPage::buildWebView() {
    if (!_controller) return new WebViewDisabledPanel(this);
    _controller->load(QUrl(web_rules::pageAddress(_url)));
    return _controller->view();
}

void BaseWebViewPage::_setRefreshTitle(const QString& title) {
    _refreshTitle = title;
    _bar->setTitle(titleText());
}

void BaseWebViewPage::_onBack() {
    // Steps back through the browser's history first; the page closes when that is used up or no
    // browser exists.
    if (_controller && _controller->canGoBack()) {
        _controller->goBack();
        return;
    }
    popRoute(this);
}

void WebViewPage::initWebView() {
    // Taken from the address as given, not from the pageAddress() form that is loaded, and set
    // even if creating the browser then fails.
    _userAgent = web_rules::userAgentFor(QUrl(url()));
    BaseWebViewPage::initWebView();
}

WebController* BaseWebViewPage::controller() const { return _controller; }
