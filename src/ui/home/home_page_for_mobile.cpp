/*
 * Builds the phone form of the home: an app bar, a stack with the bill list and the asset list, a
 * tab bar and a floating add button. _pageIndex ties them together, as _setCurrentPage() stores
 * it, switches the stack and then builds a new app bar from it. The asset switch decides between
 * the tab bar and the floating button, and _buildContent() applies it. Changes of switch, home
 * data, account and language each redo only the parts that depend on them.
 */
#include "ui/home/home_page_for_mobile.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/eventbus/event_names.h"
#include "home/home_data_provider.h"
#include "home/home_switch_providers.h"
#include "home/home_time_provider.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/assettype/choose_asset_type_sheet_widget.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/asset/preview/hide_asset_list_page.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/base/placeholder_page.h"
#include "ui/home/home_page_for_tablet.h"
#include "ui/home/home_parts.h"
#include "ui/home/home_watch.h"
#include "ui/home/leftside/mobile_left_side.h"
#include "ui/home/mainbilllist/main_bill_list_for_mobile.h"
#include "ui/home/tabbar/home_page_tab_bar.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/crash/catcher.h"

namespace {

// An eye with a stroke through it: the hidden assets.
QPixmap homeMobileEyeOff(const QColor& color) {
    // 48 by 48 real pixels at a ratio of 2, so the drawing below works in 24 by 24 units and stays
    // sharp on dense screens.
    QPixmap pixmap(QSize(24, 24) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
    QPainterPath eye;
    eye.moveTo(2.5, 12);
    // A quadratic curve reaches only halfway to its control point: with the ends at 12 and the
    // control at 3 the upper lid peaks at 7.5, and the lower one mirrors it at 16.5. The pupil
    // from 9 to 15 fits between them.
    eye.quadTo(12, 3, 21.5, 12);
    eye.quadTo(12, 21, 2.5, 12);
    p.drawPath(eye);
    p.drawEllipse(QRectF(9, 9, 6, 6));
    p.drawLine(QPointF(4, 4), QPointF(20, 20));
    return pixmap;
}

// Both pointers are guarded because the wait can outlast them: a tab, login or language change
// builds a new app bar and deletes the old one with its button. Hence the second test before
// stopRefresh().
QCoro::Task<> homeMobileRefresh(QPointer<ZTRefreshAppBarButton> button, QPointer<MainBillListForMobile> list,
                                int pageIndex) {
    if (button) button->startRefresh();
    // Only the bill list is refreshed here; for another index the button starts and stops at once.
    if (pageIndex == 0 && list) co_await list->refreshDataAndStartSync(true);
    if (button) button->stopRefresh();
}

}  // namespace

HomePageAddButton* makeHomeFloatingAddButton(QWidget* parent, bool withAssistiveLabel) {
    auto* button = new HomePageAddButton(parent);
    button->setObjectName(QStringLiteral("HomeFloatingAddButton"));
    button->setFixedSize(60, 60);
    if (!withAssistiveLabel) button->setAccessibleName(S::current().add_bill());
    button->raise();
    return button;
}

void placeHomeFloatingAddButton(QWidget* button, int bottomInset) {
    if (!button || !button->parentWidget()) return;
    const QWidget* parent = button->parentWidget();
    // The button is in no layout, so its place is computed. In a parent of 400 by 800 with an
    // inset of 56, a 60-pixel button goes to x 170 and y 664, which leaves 20 above the inset.
    button->move((parent->width() - button->width()) / 2, parent->height() - bottomInset - button->height() - 20);
    button->raise();
}

HomePageForMobile::HomePageForMobile(QWidget* parent) : BaseLeftSide(parent) {
    setObjectName(QStringLiteral("HomePageForMobile"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _pages = new QStackedWidget(this);
    _billList = new MainBillListForMobile(_pages);
    _pages->addWidget(_billList);
    _tabBar = new HomePageTabBar(0, [this](int index) { _onTabTap(index); }, this);
    // Comes after _billList is set, because the refresh action captures that pointer while the bar
    // is being built.
    _buildAppBar();
    _column->addWidget(_pages, 1);
    _column->addWidget(_tabBar);
    _fab = makeHomeFloatingAddButton(this, true);
    // The account handler rebuilds the app bar and moves the floating button by the tab bar's
    // height, so those parts are created before this call.
    initState();
    _buildContent();
    home_watch::watch(this, assetSwitchProvider(), [this] { _buildContent(); });
    home_watch::watch(this, homeDataProvider(), [this] { _updateFab(); });
    // The bar's texts are read once while it is built, so a new language needs a new bar.
    base::followLanguage(this, [this] { _buildAppBar(); });
}

HomePageForMobile::~HomePageForMobile() { dispose(); }

std::optional<BaseState::EventMap> HomePageForMobile::initEventBus() {
    EventMap map;
    map.emplace_back(EventNames::accountChange, handler([this](const QVariant&) {
                         // The asset page's bar has its hidden-assets action only while logged in,
                         // so a login or logout changes which actions belong there.
                         _buildAppBar();
                         _updateFab();
                     }));
    return map;
}

QWidget* HomePageForMobile::floatingButton() const { return _fab; }

// Either all three tabs or none; _buildContent() hides the bar when this isn't 3.
int HomePageForMobile::_tabCount() const { return assetSwitchProvider().value() ? 3 : 0; }

void HomePageForMobile::openDrawer() { MobileLeftSide::open(this); }

void HomePageForMobile::_buildAppBar() {
    const S& s = S::current();
    ZTAppBar::Options options;
    ZTAppBar::SimpleBarActionOptions drawer;
    drawer.iconAsset = QStringLiteral("assets/icons/ic_appbar_drawer.png");
    drawer.tooltips = S::lookup(QStringLiteral("common_more"));
    QToolButton* drawerButton = ZTAppBar::buildSimpleBarAction([this] { openDrawer(); }, drawer);
    drawerButton->setObjectName(QStringLiteral("HomeDrawerButton"));
    options.leading = drawerButton;
    options.centerTitle = true;
    // Index 2 is the asset page with a plain title. The other indexes get the month bar, whose
    // choice goes to the shared home period and not to a field of this page.
    if (_pageIndex == 2) options.title = s.asset_title();
    else options.titleWidget = home_parts::makeMonthBar(nullptr, [](const DateFilter& picked) { homeTimeProvider().set(picked); });
    QPointer<MainBillListForMobile> list(_billList);
    const int index = _pageIndex;
    // The list and index are fixed when the bar is built, while _refreshButton is read at the
    // click: the button doesn't exist yet when this lambda is made, and the member is set just
    // after.
    auto* refresh = new ZTRefreshAppBarButton([list, index, this] {
        Catcher::guard(homeMobileRefresh(_refreshButton, list, index));
    });
    refresh->setObjectName(QStringLiteral("HomeRefreshButton"));
    _refreshButton = refresh;
    options.actions.append(refresh);
    if (_pageIndex == 0) {
        options.actions.append(homeBillListActions(this));
    } else if (_pageIndex == 2) {
        // Login decides here whether the action exists at all. The add action below is always
        // present on this page and checks the login at the click instead.
        if (AccountManager::instance().isLogin()) {
            auto* hidden = new QToolButton;
            hidden->setObjectName(QStringLiteral("HomeHiddenAssetsAction"));
            hidden->setAutoRaise(true);
            hidden->setToolTip(s.asset_title_hide());
            hidden->setIcon(QIcon(homeMobileEyeOff(base::theme().appBarForeground)));
            hidden->setIconSize(QSize(24, 24));
            connect(hidden, &QToolButton::clicked, this,
                    [this] { HideAssetListPage::start(this); });
            options.actions.append(hidden);
        }
        ZTAppBar::SimpleBarActionOptions add;
        add.iconAsset = QStringLiteral("assets/icons/ic_appbar_add.png");
        add.tooltips = s.asset_add();
        QToolButton* addButton = ZTAppBar::buildSimpleBarAction(
            [this] {
                if (AccountManager::instance().checkLogin()) _chooseAssetAddType();
            },
            add);
        addButton->setObjectName(QStringLiteral("HomeAddAssetAction"));
        options.actions.append(addButton);
    }
    // The bar's built-in scrolling is switched off in favour of onTap, which lets the page pick
    // what to scroll by its current index.
    options.tapScrollToTop = false;
    options.onTap = [this] { _scrollCurrentToTop(); };
    QWidget* bar = ZTAppBar::build(options, this);
    if (_appBar) {
        // replaceWidget() returns the old layout item, which the caller owns, so it is deleted
        // here. That frees the item only; the old bar itself is hidden and deleted later, since
        // the rebuild may have been started from one of its own controls.
        delete _column->replaceWidget(_appBar, bar);
        _appBar->hide();
        _appBar->deleteLater();
    } else {
        _column->insertWidget(0, bar);
    }
    _appBar = bar;
}

void HomePageForMobile::_buildContent() {
    const bool assetOn = assetSwitchProvider().value();
    // The asset page is created the first time the switch is on and kept when it goes off, so
    // turning it on again reuses the same page without adding a second one.
    if (assetOn && !_assetPage) {
        _assetPage = new AssetListPage(_pages);
        _pages->addWidget(_assetPage);
    }
    // With the switch off there are no tabs left to leave the asset page by, so the bill list is
    // brought back first.
    if (!assetOn && _pageIndex == 2) _setCurrentPage(0);
    // Set before _updateFab(), which reads the tab bar's visibility to work out the button's
    // distance from the bottom.
    _tabBar->setVisible(_tabCount() == 3);
    _updateFab();
}

void HomePageForMobile::_updateFab() {
    // The floating button is for the form without tabs; with the asset switch on it stays hidden
    // whatever the bill list says.
    const bool show = !assetSwitchProvider().value() && homeFloatingAddButtonShows(_billList);
    _fab->setVisible(show);
    placeHomeFloatingAddButton(_fab, _tabBar->isVisible() ? _tabBar->height() : 0);
}

void HomePageForMobile::resizeEvent(QResizeEvent* event) {
    BaseLeftSide::resizeEvent(event);
    // No layout moves the button, so without this it would keep its old coordinates and drift off
    // centre.
    placeHomeFloatingAddButton(_fab, _tabBar->isVisible() ? _tabBar->height() : 0);
}

void HomePageForMobile::_onTabTap(int index) {
    // A tap on the tab already selected scrolls to the top and leaves the page and its app bar as
    // they are.
    if (index == _pageIndex) {
        _scrollCurrentToTop();
        return;
    }
    _setCurrentPage(index);
}

void HomePageForMobile::_setCurrentPage(int index) {
    _pageIndex = index;
    _tabBar->setCurrentIndex(index);
    // The bill list is also the fallback when index 2 is asked for before an asset page exists.
    if (index == 2 && _assetPage) _pages->setCurrentWidget(_assetPage);
    else _pages->setCurrentWidget(_billList);
    // Comes last, because the title, the actions and the captured refresh index are all taken from
    // the new _pageIndex.
    _buildAppBar();
}

void HomePageForMobile::_scrollCurrentToTop() {
    // The asset page has no scrolling here, so a tap on its bar or its selected tab does nothing.
    if (_pageIndex == 0) _billList->scrollToTop();
}

void HomePageForMobile::_chooseAssetAddType() {
    // The choice arrives after this method has returned, when the page may already be gone, for
    // example after the window grew into the tablet form; the pick is then ignored.
    QPointer<HomePageForMobile> self(this);
    ChooseAssetTypeSheetWidget::show(
        this,
        [self](const AssetType& type, const std::optional<Bank>& bank) {
            if (self) ChooseAssetTypeSheetWidget::openEditorFor(self, type, bank);
        },
        true);
}
