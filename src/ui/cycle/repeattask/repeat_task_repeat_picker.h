#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "cycle/repeattask/repeat_task_repeat_picker_state.h"

class QLabel;
class QVBoxLayout;
class PickerWheel;
class ZTChip;

// The sheet in which the user picks a repeat rule: the kind chips, then
// the weekday chips, the month grid, the yearly dates or the step wheel.
// Confirm hands the rule to the callback and closes the sheet; closing it
// otherwise hands back nothing.
class RepeatTaskRepeatPicker : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(const QString& kind, const std::optional<QStringList>& values)>;

    // Opens the picker as a sheet of the context's window.
    static void show(QWidget* context, const std::optional<RepeatConfig>& rule, Callback callback);

    RepeatTaskRepeatPicker(const std::optional<RepeatConfig>& rule, Callback callback, QWidget* parent = nullptr);

    RepeatTaskRepeatPickerState& state() { return _state; }
    const QList<ZTChip*>& kindChips() const { return _kindChips; }
    // The chips of the content shown (weekdays, month days, yearly dates).
    const QList<ZTChip*>& valueChips() const { return _valueChips; }
    PickerWheel* monthWheel() const { return _monthWheel; }
    PickerWheel* dayWheel() const { return _dayWheel; }
    PickerWheel* stepWheel() const { return _stepWheel; }
    QWidget* addButton() const { return _addButton; }
    QLabel* hintLabel() const { return _hint; }

    void selectKind(const QString& kind);
    void confirm();

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _rebuild();
    // Shows each kind in turn, runs `measure` on it, and shows the kind of
    // the state again with the focus where it was.
    void _eachKind(const std::function<void()>& measure);
    void _buildContent(QWidget* host);
    void _styleChip(ZTChip* chip, bool selected, bool bold);

    RepeatTaskRepeatPickerState _state;
    Callback _callback;
    QList<ZTChip*> _kindChips;
    QList<ZTChip*> _valueChips;
    QLabel* _hint = nullptr;
    QLabel* _closingHint = nullptr;
    QWidget* _content = nullptr;
    QVBoxLayout* _contentHost = nullptr;
    PickerWheel* _monthWheel = nullptr;
    PickerWheel* _dayWheel = nullptr;
    PickerWheel* _stepWheel = nullptr;
    QWidget* _addButton = nullptr;
    QSize _largestHint;
    int _heldWidth = -1;
};
