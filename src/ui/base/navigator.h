#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class OverlayRoute;
class QStackedLayout;

class QKeyEvent;

// A page that has a say before the back keys leave it.
class BackGuard {
public:
    virtual ~BackGuard() = default;
    // True when the page takes the request itself (it asks the user first,
    // for instance); false lets the navigator close it.
    virtual bool onBackRequested() = 0;
};

// The window's navigator: a stack of full pages, the first of them the home
// page, and above them the stack of modal routes (dialogs and sheets) and the
// layers that always stay on top (the toast layer). A page pushed while
// routes are open comes above them: they wait, hidden, until that page has
// left the stack, and routes opened meanwhile sit above the new page.
class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator of the window a widget sits in; nullptr when none.
    static Navigator* of(const QWidget* context);

    // Puts a page (taking ownership) in the first place, in place of the one
    // there (deleted); the first push when the stack is empty.
    void setHomePage(QWidget* page);

    // Pushes a page (taking ownership) and shows it.
    void push(QWidget* page);
    // Closes the top route when one is open, else the top page above the
    // first one. False when there was nothing to close.
    bool pop();
    // What the back keys do: closes the top route when it may be dismissed,
    // else leaves the top page above the first one (asking a page that
    // guards itself); nothing while the underlay is disabled. False when
    // nothing was closed or asked.
    bool back();
    // Escape and Alt+Left (and the Back key) are the back keys.
    static bool isBackKey(const QKeyEvent& event);
    int pageCount() const;
    QWidget* currentPage() const;
    QWidget* pageAt(int index) const;

    // Shows a route over everything (taking ownership).
    void openRoute(OverlayRoute* route);
    // The open routes above the current page, bottom first.
    QList<OverlayRoute*> routes() const;
    // Whether an open route waits under a page pushed after it.
    bool isCovered(const OverlayRoute* route) const;
    OverlayRoute* topRoute() const;

    // A widget kept above pages and routes, covering the navigator (taking
    // ownership); at `index` among the top layers (bottom first), else
    // above them all.
    void addTopLayer(QWidget* layer, int index = -1);

    // Whether the pages and routes below the top layers take input. A cover
    // that must keep them out of reach (the app lock) turns it off; routes
    // opened meanwhile follow.
    void setUnderlayEnabled(bool enabled);
    bool underlayEnabled() const { return _underlayEnabled; }

Q_SIGNALS:
    void pagesChanged();
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A back key that no control took.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void raiseTopLayers();
    // Shows again the routes whose covering page has left the stack.
    void uncoverRoutes();

    QWidget* _pageHost;
    QStackedLayout* _pages;
    QList<QPointer<OverlayRoute>> _routes;
    struct Covered {
        QPointer<OverlayRoute> route;
        QPointer<QWidget> page;
    };
    QList<Covered> _covered;
    QList<QPointer<QWidget>> _topLayers;
    bool _underlayEnabled = true;
};
