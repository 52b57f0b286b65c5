#pragma once

#include <QString>
#include <optional>
#include <utility>

#include "bean/asset.h"
#include "bean/billlist/abs_bill_group.h"
#include "bean/billlist/abs_range_bill_list.h"
#include "utils/date_utils.h"

// Bills by local calendar day.
class RangeBillListDay : public AbsRangeBillList<BillGroupDay> {
public:
    bool showYear = false;

    RangeBillListDay(bool showYear, bool loadTagStat);
    bool isSameGroup(const Bill& bill, const Bill* previous) override;
    std::shared_ptr<AbsBillGroup> buildNewGroup(const Bill& bill) override;

private:
    // The local day of the last `previous` asked about; a grouping pass
    // (which starts by asking without one) begins it afresh.
    date_utils::LocalRange _day;
};

// Bills by calendar month, counted in the asset's currency.
class RangeBillListMonth : public AbsRangeBillList<BillGroupMonth> {
public:
    explicit RangeBillListMonth(const std::optional<Asset>& asset, bool loadTagStat = false);
    bool isSameGroup(const Bill& bill, const Bill* previous) override;
    std::shared_ptr<AbsBillGroup> buildNewGroup(const Bill& bill) override;

private:
    // As the day list's: the local month of the last `previous`.
    date_utils::LocalRange _month;
};

// The bills of a credit card by statement period.
class RangeBillListCredit : public AbsRangeBillList<BillGroupCredit> {
public:
    explicit RangeBillListCredit(const Asset& card);
    // Bills share a group when both times are set and fall in the same
    // statement period, year and month (December's period can roll into
    // January of the next year).
    bool isSameGroup(const Bill& bill, const Bill* previous) override;
    std::shared_ptr<AbsBillGroup> buildNewGroup(const Bill& bill) override;

    // The month (1 to 12) of the statement period of a time; -1 for time 0.
    static int getStartCreditMonth(qint64 time, int billDay, bool statein);

private:
    using Period = std::optional<std::pair<int, int>>;

    int _billDay() const;
    bool _statein() const;
    // The period of a time by its local date, the last two asked for kept.
    Period _periodOf(qint64 time, int billDay, bool statein);
    // The local seconds of the period a time falls in, from the first
    // second of its first day to the first second after its last day.
    static date_utils::LocalRange _periodRange(qint64 time, int billDay, bool statein);

    // The range of the last `previous` asked about, for the card's statement
    // day and rule it was worked out with.
    date_utils::LocalRange _range;
    int _rangeDay = 0;
    bool _rangeStatein = false;
    struct Known {
        qint64 time = 0;
        Period period;
    };
    Known _known[2];
    int _nextKnown = 0;
};

// The bills of a debt or loan, in one group.
class RangeBillListDebt : public AbsRangeBillList<BillGroupDebt> {
public:
    explicit RangeBillListDebt(const Asset& debt);
    bool isSameGroup(const Bill& bill, const Bill* previous) override;
    std::shared_ptr<AbsBillGroup> buildNewGroup(const Bill& bill) override;
};

// Every bill in one group.
class RangeBillListSingleGroup : public AbsRangeBillList<BillGroupSingle> {
public:
    bool groupMade = false;

    explicit RangeBillListSingleGroup(const std::optional<Asset>& asset = std::nullopt);
    bool isSameGroup(const Bill& bill, const Bill* previous) override;
    std::shared_ptr<AbsBillGroup> buildNewGroup(const Bill& bill) override;
    void reset() override;
};
