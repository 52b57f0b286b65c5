#include "utils/date_utils.h"

#include <QHash>
#include <QMutex>
#include <cmath>
#include <ctime>
#include <optional>

#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "utils/clock.h"
#include "utils/dialog_host.h"
#include "utils/logger.h"
#include "utils/money_display_settings.h"
#include "utils/zt_money_formatter.h"

namespace date_utils {

namespace {

QDateTime localDate(int year, int month, int day, const QTime& time) {
    return QDateTime(QDate(year, month, day), time);
}

QString dateText(const QDate& d, const QString& separation) {
    return fourDigits(d.year()) + separation + twoDigits(d.month()) + separation + twoDigits(d.day());
}

QString timeText(const QTime& t, bool withSeconds) {
    QString text = twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute());
    if (withSeconds) text += QLatin1Char(':') + twoDigits(t.second());
    return text;
}

QDate today() { return toDate(zelto::clock::nowSeconds()).date(); }

}  // namespace

QString twoDigits(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

QString fourDigits(int n) { return QString::number(n).rightJustified(4, QLatin1Char('0')); }

QString format2Date(const QDateTime& date, const std::optional<QString>& separation) {
    return dateText(date.date(), separation.value_or(QStringLiteral("-")));
}

QString time2Date(qint64 time, const std::optional<QString>& separation) {
    return format2Date(toDate(time), separation);
}

QString time2DateTime(qint64 time) {
    const QDateTime d = toDate(time);
    return dateText(d.date(), QStringLiteral("-")) + QLatin1Char(' ') + timeText(d.time(), true);
}

QString time2DateTimeNoSecond(qint64 time) {
    const QDateTime d = toDate(time);
    return dateText(d.date(), QStringLiteral("-")) + QLatin1Char(' ') + timeText(d.time(), false);
}

QString time2ShortDate(qint64 time) { return date2Short(toDate(time)); }

QString date2Short(const QDateTime& date) {
    return twoDigits(date.date().month()) + QLatin1Char('-') + twoDigits(date.date().day());
}

QString format2Time(const QDateTime& date) { return timeText(date.time(), false); }

QDateTime toDate(qint64 time) { return QDateTime::fromSecsSinceEpoch(time); }

qint64 toTime(const QDateTime& date) { return date.toMSecsSinceEpoch() / 1000; }

namespace {

// The local clock at the time by localtime_r, between 1970 and 2038 (see
// localDateOf); none outside those years.
std::optional<tm> localClockOf(qint64 time) {
    constexpr qint64 kLocalTimeEnd = 0x7fffffff;
    if (time < 0 || time > kLocalTimeEnd) return std::nullopt;
    const time_t t = time_t(time);
    tm local{};
    if (!localtime_r(&t, &local)) return std::nullopt;
    return local;
}

}  // namespace

QDate localDateOf(qint64 time) {
    // Between 1970 and 2038 Qt dates a time by localtime_r after tzset; tzset
    // asks for the status of the zone file each time it runs. localtime_r
    // alone uses the zone state the last tzset left (Qt's own conversions
    // keep running it), so the date is the one Qt gives. Other times go
    // through Qt, which treats them its own way.
    if (const std::optional<tm> local = localClockOf(time))
        return QDate(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday);
    return toDate(time).date();
}

qint64 getStartOfDay(qint64 time) { return toTime(QDateTime(toDate(time).date(), QTime(0, 0, 0))); }

qint64 getEndOfDay(qint64 time) { return toTime(QDateTime(toDate(time).date(), QTime(23, 59, 59))); }

int getLastDateOfMonth(int year, int month) { return QDate(year, month, 1).daysInMonth(); }

int isInMonth(int year, int month, qint64 time) {
    const qint64 start = toTime(localDate(year, month, 1, QTime(0, 0, 0)));
    const qint64 end = toTime(localDate(year, month, getLastDateOfMonth(year, month), QTime(23, 59, 59)));
    if (time < start) return -1;
    if (time > end) return 1;
    return 0;
}

QDateTime getStartOfWeek(int weekStart) {
    QDateTime d = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs());
    if (weekStart < 1 || weekStart > 7) return d;
    while (d.date().dayOfWeek() != weekStart) d = d.addSecs(-86400);
    return d;
}

QDateTime getEndOfWeek(const QDateTime& date) { return date.addSecs(6 * 86400); }

bool isSameYear(qint64 a, qint64 b) { return toDate(a).date().year() == toDate(b).date().year(); }

bool isSameMonth(qint64 a, qint64 b) {
    const QDate da = toDate(a).date();
    const QDate db = toDate(b).date();
    return da.year() == db.year() && da.month() == db.month();
}

bool isSameDay(qint64 a, qint64 b) { return toDate(a).date() == toDate(b).date(); }

std::optional<qint64> localOffsetAt(qint64 time) {
    if (const std::optional<tm> local = localClockOf(time)) return qint64(local->tm_gmtoff);
    return std::nullopt;
}

namespace {

constexpr qint64 kSecondsPerDay = 86400;

}  // namespace

LocalRange localDayOf(qint64 time) {
    // Qt's start of a day runs mktime, and with it tzset, which asks for the
    // status of the zone file each time. On a day whose clock keeps one
    // offset from UTC from the second before it to the second after it, the
    // day is the 86,400 seconds from its 00:00, which is clock arithmetic;
    // the days of a change of offset are left to Qt, which has its own
    // answer for a midnight shown twice or not at all.
    if (const std::optional<qint64> offset = localOffsetAt(time)) {
        const qint64 local = time + *offset;
        const qint64 secondsOfDay = ((local % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
        const qint64 start = time - secondsOfDay;
        const qint64 end = start + kSecondsPerDay;
        const auto same = [&offset](qint64 t) { return localOffsetAt(t) == offset; };
        if (same(start - 1) && same(start) && same(end - 1) && same(end)) return {start, end};
    }
    const QDate day = localDateOf(time);
    return {day.startOfDay().toSecsSinceEpoch(), day.addDays(1).startOfDay().toSecsSinceEpoch()};
}

LocalRange localMonthOf(qint64 time) {
    const QDate day = localDateOf(time);
    const QDate first(day.year(), day.month(), 1);
    return {first.startOfDay().toSecsSinceEpoch(), first.addMonths(1).startOfDay().toSecsSinceEpoch()};
}

bool isSameDay2(const QDateTime& a, const QDateTime& b) { return a.date() == b.date(); }

bool isToday(qint64 time) { return isSameDay(time, zelto::clock::nowSeconds()); }

// Calendar days rather than "now minus 24 hours": after a 23-hour day the
// two differ in the first hour of the morning.
bool isYesterday(qint64 time) { return toDate(time).date() == today().addDays(-1); }

bool isTheDayBeforeYesterday(qint64 time) { return toDate(time).date() == today().addDays(-2); }

QDateTime addOneMonth(int year, int month, int day) {
    month += 1;
    if (month > 12) {
        month = 1;
        year += 1;
    }
    return localDate(year, month, std::min(day, getLastDateOfMonth(year, month)), QTime(0, 0));
}

QDateTime addOneQuarter(int year, int month, int day) {
    month += 3;
    if (month > 12) {
        month -= 12;
        year += 1;
    }
    return localDate(year, month, std::min(day, getLastDateOfMonth(year, month)), QTime(0, 0));
}

QStringList getWeeks() {
    // Built once for each language: a language chosen while the program
    // runs gets its own names, not the first language's.
    static QMutex lock;
    static QHash<QString, QStringList> byLanguage;
    const QString language = zelto::intl::currentLocaleName();
    const QMutexLocker locker(&lock);
    auto it = byLanguage.constFind(language);
    if (it == byLanguage.constEnd()) {
        const S& s = S::current();
        it = byLanguage.insert(language, QStringList{s.week_monday(), s.week_tuesday(), s.week_wednesday(),
                                                     s.week_thursday(), s.week_friday(), s.week_saturday(),
                                                     s.week_sunday()});
    }
    return *it;
}

QCoro::Task<> showCupertinoDatePicker(std::optional<QDateTime> date, std::function<void(const QDateTime&)> callback) {
    DialogHost* host = DialogHost::current();
    if (!host) {
        logger::logd(QStringLiteral("showCupertinoDatePicker: no dialog host"));
        co_return;
    }
    DatePickerRequest request;
    request.initialDate = date.value_or(QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()));
    request.cancelText = S::current().common_cancel();
    request.confirmText = S::current().common_confirm();
    request.barrierDismissible = true;
    const std::optional<QDateTime> picked = co_await host->showDatePickerDialog(std::move(request));
    if (picked && callback) callback(*picked);
}

QString formatMoney(std::optional<double> value, int billType, const QString& currencySign, int decimals,
                    bool keepInt, std::optional<bool> withThousands) {
    QString sign;
    if (billType == 0 || billType == 10) sign = QStringLiteral("-");
    else if (billType == 1 || billType == 11) sign = QStringLiteral("+");
    const bool thousands = withThousands ? *withThousands : MoneyDisplaySettings::current().isThousandsEnabled();
    const double v = value.value_or(0.0);
    if (v < 0) sign = QStringLiteral("-");
    else if (v == 0) sign.clear();
    return sign + currencySign + ZTMoneyFormatter::format(std::fabs(v), keepInt, thousands, decimals);
}

QString formatChartValue(double value, int decimals, bool withSign) {
    const QString sign = withSign ? MoneyDisplaySettings::current().commonCurrencySign() : QString();
    const double magnitude = std::fabs(value);
    if (magnitude < 1000) return formatMoney(value, -1, sign, decimals);
    if (magnitude < 1000000) return formatMoney(value / 1000, -1, sign, decimals) + QLatin1Char('K');
    return formatMoney(value / 1000000, -1, sign, decimals) + QLatin1Char('M');
}

double formatDouble(double x) { return std::round(x * 100) / 100; }

}  // namespace date_utils
