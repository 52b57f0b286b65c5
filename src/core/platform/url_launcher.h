#pragma once

#include <QList>
#include <QUrl>

// Hands addresses to the system (the browser, the mail program).
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool canLaunch(const QUrl& url) const = 0;
    // Whether the system took the address.
    virtual bool launch(const QUrl& url) = 0;

    // The installed one, else the desktop's.
    static UrlLauncher& current();
    // Not owned; nullptr restores the desktop's.
    static void install(UrlLauncher* launcher);
};

// Records the addresses instead of opening them.
class FakeUrlLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) const override { return url.isValid() && !refuse; }
    bool launch(const QUrl& url) override {
        launched.append(url);
        return !refuse;
    }
    QList<QUrl> launched;
    bool refuse = false;
};
