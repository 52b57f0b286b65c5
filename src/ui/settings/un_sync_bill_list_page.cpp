/*
 * Lists the bills that still wait for a sync, with their number in the title. Everything shown
 * goes through load(): it reads the database, groups the bills by day into _list, fills the view's
 * model, then derives the title and the visible stack page from _list. The constructor runs load()
 * once after the widgets exist, since load() uses the title, the view and the stack without null
 * checks. Later loads come from the sync success event.
 */
#include "ui/settings/un_sync_bill_list_page.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "bean/billlist/range_bill_lists.h"
#include "core/eventbus/event_names.h"
#include "core/theme/theme_helper.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/logger.h"

UnSyncBillListPage::UnSyncBillListPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UnSyncBillListPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Created before the bar, which takes it as the scroll target for a tap. It has no parent
    // until the stack adopts it below.
    _view = new BillListView;
    _view->setObjectName(QStringLiteral("UnSyncBillList"));
    _title = new QLabel;
    base::followTheme(_title, [this] { base::styleLabel(_title, base::theme().appBarTitle); });
    ZTAppBarOptions bar;
    bar.titleWidget = _title;
    bar.centerTitle = false;
    bar.tapScrollToTop = true;
    bar.primaryScroll = _view;
    column->addWidget(ZTAppBar::build(std::move(bar), this));
    _stack = new QStackedWidget(this);
    // The order of the stack's pages is fixed: 0 is blank, 1 the list, 2 the empty hint. load()
    // and bodyState() use these numbers.
    _stack->addWidget(new QWidget(_stack));
    _stack->addWidget(_view);
    _empty = new EmptyListHintWidget({}, _stack);
    _stack->addWidget(_empty);
    column->addWidget(_stack, 1);
    base::followTheme(this, [this] {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, base::theme().scaffoldBackground);
        setPalette(palette);
    });
    _title->setText(titleText());
    initState();
    load();
}

// The handler from initEventBus() holds a bare `this`, so dispose() is called here, while the
// page's members still exist.
UnSyncBillListPage::~UnSyncBillListPage() { dispose(); }

std::optional<BaseState::EventMap> UnSyncBillListPage::initEventBus() {
    EventMap map;
    map.emplace_back(EventNames::billOnSyncSuccess, handler([this](const QVariant& argument) {
                         logger::logd(QStringLiteral("UnSyncBillListPage: bill.on_sync_success ") +
                                      argument.toStringList().join(QLatin1Char(',')) + argument.toString());
                         load();
                     }));
    return map;
}

// A failed read does not leave the page: the catch drops _list and clears the model, so the title
// loses its count and the blank page shows, not the empty hint.
void UnSyncBillListPage::load() {
    const QString userId = AccountManager::instance().getLoginUserId();
    try {
        auto list = std::make_unique<RangeBillListDay>(false, false);
        list->refreshShared(BillDao().listUnSync(userId, kLimit));
        // The page takes the list over before the model is filled, so the rows come from an object
        // that lives until the next load.
        _list = std::move(list);
        _view->billModel()->setRows(*_list);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("UnSyncBillListPage: the bills cannot be read: ") + QString::fromUtf8(e.what()));
        _list.reset();
        _view->billModel()->clear();
    }
    _title->setText(titleText());
    // The null test comes first because the other one reads through _list. No list gives 0, a list
    // without items 2, anything else 1.
    _stack->setCurrentIndex(!_list ? 0 : _list->items.isEmpty() ? 2 : 1);
}

QString UnSyncBillListPage::titleText() const {
    QString title = S::current().title_un_sync_bills();
    if (_list && _list->billCount() > 0) title += QStringLiteral("(%1)").arg(_list->billCount());
    return title;
}

QString UnSyncBillListPage::bodyState() const {
    const int at = _stack->currentIndex();
    return at == 0 ? QStringLiteral("none") : at == 1 ? QStringLiteral("list") : QStringLiteral("empty");
}
