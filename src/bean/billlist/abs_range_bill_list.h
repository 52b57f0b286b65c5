#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/billlist/abs_bill_group.h"
#include "bean/stat/base_stat.h"
#include "bean/stat/stat_set.h"

// One display row of a grouped bill list: a group header, a bill, or a
// combined row of the reimbursement receipts of one pack (type 22).
struct BillListRow {
    std::shared_ptr<AbsBillGroup> group;
    std::shared_ptr<Bill> bill;

    bool isGroup() const { return group != nullptr; }
    bool isPack() const { return bill && bill->type == Bill::kTypeBaoxiaoPack; }
};

// A flat list of bills turned into the rows bill lists show: a header per
// group followed by the group's bills, consecutive receipts of one
// reimbursement folded into one row, with the sums of every group and of
// the whole list and per-category (and, on request, per-tag) sums.
//
// The list is the model behind a virtualised view: plain rows with their
// positions, no widgets. Appending, updating or removing one bill rebuilds
// only the group it touches; the result is the one a whole rebuild gives.
class RangeBillListBase {
public:
    std::optional<Asset> asset;       // whose bills are listed; none for other lists
    std::optional<QString> currency;  // amounts are counted in it; none: the base currency
    bool collapseEnabled = false;
    bool defaultCollapsed = false;    // for groups first seen after the first one
    QHash<QString, bool> collapseStates;  // kept across rebuilds; true: collapsed
    StatSet totalStat;
    QList<BillListRow> items;
    QMap<int, QMap<qint64, CategoryStat>> cateStats;  // bill type -> category id -> sums
    QHash<QString, int> groupPositions;               // position key -> row of the header
    bool sortByTimeDesc = true;
    bool loadTagStat = false;
    QMap<int, QMap<QString, TagStat>> tagStats;       // bill type -> tag id -> sums

    RangeBillListBase(std::optional<Asset> asset, std::optional<QString> currency, bool loadTagStat);
    virtual ~RangeBillListBase() = default;
    RangeBillListBase(const RangeBillListBase&) = delete;
    RangeBillListBase& operator=(const RangeBillListBase&) = delete;

    // The bills, in display order.
    qsizetype billCount() const { return qsizetype(_entries.size()); }
    const Bill& billAt(qsizetype i) const { return *_entries[size_t(i)].bill; }
    QList<Bill> bills() const;

    // Replaces the bills with copies of the given ones (none: no bills).
    void refresh(const std::optional<QList<Bill>>& bills, bool sortByTimeDesc = true);
    // Replaces the bills with the given ones themselves, without copying
    // them: the list takes them over (it marks the last bill of each group),
    // so nobody else may change them afterwards. Null items are left out.
    void refreshShared(QList<std::shared_ptr<Bill>> bills, bool sortByTimeDesc = true);
    // Adds the bills; the list is then sorted newest first.
    void append(const QList<Bill>& bills);
    // Removes the first bill with the bill's id; false when there is none.
    bool remove(const Bill& bill);
    // Puts the bill in place of the one with its id; false for none or an
    // unknown id.
    bool update(const std::optional<Bill>& bill);
    // Clears rows, sums and maps (not the collapse states).
    virtual void reset();

    void setCollapseParam();
    void resetGroupCollapsed();
    bool isGroupCollapsed(const AbsBillGroup& group) const;
    void toggleGroupCollapse(const AbsBillGroup& group);
    // The header row of the group whose position key is that of the time's
    // local day; none when no group starts on that day.
    std::optional<int> getGroupIndex(qint64 timeInSec) const;

    virtual bool isSameGroup(const Bill& bill, const Bill* previous) = 0;
    virtual std::shared_ptr<AbsBillGroup> buildNewGroup(const Bill& bill) = 0;

    // year + month + day of the local date, without separators or padding.
    static QString _groupPosKey(qint64 timeInSec);

protected:
    // The currency bills are counted in: `currency`, else the base currency
    // (always set; held as the optional the amount helpers take, so a bill's
    // sums make no copy of it).
    std::optional<QString> _countCurrency() const;

private:
    // The list holds its bills by handle only: a bill's sums are worked out
    // when its group or the maps are built, so an entry costs one pointer.
    struct Entry {
        std::shared_ptr<Bill> bill;
    };
    static Entry _newEntry(Bill bill);
    struct Span {
        std::shared_ptr<AbsBillGroup> group;
        qsizetype firstBill = 0;
        qsizetype billCount = 0;
        qsizetype firstRow = 0;
        qsizetype rowCount = 0;
        QString posKey;
    };

    void _setup();
    // Splits the bills, in their order, into groups and makes each group's
    // rows and sums; with `checkOrder`, false (and the work left half done)
    // at the first bill out of display order.
    bool _groupInOrder(bool checkOrder);
    // The sums of one bill in the list's currency.
    StatSet _billItem(const Bill& bill, const std::optional<QString>& countCurrency) const;
    // Makes the span's group from its bills and appends its rows to `rows`;
    // with `addBillStats` the bills' category and tag sums are added too.
    void _buildGroup(Span& span, bool& newKeySeen, bool addBillStats, QList<BillListRow>& rows);
    void _accumulate(StatSet& g, const Bill& b, const StatSet& s, const std::optional<QString>& countCurrency) const;
    void _addBillStats(const Bill& b, const StatSet& s);
    void _rebuildBillStats();
    void _onAddCategoryStat(const Bill& bill, double value);
    void _onAddTagStat(const Bill& bill, const StatSet& item);
    void _onAddSingleTagStat(const Bill& bill, const Tag& tag, const StatSet& item);
    // Rebuilds one span in place, splicing its rows and moving the later
    // spans; a span left without bills is dropped.
    void _rebuildSpan(size_t index);
    void _rebuildPositions();
    qsizetype _spanOfBill(qsizetype billIndex) const;
    bool _incrementalReady() const;

    std::vector<Entry> _entries;
    std::vector<Span> _spans;
    bool _collapseSynced = true;  // every group's key has a stored state
};

// The grouped list with its group class.
template <typename G>
class AbsRangeBillList : public RangeBillListBase {
public:
    using RangeBillListBase::RangeBillListBase;

    // The group of a header row; null for other rows.
    const G* groupAt(qsizetype row) const {
        return row >= 0 && row < items.size() ? static_cast<const G*>(items.at(row).group.get()) : nullptr;
    }
};
