#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>

#include "bean/stat/stat_set.h"

// The header of one group of a grouped bill list and the sums of its bills.
class AbsBillGroup {
public:
    std::optional<QString> currency;  // for the money signs of the header
    StatSet statSet;

    virtual ~AbsBillGroup() = default;

    // Built on first use, then kept.
    QString getCollapseKey() const;
    virtual QString getTitle() const = 0;
    double getTotalIncome() const { return statSet.totalIncome(); }
    double getTotalSpend() const { return statSet.totalSpend(); }
    // The header's money text: income, spending and reimbursable spending
    // that are above 0, with the base currency sign.
    virtual QString getTotal() const;

protected:
    virtual QString buildCollapseKey() const = 0;

private:
    mutable std::optional<QString> _collapseKey;
};

// One local calendar day.
class BillGroupDay : public AbsBillGroup {
public:
    qint64 time = 0;  // of the group's first bill
    bool showYear = false;

    BillGroupDay(qint64 time, bool showYear) : time(time), showYear(showYear) {}
    // "MM.dd" (with the year in front when showYear), a blank and the day
    // word: today, yesterday, the day before, else the weekday.
    QString getTitle() const override;

protected:
    QString buildCollapseKey() const override;
};

// One calendar month.
class BillGroupMonth : public AbsBillGroup {
public:
    qint64 time = 0;  // of the group's first bill

    BillGroupMonth(qint64 time, std::optional<QString> currency);
    QString getTitle() const override;

protected:
    QString buildCollapseKey() const override;

private:
    mutable std::optional<QString> _title;
};

// One statement period of a credit card.
class BillGroupCredit : public AbsBillGroup {
public:
    qint64 time = 0;  // of the group's first bill
    int billDay = 1;  // the card's statement day
    bool statein = false;  // bills of the statement day close with that statement

    BillGroupCredit(qint64 time, int billDay, bool statein, std::optional<QString> currency);
    // The statement month as two digits and the catalog's month word.
    QString getTitle() const override;
    // "MM/dd - MM/dd" of the period; empty for a statement day of 1 or less.
    QString getDateRange() const;
    // Inflow and outflow of the card, without currency sign.
    QString getTotal() const override;

    // The statement period (year, month) a time falls in: the month of its
    // date, or the next one once the statement day has passed (on the
    // statement day itself only when !statein). None for time 0.
    static std::optional<std::pair<int, int>> getCreditPeriod(qint64 time, int billDay, bool statein);

protected:
    QString buildCollapseKey() const override;

private:
    mutable std::optional<QString> _title;
    mutable std::optional<QString> _dateRange;
};

// All bills of a debt or loan.
class BillGroupDebt : public AbsBillGroup {
public:
    QString getTitle() const override;

protected:
    QString buildCollapseKey() const override { return QStringLiteral("debt_group"); }
};

// All bills of a list that is not grouped.
class BillGroupSingle : public AbsBillGroup {
public:
    QString getTitle() const override;

protected:
    QString buildCollapseKey() const override { return QStringLiteral("single_group"); }
};
