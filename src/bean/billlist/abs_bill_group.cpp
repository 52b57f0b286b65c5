/*
 * Makes the header texts and collapse keys of bill groups: a day, a month, a credit card statement
 * period, a debt or an ungrouped list. For the dated groups, titles, date ranges and keys come
 * from the time of the first bill read as a local date, while the money texts are made from
 * statSet at each call. Keys, month and statement titles and date ranges are kept after their
 * first use, so time, billDay and statein have to be final before that.
 */
#include "bean/billlist/abs_bill_group.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <algorithm>

#include "bean/base_currency_provider.h"
#include "generated/l10n/s.h"
#include "utils/date_time_extension.h"
#include "utils/date_utils.h"

namespace {

QDate billGroupDateOf(qint64 time) { return date_utils::localDateOf(time); }

// Month and day go in without zero padding: 5 March 2024 with prefix d and separator _ gives
// d2024_3_5. Collapse states are stored under this text, so a changed format would lose them.
QString billGroupDateKey(const char* prefix, qint64 time, const QString& separator) {
    const QDate d = billGroupDateOf(time);
    return QString::fromLatin1(prefix) + QString::number(d.year()) + separator + QString::number(d.month()) +
           separator + QString::number(d.day());
}

}  // namespace

QString AbsBillGroup::getCollapseKey() const {
    if (!_collapseKey) _collapseKey = buildCollapseKey();
    return *_collapseKey;
}

// An amount that is not above 0 leaves out its label too, so a group without such figures gives an
// empty text.
QString AbsBillGroup::getTotal() const {
    const S& s = S::current();
    const QString sign = BaseCurrencyProvider::current().baseCurrencySign();
    QString text;
    const double income = statSet.totalIncome();
    const double spend = statSet.totalSpend();
    if (income > 0) text += s.income_short() + QLatin1Char(':') + date_utils::formatMoney(income, -1, sign);
    if (spend > 0) text += QStringLiteral(" ") + s.spend_short() + QLatin1Char(':') + date_utils::formatMoney(spend, -1, sign);
    if (statSet.totalBaoXiao > 0) {
        text += QStringLiteral(" ") + s.baoxiao() + QLatin1Char(':') + date_utils::formatMoney(statSet.totalBaoXiao, -1, sign);
    }
    return text;
}

// Nothing is kept here, unlike the month and statement titles, because the day word depends on the
// current date: today turns into yesterday at midnight.
QString BillGroupDay::getTitle() const {
    const QDate d = billGroupDateOf(time);
    QString date = date_utils::twoDigits(d.month()) + QLatin1Char('.') + date_utils::twoDigits(d.day());
    if (showYear) date = QString::number(d.year()) + QLatin1Char('.') + date;
    QString word;
    if (date_utils::isToday(time)) {
        word = S::current().date_today();
    } else if (date_utils::isYesterday(time)) {
        word = S::current().date_yesterday();
    } else if (date_utils::isTheDayBeforeYesterday(time)) {
        word = S::current().date_qiantian();
    } else {
        // The weekday in the shown language, Monday first.
        word = date_utils::getWeeks().value(d.dayOfWeek() - 1);
    }
    return date + QLatin1Char(' ') + word;
}

QString BillGroupDay::buildCollapseKey() const { return billGroupDateKey("d", time, QStringLiteral("_")); }

// currency is a member of the base class, so it cannot stand in the initializer list and is moved
// in by the body.
BillGroupMonth::BillGroupMonth(qint64 time, std::optional<QString> currency) : time(time) {
    this->currency = std::move(currency);
}

QString BillGroupMonth::getTitle() const {
    if (!_title) _title = DateTimeExtension::formattedMonth(QDateTime::fromSecsSinceEpoch(time));
    return *_title;
}

QString BillGroupMonth::buildCollapseKey() const { return billGroupDateKey("m", time, QString()); }

BillGroupCredit::BillGroupCredit(qint64 time, int billDay, bool statein, std::optional<QString> currency)
    : time(time), billDay(billDay), statein(statein) {
    this->currency = std::move(currency);
}

std::optional<std::pair<int, int>> BillGroupCredit::getCreditPeriod(qint64 t, int day, bool in) {
    if (t == 0) return std::nullopt;
    const QDate d = billGroupDateOf(t);
    int year = d.year();
    int month = d.month();
    // With day 10, a bill of 10 May stays in May when in is true (10 < 10 fails) and goes to June
    // when it is false. A bill of 15 December gives month 13, which becomes January of the next
    // year.
    const bool next = in ? day < d.day() : !(d.day() < day);
    if (next) ++month;
    if (month == 13) {
        month = 1;
        ++year;
    }
    return std::make_pair(year, month);
}

QString BillGroupCredit::getTitle() const {
    if (!_title) {
        const auto period = getCreditPeriod(time, billDay, statein);
        _title = date_utils::twoDigits(period ? period->second : -1) + S::current().common_month();
    }
    return *_title;
}

QString BillGroupCredit::getDateRange() const {
    if (_dateRange) return *_dateRange;
    // Without statein, a statement day of 1 would give an end day of 0 below.
    if (billDay <= 1) {
        _dateRange = QString();
        return *_dateRange;
    }
    const auto period = getCreditPeriod(time, billDay, statein);
    const int e = period ? period->second : 1;
    const int eYear = period ? period->first : billGroupDateOf(time).year();
    const int f = e == 1 ? 12 : e - 1;
    const int firstYear = billGroupDateOf(time).year();
    // For statement day 10 and the June period this gives 05/11 - 06/10 with statein and 05/10 -
    // 06/09 without.
    const int a = statein ? billDay + 1 : billDay;
    const int z = statein ? billDay : billDay - 1;
    int startMonth = f;
    int startDay = a;
    // A previous month too short for the start day moves the start to the first of the period's
    // own month: statement day 30 with statein needs day 31, so the March period starts at 03/01.
    if (QDate(firstYear, f, 1).daysInMonth() < a) {
        startMonth = e;
        startDay = 1;
    }
    // The period ends in its own month, so the end day never passes that
    // month's last day (a statement day of 31 ends February on the 28th or 29th).
    const int endDay = std::min(z, QDate(eYear, e, 1).daysInMonth());
    _dateRange = date_utils::twoDigits(startMonth) + QLatin1Char('/') + date_utils::twoDigits(startDay) +
                 QStringLiteral(" - ") + date_utils::twoDigits(e) + QLatin1Char('/') + date_utils::twoDigits(endDay);
    return *_dateRange;
}

QString BillGroupCredit::getTotal() const {
    const S& s = S::current();
    return s.inflow() + QLatin1Char(':') + date_utils::formatMoney(statSet.getInflow()) + QLatin1Char(' ') +
           s.outflow() + QLatin1Char(':') + date_utils::formatMoney(statSet.getOutflow());
}

QString BillGroupCredit::buildCollapseKey() const { return billGroupDateKey("cr", time, QString()); }

QString BillGroupDebt::getTitle() const { return S::current().bill_list_title(); }

QString BillGroupSingle::getTitle() const { return S::current().bill_count_suffix(); }
