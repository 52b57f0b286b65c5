#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/eventbus/base_state.h"

class PageLifecycleListener;

// The one view under the application: the home page, with the app lock's
// page laid over the whole window whenever the lock asks for the code. The
// home page is made once and kept for the life of the view; locking and
// unlocking only lay the lock page over it or take it away.
//
// It also opens the bill entry page at start when the user chose quick
// open, answers the desktop's shortcut actions, and checks the database file
// for damage shortly after start, offering its repair.
class MainAppWidget : public QWidget, public BaseState {
    Q_OBJECT
public:
    static constexpr int kQuickOpenDelayMs = 250;
    static constexpr int kCheckDbDelayMs = 1500;
    static const QString kQuickOpenKey;  // "isQuickOpen"

    explicit MainAppWidget(QWidget* parent = nullptr);
    ~MainAppWidget() override;

    std::optional<EventMap> initEventBus() override;
    // The view's start; call once it sits in the window's navigator.
    void initState();
    // Decides the lock gate anew and shows the home page, with the lock
    // page over it when the lock asks for the code.
    void build();
    // The view's end; later calls do nothing.
    void dispose();

    bool isLocked() const { return !_lockPage.isNull(); }
    QWidget* homePage() const { return _home; }
    QWidget* lockPage() const { return _lockPage; }
    qint64 lastAuthTime() const { return _lastAuthTime; }
    PageLifecycleListener* pageLifecycleListener() const { return _pageLifecycleListener.get(); }

    // The lock page's result.
    void _onAuthFinished(bool success);
    void _loadQuickOpen();
    void _initNativeMethodChannel();
    void _checkDB();
    // One shortcut action of the desktop.
    void _onShortcut(const QString& action);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _layLockPage();
    void _takeLockPageAway();
    void _showRepairDialog();

    QWidget* _home = nullptr;
    QPointer<QWidget> _lockPage;
    std::unique_ptr<PageLifecycleListener> _pageLifecycleListener;
    qint64 _lastAuthTime = -1;
    bool _disposed = false;
};
