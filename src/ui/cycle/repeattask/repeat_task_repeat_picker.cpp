/*
 * Turns a RepeatTaskRepeatPickerState into widgets and feeds taps and wheel turns back into it.
 * The state holds the rule being edited, so after a tap that changes it _rebuild() deletes the
 * content and _buildContent() makes it anew. Wheel turns write to the state without a rebuild.
 * _eachKind() runs the same rebuild over the kinds to measure them, for the size hint and for the
 * minimum size set in resizeEvent(). confirm() asks the state for a result, closes the sheet and
 * only then runs the callback.
 */
#include "ui/cycle/repeattask/repeat_task_repeat_picker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/picker_wheel.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/zt_chip.h"
#include "ui/widget/zt_widget_support.h"
#include "ui/widget/zt_wrap_layout.h"
#include "utils/date_utils.h"

namespace {

// A kind that matches none of the four constants gets the by-step title. The hint function and
// _buildContent() fall through in the same way, so title, hint and content agree.
QString repeatPickerKindTitle(const QString& kind) {
    const S& s = S::current();
    if (kind == RepeatConfig::kDay) return s.repeattask_repeat_day();
    if (kind == RepeatConfig::kWeek) return s.repeattask_repeat_week();
    if (kind == RepeatConfig::kMonth) return s.repeattask_repeat_month();
    if (kind == RepeatConfig::kYear) return s.repeattask_repeat_year();
    return s.repeattask_repeat_bystep();
}

QString repeatPickerKindHint(const QString& kind) {
    const S& s = S::current();
    if (kind == RepeatConfig::kDay) return s.repeattask_repeat_day_hint();
    if (kind == RepeatConfig::kWeek) return s.repeattask_repeat_week_hint();
    if (kind == RepeatConfig::kMonth) return s.repeattask_repeat_month_hint();
    if (kind == RepeatConfig::kYear) return s.repeattask_repeat_year_hint();
    return s.repeattask_repeat_bystep_hint();
}

// Both ends are included, so 1 to 12 gives twelve items and index 0 stands for 1. The wheels below
// rely on that shift: they subtract 1 from a value to get its index and add 1 to get back. If from
// is above to, the list is empty.
QStringList repeatPickerNumbers(int from, int to) {
    QStringList list;
    for (int i = from; i <= to; ++i) list << QString::number(i);
    return list;
}

// The fixed height is the row height of 30 times the number of visible rows. The two 30s must
// change together, or rows are cut off or leave a gap.
PickerWheel* repeatPickerWheel(const QStringList& items, int current, int width, QWidget* parent) {
    auto* wheel = new PickerWheel(parent);
    wheel->setItems(items, current);
    wheel->setRowHeight(30);
    wheel->setItemWidth(width);
    wheel->setFixedSize(width, 30 * PickerWheel::kVisibleRows);
    wheel->setFocusPolicy(Qt::StrongFocus);
    return wheel;
}

}  // namespace

// The rule and the callback are captured by copy, so the factory does not depend on the caller's
// references.
void RepeatTaskRepeatPicker::show(QWidget* context, const std::optional<RepeatConfig>& rule, Callback callback) {
    SheetOptions options;
    options.isFullHeight = true;  // the month grid and the wheels need the room
    openSheet(context, [rule, callback](QWidget*) { return new RepeatTaskRepeatPicker(rule, callback); }, options);
}

// The title, kind chips and hint labels are made once and live as long as the sheet. Only _content
// inside _contentHost is replaced later.
RepeatTaskRepeatPicker::RepeatTaskRepeatPicker(const std::optional<RepeatConfig>& rule, Callback callback,
                                               QWidget* parent)
    : QWidget(parent), _state(rule), _callback(std::move(callback)) {
    setObjectName(QStringLiteral("RepeatTaskRepeatPicker"));
    const S& s = S::current();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(12);

    ActionItem confirmAction;
    confirmAction.text = s.common_confirm();
    confirmAction.highlight = true;
    confirmAction.noBorder = true;
    confirmAction.onTap = [this] { confirm(); };
    SheetTitleOptions titleOptions;
    titleOptions.actions = {confirmAction};
    layout->addWidget(new SheetTitleWidget(s.repeattask_repeat(), titleOptions, this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 0, 16, 0);
    body->setSpacing(12);
    auto* kinds = new QWidget(this);
    auto* kindsLayout = new ZTWrapLayout(kinds, 8, 8);
    for (const QString& kind : RepeatTaskRepeatPickerState::kinds()) {
        auto* chip = new ZTChip(repeatPickerKindTitle(kind), kinds);
        // _rebuild() compares this property with the state's kind to find the chip to highlight.
        chip->setProperty("repeatKind", kind);
        connect(chip, &QAbstractButton::clicked, this, [this, kind] { selectKind(kind); });
        kindsLayout->addWidget(chip);
        _kindChips << chip;
    }
    body->addWidget(kinds);
    _hint = new QLabel(this);
    _hint->setWordWrap(true);
    body->addWidget(_hint);
    // This layout is the slot between the two hints where _rebuild() puts the current content, one
    // widget at a time.
    _contentHost = new QVBoxLayout;
    _contentHost->setContentsMargins(0, 0, 0, 0);
    body->addLayout(_contentHost);
    _closingHint = new QLabel(this);
    _closingHint->setWordWrap(true);
    body->addWidget(_closingHint);
    layout->addLayout(body);
    layout->addStretch(1);
    // The chips, both hints and _contentHost must exist before this point, because _rebuild() uses
    // all of them.
    base::followTheme(this, [this] { _rebuild(); });
    // The sheet keeps the size of the largest kind whichever kind is shown,
    // so that its Confirm button stays put while the kinds are tried: the
    // widest kind gives the width it asks for, and at the width it is given
    // the tallest kind gives its least height (resizeEvent).
    _eachKind([this] { _largestHint = _largestHint.expandedTo(QWidget::sizeHint()); });
    // Ctrl+Enter confirms from anywhere in the sheet (Enter alone presses
    // the focused chip).
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        // Qt tells the Return key of the main block from the Enter key of the keypad, so each gets
        // a shortcut of its own.
        auto* shortcut = new QShortcut(keys, this);
        // This context limits the keys to moments when the focus is in the sheet or one of its
        // children.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { confirm(); });
    }
}

// Works on the real state and the real content, not on copies. While `measure` runs, the state
// holds the kind being measured, so `measure` should only read sizes.
void RepeatTaskRepeatPicker::_eachKind(const std::function<void()>& measure) {
    QWidget* focused = focusWidget();
    // The key is kept as a value because the content is deleted on each pass. _rebuild() alone
    // cannot carry the focus through: with weekday chip "w3" focused, the pass over the month
    // finds no such key, and by the last rebuild the focused chip is long gone.
    const QVariant focusKey = focused ? focused->property("repeatFocusKey") : QVariant();
    const QString shownKind = _state.kind();
    const bool updates = updatesEnabled();
    // Painting is off during the passes so that the user does not see the kinds flash by. The
    // former setting is put back afterwards rather than a plain true.
    setUpdatesEnabled(false);
    for (const QString& kind : RepeatTaskRepeatPickerState::kinds()) {
        _state.setKind(kind);
        _rebuild();
        // A new child of a shown widget shows only later, and the layout
        // leaves it out until then.
        _content->show();
        // Polishing applies fonts and style sheets. Sizes asked for before that could differ from
        // those shown later.
        ensurePolished();
        _content->ensurePolished();
        measure();
    }
    _state.setKind(shownKind);
    _rebuild();
    setUpdatesEnabled(updates);
    if (focusKey.isValid()) {
        for (QWidget* child : _content->findChildren<QWidget*>())
            if (child->property("repeatFocusKey") == focusKey) child->setFocus(Qt::OtherFocusReason);
    } else if (focused && !focused->isAncestorOf(_content) && isAncestorOf(focused)) {
        focused->setFocus(Qt::OtherFocusReason);
    }
}

// Width and height are compared separately: a hint of 300 by 400 and a largest hint of 350 by 200
// give 350 by 400.
QSize RepeatTaskRepeatPicker::sizeHint() const { return QWidget::sizeHint().expandedTo(_largestHint); }

// Measures the kinds again only when the width changes, since wrapped text and chips change their
// height with it. The minimum width is capped by the window: if the widest kind asks for 420 in a
// window of 360, the minimum is 360.
void RepeatTaskRepeatPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (width() == _heldWidth) return;
    // Stored before the measuring starts, so a resize event of the same width caused by the
    // rebuilds or by the new minimum size returns at once. The initial -1 matches no real width,
    // so the first resize always measures.
    _heldWidth = width();
    int tallest = 0;
    int widest = 0;
    _eachKind([this, &tallest, &widest] {
        // The qualified call matters: this class's own sizeHint() already includes the largest
        // kind and would hide the size of the one being measured.
        const int height = hasHeightForWidth() ? heightForWidth(_heldWidth) : QWidget::sizeHint().height();
        tallest = std::max(tallest, height);
        widest = std::max(widest, QWidget::sizeHint().width());
    });
    // Never wider than the window: a phone's sheet spans it.
    setMinimumSize(std::min(widest, window()->width()), tallest);
}

// _rebuild() asks for bold text on the kind chips, and _buildContent() for plain text on the value
// chips.
void RepeatTaskRepeatPicker::_styleChip(ZTChip* chip, bool selected, bool bold) {
    const ThemeData& theme = base::theme();
    ZTChipLook look;
    look.background = selected ? theme.colorScheme.secondary : theme.chipBackground;
    look.text = selected ? QColor(Qt::white) : theme.textMain;
    look.bold = bold;
    look.pixelSize = 14;
    chip->setLook(look);
}

// Rebuilds at once, without the delay used for the value chips, because the kind chips are outside
// _content and survive the rebuild.
void RepeatTaskRepeatPicker::selectKind(const QString& kind) {
    _state.setKind(kind);
    _rebuild();
}

// Brings the chips, hints and content in line with the state. It deletes the old content
// immediately, so it must not run inside a signal of a widget in that content.
void RepeatTaskRepeatPicker::_rebuild() {
    const QString& kind = _state.kind();
    for (ZTChip* chip : std::as_const(_kindChips)) _styleChip(chip, chip->property("repeatKind") == kind, true);
    _hint->setText(repeatPickerKindHint(kind));
    base::styleLabel(_hint, base::theme().bodySmall);
    _closingHint->setText(kind == RepeatConfig::kMonth ? S::current().repeattask_repeat_month_hint2() : QString());
    _closingHint->setVisible(kind == RepeatConfig::kMonth);
    base::styleLabel(_closingHint, base::theme().bodySmall);

    // Keep the focus on the chip or button that caused the rebuild.
    QWidget* focused = focusWidget();
    const QVariant focusKey = focused ? focused->property("repeatFocusKey") : QVariant();
    // Cleared before the content goes, so that the accessors do not hand out chips or wheels that
    // are already deleted.
    _valueChips.clear();
    _monthWheel = _dayWheel = _stepWheel = nullptr;
    _addButton = nullptr;
    delete _content;
    _content = new QWidget(this);
    _buildContent(_content);
    _contentHost->addWidget(_content);
    if (focusKey.isValid()) {
        // Keys are unique within one content, so the first match is enough. After a yearly date is
        // removed its key matches nothing, and no new widget is given the focus here.
        for (QWidget* child : _content->findChildren<QWidget*>()) {
            if (child->property("repeatFocusKey") == focusKey) {
                child->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

// Fills an empty host with the widgets of the state's kind. It expects _rebuild() to have cleared
// the chip list and the wheel pointers first, since it only appends to the one and sets those the
// kind needs.
void RepeatTaskRepeatPicker::_buildContent(QWidget* host) {
    const QString& kind = _state.kind();
    const ThemeData& theme = base::theme();
    QPointer<RepeatTaskRepeatPicker> self(this);
    // A tap rebuilds the content, chip included: run it after the click.
    const auto later = [self](std::function<void(RepeatTaskRepeatPicker*)> action) {
        // With the picker as context object, Qt drops the call if the picker is destroyed before
        // the timer fires.
        QTimer::singleShot(0, self, [self, action] {
            if (self) action(self);
        });
    };
    // A daily rule has no value to choose, so its chip has no text and no click handler and is not
    // listed in _valueChips.
    if (kind == RepeatConfig::kDay) {
        auto* row = new QHBoxLayout(host);
        row->setContentsMargins(0, 0, 0, 0);
        auto* chip = new ZTChip(QString(), host);
        chip->setMinimumWidth(48);
        _styleChip(chip, false, false);
        row->addWidget(chip);
        row->addStretch(1);
        return;
    }
    if (kind == RepeatConfig::kWeek) {
        const QStringList weekdays = date_utils::getWeeks();
        auto* wrap = new ZTWrapLayout(host, 8, 8);
        for (int i = 0; i < 7; ++i) {
            auto* chip = new ZTChip(weekdays.value(i), host);
            // Weekday values run from 1 to 7, so the first name in the list has the value "1". The
            // state is asked with the text and toggled with the number.
            const QString value = QString::number(i + 1);
            // The letter keeps the kinds apart: weekday 3 is "w3" and month day 3 is "m3", so the
            // focus cannot jump to a chip of another kind that has the same number.
            chip->setProperty("repeatFocusKey", QStringLiteral("w") + value);
            _styleChip(chip, _state.holds(value), false);
            connect(chip, &QAbstractButton::clicked, this, [later, i] {
                later([i](RepeatTaskRepeatPicker* picker) {
                    picker->_state.toggleWeekday(i + 1);
                    picker->_rebuild();
                });
            });
            wrap->addWidget(chip);
            _valueChips << chip;
        }
        return;
    }
    if (kind == RepeatConfig::kMonth) {
        auto* grid = new QGridLayout(host);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(6);
        // Values 1 to 31 are days of the month, and 32 stands for the last day, whatever its date.
        for (int n = 1; n <= 32; ++n) {
            auto* chip = new ZTChip(n == 32 ? S::current().last_date_of_month() : QString::number(n), host);
            const QString value = QString::number(n);
            chip->setProperty("repeatFocusKey", QStringLiteral("m") + value);
            chip->setMinimumHeight(32);
            chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            _styleChip(chip, _state.holds(value), false);
            connect(chip, &QAbstractButton::clicked, this, [later, n] {
                later([n](RepeatTaskRepeatPicker* picker) {
                    // A refusal is the text to show the user. The content is then left as it is.
                    if (const auto refusal = picker->_state.toggleMonthDay(n)) functions::toast(*refusal);
                    else picker->_rebuild();
                });
            });
            // Seven chips fill a row. Day 15 lands in row 2, column 0, and day 31 in row 4, column
            // 2; the chip for 32 follows in column 3 and spans three columns to fit its longer
            // text.
            if (n == 32) grid->addWidget(chip, (n - 1) / 7, (n - 1) % 7, 1, 3);
            else grid->addWidget(chip, (n - 1) / 7, (n - 1) % 7);
            _valueChips << chip;
        }
        return;
    }
    if (kind == RepeatConfig::kYear) {
        auto* column = new QVBoxLayout(host);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        // No values at all and an empty list are treated alike: the grid of dates is left out.
        const QStringList dates = _state.values().value_or(QStringList());
        if (!dates.isEmpty()) {
            auto* grid = new QGridLayout;
            grid->setSpacing(12);
            for (qsizetype i = 0; i < dates.size(); ++i) {
                const QString date = dates.at(i);
                auto* chip = new ZTChip(QStringLiteral("    %1    ").arg(date), host);
                chip->setProperty("repeatFocusKey", QStringLiteral("y") + date);
                ZTChipLook look;
                look.background = base::withOpacity(theme.colorScheme.secondary, 0.2);
                look.text = theme.colorScheme.secondary;
                chip->setLook(look);
                // The handler captures the date and not its index, because removing one date
                // shifts the indexes of those after it.
                connect(chip, &QAbstractButton::clicked, this, [later, date] {
                    later([date](RepeatTaskRepeatPicker* picker) {
                        picker->_state.removeYearDate(date);
                        picker->_rebuild();
                    });
                });
                // Four dates fill a row, so the sixth, with index 5, goes to row 1, column 1.
                grid->addWidget(chip, int(i / 4), int(i % 4));
                _valueChips << chip;
            }
            column->addLayout(grid);
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        _monthWheel = repeatPickerWheel(repeatPickerNumbers(1, 12), _state.yearMonth() - 1, 72, host);
        _monthWheel->setProperty("repeatFocusKey", QStringLiteral("ym"));
        _dayWheel = repeatPickerWheel(repeatPickerNumbers(1, RepeatTaskRepeatPickerState::daysInYearMonth(
                                                                  _state.yearMonth())),
                                      _state.yearDay() - 1, 72, host);
        _dayWheel->setProperty("repeatFocusKey", QStringLiteral("yd"));
        connect(_monthWheel, &PickerWheel::currentIndexChanged, this, [this](int index) {
            // The month is stored first, so the yearDay() read below is the state's answer for the
            // new month.
            _state.setYearMonth(index + 1);
            // The day wheel offers the chosen month's days only.
            _dayWheel->setItems(repeatPickerNumbers(1, RepeatTaskRepeatPickerState::daysInYearMonth(index + 1)),
                                _state.yearDay() - 1);
        });
        connect(_dayWheel, &PickerWheel::currentIndexChanged, this, [this](int index) { _state.setYearDay(index + 1); });
        const S& s = S::current();
        row->addStretch(1);
        row->addWidget(_monthWheel);
        // An empty translation adds no label, as even an empty one would bring an extra spacing of
        // 8 into the row.
        if (!s.repeat_task_value_format_month().isEmpty()) row->addWidget(new QLabel(s.repeat_task_value_format_month(), host));
        row->addWidget(_dayWheel);
        if (!s.repeat_task_value_format_day().isEmpty()) row->addWidget(new QLabel(s.repeat_task_value_format_day(), host));
        auto* add = new QPushButton(s.common_add_with_plus(), host);
        add->setFlat(true);
        add->setCursor(Qt::PointingHandCursor);
        // The key brings the focus back to this button after the rebuild, so several dates can be
        // added from the keyboard in a row.
        add->setProperty("repeatFocusKey", QStringLiteral("yadd"));
        add->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; font-weight: 700; border: none; padding: 6px 12px; }")
                               .arg(theme.colorScheme.secondary.name()));
        connect(add, &QPushButton::clicked, this, [later] {
            later([](RepeatTaskRepeatPicker* picker) {
                if (const auto refusal = picker->_state.addYearDate()) functions::toast(*refusal);
                else picker->_rebuild();
            });
        });
        _addButton = add;
        row->addWidget(add);
        row->addStretch(1);
        column->addLayout(row);
        return;
    }
    // Every N days.
    _state.ensureStep();
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    const S& s = S::current();
    auto* prefix = new QLabel(s.repeattask_repeat_bystep_prefix(), host);
    auto* suffix = new QLabel(s.register_day_suffix(), host);
    for (QLabel* label : {prefix, suffix}) base::styleLabel(label, 14, 400, theme.hintColor);
    _stepWheel = repeatPickerWheel(repeatPickerNumbers(1, RepeatTaskRepeatPickerState::kMaxStep), _state.step() - 1,
                                   120, host);
    _stepWheel->setProperty("repeatFocusKey", QStringLiteral("step"));
    // Only the state changes here. A rebuild would delete the wheel while it is being turned.
    connect(_stepWheel, &PickerWheel::currentIndexChanged, this, [this](int index) { _state.setStep(index + 1); });
    row->addStretch(1);
    row->addWidget(prefix);
    row->addWidget(_stepWheel);
    row->addWidget(suffix);
    row->addStretch(1);
}

// On a refusal the sheet stays open with the choices as they were, so the user can correct them.
void RepeatTaskRepeatPicker::confirm() {
    QString refusal;
    const std::optional<RepeatTaskRepeatPickerState::Result> result = _state.confirm(&refusal);
    if (!result) {
        functions::toast(refusal);
        return;
    }
    // The callback is copied to a local because closing the route may destroy this picker. After
    // the close only locals are used.
    const Callback callback = _callback;
    OverlayRoute::closeRouteOf(this);
    if (callback) callback(result->kind, result->values);
}

void RepeatTaskRepeatPicker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        OverlayRoute::closeRouteOf(this);
        return;
    }
    QWidget::keyPressEvent(event);
}
