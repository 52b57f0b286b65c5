#pragma once

#include <QWidget>

class QLabel;
class WebController;

// The panel an embedded page shows when this system has no web engine: the
// title in bold, then where the engine can be downloaded, with the link.
class WebViewDisabledPanel : public QWidget {
    Q_OBJECT
public:
    explicit WebViewDisabledPanel(QWidget* parent = nullptr);

    // The download page for the interface language.
    static QString downloadUrl();
    QLabel* titleLabel() const { return _title; }
    QLabel* textLabel() const { return _text; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QLabel* _title;
    QLabel* _text;
};

// A small busy indicator.
QWidget* makeWebBusyIndicator(QWidget* parent);

// Puts the rules of every embedded page on a browser: only web addresses
// load; internal links inside the page go to the goto router of `context`;
// the user agent carries the client parameters and web login for the
// application's own pages only.
void applyWebRules(WebController* controller, QWidget* context);
