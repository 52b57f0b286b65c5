#include "ui/home/pc/home_page_for_pc.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/eventbus/event_names.h"
#include "home/home_data_provider.h"
#include "home/home_page_data_loader.h"
#include "home/home_time_provider.h"
#include "core/kv/kv.h"
#include "core/platform/delays.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/snyc/sync_state.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/home/home_parts.h"
#include "ui/home/home_watch.h"
#include "ui/home/mainbilllist/main_bill_list_rows.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/crash/catcher.h"
#include "utils/logger.h"

namespace {

// A rounded box that looks like a search field: a click, Enter or Space
// opens the search page, and so does typing, with what was typed. It is a
// button, so the app bar's tap-to-top leaves its clicks alone.
class HomePcSearchBox : public QAbstractButton {
public:
    explicit HomePcSearchBox(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("HomeSearchBox"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_InputMethodEnabled);
        setFixedSize(200, 34);
        setAccessibleName(S::current().common_search());
        connect(this, &QAbstractButton::clicked, this, [this] { app_pages::openSearch(this); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = base::theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(hasFocus() ? QPen(t.colorScheme.secondary, 1) : Qt::NoPen);
        p.setBrush(base::withOpacity(t.textMain, isDown() ? 0.1 : 0.06));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 17, 17);
        p.drawPixmap(QPointF(12, 8), base::glyphPicture(base::Glyph::Search, 18, t.hintColor));
        QFont f = font();
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(t.hintColor);
        p.drawText(QRectF(38, 0, width() - 44, height()), Qt::AlignVCenter | Qt::AlignLeft, S::current().common_search());
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            app_pages::openSearch(this);
            return;
        }
        const QString text = event->text();
        const bool typed = key != Qt::Key_Space && !text.isEmpty() && text.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typed) {
            app_pages::openSearch(this, text);
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void inputMethodEvent(QInputMethodEvent* event) override {
        if (!event->commitString().isEmpty()) app_pages::openSearch(this, event->commitString());
        event->accept();
    }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        if (query == Qt::ImEnabled) return true;
        return QAbstractButton::inputMethodQuery(query);
    }
};

// Brings the page to its final layout before the window paints the newly
// loaded period, so that the period is painted once.
// - The new period changes the size of the cards, the calendar and the list,
//   and each changed size asks the layout above it to run again on the next
//   turn (the dashboard's scroll bar comes or goes, and the cards are then
//   measured again at the new width). Those passes run now; a pass finds
//   nothing once the layout is final.
// - A widget that is shown (a new body, a scroll bar) asks for its repaint
//   by a posted event. Arriving after the window's next paint, those requests
//   would repaint everything shown a second time; taken now, they are part of
//   that paint.
void settleBeforePaint() {
    for (int pass = 0; pass < 6; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

}  // namespace

HomePageForPC::HomePageForPC(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HomePageForPC"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    initState();
    _build();
    home_watch::watch(this, homeTimeProvider(), [this] { _requestAutoRefresh(); });
    home_watch::watch(this, syncStateProvider(), [this] {
        if (!_refreshButton) return;
        _refreshButton->updateRefreshState(syncStateProvider().state().isSyncing);
    });
    home_watch::watch(this, homeDataProvider(), [this] {
        _periodAnswered = true;
        _buildBody();
        _updateNewBill();
    });
    Delays::current().after(0, this, [this] { _autoLoad(); });
}

HomePageForPC::~HomePageForPC() { dispose(); }

std::optional<BaseState::EventMap> HomePageForPC::initEventBus() {
    EventMap map;
    map.emplace_back(EventNames::accountRefresh, handler([this](const QVariant&) { _build(); }));
    map.emplace_back(EventNames::accountChange, handler([this](const QVariant&) {
                         _build();
                         Catcher::guard(_autoRefresh(true));
                     }));
    for (const QLatin1String& name : {EventNames::billAdd, EventNames::billEdit, EventNames::billDelete,
                                      EventNames::categoryDelete, EventNames::categoryUpdate,
                                      EventNames::billMainRefreshLocal, EventNames::billOnSyncSuccess}) {
        map.emplace_back(name, handler([this](const QVariant&) { _requestAutoRefresh(); }));
    }
    map.emplace_back(EventNames::bookSwitch, handler([](const QVariant&) { resetMonth(homeTimeProvider()); }));
    map.emplace_back(EventNames::bookRangeChanged, handler([](const QVariant&) { resetMonth(homeTimeProvider()); }));
    return map;
}

void HomePageForPC::_autoLoad() { Catcher::guard(_autoRefresh(false)); }

void HomePageForPC::_requestAutoRefresh() {
    // The changes heard in one turn (a book switch resets the period, a save
    // posts its events) make one load.
    if (_refreshScheduled) return;
    _refreshScheduled = true;
    Delays::current().after(0, this, [this] {
        if (_refreshScheduled) Catcher::guard(_autoRefresh(false));
    });
}

QCoro::Task<> HomePageForPC::_autoRefresh(bool forceSync) {
    _refreshScheduled = false;
    QPointer<HomePageForPC> self(this);
    const DateFilter filter = homeTimeProvider().value();
    co_await HomePageDataLoader().loadData(homeDataProvider(), filter);
    if (!self) co_return;
    // A load that published nothing (a newer one took its place, or it
    // failed) still answers for the body the page waited with.
    _periodAnswered = true;
    _buildBody();
    settleBeforePaint();
    if (forceSync || DataSyncerV2::instance().needAutoRefreshByTime()) co_await DataSyncerV2::instance().startSync();
}

void HomePageForPC::_build() {
    const S& s = S::current();
    ZTAppBar::Options options;
    options.titleWidget = home_parts::makeBookEntryForPC(nullptr);
    options.automaticallyImplyLeading = false;
    options.centerTitle = false;
    options.onTap = [this] {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(_billList.data())) commonScrollToTop(area);
    };
    options.actions.append(_buildSearch());
    if (AccountManager::instance().isLogin()) {
        auto* refresh = new ZTRefreshAppBarButton([this] { Catcher::guard(_autoRefresh(true)); });
        refresh->setObjectName(QStringLiteral("HomeRefreshButton"));
        refresh->updateRefreshState(syncStateProvider().state().isSyncing);
        _refreshButton = refresh;
        options.actions.append(refresh);
    } else {
        _refreshButton = nullptr;
    }
    ZTAppBar::SimpleBarActionOptions stat;
    stat.iconAsset = QStringLiteral("assets/icons/ic_appbar_stat.png");
    stat.tooltips = s.statistics_title();
    QToolButton* statButton = ZTAppBar::buildSimpleBarAction(
        [this] {
            app_pages::openBillStat(this, homeTimeProvider().value());
        },
        stat);
    statButton->setObjectName(QStringLiteral("HomeStatAction"));
    options.actions.append(statButton);
    options.actions.append(_buildNewBill());
    QWidget* bar = ZTAppBar::build(options, this);
    if (_appBar) {
        delete _column->replaceWidget(_appBar, bar);
        _appBar->hide();
        _appBar->deleteLater();
    } else {
        _column->insertWidget(0, bar);
    }
    _appBar = bar;
    _buildBody();
    _updateNewBill();
}

HomePageForPC::BodyKind HomePageForPC::bodyKindFor(bool loggedIn, const HomePageDataList& data, const DateFilter& thisMonth) {
    if (loggedIn) return BodyKind::Bills;
    // Logged out, the welcome panel stands in for the bills while the
    // current month holds none; once the user has stepped to another
    // period, the calendar stays so that the way back stays in reach.
    if (!data.isEmpty()) return BodyKind::BillsWithLoginHint;
    return data.dateFilter == thisMonth ? BodyKind::Welcome : BodyKind::BillsWithLoginHint;
}

void HomePageForPC::_buildBody() {
    const bool loggedIn = AccountManager::instance().isLogin();
    const BodyKind kind = bodyKindFor(loggedIn, homeDataProvider().value(),
                                      DateFilter::newMonthFilter());
    if (_bodyBuilt && kind == _bodyKind) return;
    // Before the first load has answered, the empty month of the home data
    // says nothing about the user's bills: a welcome panel built now would be
    // laid out and replaced unseen by the bills the load brings (the load
    // runs on the page's first turn, before the window paints). The body
    // waits for the answer, unless the home data was already read.
    if (!_bodyBuilt && kind == BodyKind::Welcome && !_periodAnswered && !homeDataProvider().source()) return;
    _bodyBuilt = true;
    _bodyKind = kind;
    if (_body) {
        _body->hide();
        // Hiding it marked its area for the next paint. A deleted widget
        // marks its area in the page once more, and the deletion comes after
        // that paint: the whole new body would be painted a second time. A
        // hidden widget of no size marks nothing.
        _body->setGeometry(QRect());
        _body->deleteLater();
    }
    QWidget* body = nullptr;
    if (kind == BodyKind::Welcome) {
        body = new LoginTipsWidget(this);
        _billList = nullptr;
    } else {
        body = new QWidget(this);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        if (kind == BodyKind::BillsWithLoginHint) {
            auto* hint = new LoginTipsRow(body);
            hint->setObjectName(QStringLiteral("HomePcLoginHint"));
            auto* hintRow = new QHBoxLayout();
            hintRow->setContentsMargins(12, 8, 12, 0);
            hintRow->addWidget(hint);
            column->addLayout(hintRow);
        }
        auto* row = new QHBoxLayout();
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(new ZTRefreshIndicatorAdaptive(home_parts::makeDashboardColumn(nullptr), body), 5);
        _billList = home_parts::makeMainBillListForPC(body);
        row->addWidget(_billList, 3);
        column->addLayout(row, 1);
    }
    body->setObjectName(QStringLiteral("HomePcBody"));
    _column->addWidget(body, 1);
    body->show();
    _body = body;
}

QWidget* HomePageForPC::_buildSearch() {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 8, 0);
    row->addWidget(new HomePcSearchBox(holder));
    return holder;
}

QWidget* HomePageForPC::_buildNewBill() {
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("HomeNewBillButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setText(S::current().add_new_bill());
    button->setMinimumHeight(34);
    base::followTheme(button, [button] {
        const ThemeData& t = base::theme();
        button->setIcon(QIcon(base::glyphPicture(base::Glyph::Plus, 18, t.colorScheme.onSecondary)));
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 17px; "
                                             "font-weight: 700; padding: 0 16px 0 12px; margin: 0 12px 0 6px; }")
                                  .arg(t.colorScheme.secondary.name(), t.colorScheme.onSecondary.name()));
    });
    connect(button, &QPushButton::clicked, this, [this] { onNewBill(); });
    _newBill = button;
    return button;
}

void HomePageForPC::_updateNewBill() {
    if (!_newBill) return;
    _newBill->setVisible(AccountManager::instance().isLogin() || !homeDataProvider().value().isEmpty());
}

void HomePageForPC::onNewBill() {
    if (KV::getSysInt(kPcAddNewDateTip).value_or(0) == 1) {
        app_pages::openSubmitBill(this);
        return;
    }
    const S& s = S::current();
    ZTDialogReact::Options options;
    options.title = s.common_tips();
    options.message = s.pc_home_add_new_date_tips() + QStringLiteral("\n\n") + s.pc_home_add_new_date_tips2();
    options.withConfirm = true;
    options.confirmText = s.common_i_see();
    showDialogRoute(this, new ZTDialogReact(options), true);
    KV::saveSysBool(kPcAddNewDateTip, true);
}
