#pragma once

#include <QDateTime>
#include <QWidget>
#include <functional>

class PickerWheel;

// Three endless wheels for year, month and day over a band in the canvas
// colour. The year runs from 1949 to a hundred years after the current one;
// the day wheel follows the month's length. Every change reports the whole
// date (with the time of day of the initial value, seconds 0).
class CustomDatePicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstYear = 1949;
    static constexpr int kYearsAhead = 100;
    static constexpr int kRowHeight = 42;
    static constexpr int kItemWidth = 100;

    CustomDatePicker(const QDateTime& initialDate, std::function<void(const QDateTime&)> onChanged,
                     QWidget* parent = nullptr);

    QDateTime dateTime() const { return _date; }
    // Moves the wheels to the date (its year kept within the wheel's range);
    // reports nothing.
    void setDate(const QDate& date);
    int lastYear() const { return _lastYear; }

    PickerWheel* yearWheel() const { return _year; }
    PickerWheel* monthWheel() const { return _month; }
    PickerWheel* dayWheel() const { return _day; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void wheelsChanged();
    void fillWheels();

    QDateTime _date;
    std::function<void(const QDateTime&)> _onChanged;
    int _lastYear;
    PickerWheel* _year;
    PickerWheel* _month;
    PickerWheel* _day;
    bool _filling = false;
};
