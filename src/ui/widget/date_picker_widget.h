#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class CompatTimePicker;
class OverlayRoute;
class QCalendarWidget;
class QSpinBox;
class QLabel;
class QPushButton;
class ZTChip;

// What the date panel opens with.
struct DatePickerOptions {
    std::optional<QDateTime> value;    // none: now
    bool withTime = false;             // a chosen day leads on to the time wheels
    bool showQuickItems = false;       // the Today / -1Day / -2Days row (and the mode chip)
    std::optional<QDateTime> minDate;  // none: 1 January 1990, 00:00
    std::optional<QDateTime> maxDate;  // none: 31 December five years on, 00:00
    std::optional<QString> title;      // none: "Select Date" / "Select Time"
};

// The panel in which a bill date (and, optionally, its time of day) is
// picked: a header with Cancel, the title and Confirm, then the calendar or
// the time wheels, and the quick chips. It never closes itself: Cancel calls
// onCancel and every confirmation calls onConfirm with the value, which
// stays between the minimum and the maximum date.
class DatePickerWidget : public QWidget {
    Q_OBJECT
public:
    enum class Mode { date, time };
    // The calendar's report of a day is ignored this soon after it turned
    // its page (a year chosen in its year view is reported that way).
    static constexpr qint64 kPageTurnGuardMs = 200;

    DatePickerWidget(DatePickerOptions options, std::function<void(const QDateTime&)> onConfirm,
                     std::function<void()> onCancel, QWidget* parent = nullptr);

    // Opens the panel in a full-height sheet of the context's window; the
    // sheet closes on Cancel (or a tap beside it) and on a confirmation,
    // after which onConfirm receives the value.
    static OverlayRoute* show(QWidget* context, DatePickerOptions options,
                              std::function<void(const QDateTime&)> onConfirm);
    using QWidget::show;

    QDateTime currentValue() const { return _currentValue; }
    QDateTime minDate() const { return _minDate; }
    QDateTime maxDate() const { return _maxDate; }
    Mode mode() const { return _mode; }

    QCalendarWidget* calendar() const { return _calendar; }
    CompatTimePicker* timePicker() const { return _timePicker; }
    QLabel* titleLabel() const { return _title; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* confirmButton() const { return _confirm; }
    // The shown quick chips, today first; then the mode chip (or null).
    QList<ZTChip*> quickChips() const;
    ZTChip* modeChip() const { return _modeChip; }
    // What the year field tells when it refuses a year: the years it takes.
    QString yearRangeMessage() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _rebuild();
    void _styleCalendar();
    void _markDaysOutOfRange();
    void _onCalendarDay(const QDate& day);
    bool _isChangedYear() const;
    void _onChooseDate(const QDateTime& value);
    void _onQuickDay(int daysBack);
    void _toggleMode();
    void _onTimeChanged(const QDateTime& time);
    void _onConfirm();
    QDateTime _clamped(const QDateTime& value) const;

    DatePickerOptions _options;
    std::function<void(const QDateTime&)> _onConfirmFn;
    std::function<void()> _onCancelFn;
    QDateTime _minDate;
    QDateTime _maxDate;
    QDateTime _currentValue;
    Mode _mode = Mode::date;
    Qt::DayOfWeek _weekStart = Qt::Monday;
    std::optional<qint64> _monthChangedAtMs;
    QLabel* _title;
    QPushButton* _cancel;
    QPushButton* _confirm;
    QCalendarWidget* _calendar;
    QPointer<QSpinBox> _yearEdit;
    CompatTimePicker* _timePicker = nullptr;
    QWidget* _pickerHolder;
    QWidget* _quickRow = nullptr;
    ZTChip* _chips[3] = {nullptr, nullptr, nullptr};
    ZTChip* _modeChip = nullptr;
};
