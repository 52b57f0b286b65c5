#pragma once

#include <QDate>
#include <QString>
#include <memory>

// The Chinese lunar calendar, as far as the calendar page needs it: the day
// of the lunar month of a date.
class ILunarCalendar {
public:
    virtual ~ILunarCalendar() = default;
    // 1 to 30; 0 when the date cannot be converted.
    virtual int lunarDay(const QDate& date) const = 0;

    // The traditional name of a lunar day (初一 … 三十); empty outside 1 to 30.
    static QString dayName(int lunarDay);
    // The calendar the program uses (ICU's Chinese calendar).
    static std::shared_ptr<ILunarCalendar> system();
};

// ICU's Chinese calendar ("zh_CN@calendar=chinese"), the date taken at noon
// in Asia/Shanghai, where the lunar calendar is reckoned.
class IcuLunarCalendar : public ILunarCalendar {
public:
    IcuLunarCalendar();
    ~IcuLunarCalendar() override;
    int lunarDay(const QDate& date) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};
