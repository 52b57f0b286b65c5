/*
 * Fills the phone drawer with an account header and a list of entries. The rows are not updated in
 * place: an account event, a change of the baoxiao switch or a new language makes _rebuild throw
 * them away and read the current state again. A tap on the header or on an entry first closes the
 * drawer's route and then opens the page, with the drawer widget still serving as the context.
 */
#include "ui/budget/budget_manage_page.h"
#include "ui/home/leftside/mobile_left_side.h"
#include "ui/bill/bill_page_links.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/eventbus/event_names.h"
#include "home/home_switch_providers.h"
#include "home/home_time_provider.h"
#include "home/left_side_entries.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/account/account_info_page.h"
#include "ui/account/login_page.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/home/home_watch.h"
#include "ui/savingplan/home/saving_plan_home_page.h"
#include "ui/widget/zt_widget_support.h"

LeftSideHeaderMobile::LeftSideHeaderMobile(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LeftSideHeaderMobile"));
    setCursor(Qt::PointingHandCursor);
    AccountManager& account = AccountManager::instance();
    // Read once: the header shows the account as it was when built, and the drawer makes a new
    // header after an account event. While logged in, account.user() must hold a value, since the
    // name and the days below read it unchecked.
    _loggedIn = account.isLogin();
    const std::optional<User> user = _loggedIn ? account.user() : std::nullopt;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 36, 16, 16);
    column->setSpacing(6);
    column->addWidget(new LeftSideAvatar(user, 56, this), 0, Qt::AlignLeft);
    _name = new QLabel(_loggedIn ? (user->name ? user->name->trimmed() : QString()) : S::current().account_login_not(), this);
    auto* days = new QLabel(_loggedIn ? leftSideUsedDaysLine(*user) : QString(), this);
    column->addWidget(_name);
    column->addWidget(days);
    base::followTheme(this, [this, days] {
        base::styleLabel(_name, 17, 700, base::theme().textMain);
        base::styleLabel(days, 12, 400, base::theme().hintColor);
    });
}

QString LeftSideHeaderMobile::nameText() const { return _name->text(); }

void LeftSideHeaderMobile::tap() {
    // The drawer closes; the page opens over the home.
    OverlayRoute::closeRouteOf(this);
    if (_loggedIn) gotoPage(this, new AccountInfoPage());
    else gotoPage(this, new LoginPage());
}

void LeftSideHeaderMobile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) tap();
}

MobileLeftSide::MobileLeftSide(QWidget* parent) : BaseLeftSide(parent) {
    setObjectName(QStringLiteral("MobileLeftSide"));
    setFixedWidth(kWidth);
    // The order matters: _rebuild needs the column and content widget made here, and handlers or
    // watchers may call it once they are set up.
    _buildColumn(0);
    initState();
    _rebuild();
    home_watch::watch(this, baoxiaoSwitchProvider(), [this] { _rebuild(); });
    base::followLanguage(this, [this] { _rebuild(); });
}

MobileLeftSide::~MobileLeftSide() { dispose(); }

OverlayRoute* MobileLeftSide::open(QWidget* context) {
    auto* drawer = new MobileLeftSide;
    // The panel sits at the left edge over the full height: an area of 400 by 800 gives a drawer
    // of 284 by 800.
    return showPanelRoute(context, drawer, true, [](const QSize& area, QWidget*) {
        return QRect(0, 0, kWidth, area.height());
    });
}

std::optional<BaseState::EventMap> MobileLeftSide::initEventBus() {
    EventMap map;
    map.emplace_back(EventNames::accountChange, handler([this](const QVariant&) { _rebuild(); }));
    map.emplace_back(EventNames::accountRefresh, handler([this](const QVariant&) { _rebuild(); }));
    return map;
}

void MobileLeftSide::onTabIndex(const QString& key) {
    using namespace left_side;
    // A chosen entry closes the drawer; its page opens over the home.
    OverlayRoute::closeRouteOf(this);
    // A key without a branch here only closes the drawer, so a new entry needs its own case.
    if (key == kBaoxiao) BillPageLinks::current().openBaoxiaoManage(this);
    else if (key == kBudgets)
        BudgetManagePage::open(this, homeTimeProvider().value());
    else if (key == kSearch) app_pages::openSearch(this);
    else if (key == kCards) app_pages::openCardManage(this);
    else if (key == kFeedback) app_pages::openGuideHome(this);
    else if (key == kSettings) app_pages::openSetting(this);
    else if (key == kInstallRepeat) app_pages::openRepeat(this, 0);
    else if (key == kSavingPlan) SavingPlanHomePage::open(this);
}

// Returns the rows from top to bottom. The cast skips the header, which is another type, and the
// stretch, which has no widget.
QList<LeftSideItemWidget*> MobileLeftSide::items() const {
    QList<LeftSideItemWidget*> out;
    for (int i = 0; i < _column->count(); ++i)
        if (auto* item = qobject_cast<LeftSideItemWidget*>(_column->itemAt(i)->widget())) out.append(item);
    return out;
}

// May run while a tap in one of the old rows is still on the call stack, hence deleteLater(). The
// rows are hidden at once so that they do not show over the new ones until the event loop removes
// them.
void MobileLeftSide::_rebuild() {
    while (QLayoutItem* item = _column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // Frees only the layout's entry; the widget it held is left to deleteLater().
        delete item;
    }
    _header = new LeftSideHeaderMobile(_content);
    _column->addWidget(_header);
    auto onTap = [this](const QString& key) { onTabIndex(key); };
    const bool loggedIn = AccountManager::instance().isLogin();
    for (const left_side::Entry& e : left_side::mobileEntries(loggedIn, baoxiaoSwitchProvider().value())) {
        // The cast gives both branches one pointer type. No row is built as selected, since drawer
        // entries open pages instead of switching a view.
        LeftSideItemWidget* item = e.key == left_side::kBaoxiao
                                       ? static_cast<LeftSideItemWidget*>(new MainLeftSideItemBaoXiao(true, false, onTap, _content))
                                       : new LeftSideItemWidget(e.title, e.key, false, true, e.icon, onTap, _content);
        _column->addWidget(item);
    }
    // Takes up the spare height, so the rows stay together at the top.
    _column->addStretch();
}

void MobileLeftSide::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The scroll area above is transparent, so this fill is the drawer's background.
    p.fillRect(rect(), base::theme().cardColor);
}
