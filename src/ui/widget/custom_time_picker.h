#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

class PickerWheel;
class QLabel;
class QLineEdit;
class QKeyEvent;

// Two endless wheels for the hour and the minute, each a keyboard field:
// digits type the value, Left and Right switch fields, Up/Down, Page Up/Down
// and minus/plus step it, Enter confirms. Keys it does not take go on to the
// views around it. Every change reports the whole date-time (seconds 0).
class CustomTimePicker : public QWidget {
    Q_OBJECT
public:
    enum class Field { None, Hour, Minute };
    static constexpr int kRowHeight = 42;
    static constexpr int kItemWidth = 120;

    CustomTimePicker(const QDateTime& initialTime, std::function<void(const QDateTime&)> onChanged,
                     std::function<void()> onConfirm, QWidget* parent = nullptr);

    QDateTime dateTime() const { return _date; }
    Field focusedField() const { return _focused; }
    PickerWheel* hourWheel() const { return _hour; }
    PickerWheel* minuteWheel() const { return _minute; }
    // The invisible field that takes typed text from an input method.
    QLineEdit* hiddenInput() const { return _hidden; }

    // The hour and minute a typed text stands for: its last four characters,
    // the last two the minute; an hour above 23 (a minute above 59) becomes
    // its last digit, or its first when the last is 0. None for no text.
    static std::optional<std::pair<int, int>> parseHiddenInput(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool _onInput(QKeyEvent* event);
    void _inputHour(int digit);
    void _inputMinute(int digit);
    static int _checkInput(QList<int>& buffer, int digit, int limit);
    void _switchUpDown(bool upwards);
    void _switchFocusedField();
    void _focusField(Field field);
    void _checkHiddenInputValue(const QString& text);
    void _wheelChanged(Field field);
    void _syncWheels();
    void _markFocused();

    QDateTime _date;
    std::function<void(const QDateTime&)> _onChanged;
    std::function<void()> _onConfirm;
    PickerWheel* _hour;
    PickerWheel* _minute;
    QLabel* _colon;
    QLineEdit* _hidden;
    QList<int> _hourDigits;
    QList<int> _minuteDigits;
    Field _focused = Field::None;
    bool _syncing = false;
};
