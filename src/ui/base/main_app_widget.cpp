/*
 * Keeps a home page and lays a lock page over it whenever LocalAuthKit asks for an unlock.
 * initState starts everything: the shortcut channel, the lifecycle listener, the first build and
 * the delayed database check. The lock hangs on _lastAuthTime, which _onAuthFinished and the
 * listener's inactive callback write and build reads, so the time has to be set before build is
 * called. Account changes, resumes and unlock results all end in build, which compares the wanted
 * state with the shown one. dispose ends the view, and build does nothing after it.
 */
#include "ui/base/main_app_widget.h"

#include <QResizeEvent>

#include "account/account_manager.h"
#include "book/book_list_presenter_impl.h"
#include "core/auth/local_auth_kit.h"
#include "core/auth/page_lifecycle_listener.h"
#include "core/database/sqlite_malformed_checker.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/kv/kv.h"
#include "core/platform/delays.h"
#include "core/platform/native_method_channel.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigator.h"
#include "utils/clock.h"
#include "utils/crash/catcher.h"
#include "utils/logger.h"
#include "utils/platform_utils.h"

const QString MainAppWidget::kQuickOpenKey = QStringLiteral("isQuickOpen");

MainAppWidget::MainAppWidget(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("MainAppWidget")); }

// dispose may already have run; its flag makes this second call do nothing.
MainAppWidget::~MainAppWidget() { dispose(); }

// An account change sets LocalAuthKit up again before build, because build asks it whether a lock
// is set and due. In the other order the gate would be decided from the state before the change.
std::optional<BaseState::EventMap> MainAppWidget::initEventBus() {
    EventMap map;
    map.emplace_back(EventNames::accountChange, handler([this](const QVariant&) {
                         logger::logd(QStringLiteral("MainApp: account.change"));
                         LocalAuthKit::init();
                         build();
                     }));
    // Books and members change on the server only: a member who joined or
    // was removed, a book deleted elsewhere reach the pages after a sync.
    map.emplace_back(EventNames::billOnSyncSuccess, handler([](const QVariant&) {
                         // The inner lambda captures nothing, so the coroutine refers to neither
                         // the lambda nor this view once it suspends.
                         Catcher::guard([]() -> QCoro::Task<> { co_await BookListPresenterImpl::refreshAfterSync(); }());
                     }));
    return map;
}

void MainAppWidget::initState() {
    BaseState::initState();
    _initNativeMethodChannel();
    LocalAuthKit::init();
    // With no lock set there will be no unlock to wait for, so quick open is looked at here. With
    // one set, _onAuthFinished does it after a successful unlock, so the entry page does not open
    // under the lock page.
    if (LocalAuthKit::isNotSet()) _loadQuickOpen();
    _pageLifecycleListener = std::make_unique<PageLifecycleListener>(
        [this](qint64 msSinceInactive) {
            logger::logd(QStringLiteral("MainApp: resumed, %1 ms since the last unlock or inactivity")
                             .arg(_lastAuthTime == -1 ? msSinceInactive : zelto::clock::nowMs() - _lastAuthTime));
            // build is called only when an unlock is due; a short absence leaves the view alone.
            if (LocalAuthKit::needAuth(_lastAuthTime)) build();
        },
        [this] {
            // While the lock page covers the view the time stays, so the lock
            // stays until an unlock succeeds.
            if (!isLocked()) _lastAuthTime = zelto::clock::nowMs();
            logger::logd(QStringLiteral("MainApp: inactive"));
        });
    _pageLifecycleListener->addObserver();
    build();
    // The first frame is drawn before the check's wait begins.
    Delays::current().after(0, this, [this] { _checkDB(); });
}

// Safe to call repeatedly. The home page is made on the first call and reused later.
void MainAppWidget::build() {
    if (_disposed) return;
    if (!_home) {
        _home = app_pages::makeHomePage();
        _home->setParent(this);
        _home->setGeometry(rect());
        _home->show();
    }
    // Of the four combinations only two act: lock due and no page shown lays one, no lock due and
    // a page shown takes it away. The other two leave things as they are, so repeated calls do not
    // stack lock pages.
    const bool lock = !LocalAuthKit::isNotSet() && LocalAuthKit::needAuth(_lastAuthTime);
    if (lock && !isLocked()) _layLockPage();
    else if (!lock && isLocked()) _takeLockPageAway();
}

void MainAppWidget::_layLockPage() {
    // Under a navigator the page is not a child of this view and may outlive it, so its callback
    // holds a guarded pointer rather than this.
    QPointer<MainAppWidget> self(this);
    QWidget* page = app_pages::makeLocalAuthPage([self](bool success) {
        if (self) self->_onAuthFinished(success);
    });
    _lockPage = page;
    // Over every page and dialog of the window, so none of them can be
    // reached while locked.
    if (Navigator* nav = Navigator::of(this)) {
        // Index 0 puts the page beneath the other top layers. With the window's toast layer
        // already there the list becomes lock page, toasts; raising in that order leaves the
        // toasts readable above the lock.
        nav->addTopLayer(page, 0);
        // Covering alone would leave keyboard focus and the back keys working underneath. This
        // disables the pages and routes and makes Navigator::back refuse.
        nav->setUnderlayEnabled(false);
    } else {
        page->setParent(this);
        page->setGeometry(rect());
        page->show();
        page->raise();
        if (_home) _home->setEnabled(false);
    }
    page->setFocus();
}

void MainAppWidget::_takeLockPageAway() {
    // The member is cleared first, so isLocked() is false from here on although the page itself
    // lives until its deferred deletion.
    QWidget* page = _lockPage;
    _lockPage.clear();
    if (Navigator* nav = Navigator::of(this)) nav->setUnderlayEnabled(true);
    if (_home) _home->setEnabled(true);
    if (page) {
        // The page may be the caller (its own result); it goes once that ends.
        page->hide();
        page->deleteLater();
    }
}

void MainAppWidget::dispose() {
    if (_disposed) return;
    // Set before the rest, so a build called during the teardown returns at once instead of laying
    // a new page.
    _disposed = true;
    if (_pageLifecycleListener) _pageLifecycleListener->removeObserver();
    BaseState::dispose();
    // The window may be going down around the view: the lock page leaves
    // with the events, and the navigator is not asked for anything.
    if (_lockPage) _lockPage->deleteLater();
}

void MainAppWidget::_onAuthFinished(bool success) {
    // A failed try puts back -1, the value the field starts with, so an earlier unlock time no
    // longer counts. It must be stored before build, which decides from it whether the lock page
    // goes.
    _lastAuthTime = success ? zelto::clock::nowMs() : -1;
    build();
    if (success) _loadQuickOpen();
}

void MainAppWidget::_loadQuickOpen() {
    if (!KV::getUserBool(kQuickOpenKey)) return;
    Delays::current().after(kQuickOpenDelayMs, this, [this] { app_pages::openSubmitBill(this); });
}

void MainAppWidget::_initNativeMethodChannel() {
    QPointer<MainAppWidget> self(this);
    const bool installed = NativeMethodChannel::init([self](const QString&, const QString& action) {
        if (self) self->_onShortcut(action);
    });
    if (!installed) logger::loge(QStringLiteral("MainApp: the shortcut channel could not be installed"));
}

void MainAppWidget::_onShortcut(const QString& action) {
    logger::logd(QStringLiteral("MainApp: shortcut ") + action);
    // The window is brought forward for whatever action arrives, even one that matches none of the
    // branches below.
    if (QWidget* top = window(); top && top->isWindow()) {
        if (top->isMinimized()) top->showNormal();
        top->raise();
        top->activateWindow();
    }
    if (action == NativeMethodChannel::kActionAddSpend) {
        app_pages::openSubmitBill(this);
    } else if (action == NativeMethodChannel::kActionAddIncome) {
        app_pages::openSubmitBill(this, 1);
    } else if (action == NativeMethodChannel::kActionStatics) {
        if (accountManager().checkLogin()) app_pages::openBillStat(this);
    }
}

// Two waits follow each other: the zero delay in initState, then kCheckDbDelayMs here, so the
// check does not hold up the first frame.
void MainAppWidget::_checkDB() {
    Delays::current().after(kCheckDbDelayMs, this, [this] {
        if (!SqliteMalformedChecker::checkDBMalformed()) {
            logger::logd(QStringLiteral("MainApp: the database file is sound"));
            return;
        }
        // Syncing is interrupted before the dialog appears, not when the person confirms, as the
        // dialog may stand open for long.
        DataSyncerV2::instance().interrupt();
        _showRepairDialog();
    });
}

// Without a cancel button or a dismissible barrier, the dialog is answered by confirming. A failed
// repair shows a toast and calls this method again, so the offer returns until a repair succeeds
// or the view is gone.
void MainAppWidget::_showRepairDialog() {
    platform_utils::DialogReactOptions options;
    options.title = S::current().sqlite_file_malformed();
    options.message = S::current().sqlite_file_malformed_message() + QStringLiteral("\n\n") +
                      S::current().sqlite_file_malformed_kept();
    options.confirmText = S::current().sqlite_file_malformed_fix();
    options.withCancel = false;
    options.barrierDismissible = false;
    options.themeColor = base::theme().colorScheme.error;
    QPointer<MainAppWidget> self(this);
    options.confirmCallback = [self] {
        if (SqliteMalformedChecker::repairDBMalformed()) return;
        // The file could not be put aside: nothing was lost; offer it again.
        functions::toastError(S::current().sqlite_file_malformed());
        if (self) self->_showRepairDialog();
    };
    static_cast<void>(platform_utils::showDialogReact(std::move(options)));
}

// The view has no layout, so the home page is sized by hand. The lock page is sized here only in
// the form without a navigator; otherwise the navigator sizes it with its top layers.
void MainAppWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_home) _home->setGeometry(rect());
    if (_lockPage && _lockPage->parentWidget() == this) _lockPage->setGeometry(rect());
}
