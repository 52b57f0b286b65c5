/*
 * Converts a date to the day number of its Chinese lunar month through ICU, and such a number to
 * its traditional name. The constructor tries once to build the ICU calendar; if that fails,
 * lunarDay answers 0 for every date, which dayName turns into an empty string.
 */
#include "stat/lunar_calendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <QDateTime>
#include <QTimeZone>

QString ILunarCalendar::dayName(int lunarDay) {
    // The empty entry at index 0 lets a day serve as its own index.
    static const char16_t* const names[] = {
        u"",     u"初一", u"初二", u"初三", u"初四", u"初五", u"初六", u"初七", u"初八", u"初九", u"初十",
        u"十一", u"十二", u"十三", u"十四", u"十五", u"十六", u"十七", u"十八", u"十九", u"二十",
        u"廿一", u"廿二", u"廿三", u"廿四", u"廿五", u"廿六", u"廿七", u"廿八", u"廿九", u"三十"};
    if (lunarDay < 1 || lunarDay > 30) return QString();
    return QString::fromUtf16(names[lunarDay]);
}

std::shared_ptr<ILunarCalendar> ILunarCalendar::system() {
    static const std::shared_ptr<ILunarCalendar> calendar = std::make_shared<IcuLunarCalendar>();
    return calendar;
}

struct IcuLunarCalendar::Impl {
    std::unique_ptr<icu::Calendar> calendar;
};

IcuLunarCalendar::IcuLunarCalendar() : _impl(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"Asia/Shanghai")));
    // ICU takes ownership of the zone, hence the release().
    icu::Calendar* calendar =
        icu::Calendar::createInstance(zone.release(), icu::Locale("zh_CN@calendar=chinese"), status);
    if (U_SUCCESS(status)) _impl->calendar.reset(calendar);
    else delete calendar;
}

// Defined here because Impl is incomplete in the header.
IcuLunarCalendar::~IcuLunarCalendar() = default;

int IcuLunarCalendar::lunarDay(const QDate& date) const {
    if (!_impl->calendar || !date.isValid()) return 0;
    static const QTimeZone shanghai(QByteArrayLiteral("Asia/Shanghai"));
    const QDateTime noon(date, QTime(12, 0), shanghai);
    UErrorCode status = U_ZERO_ERROR;
    // Each call overwrites the time held by the one ICU calendar in Impl.
    _impl->calendar->setTime(UDate(noon.toMSecsSinceEpoch()), status);
    if (U_FAILURE(status)) return 0;
    const int day = _impl->calendar->get(UCAL_DATE, status);
    return U_SUCCESS(status) ? day : 0;
}
