/*
 * Shows one book's bills grouped by month and lets them be picked through a selection object that
 * the row check boxes and the bottom panel follow. A change of filter, book or keyword, or a bus
 * event, goes through _refresh, which queries the presenter, regroups in _onGetList and hands the
 * rows to the view in _showRows. Selection changes come back through a listener, which drops month
 * marks and moves the panel. _buildList has to run before a load, since _refresh does nothing
 * until the list exists; it runs at once or after the upgrade page reports success.
 */
#include "ui/baoxiao/bx_manage_page.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "baoxiao/select_bill_notifier.h"
#include "bean/billlist/abs_bill_group.h"
#include "bean/billlist/range_bill_lists.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_names.h"
#include "core/kv/kv.h"
#include "core/theme/theme_helper.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "ui/baoxiao/baoxiao_action_panel.h"
#include "ui/baoxiao/baoxiao_month_group_widget.h"
#include "ui/baoxiao/bx_manage_page_before_upgrade.h"
#include "ui/base/navigation.h"
#include "ui/book/choose/choose_book_sheet.h"
#include "ui/base/overlay_route.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/platform_utils.h"

namespace {

// The order is the order of the segments, and positions are converted both ways: onlyHas is index
// 1 when the control is built, and a tap on index 1 is looked up here as onlyHas again.
const QList<BXFilterType> kBxFilterTypes{BXFilterType::not_, BXFilterType::onlyHas, BXFilterType::all};

// Takes seconds since the epoch and compares in local time. The year counts too, so January of two
// different years is not the same month.
bool bxSameMonth(qint64 a, qint64 b) {
    const QDate da = QDateTime::fromSecsSinceEpoch(a).date();
    const QDate db = QDateTime::fromSecsSinceEpoch(b).date();
    return da.year() == db.year() && da.month() == db.month();
}

}  // namespace

BxManagePage::BxManagePage(int tab, QWidget* parent)
    : QWidget(parent), _type(tab == 1 ? BXFilterType::onlyHas : BXFilterType::not_), _book(BookManager::instance().currentBook()), _selection(baoxiaoSelectProvider()) {
    setObjectName(QStringLiteral("BxManagePage"));
    _upgraded = KV::getUserBool(QStringLiteral("bx_upgrade_v5"), false);
    // Only data kept the old way needs the upgrade: without such a bill the
    // data is already in the current form, and a new user meets the list.
    if (!_upgraded && !BillDao().hasLegacyBaoxiao(AccountManager::instance().getLoginUserId())) _upgraded = true;
    _pages = new QStackedLayout(this);
    QPointer<BxManagePage> self(this);
    if (!_upgraded) {
        // The upgrade finishes asynchronously, so the page may be gone by then; the guarded
        // pointer covers that. _buildList must come before _refresh, which returns early while
        // there is no list.
        _upgradePage = new BxManagePageBeforeUpgrade([self](bool done) {
            if (!self || !done) return;
            self->_upgraded = true;
            self->_buildList();
            self->_refresh();
        });
        _pages->addWidget(_upgradePage);
    } else {
        _buildList();
    }
    // The selection is held by a shared pointer and can outlive the page, so the returned id is
    // kept for the destructor to unregister with.
    _selectionListener = _selection->addListener([self] { if (self) self->_onSelectionChanged(); });
    base::followTheme(this, [self] {
        if (!self) return;
        self->setAutoFillBackground(true);
        QPalette pal = self->palette();
        pal.setColor(QPalette::Window, base::theme().scaffoldBackground);
        self->setPalette(pal);
    });
    initState();
    // The first load waits for the event loop, so the constructor returns without querying the
    // database. Until it runs _grouped is null, which _updateEmpty shows as loading.
    if (_upgraded) QTimer::singleShot(0, this, [self] { if (self) self->_refresh(); });
}

BxManagePage::~BxManagePage() {
    _selection->removeListener(_selectionListener);
    dispose();
}

// Builds the list page once, either from the constructor or from the upgrade callback, and makes
// it the current page. Later calls return at the first line.
void BxManagePage::_buildList() {
    if (_listPage) return;
    const S& s = S::current();
    QPointer<BxManagePage> self(this);
    _listPage = new QWidget(this);
    auto* v = new QVBoxLayout(_listPage);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    // Created ahead of the app bar, although it sits below it, because the bar needs the list as
    // its primary scroll target.
    _list = new BillListView(_listPage);
    _list->setObjectName(QStringLiteral("BxManageList"));
    _segments = SwitchButton::of<BXFilterType>(
        kBxFilterTypes, int(kBxFilterTypes.indexOf(_type)), [self](int index) { if (self) self->_onFilterTypeChanged(kBxFilterTypes.value(index)); },
        [&s](BXFilterType t) {
            return t == BXFilterType::not_ ? s.baoxiao_not_short() : t == BXFilterType::onlyHas ? s.baoxiao_ed_short() : s.all();
        });
    _segments->setObjectName(QStringLiteral("BxManageSegments"));
    ZTAppBarOptions bar;
    bar.titleWidget = _segments;
    bar.centerTitle = true;
    bar.withDivider = true;
    bar.tapScrollToTop = true;
    bar.primaryScroll = _list;
    bar.actions = {ZTAppBar::buildSimpleBarAction([self] { if (self) self->_chooseBook(); },
                                                  {.iconAsset = QStringLiteral("assets/icons/ic_appbar_filter.png"),
                                                   .tooltips = s.title_choose_book()})};
    v->addWidget(ZTAppBar::build(bar, _listPage));

    _search = new SearchWidgetInList(UserApiConfigs::isTagEnabled() ? s.search_input_hint_tags() : s.bill_search_hint(),
                                     [self](const QString& text) { if (self) self->_onSearch(text); },
                                     QMargins(12, 10, 12, 0), QString(), false, _listPage);
    // The same keyword test as the bill search, with its limit.
    _search->setMaxTextLength(BillDao::kSearchKeywordMaxLength);
    v->addWidget(_search);

    // The delegate asks the page for collapse, check and filter state through these callbacks
    // instead of keeping copies. A changed mark or filter therefore needs only a repaint, and each
    // callback has a fallback for a page that is gone.
    _delegate = new BaoxiaoListDelegate(
        _list,
        {.isCollapsed = [self](const AbsBillGroup& g) { return self && self->_grouped && self->_grouped->isGroupCollapsed(g); },
         .isChecked = [self](const AbsBillGroup& g) { return self && self->_selectedMonths.contains(g.getCollapseKey()); },
         .type = [self] { return self ? self->_type : BXFilterType::not_; }},
        _list);
    _list->setItemDelegate(_delegate);
    _list->billModel()->setOnGroupClick([self](const AbsBillGroup& group) { if (self) self->_toggleCollapse(group); });
    _list->billModel()->setRowOptionsFor([self](int, const Bill& bill) {
        BillItemRowOptions options;
        options.showDate = true;
        options.isChecked = self && self->_selection->contains(bill.id);
        // Asks checkCanSelect about the bill first; the actual toggle is the separate callback
        // below.
        options.onPreCheckClicked = [self](const Bill& b) { return self && self->checkCanSelect(b); };
        options.onCheckClicked = [self](const Bill& b) { if (self) self->_toggleBillSelect(b); };
        return options;
    });
    // Mouse events arrive at the viewport and key events at the list itself, so eventFilter has to
    // be installed on both.
    _list->viewport()->installEventFilter(this);
    _list->installEventFilter(this);
    _list->setFocusPolicy(Qt::StrongFocus);
    // Scrolling the list takes the focus away from the search box.
    connect(_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [self] {
        if (self && self->_search && self->_search->controller()->hasFocus()) self->_search->controller()->clearFocus();
    });

    auto* listArea = new QWidget(_listPage);
    _listStack = new QStackedLayout(listArea);
    // With StackAll the three layers are visible together, so _updateEmpty shows and hides the
    // upper two itself. The order of adding matters: it finds the loading layer as widget(1),
    // after the list at 0.
    _listStack->setStackingMode(QStackedLayout::StackAll);
    _listStack->addWidget(_list);
    auto* loadingHost = new QWidget(listArea);
    auto* lh = new QVBoxLayout(loadingHost);
    _loading = new ZTActivityIndicator(QColor(), 10, loadingHost);
    lh->addStretch(1);
    lh->addWidget(_loading, 0, Qt::AlignCenter);
    lh->addStretch(1);
    // This layer and the empty hint let the mouse through, so they don't take clicks or scrolling
    // meant for the list.
    loadingHost->setAttribute(Qt::WA_TransparentForMouseEvents);
    _listStack->addWidget(loadingHost);
    _empty = new EmptyListHintWidget({}, listArea);
    _empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    _listStack->addWidget(_empty);
    v->addWidget(listArea, 1);

    _panelHost = new QWidget(_listPage);
    _panelHost->setObjectName(QStringLiteral("BxManagePanelHost"));
    auto* ph = new QVBoxLayout(_panelHost);
    ph->setContentsMargins(0, 0, 0, 0);
    _panel = new BaoxiaoActionPanel([self] { if (self) self->_onCancel(); }, _panelHost);
    ph->addWidget(_panel);
    // Starts collapsed. The panel is shown and hidden only by animating this maximum height, so
    // the list above gains or loses the same space.
    _panelHost->setMaximumHeight(0);
    _panelHost->setAutoFillBackground(true);
    base::followTheme(_panelHost, [self] {
        if (!self || !self->_panelHost) return;
        QPalette pal = self->_panelHost->palette();
        pal.setColor(QPalette::Window, base::theme().scaffoldBackground);
        self->_panelHost->setPalette(pal);
    });
    _panelAnimation = new QPropertyAnimation(_panelHost, "maximumHeight", this);
    _panelAnimation->setDuration(300);
    _panelAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    v->addWidget(_panelHost);

    _pages->addWidget(_listPage);
    _pages->setCurrentWidget(_listPage);
    if (_upgradePage) {
        _upgradePage->hide();
        // Deletion is deferred because this can run inside the upgrade widget's own callback;
        // deleting it here would destroy the object whose code is still on the stack.
        _upgradePage->deleteLater();
        _upgradePage = nullptr;
    }
    _updateEmpty();
}

std::optional<BaseState::EventMap> BxManagePage::initEventBus() {
    EventMap map;
    // Each of these events leads to a full reload with the current filter, book and keyword; the
    // event's payload is ignored.
    for (const QLatin1String name : {EventNames::billBaoxiaoChange, EventNames::billOnSyncSuccess, EventNames::billDelete})
        map.emplace_back(name, handler([this](const QVariant&) { _refresh(); }));
    return map;
}

void BxManagePage::_refresh() {
    if (!_upgraded || !_list) return;
    BillDao::List bills;
    try {
        bills = _presenter.refresh(_type, _book, _keyword);
    } catch (const std::exception&) {
        bills.clear();
    }
    _onGetList(bills);
}

// Regroups a fresh result. The group object is created on the first result only, and its existence
// is what ends the loading state. A reload resets the collapse state, while _toggleCollapse skips
// this method and redraws the same data.
void BxManagePage::_onGetList(const BillDao::List& bills) {
    if (!_grouped) {
        _grouped = std::make_unique<RangeBillListMonth>(std::nullopt);
        _grouped->setCollapseParam();
    }
    _grouped->resetGroupCollapsed();
    _grouped->refreshShared(bills, true);
    _showRows();
}

void BxManagePage::_showRows() {
    if (!_grouped || !_list) return;
    // The current row is remembered by position, not by bill, and put back after the model is
    // refilled. With row 5 current, it is restored if at least 6 rows remain; otherwise it is left
    // as the model leaves it.
    const int current = _list->currentIndex().row();
    _list->billModel()->setRows(*_grouped);
    if (current >= 0 && current < _list->billModel()->rowCount())
        _list->setCurrentIndex(_list->billModel()->index(current));
    _updateEmpty();
}

// Chooses between three states: loading while nothing has been grouped yet, the empty hint when
// the model has no rows, and otherwise the plain list. The hint's wording follows the filter.
void BxManagePage::_updateEmpty() {
    if (!_listStack) return;
    const S& s = S::current();
    const bool loading = !_grouped;
    const bool empty = _grouped && _list->billModel()->rowCount() == 0;
    _listStack->widget(1)->setVisible(loading);
    _empty->setVisible(empty);
    if (empty) {
        _empty->hintLabel()->setText(_type == BXFilterType::not_      ? s.common_no_baoxiao_not_bills()
                                     : _type == BXFilterType::onlyHas ? s.common_no_baoxiaoed_bills()
                                                                      : s.common_no_baoxiao_bills());
    }
}

void BxManagePage::_toggleCollapse(const AbsBillGroup& group) {
    if (!_grouped) return;
    _grouped->toggleGroupCollapse(group);
    _showRows();
}

// Tests the selection as it would be with this bill added, on a copy, so the selection itself is
// untouched. One currency symbol passes; if the bill brings a second one, a tip is shown and the
// result is false.
bool BxManagePage::checkCanSelect(const Bill& bill) {
    QList<Bill> bills = _selection->selection().values();
    bills.append(bill);
    if (SelectBillNotifier::sourceSymbols(bills).size() < 2) return true;
    platform_utils::DialogReactOptions options;
    options.title = S::current().common_tips();
    options.message = S::current().baoxiao_can_not_select_multiple_currency();
    options.confirmText = S::current().common_i_see();
    options.withCancel = false;
    options.themeColor = base::theme().colorScheme.error;
    platform_utils::showDialogReact(options);
    return false;
}

// Searches only what _grouped holds, so with a keyword active a month means its matching bills.
QList<Bill> BxManagePage::_billsOfMonth(qint64 time) const {
    QList<Bill> out;
    if (!_grouped) return out;
    for (qsizetype i = 0; i < _grouped->billCount(); ++i)
        if (bxSameMonth(_grouped->billAt(i).time, time)) out.append(_grouped->billAt(i));
    return out;
}

void BxManagePage::_toggleBillSelect(const Bill& bill) {
    const bool added = _selection->toggle(bill);
    // Adding a bill never marks its month, even if it was the last one missing. Only removal goes
    // on, because a month that has lost a bill may no longer show as wholly selected.
    if (added || !_grouped) return;
    for (const BillListRow& row : _grouped->items) {
        const auto* month = row.isGroup() ? dynamic_cast<const BillGroupMonth*>(row.group.get()) : nullptr;
        if (month && bxSameMonth(month->time, bill.time)) {
            _selectedMonths.remove(month->getCollapseKey());
            break;
        }
    }
    if (_list) _list->viewport()->update();
}

// Selects or clears a whole month. The mark is changed before the bills, so a listener that runs
// during addAll or removeAll already sees the new mark.
void BxManagePage::_toggleGroupSelect(const BillGroupMonth& group, bool checked) {
    const QString key = group.getCollapseKey();
    if (checked) _selectedMonths.insert(key);
    else _selectedMonths.remove(key);
    const QList<Bill> bills = _billsOfMonth(group.time);
    if (checked) _selection->addAll(bills);
    else _selection->removeAll(bills);
    if (_list) _list->viewport()->update();
}

void BxManagePage::_onSelectionChanged() {
    const bool any = !_selection->isEmpty();
    // Month marks are kept apart from the bills, so they have to be dropped here when the
    // selection is emptied elsewhere, as _onCancel does.
    if (!any) _selectedMonths.clear();
    _toggleBottomPanel(any);
    if (_list) _list->viewport()->update();
}

void BxManagePage::_toggleBottomPanel(bool show) {
    if (!_panelHost) return;
    if (show == _panelShown) {
        // Already open: the panel's content may have changed its preferred height, so the limit is
        // set to it again without an animation.
        if (show) _panelHost->setMaximumHeight(_panel->sizeHint().height());
        return;
    }
    _panelShown = show;
    _panelAnimation->stop();
    // Starts from the present height, so a reversal midway does not jump. If the panel is closing
    // and has reached 80 of 200, reopening runs from 80 to 200.
    _panelAnimation->setStartValue(_panelHost->maximumHeight());
    _panelAnimation->setEndValue(show ? _panel->sizeHint().height() : 0);
    _panelAnimation->start();
}

void BxManagePage::_onFilterTypeChanged(BXFilterType type) {
    if (type == _type) return;
    // Bills picked under the old filter may not be in the new list, so nothing stays selected
    // across the change.
    _selection->clear();
    _selectedMonths.clear();
    // Set before the segment index, so a callback from the control with the same type would stop
    // at the first test.
    _type = type;
    _segments->setSelectedIndex(int(kBxFilterTypes.indexOf(type)));
    _refresh();
}

void BxManagePage::_onSearch(const QString& text) {
    _selectedMonths.clear();
    _selection->clear();
    // The keyword is unset only until the first search; after that a filter is passed on even when
    // the text is empty.
    KeywordFilter filter;
    filter.keyword = text;
    _keyword = filter;
    _refresh();
}

void BxManagePage::_chooseBook() {
    QPointer<BxManagePage> self(this);
    ChooseBookSheet sheet;
    sheet.title = S::current().title_choose_book();
    sheet.selectedId = _book.isEmpty() ? -2 : _book.firstId();
    // The callback needs the route, but the route exists only once show returns. The shared holder
    // is captured empty and filled by that assignment.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    sheet.callback = [self, route](const Book& book) {
        if (!self) return;
        // Choosing the book already shown does nothing.
        if (!self->_book.isEmpty() && self->_book.firstId() == book.bookId) return;
        if (*route) (*route)->close();
        self->_book.singleSelect(book);
        self->_refresh();
    };
    *route = ChooseBookSheet::show(this, std::move(sheet));
}

void BxManagePage::_onCancel() {
    if (_selection->isEmpty()) return;
    // The lambda captures nothing on purpose: the coroutine can outlive this call, and captures
    // would die with the local lambda, while parameters are kept in the coroutine frame. The
    // presenter is local to it for the same reason, so the work doesn't depend on the page still
    // existing.
    auto run = [](QPointer<BxManagePage> self, SelectBillNotifier::Selection selection) -> QCoro::Task<> {
        BxPresenterImpl presenter;
        const bool done = co_await presenter.cancelBaoXiao(selection);
        // The page may have been closed during the wait. If the cancel did not succeed the
        // selection is kept, so it can be tried again.
        if (!self || !done) co_return;
        self->_selection->clear();
    };
    run(QPointer<BxManagePage>(this), _selection->selection());
}

bool BxManagePage::toggleCurrentRow() {
    if (!_list) return false;
    const int row = _list->currentIndex().row();
    if (row < 0 || row >= _list->billModel()->rowCount()) return false;
    const BillListRow& r = _list->billModel()->rowAt(row);
    if (r.isGroup()) {
        const auto* month = dynamic_cast<const BillGroupMonth*>(r.group.get());
        if (!month) return false;
        _toggleGroupSelect(*month, !_selectedMonths.contains(month->getCollapseKey()));
        return true;
    }
    _list->tapRow(row, true);
    return true;
}

bool BxManagePage::eventFilter(QObject* watched, QEvent* event) {
    if (_list && watched == _list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = _list->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid() && _list->billModel()->rowAt(index.row()).isGroup()) {
            const QRect card = _delegate->groupCard(_list->visualRect(index));
            const auto* month = dynamic_cast<const BillGroupMonth*>(_list->billModel()->rowAt(index.row()).group.get());
            // The touch area is the check box widened by 8 on each side, so a 20 by 20 box reacts
            // over 36 by 36. Consuming the release keeps the view from also taking it as a click
            // on the header, which would collapse the month.
            if (month && BaoxiaoMonthGroupWidget::checkBoxRect(card).adjusted(-8, -8, 8, 8).contains(mouse->position().toPoint())) {
                _toggleGroupSelect(*month, !_selectedMonths.contains(month->getCollapseKey()));
                return true;
            }
        }
    }
    if (_list && watched == _list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys are consumed only when they did something; otherwise they go on to the list's
        // normal handling.
        if (key->key() == Qt::Key_Space && toggleCurrentRow()) return true;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && _panel && _panel->finishInline()) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Handles Enter when the focus is on a part of the page other than the list and the key was left
// unhandled there.
void BxManagePage::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && _panel && _panel->finishInline()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
