/*
 * Shows the home period's bills in one scrolling column: head rows chosen by the current state,
 * the grouped bills and a footer. A load starts in refreshData, goes through the presenter and
 * arrives in onGetData, which stores the list, publishes it to homeDataProvider and calls _build
 * to lay out the page. Added, edited and deleted bills skip the load: they are applied to
 * _monthData in place, which is published and built again if it changed. Other events reload,
 * reset the home period or only build again. Until the first load has set _loaded, _build keeps
 * the content hidden.
 */
#include "ui/home/mainbilllist/main_bill_list_for_mobile.h"

#include <QDateTime>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "bean/bill.h"
#include "bean/billlist/abs_bill_group.h"
#include "bean/book.h"
#include "book/book_manager.h"
#include "core/auth/page_lifecycle_listener.h"
#include "core/eventbus/event_names.h"
#include "home/home_budget_refresh_provider.h"
#include "home/home_data_provider.h"
#include "home/home_time_provider.h"
#include "home/main_bill_list_rules.h"
#include "home/weekly_entry_stat_notifier.h"
#include "ui/home/weeklyentry/weekly_entry_widget.h"
#include "core/platform/delays.h"
#include "core/snyc/data_syncer_v2.h"
#include "ui/base/navigation.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/bill/submit_bill_page.h"
#include "ui/home/budget/base_home_budget_entry_state.h"
#include "ui/home/home_activity_widget.h"
#include "ui/home/home_parts.h"
#include "ui/home/home_watch.h"
#include "ui/home/mainbilllist/main_bill_list_rows.h"
#include "ui/responsive/responsive_views.h"
#include "ui/sync/sync_entry_widget.h"
#include "ui/widget/zt_refresh_controls.h"
#include "utils/crash/catcher.h"
#include "utils/logger.h"

namespace {

// The pointer leads into the current book's own config, so use it at once and do not keep it
// across a book change. It is null both without a current book and for a book without a config.
const BookConfig* mainBillListBookConfig() {
    const std::optional<Book>& book = BookManager::instance().currentBook();
    return book && book->config ? &*book->config : nullptr;
}

// A pull or F5: reload, then sync without the age rule.
QCoro::Task<> mainBillListPull(QPointer<MainBillListForMobile> list) {
    if (list) co_await list->refreshDataAndStartSync(true);
}

}  // namespace

// Builds the fixed frame once: the refresh indicator around the scroll area, and inside it the
// head column, the list and the footer. The head rows themselves are left to _build, since they
// depend on the login and the data. _monthData starts as an empty month list, so it is never null,
// even before the first load.
MainBillListForMobile::MainBillListForMobile(QWidget* parent, RangeBillListPresenterImpl::Loader loader)
    : QWidget(parent),
      _monthData(std::make_shared<HomePageDataList>(DateFilter::newMonthFilter())),
      _presenter(std::make_unique<RangeBillListPresenterImpl>(this, std::move(loader))) {
    setObjectName(QStringLiteral("MainBillListForMobile"));
    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setFocusPolicy(Qt::StrongFocus);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("MainBillListContent"));
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heads = new QWidget(_content);
    _headColumn = new QVBoxLayout(heads);
    _headColumn->setContentsMargins(12, 12, 12, 4);
    _headColumn->setSpacing(10);
    _list = new BillListView(_content);
    // The list takes the height of its rows instead of scrolling by itself, so the heads, bills
    // and footer move together in the one outer scroll area.
    _list->setShrinkWrap(true);
    _list->setFocusPolicy(Qt::StrongFocus);
    _footer = new ResponsiveListFooter(false, _content);
    column->addWidget(heads);
    column->addWidget(_list);
    column->addWidget(_footer);
    column->addStretch();
    _scroll->setWidget(_content);
    QPointer<MainBillListForMobile> self(this);
    _refresh = new ZTRefreshIndicator(_scroll, [self] { return mainBillListPull(self); }, true, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_refresh);
    _list->billModel()->setOnGroupClick([this](const AbsBillGroup& group) {
        // Only day groups open the entry page; for another kind of group the cast gives null and
        // the click does nothing.
        if (const auto* day = dynamic_cast<const BillGroupDay*>(&group)) _onGroupClick(day->time, true);
    });
    initState();
    _pageLifecycleListener = std::make_unique<PageLifecycleListener>([self](qint64) {
        if (self) self->onResumed();
    });
    _pageLifecycleListener->addObserver();
    // Nothing is loaded at this point, so this call only shows the refresh area and hides the
    // content.
    _build();
    // After the first frame: load, then sync when the last pull is old.
    Delays::current().after(0, this, [this] { Catcher::guard(refreshDataAndStartSync(false)); });
}

// The observer and the presenter both lead back to this widget, so both are let go before dispose
// and before the members are destroyed.
MainBillListForMobile::~MainBillListForMobile() {
    if (_pageLifecycleListener) _pageLifecycleListener->removeObserver();
    _presenter->detachView();
    dispose();
}

QCoro::Task<> MainBillListForMobile::refreshData() {
    // Clearing the flag first does two things. A reload still waiting from _requestRefresh finds
    // it false and drops out, as this load already covers it; a change heard while this load is
    // running can schedule a new one.
    _refreshScheduled = false;
    co_await _presenter->loadData(homeTimeProvider().value());
}

QCoro::Task<> MainBillListForMobile::refreshDataAndStartSync(bool forceSync) {
    QPointer<MainBillListForMobile> self(this);
    co_await refreshData();
    // The widget may be destroyed while the load is suspended, so the guarded pointer is checked
    // before any member is used again.
    if (!self) co_return;
    co_await startSync(forceSync);
}

QCoro::Task<> MainBillListForMobile::startSync(bool forceSync) {
    // A forced sync skips the age check altogether. Without force, as on resume or after the first
    // load, a sync that came too recently ends the coroutine here.
    if (!forceSync && !DataSyncerV2::instance().needAutoRefreshByTime()) {
        logger::logd(QStringLiteral("主界面 距离上次同步时间太短，不自动同步"));
        co_return;
    }
    co_await DataSyncerV2::instance().startSync();
}

bool MainBillListForMobile::isEmpty() const { return _monthData->isEmpty(); }

void MainBillListForMobile::onResumed() { Catcher::guard(startSync(false)); }

// Takes over the loaded list and shows it. The watch on the home period is added once, guarded by
// _listening; a second watch would only repeat the request on every change. The new list must be
// in _monthData before _publish and _build, since both read it from there.
void MainBillListForMobile::onGetData(std::shared_ptr<HomePageDataList> data) {
    _loaded = true;
    _monthData = std::move(data);
    if (!_listening) {
        // From the first load on, every change of the period reloads.
        _listening = true;
        home_watch::watch(this, homeTimeProvider(), [this] {
            logger::logd(QStringLiteral("=======监听月份变化 ") + homeTimeProvider().value().getValue());
            _requestRefresh();
        });
    }
    _publish();
    _build();
}

void MainBillListForMobile::_publish() { homeDataProvider().set(_monthData); }

void MainBillListForMobile::_requestRefresh() {
    // Several changes heard in one turn make one load.
    if (_refreshScheduled) return;
    _refreshScheduled = true;
    Delays::current().after(0, this, [this] {
        // The flag is read again because a direct refreshData may have run in the meantime and
        // cleared it; loading here as well would repeat that work.
        if (_refreshScheduled) Catcher::guard(refreshData());
    });
}

namespace {

// Tells the weekly card of a bill change; it reloads when the bill touches
// its week.
void feedWeeklyEntry(const Bill& bill, bool (WeeklyEntryData::*change)(const Bill&)) {
    // The change is a pointer to one of WeeklyEntryData's add, update or remove methods and is
    // applied to the provider's value in place. Its result decides whether the card reloads. While
    // no week is held, the bill is passed over.
    std::optional<WeeklyEntryData>& week = weeklyEntryDataProvider().value();
    if (week && ((*week).*change)(bill)) weeklyEntryParamProvider().refresh();
}

}  // namespace

// Maps each event name to its handler. For a bill event the handler works in three steps: apply
// the bill to the month, feed it to the weekly card, then raise the budget counter. The steps are
// independent, so a bill outside the shown month still reaches the weekly card and the budget.
std::optional<BaseState::EventMap> MainBillListForMobile::initEventBus() {
    using namespace main_bill_list;
    EventMap map;
    // An event may carry something other than a bill; the optional is then empty and the month and
    // the weekly card stay as they are.
    auto billOf = [](const QVariant& arg) { return arg.canConvert<Bill>() ? std::optional<Bill>(arg.value<Bill>()) : std::nullopt; };
    map.emplace_back(EventNames::billAdd, handler([this, billOf](const QVariant& arg) {
                         logger::logd(QStringLiteral("主界面 收到广播 bill.add"));
                         if (const auto bill = billOf(arg)) {
                             // The result tells whether the shown month was touched. On Nothing,
                             // both the publishing and the rebuilding of the rows are saved.
                             if (applyAdd(*_monthData, *bill, BookManager::instance().getCurrentBookId(),
                                          mainBillListBookConfig()) != BillChange::Nothing) {
                                 _publish();
                                 _build();
                             }
                             feedWeeklyEntry(*bill, &WeeklyEntryData::add);
                         }
                         homeBudgetRefreshProvider().increment();
                     }));
    map.emplace_back(EventNames::billEdit, handler([this, billOf](const QVariant& arg) {
                         logger::logd(QStringLiteral("主界面 收到广播 bill.edit"));
                         if (const auto bill = billOf(arg)) {
                             if (applyEdit(*_monthData, *bill, BookManager::instance().getCurrentBookId(),
                                           mainBillListBookConfig()) != BillChange::Nothing) {
                                 _publish();
                                 _build();
                             }
                             feedWeeklyEntry(*bill, &WeeklyEntryData::update);
                         }
                         homeBudgetRefreshProvider().increment();
                     }));
    map.emplace_back(EventNames::billDelete, handler([this, billOf](const QVariant& arg) {
                         logger::logd(QStringLiteral("主界面 收到广播 bill.delete"));
                         const auto bill = billOf(arg);
                         if (!bill) return;
                         if (applyDelete(*_monthData, *bill, mainBillListBookConfig()) != BillChange::Nothing) {
                             _publish();
                             _build();
                         }
                         feedWeeklyEntry(*bill, &WeeklyEntryData::remove);
                         homeBudgetRefreshProvider().increment();
                     }));
    map.emplace_back(EventNames::accountChange, handler([this](const QVariant&) {
                         logger::logd(QStringLiteral("主界面 收到广播 account.change"));
                         // The login decides which head rows show, so the page is built at once
                         // with the data at hand and again when the reload arrives.
                         _build();
                         Catcher::guard(refreshDataAndStartSync(false));
                         weeklyEntryParamProvider().refresh();
                     }));
    map.emplace_back(EventNames::categoryDelete, handler([this](const QVariant&) {
                         logger::logd(QStringLiteral("主界面 收到广播 category.delete"));
                         _requestRefresh();
                     }));
    map.emplace_back(EventNames::categoryUpdate, handler([this](const QVariant& arg) {
                         logger::logd(QStringLiteral("修改分类，刷新主界面 type=") + arg.toString());
                         _requestRefresh();
                     }));
    map.emplace_back(EventNames::billMainRefreshLocal, handler([this](const QVariant&) {
                         logger::logd(QStringLiteral("主界面 收到广播 bill.main_refresh_local"));
                         _requestRefresh();
                         weeklyEntryParamProvider().refresh();
                     }));
    map.emplace_back(EventNames::billMainRefreshUi, handler([this](const QVariant&) {
                         logger::logd(QStringLiteral("主界面 收到广播 bill.main_refresh_ui"));
                         _build();
                     }));
    map.emplace_back(EventNames::billOnSyncSuccess, handler([this](const QVariant& arg) {
                         const QVariantList list = arg.toList();
                         // The first element of the event's list is the number of synced items; an
                         // empty list counts as 0. With 0 nothing has to be read again, so the
                         // reload is left out.
                         const int count = list.isEmpty() ? 0 : list.first().toInt();
                         logger::logd(QStringLiteral("同步完成，刷新主界面 LOCAL syncCount=%1").arg(count));
                         if (count > 0) _requestRefresh();
                     }));
    map.emplace_back(EventNames::bookSwitch, handler([](const QVariant&) {
                         // No reload is requested here: a changed home period reaches
                         // _requestRefresh through the watch that onGetData sets up.
                         resetMonth(homeTimeProvider());
                         weeklyEntryParamProvider().refresh();
                     }));
    map.emplace_back(EventNames::bookRangeChanged, handler([](const QVariant&) { resetMonth(homeTimeProvider()); }));
    return map;
}

// Makes the widget of a head kind on first use and returns the same one from then on, so a row
// keeps its state when the page is built again. New widgets have no parent yet; adding them to the
// head column in _build gives them one. An unknown kind gets a placeholder label.
QWidget* MainBillListForMobile::_headFor(int kind) {
    using namespace main_bill_list;
    if (QWidget* existing = _heads.value(kind)) return existing;
    QWidget* w = nullptr;
    switch (kind) {
    case kLoginHint: w = new LoginTipsRow; break;
    case kMonthHeader: w = new MainBillListTopHeaderMobile; break;
    case kBudget: w = home_parts::makeBudgetEntryForMobile(nullptr); break;
    case kBaoXiao: w = new BaoXiaoEntryWidget; break;
    case kEmpty: w = new MainBillListEmptyWidget; break;
    case kWelcome: w = new LoginTipsWidget; break;
    case kWeekly: w = home_parts::makeWeeklyEntry(nullptr); break;
    case kSyncEntry: w = home_parts::makeSyncEntry(nullptr); break;
    case kBanner: {
        // The banner is refreshed only here, when it is made, and not on each build.
        auto* banner = new HomeActivityWidgetInMain;
        banner->refresh();
        w = banner;
        break;
    }
    default: w = new QLabel(QStringLiteral("--")); break;
    }
    if (w) _heads.insert(kind, w);
    return w;
}

void MainBillListForMobile::_build() {
    _refresh->setVisible(true);
    _content->setVisible(_loaded);
    if (!_loaded) return;
    const AccountManager& account = AccountManager::instance();
    const bool loggedIn = account.isLogin();
    const StatSet& stat = _monthData->list().totalStat;
    _headKinds = main_bill_list::headKinds(loggedIn, isEmpty(), stat.baoxiaoWithRefund);
    while (_headColumn->count() > 0) delete _headColumn->takeAt(0);
    // The column has just been emptied of its layout items only; the widgets live on in _heads and
    // are added again below in the new order. This list records which of them are in use, so that
    // the rest can be hidden.
    QList<QWidget*> shown;
    for (int kind : _headKinds) {
        QWidget* w = _headFor(kind);
        if (!w) continue;
        _headColumn->addWidget(w);
        shown.append(w);
        // The banner, the budget card and the sync entry show themselves
        // when they have something to show (a list rebuild must not bring
        // back an empty card); a row without height takes no gap either.
        if (kind == main_bill_list::kBanner) continue;
        if (auto* budget = qobject_cast<BaseHomeBudgetEntryState*>(w)) budget->build();
        else if (auto* sync = qobject_cast<SyncEntryWidget*>(w)) sync->rebuild();
        // The weekly card shows only while the home period holds today.
        else if (auto* weekly = qobject_cast<WeeklyEntryWidget*>(w)) weekly->setHostShows(true);
        else w->setVisible(w->maximumHeight() > 0);
    }
    // Kinds used by an earlier build but not by this one are still children of the head area and
    // would stay visible outside the layout. The weekly card is first told that its host no longer
    // shows it, as it otherwise decides on its visibility itself.
    for (auto it = _heads.begin(); it != _heads.end(); ++it) {
        if (!it.value() || shown.contains(it.value())) continue;
        if (auto* weekly = qobject_cast<WeeklyEntryWidget*>(it.value())) weekly->setHostShows(false);
        it.value()->hide();
    }
    // The lookup gives null for a kind that was never made, and qobject_cast passes null through,
    // so these updates are skipped for missing rows. A row that exists but is hidden is updated
    // too.
    if (auto* header = qobject_cast<MainBillListTopHeaderMobile*>(_heads.value(main_bill_list::kMonthHeader)))
        header->setFilter(_monthData->dateFilter);
    if (auto* bx = qobject_cast<BaoXiaoEntryWidget*>(_heads.value(main_bill_list::kBaoXiao)))
        bx->setValues(stat.totalBaoXiao, stat.notBaoXiao, _monthData->dateFilter);
    BillItemRowOptions options;
    // Rows carry their date only for a year; in the other periods the options leave it off.
    options.showDate = _monthData->dateFilter.isYearFilter();
    _list->billModel()->setRowOptions(options);
    _list->billModel()->setRows(_monthData->list());
    _list->setVisible(!isEmpty());
}

// The entry opens as spending, with a time derived from the group's own time, so the new bill is
// meant for the clicked day and not for today.
void MainBillListForMobile::_onGroupClick(qint64 groupTime, bool dayGroup) {
    if (!dayGroup) return;
    SubmitBillArgs args;
    args.initType = Bill::kTypeSpend;
    args.billTime = QDateTime::fromSecsSinceEpoch(main_bill_list::dayGroupEntryTime(groupTime));
    SubmitBillPage::open(this, std::move(args));
}

void MainBillListForMobile::scrollToTop() { commonScrollToTop(_scroll); }
