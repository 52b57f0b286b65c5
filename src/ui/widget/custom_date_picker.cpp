/*
 * Turns three wheel positions into one date and back. _date is the source of truth: fillWheels
 * writes it to the wheels, and wheelsChanged reads the wheels, corrects the day, stores the
 * result, refills the wheels and then reports. _filling keeps the first path from starting the
 * second, so setDate and a language change move the wheels silently.
 */
#include "ui/widget/custom_date_picker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <algorithm>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/picker_wheel.h"
#include "utils/clock.h"

CustomDatePicker::CustomDatePicker(const QDateTime& initialDate, std::function<void(const QDateTime&)> onChanged,
                                   QWidget* parent)
    : QWidget(parent),
      _date(initialDate.isValid() ? initialDate : QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs())),
      _onChanged(std::move(onChanged)),
      _lastYear(QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date().year() + kYearsAhead) {
    setObjectName(QStringLiteral("CustomDatePicker"));
    const QDate date = _date.date();
    // The day is cut to the length of the month in the new year: 29 February 1940 becomes 28
    // February 1949.
    if (date.year() < kFirstYear || date.year() > _lastYear) {
        const int year = std::clamp(date.year(), kFirstYear, _lastYear);
        _date.setDate(QDate(year, date.month(), std::min(date.day(), QDate(year, date.month(), 1).daysInMonth())));
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    _year = new PickerWheel(this);
    _month = new PickerWheel(this);
    _day = new PickerWheel(this);
    _year->setAccessibleName(QStringLiteral("year"));
    _month->setAccessibleName(QStringLiteral("month"));
    _day->setAccessibleName(QStringLiteral("day"));
    for (PickerWheel* wheel : {_year, _month, _day}) {
        wheel->setLooping(true);
        wheel->setRowHeight(kRowHeight);
        wheel->setTextPixelSize(20);
        wheel->setItemWidth(kItemWidth);
        // paintEvent draws one band across the full width behind the wheels, so each wheel leaves
        // its own out.
        wheel->setDrawsBand(false);
        row->addWidget(wheel, 0);
    }
    row->addStretch(1);
    setFixedHeight(kRowHeight * PickerWheel::kVisibleRows);
    // The first fill comes before the connections, so building the picker reports nothing.
    fillWheels();
    for (PickerWheel* wheel : {_year, _month, _day})
        connect(wheel, &PickerWheel::currentIndexChanged, this, [this] { wheelsChanged(); });
}

void CustomDatePicker::fillWheels() {
    // The wheels are set one after another, so between two calls they show a mix of the old and
    // new date; changes heard meanwhile are ignored.
    _filling = true;
    const QDate date = _date.date();
    const QLocale locale;
    QStringList years;
    for (int year = kFirstYear; year <= _lastYear; ++year) years.append(QString::number(year));
    // Row 0 is 1949, so 2024 is row 75.
    _year->setItems(years, date.year() - kFirstYear);
    QStringList months;
    for (int month = 1; month <= 12; ++month) months.append(locale.standaloneMonthName(month, QLocale::LongFormat));
    _month->setItems(months, date.month() - 1);
    QStringList days;
    for (int day = 1; day <= date.daysInMonth(); ++day) days.append(QString::number(day));
    _day->setItems(days, date.day() - 1);
    _filling = false;
}

void CustomDatePicker::setDate(const QDate& date) {
    if (!date.isValid()) return;
    const int year = std::clamp(date.year(), kFirstYear, _lastYear);
    _date.setDate(QDate(year, date.month(), std::min(date.day(), QDate(year, date.month(), 1).daysInMonth())));
    fillWheels();
}

void CustomDatePicker::wheelsChanged() {
    if (_filling) return;
    const int year = kFirstYear + _year->currentIndex();
    const int month = _month->currentIndex() + 1;
    // A day the new month lacks becomes that month's last day (31 January
    // to February gives the 28th or 29th), never a day of the month after.
    const int day = std::min(_day->currentIndex() + 1, QDate(year, month, 1).daysInMonth());
    const QDate date(year, month, day);
    if (date == _date.date()) return;
    // Seconds are dropped here: 10:20:30 becomes 10:20:00 with the first change.
    _date = QDateTime(date, QTime(_date.time().hour(), _date.time().minute()));
    // The refill gives the day wheel the new month's length: 31 January 2024 moved to February
    // leaves 29 rows with the last one current. It precedes the report, so the callback finds
    // wheels that match the date.
    fillWheels();
    if (_onChanged) _onChanged(_date);
}

void CustomDatePicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int band = kRowHeight;
    painter.fillRect(QRect(0, (height() - band) / 2, width(), band), base::theme().canvasColor);
}

void CustomDatePicker::changeEvent(QEvent* event) {
    // Month names follow the language.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LanguageChange) fillWheels();
    QWidget::changeEvent(event);
}
