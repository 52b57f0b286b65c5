#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "bean/filter/book_filter.h"
#include "bean/filter/book_member_filter.h"
#include "bean/filter/currency_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/stat/time_range_statistics.h"

// What the statistics page shows of a load.
class StatView {
public:
    virtual ~StatView() = default;
    virtual void onGetData(const TimeRangeStatistics& statistics) = 0;
    virtual void onLoadFailed(const QString& message) { (void)message; }
};

// Runs the statistics engine for the page. Loads are numbered: refresh
// queues a load for the next turn of the event loop, and only the newest
// load runs and reaches the view, so a burst of filter changes costs one
// load and an older result never replaces a newer one.
class StatPresenterImpl : public QObject {
    Q_OBJECT
public:
    explicit StatPresenterImpl(StatView* view, QObject* parent = nullptr);

    void refresh(const DateFilter& date, const BookFilter& books, const BookMemberFilter& members,
                 const std::optional<CurrencyFilter>& currency);
    void detachView() { _view = nullptr; }

    // The engine on the filters, as one load runs it.
    static TimeRangeStatistics _loadFromDB(const DateFilter& date, const BookFilter& books,
                                           const BookMemberFilter& members,
                                           const std::optional<CurrencyFilter>& currency);

    // Loads started and loads that reached the view.
    int requested() const { return _sequence; }
    int delivered() const { return _delivered; }

private:
    StatView* _view;
    int _sequence = 0;
    int _delivered = 0;
};

// The category kind the page shows after a load: the other kind when the
// shown one has no categories (0 spending, 1 income).
int statKindAfterLoad(const TimeRangeStatistics& statistics, int shownKind);

// The multi-book notice: a month period over several books whose month
// configurations differ.
bool statShowsBookRangeNotice(const DateFilter& date, const BookFilter& books);

// The rows of the statistics list, top to bottom.
struct StatListRow {
    enum class Kind { notice, summary, timeChart, memberPie, categoryHeader, category, timeHeader, timeRow, footer };
    Kind kind;
    int index = -1;  // the entry of its list (categories of the kind shown, time groups)
    bool operator==(const StatListRow&) const = default;
};
QList<StatListRow> statListRows(const TimeRangeStatistics& statistics, int kind);

// The cells of the summary card, in order, each only while it applies.
struct StatTopCell {
    enum class Action { none, spendTip, incomeTip, balanceTip, averageTip, billsOfType, bxPage, feeSheet,
                        couponSheet, refundDiff, flagList };
    QString label;
    double value = 0;
    bool isCount = false;  // a plain whole number, no currency
    Action action = Action::none;
    int argument = -1;     // the bill type, the reimbursement tab, or the flag shown first
    QString title;         // of the list it opens
};
QList<StatTopCell> statTopCells(const TimeRangeStatistics& statistics);

// The lines of a tip dialog, amounts written by format.
using StatMoneyFormat = std::function<QString(double)>;
QStringList statSpendTip(const StatSet& total, const StatMoneyFormat& format);
QStringList statIncomeTip(const StatSet& total, const StatMoneyFormat& format);
QStringList statBalanceTip(const StatSet& total, const StatMoneyFormat& format);
// Empty without time groups.
QStringList statAverageTip(const TimeRangeStatistics& statistics, const StatMoneyFormat& format);

// The label of an average row: by the kind of its series.
QString statAverageTitle(const TimeGroupStat& stat);
