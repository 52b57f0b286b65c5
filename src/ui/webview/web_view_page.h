#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QStackedLayout;
class SimplePageBar;
class WebController;

// The generic in-app web page: a bar with back, the title and close, and the
// page's address in an embedded browser (or, without a web engine, the panel
// that says web pages are not supported here).
class BaseWebViewPage : public QWidget {
    Q_OBJECT
public:
    // `baseUrl`: the web site's base address; `url`: the address to show.
    BaseWebViewPage(QString baseUrl, std::optional<QString> title, QString url, bool flag, QWidget* parent = nullptr);
    ~BaseWebViewPage() override;

    QString url() const { return _url; }
    std::optional<QString> title() const { return _title; }
    QString baseUrl() const { return _baseUrl; }
    bool flag() const { return _flag; }

    // The text the title shows: the loaded page's title, else the given one,
    // else nothing.
    QString titleText() const;
    QString refreshTitle() const { return _refreshTitle; }
    WebController* controller() const;
    SimplePageBar* bar() const { return _bar; }
    // The body: empty until prepared, then the browser or the panel.
    QWidget* body() const;

    // Back: the browser's history first, else the page closes.
    void _onBack();

protected:
    // Prepares the web view, once, at the page's start.
    virtual void initWebView();
    virtual void buildWebViewDelegate(WebController* controller);
    // The browser for the page's address.
    virtual QWidget* buildWebView();
    void showEvent(QShowEvent* event) override;

private:
    void _setRefreshTitle(const QString& title);

    QString _baseUrl;
    std::optional<QString> _title;
    QString _url;
    bool _flag;
    bool _initWebViewFuture = false;
    QString _refreshTitle;
    SimplePageBar* _bar;
    QStackedLayout* _body;
    QPointer<WebController> _controller;
    QPointer<QWidget> _built;
};

// The page the "webview" goto links open.
class WebViewPage : public BaseWebViewPage {
    Q_OBJECT
public:
    using BaseWebViewPage::BaseWebViewPage;

    // The user agent addition fetched at the start.
    QString userAgent() const { return _userAgent; }

protected:
    void initWebView() override;

private:
    QString _userAgent;
};
