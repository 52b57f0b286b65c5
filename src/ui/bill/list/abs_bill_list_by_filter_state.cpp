/*
 * Runs a sheet that lists the bills matching a set of filters, with a title row, a sort switch and
 * a hint for an empty result. Loading goes from loadData through loadFromDB to onGetData, which
 * filters by member, sorts and stores the rows in _items; rebuild then pushes them to the list
 * view. Sorting and deletion work on _items directly, while an edited bill causes a new load.
 */
#include "ui/bill/list/abs_bill_list_by_filter_state.h"

#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

#include "core/eventbus/event_names.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/sheet_title_widget.h"
#include "utils/date_utils.h"
#include "utils/logger.h"
#include "utils/login_session.h"

AbsBillListByFilterState::AbsBillListByFilterState(BillListFilterArgs args, QWidget* parent)
    : QWidget(parent), _title(std::move(args.title)), _dateFilter(std::move(args.dateFilter)),
      _currencyFilter(std::move(args.currencyFilter)) {
    if (args.bookFilter) _bookFilter.copy(*args.bookFilter, false);
    // Without a member filter the pointer stays null, and onGetData then keeps the bills of all
    // members.
    if (args.memberFilter) {
        _memberFilter = std::make_unique<BookMemberFilter>();
        _memberFilter->copy(args.memberFilter, false);
    }
    // True when the range crosses a year boundary, as from December to January; the rows then show
    // the full date, since day and month alone could be ambiguous.
    _showYear = !date_utils::isSameYear(_dateFilter.getStartDayInSec(), _dateFilter.getEndDayInSec());

    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _list = new BillListView(this);
    const bool fullDate = _showYear;
    _list->billModel()->setRowOptionsFor([fullDate](int, const Bill&) {
        BillItemRowOptions o;
        o.showDate = true;
        o.fullDate = fullDate;
        return o;
    });
    EmptyListHintOptions empty;
    empty.hint = S::current().common_no_bills();
    _empty = new EmptyListHintWidget(empty, this);
    _layout->addWidget(_list, 1);
    _layout->addWidget(_empty, 1);
    _empty->hide();
    setMinimumHeight(360);
    // The sheet brings no items of its own: it loads after its first frame.
    QTimer::singleShot(0, this, [this] { start(); });
}

AbsBillListByFilterState::~AbsBillListByFilterState() {
    _disposed = true;
    dispose();
}

// Relies on initState making started() true: loadData calls back into start while it is false, so
// the order of these two calls matters.
void AbsBillListByFilterState::start() {
    if (started()) return;
    rebuildTitle();
    initState();
    loadData();
}

void AbsBillListByFilterState::rebuildTitle() {
    QWidget* title = buildTitle();
    if (_titleRow) {
        // replaceWidget hands back the old layout item, which the caller owns and deletes. The old
        // title widget itself goes through deleteLater, because this can run from a tap on the
        // sort action inside that very title.
        delete _layout->replaceWidget(_titleRow, title);
        _titleRow->deleteLater();
    } else {
        _layout->insertWidget(0, title);
    }
    _titleRow = title;
}

QWidget* AbsBillListByFilterState::buildTitle() { return new SheetTitleWidget(titleText()); }

void AbsBillListByFilterState::loadData() {
    if (!started()) {
        start();
        return;
    }
    _loading = true;
    // Stays empty when loadFromDB throws, which onGetData takes as a failed load, unlike an empty
    // list, which is a valid result.
    std::optional<QList<Bill>> data;
    try {
        data = loadFromDB();
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("bill list sheet: ") + QString::fromUtf8(e.what()));
    }
    // Cleared before onGetData because rebuild reads it to decide whether the empty hint may show.
    _loading = false;
    onGetData(data);
}

void AbsBillListByFilterState::onGetData(const std::optional<QList<Bill>>& data) {
    // A failed load keeps the previous rows instead of blanking the sheet.
    if (_disposed || !data) {
        rebuild();
        return;
    }
    QList<Bill> bills = *data;
    if (_memberFilter && _memberFilter->hasValue()) {
        const QStringList ids = _memberFilter->asSet();
        const QSet<QString> keep(ids.begin(), ids.end());
        bills.removeIf([&keep](const Bill& b) { return !keep.contains(b.userid); });
    }
    // Sorts only for the money order; otherwise the order delivered by loadFromDB stands.
    if (_sortByMoney) Bill::sortByMoney(bills);
    _items = std::move(bills);
    rebuildTitle();
    rebuild();
}

void AbsBillListByFilterState::_sort() {
    _sortByMoney = !_sortByMoney;
    if (_sortByMoney) Bill::sortByMoney(_items);
    else Bill::sortByTime(_items);
    rebuildTitle();
    rebuild();
}

ActionItem AbsBillListByFilterState::sortAction(bool withSemantics) const {
    const S& s = S::current();
    ActionItem item;
    // Names the order now in force, not the one a tap would switch to.
    item.text = _sortByMoney ? s.money() : s.time();
    if (withSemantics) item.semanticsLabel = _sortByMoney ? s.semantics_sort_by_money() : s.semantics_sort_by_time();
    // The cast is needed because this const method hands out an action that changes the sheet; the
    // guarded pointer makes a tap after the sheet is gone do nothing.
    QPointer<AbsBillListByFilterState> self(const_cast<AbsBillListByFilterState*>(this));
    item.onTap = [self] {
        if (self) self->_sort();
    };
    return item;
}

// Adds the count once there are at least minCount bills: with minCount 1, an empty list gives the
// plain title and 3 bills add a bracketed 3.
QString AbsBillListByFilterState::countedTitle(int minCount) const {
    const qsizetype n = _items.size();
    if (n < minCount) return _title;
    return _title + S::current().text_count_in_brackets(QString::number(n));
}

void AbsBillListByFilterState::rebuild() {
    _list->billModel()->setBills(_items);
    const bool empty = _items.isEmpty() && !_loading;
    _list->setVisible(!empty);
    _empty->setVisible(empty);
}

QList<Bill> AbsBillListByFilterState::queryByTime(const std::function<bool(const Bill&)>& test) const {
    // Held in a local so that the pointer passed to the query stays valid throughout the call.
    const std::optional<BookConfig> config = _bookFilter.getBookConfig();
    BillTimeListOptions options;
    options.currencyFilter = _currencyFilter ? &*_currencyFilter : nullptr;
    options.dbFilter = test;
    QList<Bill> out;
    for (const auto& b : BillDao().listByTime(LoginSession::current().loginUserId(), _bookFilter, _dateFilter,
                                              config ? &*config : nullptr, options))
        out.append(*b);
    return out;
}

std::optional<BaseState::EventMap> AbsBillListByFilterState::initEventBus() {
    EventMap map;
    map.emplace_back(EventNames::billEdit, handler([this](const QVariant& arg) {
                         logger::logd(QStringLiteral("--------账单列表收到广播刷新 BILL_EDIT ")
                                      + (arg.canConvert<Bill>() ? arg.value<Bill>().toString() : QString()));
                         // Reloads whatever the argument is, as an edit can move a bill into or
                         // out of the filters or change its place; the argument is used just for
                         // the log.
                         loadData();
                     }));
    map.emplace_back(EventNames::billDelete, handler([this](const QVariant& arg) {
                         if (!arg.canConvert<Bill>()) return;
                         const Bill deleted = arg.value<Bill>();
                         logger::logd(QStringLiteral("--------账单列表收到广播刷新 BILL_DELETE ") + deleted.toString());
                         // Removes the row by id without a query. A bill that is not listed here
                         // leaves the view untouched.
                         const auto it = std::find_if(_items.begin(), _items.end(),
                                                      [&deleted](const Bill& b) { return b.id == deleted.id; });
                         if (it == _items.end()) return;
                         _items.erase(it);
                         rebuild();
                     }));
    return map;
}
