/*
 * Keeps a date-time in _date and lets the user set its hour and minute. Typed digits, stepping
 * keys and text from the hidden field write _date first and then move a wheel. A wheel's index
 * change comes back through _wheelChanged, which brings both wheels in line with _date and calls
 * onChanged. _focused says which wheel the keys act on, and the digit buffers hold what was typed
 * for each field.
 */
#include "ui/widget/custom_time_picker.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/picker_wheel.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"

namespace {

// Labels stand in counting order, so a wheel index is also the hour or minute itself: index 7
// reads 07.
QStringList timeWheelLabels(int count) {
    QStringList labels;
    for (int i = 0; i < count; ++i) labels.append(QStringLiteral(" %1 ").arg(i, 2, 10, QLatin1Char('0')));
    return labels;
}

// The digit of a key of the top row or the numeric keypad; -1 for others.
int timePickerDigitOf(const QKeyEvent* event) {
    const int key = event->key();
    return key >= Qt::Key_0 && key <= Qt::Key_9 ? key - Qt::Key_0 : -1;
}

// A value too big for its field: its last digit, or its first when the last is 0.
int timePickerFoldOverflow(int value, int max) {
    // With 23 as the top hour, 18 stays 18, 27 becomes 7 and 30 becomes 3. A negative value
    // becomes 0.
    if (value <= max) return std::max(0, value);
    const int last = value % 10;
    return last != 0 ? last : value / 10;
}

}  // namespace

CustomTimePicker::CustomTimePicker(const QDateTime& initialTime, std::function<void(const QDateTime&)> onChanged,
                                   std::function<void()> onConfirm, QWidget* parent)
    : QWidget(parent),
      _date(initialTime.isValid() ? initialTime : QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs())),
      _onChanged(std::move(onChanged)),
      _onConfirm(std::move(onConfirm)) {
    setObjectName(QStringLiteral("CustomTimePicker"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    _hour = new PickerWheel(this);
    _minute = new PickerWheel(this);
    _hour->setAccessibleName(QStringLiteral("hour"));
    _minute->setAccessibleName(QStringLiteral("minute"));
    _hour->setItems(timeWheelLabels(24), _date.time().hour());
    _minute->setItems(timeWheelLabels(60), _date.time().minute());
    _hour->setSelectedAlignment(Qt::AlignRight);
    _minute->setSelectedAlignment(Qt::AlignLeft);
    _colon = new QLabel(QStringLiteral(":"), this);
    _colon->setContentsMargins(4, 0, 4, 0);
    row->addWidget(_hour);
    row->addWidget(_colon);
    row->addWidget(_minute);
    row->addStretch(1);
    for (PickerWheel* wheel : {_hour, _minute}) {
        wheel->setLooping(true);
        wheel->setHandlesKeys(false);
        wheel->setRowHeight(kRowHeight);
        wheel->setTextPixelSize(18);
        wheel->setItemWidth(kItemWidth);
        wheel->setAccentSelection(true);
        wheel->setDrawsBand(false);
        wheel->installEventFilter(this);
    }
    // Connected after the wheels are filled, so the opening values do not pass through
    // _wheelChanged as a change.
    connect(_hour, &PickerWheel::currentIndexChanged, this, [this] { _wheelChanged(Field::Hour); });
    connect(_minute, &PickerWheel::currentIndexChanged, this, [this] { _wheelChanged(Field::Minute); });
    // Takes no space and no tab stop; an input method may still write to it.
    _hidden = new QLineEdit(this);
    _hidden->setObjectName(QStringLiteral("CustomTimePickerHiddenInput"));
    _hidden->setFixedSize(0, 0);
    _hidden->setFocusPolicy(Qt::NoFocus);
    _hidden->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(_hidden, &QLineEdit::textChanged, this, [this](const QString& text) { _checkHiddenInputValue(text); });
    setFixedHeight(kRowHeight * PickerWheel::kVisibleRows);
    base::followTheme(this, [this] { base::styleLabel(_colon, 18, 500, base::theme().colorScheme.secondary); });
}

// Text fills from the right: 7 gives 00:07 and 123 gives 01:23. Of 123456 just 3456 counts, which
// gives 04:56 as 34 folds to 4. A part that is empty or no number counts as 0.
std::optional<std::pair<int, int>> CustomTimePicker::parseHiddenInput(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const QString tail = text.right(4);
    const QString hourText = tail.size() >= 2 ? tail.left(tail.size() - 2) : QString();
    const QString minuteText = tail.size() >= 2 ? tail.right(2) : tail;
    bool ok = false;
    int hour = hourText.toInt(&ok);
    if (!ok) hour = 0;
    int minute = minuteText.toInt(&ok);
    if (!ok) minute = 0;
    return std::pair(timePickerFoldOverflow(hour, 23), timePickerFoldOverflow(minute, 59));
}

void CustomTimePicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The hour field holds the focus when the picker opens.
    if (_focused == Field::None) _focusField(Field::Hour);
}

bool CustomTimePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _hour || watched == _minute) {
        // Focus can also arrive by mouse or Tab, so _focused follows the event, which still goes
        // on to the wheel.
        if (event->type() == QEvent::FocusIn) {
            _focused = watched == _hour ? Field::Hour : Field::Minute;
            _markFocused();
        } else if (event->type() == QEvent::KeyPress) {
            // Keys it does not take go on to the wheel, which passes them up.
            return _onInput(static_cast<QKeyEvent*>(event));
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool CustomTimePicker::_onInput(QKeyEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    // Shift and the keypad modifier are let through: a plus may need the one, and keypad digits
    // carry the other.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const int key = event->key();
    // With two fields, Left and Right both go to the other one. The typed digits are forgotten, so
    // the next one starts a new value.
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        if (_focused == Field::Minute) _focusField(Field::Hour);
        else if (_focused == Field::Hour) _focusField(Field::Minute);
        _switchFocusedField();
        return true;
    }
    // A third digit for the hour moves on to the minute, so 1, 2, 3, 4 sets 12:34 without an arrow
    // key. A fifth digit starts the minute afresh.
    if (const int digit = timePickerDigitOf(event); digit >= 0) {
        if (_focused == Field::Hour) {
            if (_hourDigits.size() < 2) {
                _inputHour(digit);
            } else {
                _focusField(Field::Minute);
                _switchFocusedField();
                _inputMinute(digit);
            }
        } else if (_focused == Field::Minute) {
            if (_minuteDigits.size() >= 2) _minuteDigits.clear();
            _inputMinute(digit);
        }
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (_onConfirm) _onConfirm();
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        QWidget* before = QApplication::focusWidget();
        // The focus is compared before and after the move: if it stayed where it was, the key is
        // left to the wheel.
        focusNextPrevChild(key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        if (QApplication::focusWidget() == before) return false;
        _switchFocusedField();
        return true;
    }
    if (key == Qt::Key_PageUp || key == Qt::Key_Up || key == Qt::Key_Minus) {
        _switchUpDown(true);
        return true;
    }
    if (key == Qt::Key_PageDown || key == Qt::Key_Down || key == Qt::Key_Plus) {
        _switchUpDown(false);
        return true;
    }
    return false;
}

// Expects at most one digit in the buffer, since it reads the first two. With a limit of 24, 1
// then 5 gives 15, while 2 then 7 would be 27, so the 7 replaces the buffer and becomes the value.
int CustomTimePicker::_checkInput(QList<int>& buffer, int digit, int limit) {
    buffer.append(digit);
    const int value = buffer.size() >= 2 ? buffer.at(0) * 10 + buffer.at(1) : buffer.at(0);
    if (value < limit) return value;
    buffer = {digit};
    return digit;
}

void CustomTimePicker::_inputHour(int digit) {
    const int hour = _checkInput(_hourDigits, digit, 24);
    _date = QDateTime(_date.date(), QTime(hour, _date.time().minute()));
    _hour->setCurrentIndex(hour);
}

void CustomTimePicker::_inputMinute(int digit) {
    const int minute = _checkInput(_minuteDigits, digit, 60);
    _date = QDateTime(_date.date(), QTime(_date.time().hour(), minute));
    _minute->setCurrentIndex(minute);
}

// Up is earlier and down is later. The whole date-time is stepped, so the day can move too: at
// 00:30 one hour up gives 23:30 of the day before.
void CustomTimePicker::_switchUpDown(bool upwards) {
    const int step = upwards ? -1 : 1;
    if (_focused == Field::Hour) {
        _date = _date.addSecs(step * 3600);
        _hour->setCurrentIndex(_date.time().hour());
    } else if (_focused == Field::Minute) {
        // Crossing an hour carries into the hour (10:00 up gives 09:59).
        _date = _date.addSecs(step * 60);
        _minute->setCurrentIndex(_date.time().minute());
    }
}

void CustomTimePicker::_switchFocusedField() {
    _hourDigits.clear();
    _minuteDigits.clear();
    _markFocused();
}

// _focused is set here as well as by the focus-in event, which Qt holds back while the window is
// not active.
void CustomTimePicker::_focusField(Field field) {
    PickerWheel* wheel = field == Field::Hour ? _hour : field == Field::Minute ? _minute : nullptr;
    if (!wheel) return;
    _focused = field;
    wheel->setFocus(Qt::OtherFocusReason);
    _markFocused();
}

void CustomTimePicker::_markFocused() {
    _hour->setBoxed(_focused == Field::Hour);
    _minute->setBoxed(_focused == Field::Minute);
}

void CustomTimePicker::_checkHiddenInputValue(const QString& text) {
    const std::optional<std::pair<int, int>> time = parseHiddenInput(text);
    if (!time) return;
    const QTime value(time->first, time->second);
    if (!value.isValid()) {
        qDebug() << "CustomTimePicker: unreadable input" << text;
        return;
    }
    // Both parts go into _date before either wheel moves. Otherwise a signal from the hour wheel
    // would report the new hour with the old minute.
    _date = QDateTime(_date.date(), value);
    _hour->setCurrentIndex(value.hour());
    _minute->setCurrentIndex(value.minute());
}

void CustomTimePicker::_wheelChanged(Field field) {
    // Index changes made by _syncWheels come back here; without this test they would be reported
    // again.
    if (_syncing) return;
    const QTime time = _date.time();
    // The part that did not move is taken from _date, not from its wheel, which may lag behind:
    // stepping 10:00 up moves the minute wheel to 59 while the hour wheel still stands on 10, and
    // _date already says 09:59.
    if (field == Field::Hour) _date = QDateTime(_date.date(), QTime(_hour->currentIndex(), time.minute()));
    else _date = QDateTime(_date.date(), QTime(time.hour(), _minute->currentIndex()));
    _syncWheels();
    if (_onChanged) _onChanged(_date);
}

void CustomTimePicker::_syncWheels() {
    _syncing = true;
    _hour->setCurrentIndex(_date.time().hour());
    _minute->setCurrentIndex(_date.time().minute());
    _syncing = false;
}

// Draws one band across the middle row, behind both wheels and the colon, since children paint
// over their parent. It stands in for the wheels' own bands, which are switched off.
void CustomTimePicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(0, (height() - kRowHeight) / 2, width(), kRowHeight), base::theme().canvasColor);
}
