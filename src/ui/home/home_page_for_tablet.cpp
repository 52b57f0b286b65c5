/*
 * Lays out the portrait tablet home: an app bar above the bill list, with an add button floating
 * over them outside the layout. The home period lives in homeTimeProvider: a pick in the month bar
 * writes it, and the calendar and statistics actions read it back when tapped. Changes of the home
 * data and of the account both lead to _updateFab, which decides whether the add button shows.
 */
#include "ui/home/home_page_for_tablet.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/eventbus/event_names.h"
#include "home/home_data_provider.h"
#include "home/home_time_provider.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/home/home_page_for_mobile.h"
#include "ui/home/home_parts.h"
#include "ui/home/home_watch.h"
#include "ui/home/mainbilllist/main_bill_list_for_mobile.h"
#include "ui/home/tabbar/home_page_tab_bar.h"
#include "ui/widget/zt_app_bar.h"

QList<QWidget*> homeBillListActions(QWidget* context) {
    const S& s = S::current();
    ZTAppBar::SimpleBarActionOptions calendar;
    calendar.iconAsset = QStringLiteral("assets/icons/ic_appbar_calendar.png");
    calendar.tooltips = s.calendar_hub_title();
    ZTAppBar::SimpleBarActionOptions stat;
    stat.iconAsset = QStringLiteral("assets/icons/ic_appbar_stat.png");
    stat.tooltips = s.statistics_title();
    // The period is read inside the callback, at tap time, so a month picked after the bar was
    // built still counts. A year or month that is not above zero goes out as -1: year 2024 with
    // month 0 opens the calendar with (2024, -1).
    QToolButton* c = ZTAppBar::buildSimpleBarAction(
        [context] {
            const DateFilter& f = homeTimeProvider().value();
            app_pages::openCalendar(context, f.year > 0 ? int(f.year) : -1, f.month > 0 ? int(f.month) : -1);
        },
        calendar);
    c->setObjectName(QStringLiteral("HomeCalendarAction"));
    QToolButton* st = ZTAppBar::buildSimpleBarAction(
        [context] {
            app_pages::openBillStat(context, homeTimeProvider().value());
        },
        stat);
    st->setObjectName(QStringLiteral("HomeStatAction"));
    return {c, st};
}

// Login alone is enough. Logged out, the list must exist, have loaded and hold something, so a
// null list gives false.
bool homeFloatingAddButtonShows(const MainBillListForMobile* list) {
    if (AccountManager::instance().isLogin()) return true;
    return list && list->loaded() && !list->isEmpty();
}

HomePageForTablet::HomePageForTablet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HomePageForTablet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The list comes before the app bar because the bar's options need its scroll area.
    _billList = new MainBillListForMobile(this);
    ZTAppBar::Options options;
    options.titleWidget = home_parts::makeMonthBar(nullptr, [](const DateFilter& picked) { homeTimeProvider().set(picked); });
    options.automaticallyImplyLeading = false;
    options.centerTitle = true;
    options.actions = homeBillListActions(this);
    options.tapScrollToTop = true;
    options.primaryScroll = _billList->scrollArea();
    _appBar = ZTAppBar::build(options, this);
    column->addWidget(_appBar);
    column->addWidget(_billList, 1);
    // Not added to the column, so the layout never moves it; placeHomeFloatingAddButton sets its
    // position. It must exist before the handler and the watcher below are set up, since
    // _updateFab uses it without a null check.
    _fab = makeHomeFloatingAddButton(this, false);
    initState();
    home_watch::watch(this, homeDataProvider(), [this] { _updateFab(); });
    // watch() does not call back by itself, so the first state is set here.
    _updateFab();
}

HomePageForTablet::~HomePageForTablet() { dispose(); }

std::optional<BaseState::EventMap> HomePageForTablet::initEventBus() {
    EventMap map;
    map.emplace_back(EventNames::accountChange, handler([this](const QVariant&) { _updateFab(); }));
    return map;
}

QWidget* HomePageForTablet::floatingButton() const { return _fab; }

void HomePageForTablet::_updateFab() {
    _fab->setVisible(homeFloatingAddButtonShows(_billList));
    placeHomeFloatingAddButton(_fab, 0);
}

// The button is outside the layout and has to be placed again whenever the size changes.
void HomePageForTablet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeHomeFloatingAddButton(_fab, 0);
}
