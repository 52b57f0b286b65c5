/*
 * Builds the labs settings page and runs its actions. Rows are not updated in place: rebuild
 * clears the column and makes it again from the current route, frame rate switch, login and sync
 * state. A theme change, a sync change, a chosen route and the frame rate switch all lead there.
 * Callbacks hold the page through a QPointer, because they can run after it is gone.
 */
#include "ui/settings/labs_page.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/snyc/sync_state.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/account/location_widget.h"
#include "ui/base/app_pages.h"
#include "ui/base/fps_overlay.h"
#include "ui/base/overlay_route.h"
#include "ui/settings/proxy_settings_page.h"
#include "ui/settings/settings_page_support.h"
#include "ui/widget/option_item.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_simple_dialog.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/platform_utils.h"

namespace {

// Colours are read once here; the page's rebuild on a theme change replaces the label, so it needs
// no theme handler of its own.
QLabel* labsHint(const QString& text, QWidget* parent) {
    auto* hint = new QLabel(text, parent);
    hint->setWordWrap(true);
    hint->setContentsMargins(4, 6, 4, 0);
    base::styleLabel(hint, base::theme().bodySmall.size, 0, base::theme().textSubtitle);
    return hint;
}

// An empty value leaves the chevron alone. With a null parent, the box waits for the tile it is
// passed to.
QWidget* labsChevron(const QString& value, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    if (!value.isEmpty()) {
        auto* label = new QLabel(value, box);
        base::styleLabel(label, base::theme().bodySmall.size, 0, base::theme().textSubtitle);
        line->addWidget(label);
    }
    line->addWidget(new ArrowIndicatorRightWidget(true, std::nullopt, std::nullopt, box));
    return box;
}

}  // namespace

LabsPage::LabsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LabsPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QScrollArea* scroll = settings_page_support::buildRowScroll(this, QMargins(16, 16, 16, 16), 0, &_body, &_column);
    AppTheme::AppBarOptions bar;
    bar.centerTitle = true;
    outer->addWidget(AppTheme::buildAppBar(S::current().labs_title(), bar, this));
    outer->addWidget(scroll, 1);
    QPointer<LabsPage> self(this);
    // The rebuild waits for the next turn of the event loop, so that widgets are not replaced in
    // the middle of the provider's notification. Passing self as the timer's context drops the
    // call if the page dies first.
    _syncListener = syncStateProvider().addListener([self] {
        if (self) QTimer::singleShot(0, self, [self] { if (self) self->rebuild(); });
    });
    base::followTheme(this, [this] { rebuild(); });
    rebuild();
}

// The provider does not belong to the page, so without this the listener would stay registered
// after the page is gone.
LabsPage::~LabsPage() { syncStateProvider().removeListener(_syncListener); }

void LabsPage::rebuild() {
    settings_page_support::clearColumn(_column);
    const S& s = S::current();
    const ThemeData& theme = base::theme();
    QPointer<LabsPage> self(this);
    // The helper captures by reference and must not outlive this call. The tap handlers do outlive
    // it, which is why they capture self by value.
    const auto tile = [&](const QString& name, const QString& title, QWidget* trailing, std::function<void()> onTap) {
        ZTListTileOptions options;
        options.shape = base::buildOptionBg(8);
        options.color = theme.cardColor;
        options.onTap = std::move(onTap);
        auto* row = new ZTListTile(title, trailing, options, _body);
        row->setObjectName(name);
        row->setFocusPolicy(Qt::StrongFocus);
        // The gap goes before the tile, so a hint added after it stays close to the row it
        // explains.
        _column->addSpacing(12);
        _column->addWidget(row);
        return row;
    };
    auto* location = new LocationWidget(_body);
    location->setObjectName(QStringLiteral("LabsLocation"));
    _column->addWidget(location);
    _column->addWidget(labsHint(s.location_hint(), _body));
    // Without any route to choose from, both the row and its hint are left out.
    if (!LabsPresenterImpl::routes().isEmpty()) {
        tile(QStringLiteral("LabsRoute"), s.network_route_title(), labsChevron(LabsPresenterImpl::currentRouteName(), nullptr),
             [self] { if (self) self->_showNetworkHost(); });
        _column->addWidget(labsHint(s.network_route_hint(), _body));
    }
    tile(QStringLiteral("LabsProxy"), s.proxy_settings(), labsChevron(QString(), nullptr),
         [self] { if (self) ProxySettingsPage::show(self); });
    // The switch's new value is ignored, as _toggleFPS flips the stored state itself. The call is
    // deferred because it rebuilds the column, and with it the switch whose callback is still
    // running.
    auto* fps = new ExcludeSemanticsSwitch(_presenter.fpsEnabled(), [self](bool) {
        if (self) QTimer::singleShot(0, self, [self] { if (self) self->_toggleFPS(); });
    });
    tile(QStringLiteral("LabsFps"), s.show_fps(), fps, [self] { if (self) self->_toggleFPS(); });
    if (AccountManager::instance().isLogin()) {
        QWidget* trailing = nullptr;
        // While a sync runs, a text and a spinner replace the chevron; the sync listener rebuilds
        // the page when the state changes. The row can still be tapped, and askReset decides what
        // follows.
        if (syncStateProvider().state().isSyncing) {
            trailing = new QWidget;
            auto* line = new QHBoxLayout(trailing);
            line->setContentsMargins(0, 0, 0, 0);
            auto* text = new QLabel(s.sync_ing(), trailing);
            base::styleLabel(text, theme.bodySmall.size, 0, theme.textSubtitle);
            line->addWidget(text);
            line->addWidget(new ZTActivityIndicator(QColor(), 8, trailing));
        } else {
            trailing = labsChevron(QString(), nullptr);
        }
        tile(QStringLiteral("LabsResetSync"), s.sync_reset_title(), trailing,
             [self] { if (self) self->_showResetSyncDialog(); });
    }
    tile(QStringLiteral("LabsUnSync"), s.title_un_sync_bills(), labsChevron(QString(), nullptr),
         [self] { if (self) app_pages::openUnSyncBills(self); });
    tile(QStringLiteral("LabsLogs"), s.user_log_title(), labsChevron(QString(), nullptr),
         [self] { if (self) app_pages::openUserLog(self); });
    _column->addStretch(1);
}

ZTListTile* LabsPage::tileOf(const QString& name) const { return _body->findChild<ZTListTile*>(name); }

void LabsPage::_showNetworkHost() {
    const QList<Host> routes = LabsPresenterImpl::routes();
    const QString selected = ServerHostConfig::getSelectHost();
    // The option callbacks are made before the dialog exists, so they share a slot that is filled
    // once showSimpleDialog returns. The QPointer in it turns null when the dialog is destroyed.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    QPointer<LabsPage> self(this);
    QList<ZTSimpleDialogOption*> options;
    for (const Host& host : routes) {
        const QString url = host.url;
        options.append(new ZTSimpleDialogOption(host.name, [route, url, self] {
            // Closes the dialog, stores the choice and only then rebuilds, so that the route row
            // reads the new name.
            if (*route) (*route)->close();
            LabsPresenterImpl::selectRoute(url);
            if (self) self->rebuild();
        }, true, host.url == selected));
    }
    *route = showSimpleDialog(this, new ZTSimpleDialogTitle(S::current().network_route_title()), options);
}

void LabsPage::_toggleFPS() {
    const bool on = _presenter.toggleFPS();
    // The new switch reads its position from the presenter, so this must follow the toggle. The
    // overlay may not exist, hence the check below.
    rebuild();
    if (FpsOverlay* overlay = fpsOverlayKey()) overlay->setOverlayEnabled(on);
}

void LabsPage::_showResetSyncDialog() {
    // Any answer other than Confirm ends here without a dialog.
    if (LabsPresenterImpl::askReset() != LabsPresenterImpl::ResetAsk::Confirm) return;
    platform_utils::DialogReactOptions options;
    options.title = S::current().sync_reset_title();
    options.message = S::current().sync_reset_confirm_msg();
    options.themeColor = base::theme().colorScheme.error;
    // Captures nothing of the page, so it can run even if the page has closed in the meantime.
    options.confirmCallback = [] { static_cast<void>(LabsPresenterImpl::confirmReset()); };
    static_cast<void>(platform_utils::showDialogReact(std::move(options)));
}

// The colour is read at each paint, so the background needs only a repaint to follow the theme.
void LabsPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
