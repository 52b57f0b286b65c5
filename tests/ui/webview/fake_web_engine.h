#pragma once

// A web engine for the tests: its browser shows a label, records what it was
// told to load, and changes its address only when the test says so.
#include <QColor>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QUrl>

#include "ui/webview/web_engine.h"

class FakeWebController : public WebController {
public:
    explicit FakeWebController(QWidget* parent) : WebController(parent), _view(new QLabel(QStringLiteral("web"), parent)) {}
    QWidget* view() override { return _view; }
    void setBackgroundColor(const QColor& color) override { background = color; }
    void denyPopups() override { popupsDenied = true; }
    void load(const QUrl& url) override { loaded.append(url); }
    bool canGoBack() const override { return history; }
    void goBack() override { ++backs; }
    void openDevTools() override { ++devTools; }

    QLabel* _view;
    QColor background;
    bool popupsDenied = false;
    QList<QUrl> loaded;
    bool history = false;
    int backs = 0;
    int devTools = 0;
};

class FakeWebEngine : public WebEngine {
public:
    QString runtimeVersion() const override { return version; }
    WebController* createController(QWidget* parent, Failure* failure) override {
        if (fail) {
            *failure = {QStringLiteral("E42"), QStringLiteral("broken")};
            return nullptr;
        }
        last = new FakeWebController(parent);
        return last;
    }
    QString version = QStringLiteral("6.4.2");
    bool fail = false;
    QPointer<FakeWebController> last;
};
