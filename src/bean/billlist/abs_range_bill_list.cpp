/*
 * Turns a set of bills into the rows of a grouped list, with sums per group, category and tag.
 * _entries holds the bills in display order, each span marks one group's run of bills in _entries
 * and its run of rows in items, and groupPositions finds a header row by day. _setup rebuilds all
 * of this, sorting only when needed. Adding, removing, updating or toggling can instead rebuild
 * one span through _rebuildSpan, after which the later spans' indexes and the positions have to be
 * brought in line. isSameGroup and buildNewGroup decide where groups begin and what header they
 * get.
 */
#include "bean/billlist/abs_range_bill_list.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>

#include "bean/base_currency_provider.h"
#include "bean/stat/bill_stat_item.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"

namespace {

// The order of Bill::sortByTime: time, then pack id, then id.
bool rangeListBefore(const Bill& a, const Bill& b, bool desc) {
    // Swapping the operands reverses the order while equal bills still compare false both ways, as
    // the sort and the binary search need. With desc, a bill of time 200 comes before one of time
    // 100.
    const Bill& x = desc ? b : a;
    const Bill& y = desc ? a : b;
    if (x.time != y.time) return x.time < y.time;
    if (x.packId != y.packId) return x.packId < y.packId;
    return x.id < y.id;
}

// The row that stands for a run of receipts. Its date, account and note come from the first
// receipt in display order, and money starts at 0 because _buildGroup then adds each receipt, the
// first included.
Bill rangeListNewPack(const Bill& receipt) {
    Bill pack;
    pack.type = Bill::kTypeBaoxiaoPack;
    pack.packId = receipt.packId;
    pack.userid = receipt.userid;
    pack.time = receipt.time;
    pack.updatetime = receipt.updatetime;
    pack.assetid = receipt.assetid;
    pack.descinfo = receipt.descinfo;
    pack.status = Bill::kStatusSynced;
    pack.money = 0;
    return pack;
}

}  // namespace

RangeBillListBase::RangeBillListBase(std::optional<Asset> asset, std::optional<QString> currency, bool loadTagStat)
    : asset(std::move(asset)), currency(std::move(currency)), loadTagStat(loadTagStat) {}

// Gives copies in display order, so replacing or removing elements of the result leaves the list
// as it is.
QList<Bill> RangeBillListBase::bills() const {
    QList<Bill> result;
    result.reserve(qsizetype(_entries.size()));
    for (const Entry& e : _entries) result.append(*e.bill);
    return result;
}

std::optional<QString> RangeBillListBase::_countCurrency() const {
    return currency ? *currency : BaseCurrencyProvider::current().baseCurrency();
}

RangeBillListBase::Entry RangeBillListBase::_newEntry(Bill bill) {
    return Entry{std::make_shared<Bill>(std::move(bill))};
}

StatSet RangeBillListBase::_billItem(const Bill& bill, const std::optional<QString>& countCurrency) const {
    return BillStatItem::fromBill2(bill, false, countCurrency).statSet;
}

// No list and an empty list both leave the object without rows, groups or sums. Collapse states
// survive, so groups that come back under the same key keep their state.
void RangeBillListBase::refresh(const std::optional<QList<Bill>>& list, bool desc) {
    // The old rows and bills go first, so the new bills reuse their memory.
    reset();
    _entries.clear();
    if (list) {
        _entries.reserve(size_t(list->size()));
        for (const Bill& b : *list) _entries.push_back(_newEntry(b));
    }
    sortByTimeDesc = desc;
    _setup();
}

// Takes the caller's bill objects without copying them, so building the groups writes
// isLastInGroup into those same objects. Null pointers are dropped here because the later steps
// dereference each entry without asking.
void RangeBillListBase::refreshShared(QList<std::shared_ptr<Bill>> list, bool desc) {
    reset();
    _entries.clear();
    _entries.reserve(size_t(list.size()));
    for (std::shared_ptr<Bill>& b : list) {
        if (b) _entries.push_back(Entry{std::move(b)});
    }
    sortByTimeDesc = desc;
    _setup();
}

// One bill added to a grouped, descending list is put in place and only its group is rebuilt. Any
// other call adds the bills at the end and runs _setup, which also turns an ascending list into a
// descending one.
void RangeBillListBase::append(const QList<Bill>& list) {
    if (list.size() == 1 && sortByTimeDesc && _incrementalReady()) {
        Entry e = _newEntry(list.first());
        // The search relies on _entries being sorted. Times 300, 200, 100 and a new 250 give
        // position 1; a bill that compares equal to existing ones goes behind them.
        const auto at = std::upper_bound(_entries.begin(), _entries.end(), *e.bill,
                                         [](const Bill& b, const Entry& x) { return rangeListBefore(b, *x.bill, true); });
        const qsizetype pos = at - _entries.begin();
        _entries.insert(at, e);
        // Read again by index, since the insertion may have moved the storage and made the
        // iterator invalid.
        const Bill& bill = *_entries[size_t(pos)].bill;
        const Bill* prev = pos > 0 ? _entries[size_t(pos - 1)].bill.get() : nullptr;
        const Bill* next = size_t(pos + 1) < _entries.size() ? _entries[size_t(pos + 1)].bill.get() : nullptr;
        size_t spanIndex = 0;
        // The bill joins the group before it if it can, then the one after it, and otherwise gets
        // a span of its own. When it joins the following group, firstBill already equals pos, so
        // it becomes that group's first bill and the header is built from it.
        if (prev && isSameGroup(bill, prev)) {
            spanIndex = size_t(_spanOfBill(pos - 1));
            _spans[spanIndex].billCount += 1;
        } else if (next && isSameGroup(*next, &bill)) {
            spanIndex = size_t(_spanOfBill(pos));  // spans still count `next` at its old index
            _spans[spanIndex].billCount += 1;
        } else {
            // The new span goes right behind the one that holds the previous bill, and its rows
            // start where that span's rows end. It has no group yet, so _rebuildSpan has no old
            // sums to take out of totalStat.
            spanIndex = prev ? size_t(_spanOfBill(pos - 1)) + 1 : 0;
            Span span;
            span.firstBill = pos;
            span.billCount = 1;
            span.firstRow = spanIndex == 0 ? 0 : _spans[spanIndex - 1].firstRow + _spans[spanIndex - 1].rowCount;
            _spans.insert(_spans.begin() + qsizetype(spanIndex), span);
        }
        // Bills behind the insertion moved by one: spans starting at 0, 3 and 5 start at 0, 4 and
        // 6 after an insertion into the first.
        for (size_t i = spanIndex + 1; i < _spans.size(); ++i) _spans[i].firstBill += 1;
        _rebuildSpan(spanIndex);
        // A new bill only adds to the category and tag sums, so they need no full recount as in
        // remove and update.
        _addBillStats(bill, _billItem(bill, _countCurrency()));
        _rebuildPositions();
        return;
    }
    for (const Bill& b : list) _entries.push_back(_newEntry(b));
    sortByTimeDesc = true;
    _setup();
}

// Removes the first bill with the same id and returns false when there is none. The last remaining
// bill goes through _setup, which clears rows and sums.
bool RangeBillListBase::remove(const Bill& bill) {
    const qint64 id = bill.id;  // the caller may hand in one of our own bills
    const auto it = std::find_if(_entries.begin(), _entries.end(), [id](const Entry& e) { return e.bill->id == id; });
    if (it == _entries.end()) return false;
    const qsizetype pos = it - _entries.begin();
    if (!_incrementalReady() || _entries.size() == 1) {
        _entries.erase(it);
        _setup();
        return true;
    }
    // Looked up before the erase, while the spans still match the indexes of _entries.
    const size_t spanIndex = size_t(_spanOfBill(pos));
    _entries.erase(it);
    _spans[spanIndex].billCount -= 1;
    // This has to run before _rebuildSpan, which drops a span left without bills; the spans behind
    // it would then move down by one and the loop would miss the first of them.
    for (size_t i = spanIndex + 1; i < _spans.size(); ++i) _spans[i].firstBill -= 1;
    _rebuildSpan(spanIndex);
    _rebuildBillStats();
    _rebuildPositions();
    return true;
}

// Returns false for no bill or an unknown id, leaving the list untouched.
bool RangeBillListBase::update(const std::optional<Bill>& bill) {
    if (!bill) return false;
    const auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.bill->id == bill->id; });
    if (it == _entries.end()) return false;
    const Bill& old = *it->bill;
    // The id is equal by the search above, so equal time and pack id mean that the bill keeps its
    // place in the order. Otherwise it may have to move to another group, and the list is set up
    // anew.
    const bool samePlace = old.time == bill->time && old.packId == bill->packId;
    if (!samePlace || !_incrementalReady()) {
        *it = _newEntry(*bill);
        _setup();
        return true;
    }
    const qsizetype pos = it - _entries.begin();
    *it = _newEntry(*bill);
    _rebuildSpan(size_t(_spanOfBill(pos)));
    // The category and tag sums have no step that takes one bill out, so they are counted again
    // from all bills.
    _rebuildBillStats();
    _rebuildPositions();
    return true;
}

// Clears what is derived from the bills. The bills themselves, the sort direction and the collapse
// states stay, which lets _setup start from here.
void RangeBillListBase::reset() {
    totalStat = StatSet();
    items.clear();
    cateStats.clear();
    groupPositions.clear();
    tagStats.clear();
    _spans.clear();
}

// Does not regroup by itself. Clearing _collapseSynced blocks the one-group updates until a full
// _setup has given each group a collapse state.
void RangeBillListBase::setCollapseParam() {
    collapseEnabled = true;
    defaultCollapsed = true;
    _collapseSynced = false;
}

void RangeBillListBase::resetGroupCollapsed() {
    collapseStates.clear();
    _collapseSynced = false;
}

bool RangeBillListBase::isGroupCollapsed(const AbsBillGroup& group) const {
    return collapseStates.value(group.getCollapseKey(), false);
}

// The rebuild gives the span a new group object, so a caller has to take the header from the rows
// again afterwards. Category and tag sums stay as they are, because collapsing hides rows but
// leaves no bill out of the sums.
void RangeBillListBase::toggleGroupCollapse(const AbsBillGroup& group) {
    if (!collapseEnabled) return;
    const QString key = group.getCollapseKey();
    collapseStates.insert(key, !isGroupCollapsed(group));
    if (_incrementalReady()) {
        for (size_t i = 0; i < _spans.size(); ++i) {
            if (_spans[i].group->getCollapseKey() != key) continue;
            _rebuildSpan(i);
            _rebuildPositions();
            return;
        }
    }
    _setup();
}

// Gives the row of a group header, found by the local day of the group's first bill, or none when
// no header is stored for that day.
std::optional<int> RangeBillListBase::getGroupIndex(qint64 timeInSec) const {
    const auto it = groupPositions.constFind(_groupPosKey(timeInSec));
    if (it == groupPositions.constEnd()) return std::nullopt;
    return *it;
}

QString RangeBillListBase::_groupPosKey(qint64 timeInSec) {
    const QDate d = date_utils::localDateOf(timeInSec);
    return QString::number(d.year()) + QString::number(d.month()) + QString::number(d.day());
}

// One-group updates need existing bills and spans, and collapse states that match the current
// settings.
bool RangeBillListBase::_incrementalReady() const {
    return !_entries.empty() && !_spans.empty() && (_collapseSynced || !collapseEnabled);
}

// Finds the first span that starts behind the bill and steps back one: with starts 0, 3 and 5,
// bill 4 stops at the third span and gives index 1. The spans must be in order, with the first
// starting at 0.
qsizetype RangeBillListBase::_spanOfBill(qsizetype billIndex) const {
    const auto it = std::upper_bound(_spans.begin(), _spans.end(), billIndex,
                                     [](qsizetype i, const Span& s) { return i < s.firstBill; });
    return (it - _spans.begin()) - 1;
}

void RangeBillListBase::_setup() {
    reset();
    // Set before grouping, since the pass below enters a state for each group key it meets while
    // collapsing is enabled.
    _collapseSynced = true;
    if (_entries.empty()) return;
    // The lists mostly come in display order already (the bill queries
    // order the same way): the pass that groups the bills checks the order
    // too, and only when it finds a bill out of place are the groups undone
    // (with the collapse states they added), the bills sorted and grouped
    // again.
    const QHash<QString, bool> collapseBefore = collapseStates;
    if (!_groupInOrder(true)) {
        collapseStates = collapseBefore;
        // The stopped pass has already added rows, spans and sums, which would otherwise be
        // counted twice.
        reset();
        const auto before = [desc = sortByTimeDesc](const Entry& a, const Entry& b) {
            return rangeListBefore(*a.bill, *b.bill, desc);
        };
        std::stable_sort(_entries.begin(), _entries.end(), before);
        _groupInOrder(false);
    }
    _rebuildPositions();
}

// Returns false at the first bill out of order and leaves the partial result for the caller to
// undo. _entries must not be empty, because the last group is built without asking whether there
// is one.
bool RangeBillListBase::_groupInOrder(bool checkOrder) {
    // A header per group and at most a row per bill; more groups than
    // expected only grow the rows.
    items.reserve(qsizetype(_entries.size()) + 64);
    // Lives through the whole pass: the first group without a stored state starts open, and later
    // ones take defaultCollapsed.
    bool newKeySeen = false;
    // Each group is made as soon as its last bill is found, while its bills
    // are still in the cache from the pass that found them.
    const auto buildLast = [&] {
        Span& span = _spans.back();
        span.firstRow = items.size();
        _buildGroup(span, newKeySeen, true, items);
        totalStat.plusFields(span.group->statSet);
    };
    const Bill* previous = nullptr;
    for (qsizetype i = 0; i < qsizetype(_entries.size()); ++i) {
        const Bill& b = *_entries[size_t(i)].bill;
        if (checkOrder && previous && rangeListBefore(b, *previous, sortByTimeDesc)) return false;
        // Asked for the first bill too: a single-group list learns from that
        // call that its group is made.
        const bool same = isSameGroup(b, previous);
        if (!previous || !same) {
            // The finished group is built before the new span is added, because buildLast works on
            // the last span.
            if (!_spans.empty()) buildLast();
            Span span;
            span.firstBill = i;
            _spans.push_back(span);
        }
        _spans.back().billCount += 1;
        previous = &b;
    }
    // No following bill closes the last group, so it is built here.
    buildLast();
    return true;
}

// Makes the header, sums and rows of one span. A full pass writes straight into items;
// _rebuildSpan passes a separate list to splice in, and addBillStats as false because its callers
// handle category and tag sums themselves.
void RangeBillListBase::_buildGroup(Span& span, bool& newKeySeen, bool addBillStats, QList<BillListRow>& rows) {
    const Entry& first = _entries[size_t(span.firstBill)];
    span.group = buildNewGroup(*first.bill);
    span.posKey = _groupPosKey(first.bill->time);
    const QString key = span.group->getCollapseKey();
    if (collapseEnabled && !collapseStates.contains(key)) {
        collapseStates.insert(key, newKeySeen ? defaultCollapsed : false);
        newKeySeen = true;
    }
    // A collapsed group has only its header row, yet the loop still visits its bills so that the
    // sums are complete.
    const bool collapsed = collapseEnabled && collapseStates.value(key, false);

    const std::optional<QString> countCurrency = _countCurrency();
    const qsizetype firstRow = rows.size();
    rows.append(BillListRow{span.group, nullptr});
    std::shared_ptr<Bill> pack;
    bool packedLast = false;
    Bill* last = nullptr;
    for (qsizetype i = span.firstBill; i < span.firstBill + span.billCount; ++i) {
        const Entry& e = _entries[size_t(i)];
        Bill& b = *e.bill;
        b.isLastInGroup = false;
        if (!collapsed) {
            if (b.type == Bill::kTypeBaoxiaoed) {
                // A pack in progress ends with its group: a receipt of another
                // group never shows under this group's header.
                if (!pack || pack->packId != b.packId || pack->assetid != b.assetid) {
                    pack = std::make_shared<Bill>(rangeListNewPack(b));
                    rows.append(BillListRow{nullptr, pack});
                }
                // The receipt is added to the pack and gets no row of its own: a plain bill
                // followed by two receipts of one pack and account gives three rows, the header,
                // the bill and the pack.
                pack->addPackBill(b);
                packedLast = true;
            } else {
                // Only consecutive receipts fold: a plain bill ends the pack.
                rows.append(BillListRow{nullptr, e.bill});
                pack.reset();
                packedLast = false;
            }
        }
        const StatSet item = _billItem(b, countCurrency);
        _accumulate(span.group->statSet, b, item, countCurrency);
        if (addBillStats) _addBillStats(b, item);
        last = &b;
    }
    // Both the bill and its pack are marked, since the last visible row is the pack when the group
    // ends in receipts.
    if (last) last->isLastInGroup = true;
    if (pack) pack->isLastInGroup = packedLast;
    span.rowCount = rows.size() - firstRow;
}

// Replaces the rows and sums of one group. firstBill and billCount must already describe the new
// state, while firstRow and rowCount must still describe the rows now in items.
void RangeBillListBase::_rebuildSpan(size_t index) {
    Span& span = _spans[index];
    const qsizetype oldRows = span.rowCount;
    // The old sums have to leave totalStat before _buildGroup replaces the group that holds them.
    if (span.group) totalStat.plusFields(span.group->statSet, -1);
    if (span.billCount == 0) {
        items.remove(span.firstRow, oldRows);
        for (size_t i = index + 1; i < _spans.size(); ++i) _spans[i].firstRow -= oldRows;
        _spans.erase(_spans.begin() + qsizetype(index));
        return;
    }
    // Starts as false, so a group that appears through a single added bill is open even when
    // defaultCollapsed is set.
    bool newKeySeen = false;
    QList<BillListRow> rows;
    _buildGroup(span, newKeySeen, false, rows);
    totalStat.plusFields(span.group->statSet);
    // Splice: overwrite the rows both versions share, then grow or shrink.
    const qsizetype common = std::min(oldRows, rows.size());
    for (qsizetype i = 0; i < common; ++i) items[span.firstRow + i] = rows.at(i);
    if (rows.size() > oldRows) {
        items.insert(span.firstRow + oldRows, rows.size() - oldRows, BillListRow{});
        for (qsizetype i = oldRows; i < rows.size(); ++i) items[span.firstRow + i] = rows.at(i);
    } else if (rows.size() < oldRows) {
        items.remove(span.firstRow + rows.size(), oldRows - rows.size());
    }
    const qsizetype delta = rows.size() - oldRows;
    for (size_t i = index + 1; i < _spans.size(); ++i) _spans[i].firstRow += delta;
}

// Has to follow the row changes, since a group that grows or shrinks moves the headers behind it.
void RangeBillListBase::_rebuildPositions() {
    groupPositions.clear();
    groupPositions.reserve(qsizetype(_spans.size()));
    for (const Span& s : _spans) groupPositions.insert(s.posKey, int(s.firstRow));
}

void RangeBillListBase::_rebuildBillStats() {
    cateStats.clear();
    tagStats.clear();
    const std::optional<QString> countCurrency = _countCurrency();
    for (const Entry& e : _entries) _addBillStats(*e.bill, _billItem(*e.bill, countCurrency));
}

// The group accumulation: what one bill adds to its group (and so to the
// list's total), by type and by whether it moves money in or out of the
// list's asset.
void RangeBillListBase::_accumulate(StatSet& g, const Bill& b, const StatSet& s,
                                     const std::optional<QString>& countCurrency) const {
    // Without an asset, account ids are compared with -1.
    const qint64 a = asset ? asset->assetId : -1;
    const bool onAsset = b.assetid == a;
    // The fee counts for the group in any case, but as an outflow only when the money leaves the
    // list's asset.
    const auto feeStep = [&] {
        if (s.transferFee > 0) {
            g.addTransferFee(s.transferFee);
            if (b.fromid == a) g.addTransferFeeOut(s.transferFee);
        }
    };
    switch (b.type) {
    case Bill::kTypeSpend:
    case Bill::kTypeIncome:
        if (s.pureSpend > 0) g.addPureSpend(s.pureSpend);
        g.addPureIncome(s.pureIncome);
        g.addRefundIncome(s.refundIncome);
        g.addRefundSpend(s.refundSpend);
        if (onAsset) {
            const double amount = b.getMoneyInBase(countCurrency);
            if (b.type == Bill::kTypeSpend) {
                g.addSpendOut(amount);
            } else {
                g.addIncomeIn(amount);
            }
        }
        break;
    case Bill::kTypeBaoxiao:
        g.addTotalBaoXiao(s.totalBaoXiao);
        if (onAsset) g.addBaoxiaoOut(s.baoxiaoWithRefund);
        g.addBaoxiaoSpend(s.baoxiaoSpend);
        g.addBaoxiaoIncome(s.baoxiaoIncome);
        g.addRefundIncome(s.refundIncome);
        if (s.notBaoXiao > 0) g.addNotBaoXiao(s.notBaoXiao);
        if (s.hasBaoXiao > 0) g.addHasBaoXiao(s.hasBaoXiao);
        if (s.baoxiaoWithRefund > 0) g.addBaoxiaoWithRefund(s.baoxiaoWithRefund);
        // Legacy reimbursements pay into the target account. A negative amount stands for the
        // whole bill: money 80 with baoxiaov -1 adds 80, with baoxiaov 50 it adds 50.
        if (b.hasBaoxiaoedOld() && b.targetid == a) g.addBaoxiaoIn(b.extra->baoxiaov >= 0 ? b.extra->baoxiaov : b.money);
        break;
    case Bill::kTypeTransfer:
        feeStep();
        // The source loses the plain amount, while the target gains the coupon as well: a transfer
        // of 100 with coupon 5 is 100 out on one side and 105 in on the other. The group's
        // transfer sum takes 105.
        if (b.fromid == a) {
            g.addTransferOut(s.transfer);
        } else if (b.targetid == a) {
            g.addTransferIn(Decimal::add(s.transfer, s.coupon));
        }
        g.addTransfer(Decimal::add(s.transfer, s.coupon));
        break;
    case Bill::kTypeCreditRepay:
        feeStep();
        if (b.fromid == a) {
            g.addCreditHuanKuanOut(s.creditHuanKuan);
        } else if (b.targetid == a) {
            g.addCreditHuanKuanIn(Decimal::add(s.creditHuanKuan, s.coupon));
        }
        g.addCreditHuanKuan(Decimal::add(s.creditHuanKuan, s.coupon));
        break;
    case Bill::kTypeDebtReceive: g.addZhaiwuShouKuanIn(b.getMoneyInBase()); break;
    case Bill::kTypeDebtBorrow: g.addZhaiwuDebtIn(b.getMoneyInBase()); break;
    case Bill::kTypeDebtLend: g.addZhaiwuLoanOut(b.getMoneyInBase()); break;
    case Bill::kTypeDebtRepay: g.addZhaiwuHuanKuanOut(b.getMoneyInBase()); break;
    // Interest counts in the group's sum whatever its account, and in the flow figures only when
    // it is booked on the list's asset.
    case Bill::kTypeInterestPaid: {
        const double v = b.getMoneyInBase();
        g.addZhaiwuLixiSpend(v);
        if (onAsset) g.addZhaiwuLixiOutflow(v);
        break;
    }
    case Bill::kTypeInterestReceived: {
        const double v = b.getMoneyInBase();
        g.addZhaiwuLixiIncome(v);
        if (onAsset) g.addZhaiwuLixiInflow(v);
        break;
    }
    case Bill::kTypeRefund:
        g.addRefund(s.refund);
        if (onAsset) g.addRefundIn(s.refund);
        break;
    case Bill::kTypeBaoxiaoed:
        g.addEDBaoxiao(s.edBaoxiao);
        if (onAsset) g.addBaoxiaoIn(s.edBaoxiao);
        break;
    default: break;
    }
    // These steps apply to all bill types, also those the switch passes over.
    if (s.coupon > 0) g.addCoupon(s.coupon);
    g.setFlag(s.totalFlagBoth, s.totalFlagNotBudget, s.totalFlagNotCount);
    g.addImageCount(s.imageCount);
}

// Picks the amount a type brings to its category. Types outside the switch, such as transfers and
// refunds, have no category sum but still reach the tag sums when loadTagStat is set.
void RangeBillListBase::_addBillStats(const Bill& b, const StatSet& s) {
    switch (b.type) {
    case Bill::kTypeSpend: _onAddCategoryStat(b, s.pureSpend); break;
    case Bill::kTypeIncome: _onAddCategoryStat(b, s.pureIncome); break;
    case Bill::kTypeBaoxiao: _onAddCategoryStat(b, s.baoxiaoSpend); break;
    case Bill::kTypeInterestPaid:
    case Bill::kTypeInterestReceived: _onAddCategoryStat(b, b.getMoneyInBase()); break;
    default: break;
    }
    if (loadTagStat) _onAddTagStat(b, s);
}

void RangeBillListBase::_onAddCategoryStat(const Bill& bill, double value) {
    if (!bill.category || value <= 0) return;
    QMap<qint64, CategoryStat>& byCate = cateStats[bill.type];
    // Bills that have a category but no category id share the entry -1 of their type.
    const qint64 cateId = bill.cateid.value_or(-1);
    auto it = byCate.find(cateId);
    if (it == byCate.end()) it = byCate.insert(cateId, CategoryStat(bill.category));
    if (bill.isAllSpend() || bill.hasBaoxiaoedCompat()) {
        it->statSet.addPureSpend(value);
    } else if (bill.isAllIncome()) {
        it->statSet.addPureIncome(value);
    }
}

// Each tag gets the bill's full figures, not a share, so sums over several tags can exceed the
// list's total.
void RangeBillListBase::_onAddTagStat(const Bill& bill, const StatSet& item) {
    if (!bill.tagList || bill.tagList->isEmpty()) return;
    for (const Tag& tag : *bill.tagList) _onAddSingleTagStat(bill, tag, item);
}

void RangeBillListBase::_onAddSingleTagStat(const Bill& bill, const Tag& tag, const StatSet& item) {
    QMap<QString, TagStat>& byTag = tagStats[bill.type];
    // The entry is made from the first tag met with this id; later bills of the same type reuse
    // it.
    auto it = byTag.find(tag.id);
    if (it == byTag.end()) it = byTag.insert(tag.id, TagStat(tag));
    it->statSet.copy(item);
}
