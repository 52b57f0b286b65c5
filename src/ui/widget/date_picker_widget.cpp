/*
 * Picks a date, and a time if asked for, within a range of days. A click in the calendar, Enter on
 * its grid and the quick chips all lead to _onChooseDate, which clamps the value into
 * _currentValue and then confirms it or switches between calendar and time wheels. The wheels
 * change the time of day in _currentValue, and the confirm button reports it. _rebuild brings
 * texts, marks and visibility in line with _mode and _currentValue. The static show puts the panel
 * in a sheet and closes that before passing the result on.
 */
#include "ui/widget/date_picker_widget.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QTimer>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/functions/functions.h"
#include "core/kv/kv.h"
#include "stat/calendar_hub_presenter_impl.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "core/theme/theme_style.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/compat_time_picker.h"
#include "ui/widget/picker_wheel.h"
#include "ui/widget/zt_chip.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"

namespace {

QDateTime datePickerNow() { return QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()); }

// The interface's language, whatever the system's is.
QLocale datePickerLanguage() {
    const QString name = zelto::intl::currentLocaleName();
    return name.isEmpty() ? QLocale() : QLocale(name);
}

void styleDatePickerHeaderButton(QPushButton* button, const QColor& color) {
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Keeps Enter from pressing a header button when the panel sits in a dialog, since Enter is to
    // choose the day in the calendar.
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 8px 12px;"
                                         " font-size: 15px; font-weight: 700; }"
                                         "QPushButton:focus { text-decoration: underline; }")
                              .arg(ThemeStyle::css(color)));
}

}  // namespace

DatePickerWidget::DatePickerWidget(DatePickerOptions options, std::function<void(const QDateTime&)> onConfirm,
                                   std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), _options(std::move(options)), _onConfirmFn(std::move(onConfirm)), _onCancelFn(std::move(onCancel)) {
    setObjectName(QStringLiteral("DatePickerWidget"));
    const QDateTime now = datePickerNow();
    // Both limits must be set before _clamped runs, as it reads them. By default the range goes
    // from 1 January 1990 to 31 December five years ahead: 2029 when opened in 2024.
    _minDate = _options.minDate.value_or(QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
    _maxDate = _options.maxDate.value_or(QDateTime(QDate(now.date().year() + 5, 12, 31), QTime(0, 0)));
    _currentValue = _clamped(_options.value.value_or(now));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);
    auto* header = new QHBoxLayout();
    _cancel = new QPushButton(this);
    _confirm = new QPushButton(this);
    _cancel->setObjectName(QStringLiteral("DatePickerCancel"));
    _confirm->setObjectName(QStringLiteral("DatePickerConfirm"));
    _title = new QLabel(this);
    _title->setAlignment(Qt::AlignCenter);
    header->addWidget(_cancel);
    header->addStretch(1);
    header->addWidget(_title);
    header->addStretch(1);
    header->addWidget(_confirm);
    column->addLayout(header);
    connect(_cancel, &QPushButton::clicked, this, [this] {
        if (_onCancelFn) _onCancelFn();
    });
    connect(_confirm, &QPushButton::clicked, this, [this] { _onConfirm(); });

    _pickerHolder = new QWidget(this);
    auto* holder = new QVBoxLayout(_pickerHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    _calendar = new QCalendarWidget(_pickerHolder);
    _calendar->setObjectName(QStringLiteral("DatePickerCalendar"));
    _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    _calendar->setGridVisible(false);
    // Month and day names in the interface's language, set on the calendar
    // itself before its week and day: a locale it took from the sheet it is
    // put in would reset its first day of the week and leave the held day's
    // mark on another day.
    _calendar->setLocale(datePickerLanguage());
    // The weeks start on the day the user chose for the calendars (Monday
    // before the preferences are open).
    _weekStart = KV::isOpen() ? Qt::DayOfWeek(calendar_hub::readWeekStart()) : Qt::Monday;
    _calendar->setFirstDayOfWeek(_weekStart);
    _calendar->setDateRange(_minDate.date(), _maxDate.date());
    _calendar->setSelectedDate(_currentValue.date());
    _calendar->setMinimumHeight(280);
    holder->addWidget(_calendar);
    column->addWidget(_pickerHolder, 1);
    // The grid inside the calendar receives the keys, so the filter that handles Enter is put on
    // it and not on the calendar.
    if (auto* view = _calendar->findChild<QAbstractItemView*>()) view->installEventFilter(this);
    // Connected after the first page is set, so opening notes no page turn.
    connect(_calendar, &QCalendarWidget::clicked, this, [this](const QDate& day) { _onCalendarDay(day); });
    // The time is noted for _isChangedYear, which drops clicks that follow a page turn too
    // closely. The new page shows other days, so the marks are set again.
    connect(_calendar, &QCalendarWidget::currentPageChanged, this, [this] {
        _monthChangedAtMs = zelto::clock::nowMs();
        _markDaysOutOfRange();
    });
    // The calendar's year field refuses years outside the range; it says so
    // instead of dropping the key (or the unfinished year) without a word.
    _yearEdit = _calendar->findChild<QSpinBox*>();
    if (_yearEdit) {
        _yearEdit->installEventFilter(this);
        if (auto* line = _yearEdit->findChild<QLineEdit*>())
            connect(line, &QLineEdit::inputRejected, this, [this] { functions::toast(yearRangeMessage()); });
    }

    if (_options.showQuickItems) {
        _quickRow = new QWidget(this);
        auto* row = new QHBoxLayout(_quickRow);
        row->setContentsMargins(0, 0, 0, 24);
        row->addStretch(1);
        // Today keeps its chip even when it lies outside the range; choosing it is then clamped. A
        // chip left out stays null in _chips, which the later loops test for.
        for (int daysBack = 0; daysBack < 3; ++daysBack) {
            const QDate day = now.date().addDays(-daysBack);
            // A chip for a day before the first allowed one is left out.
            if (daysBack > 0 && _minDate.date() > day) continue;
            auto* chip = new ZTChip(QString(), _quickRow);
            chip->setObjectName(QStringLiteral("DatePickerQuick%1").arg(daysBack));
            connect(chip, &ZTChip::clicked, this, [this, daysBack] { _onQuickDay(daysBack); });
            _chips[daysBack] = chip;
            row->addWidget(chip);
            row->addStretch(1);
        }
        if (_options.withTime) {
            _modeChip = new ZTChip(QString(), _quickRow);
            _modeChip->setObjectName(QStringLiteral("DatePickerModeChip"));
            connect(_modeChip, &ZTChip::clicked, this, [this] { _toggleMode(); });
            row->addWidget(_modeChip);
            row->addStretch(1);
        }
        column->addWidget(_quickRow);
    }
    // Comes after the quick row is built, since _rebuild writes the texts the chips were made
    // without.
    base::followTheme(this, [this] {
        _styleCalendar();
        _rebuild();
    });
    base::followLanguage(this, [this] { _rebuild(); });
}

OverlayRoute* DatePickerWidget::show(QWidget* context, DatePickerOptions options,
                                     std::function<void(const QDateTime&)> onConfirm) {
    auto callback = std::make_shared<std::function<void(const QDateTime&)>>(std::move(onConfirm));
    return openSheet(
        context,
        [options = std::move(options), callback](QWidget*) -> QWidget* {
            // The callbacks are set after construction because they need a pointer to the picker
            // itself, guarded in case it is gone when they run.
            auto* picker = new DatePickerWidget(options, nullptr, nullptr);
            QPointer<DatePickerWidget> guard(picker);
            picker->_onCancelFn = [guard] {
                if (guard) OverlayRoute::closeRouteOf(guard);
            };
            picker->_onConfirmFn = [guard, callback](const QDateTime& value) {
                // A confirm that arrives when the sheet is already closed is dropped, which keeps
                // a quick second click from reporting the date again.
                if (!guard || OverlayRoute::of(guard) == nullptr || OverlayRoute::of(guard)->isClosed()) return;
                OverlayRoute::closeRouteOf(guard);
                if (*callback) (*callback)(value);
            };
            return picker;
        },
        SheetOptions{.isFullHeight = true});
}

QString DatePickerWidget::yearRangeMessage() const {
    return S::lookup(QStringLiteral("date_year")) + QStringLiteral(": %1 - %2").arg(_minDate.date().year()).arg(_maxDate.date().year());
}

// Days left out are the oldest ones, so an index in this list is still the number of days back.
// The list is empty without a quick row.
QList<ZTChip*> DatePickerWidget::quickChips() const {
    QList<ZTChip*> chips;
    for (ZTChip* chip : _chips)
        if (chip) chips.append(chip);
    return chips;
}

// The two limits work differently. A value before _minDate becomes _minDate, time of day included,
// while the upper test looks at the day alone: with a last day of 31 December 00:00, 18:00 on that
// day is kept, and 18:00 a day later becomes 31 December 18:00.
QDateTime DatePickerWidget::_clamped(const QDateTime& value) const {
    if (value < _minDate) return _minDate;
    // A later day than the last one keeps its time of day on the last day.
    if (value.date() > _maxDate.date()) return QDateTime(_maxDate.date(), value.time());
    return value;
}

void DatePickerWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Now in its sheet or dialog: the calendar takes that one's colour.
    _styleCalendar();
    _rebuild();
    // The calendar takes the keys once the panel is on screen.
    QTimer::singleShot(0, this, [this] {
        // A part of the calendar that already has the focus keeps it, and in time mode the focus
        // belongs to the wheels.
        if (_mode == Mode::date && !_calendar->isAncestorOf(QApplication::focusWidget())) {
            if (auto* view = _calendar->findChild<QAbstractItemView*>()) view->setFocus();
        }
    });
}

// Runs again on showing, as the surface colour depends on the ancestors: with a ZTDialogReact
// above it is the dialog's, otherwise the sheet's. The calendar's inner parts are looked up by
// type or by Qt's internal object names, so a lookup may find nothing and is tested for null.
void DatePickerWidget::_styleCalendar() {
    const ThemeData& theme = base::theme();
    const bool dark = theme.isDark;
    QPalette palette = _calendar->palette();
    palette.setColor(QPalette::Highlight, theme.colorScheme.secondary);
    palette.setColor(QPalette::HighlightedText, dark ? Qt::black : Qt::white);
    // The colour of the sheet or dialog it sits in, drawn by the calendar
    // itself: a see-through item view is left black by some window systems.
    bool inDialog = false;
    for (const QWidget* w = parentWidget(); w && !inDialog; w = w->parentWidget())
        inDialog = qobject_cast<const ZTDialogReact*>(w) != nullptr;
    const QColor surface = inDialog ? theme.dialogBackground : theme.bottomSheetBackground;
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, surface);
    palette.setColor(QPalette::Window, surface);
    palette.setColor(QPalette::Text, theme.textMain);
    palette.setColor(QPalette::WindowText, theme.textMain);
    palette.setColor(QPalette::ButtonText, theme.textMain);
    _calendar->setPalette(palette);
    if (auto* view = _calendar->findChild<QAbstractItemView*>()) view->setPalette(palette);
    QTextCharFormat weekday;
    weekday.setForeground(theme.textMain);
    // One format for the whole week; QCalendarWidget would otherwise draw Saturday and Sunday in
    // red.
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) _calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), weekday);
    QTextCharFormat headerFormat;
    headerFormat.setForeground(theme.hintColor);
    _calendar->setHeaderTextFormat(headerFormat);
    // The numbers follow the order of the arg list: %1 and %6 are both the surface, %2 the text,
    // %3 the hover colour, %4 and %5 the selection.
    _calendar->setStyleSheet(QStringLiteral(
                                 "QWidget#qt_calendar_navigationbar { background: %6; }"
                                 "QWidget#qt_calendar_navigationbar QToolButton { color: %2; background: transparent;"
                                 " font-size: 15px; font-weight: 700; padding: 4px 8px; border: none; }"
                                 "QWidget#qt_calendar_navigationbar QToolButton:hover { background: %3; border-radius: 8px; }"
                                 "QWidget#qt_calendar_navigationbar QSpinBox { color: %2; background: %1; font-size: 15px; }"
                                 "QAbstractItemView { background: %6; alternate-background-color: %6; selection-background-color: %4;"
                                 " selection-color: %5; }")
                                 .arg(ThemeStyle::css(surface), ThemeStyle::css(theme.textMain),
                                      ThemeStyle::css(base::withOpacity(theme.colorScheme.secondary, 0.15)),
                                      ThemeStyle::css(theme.colorScheme.secondary),
                                      ThemeStyle::css(dark ? QColor(Qt::black) : QColor(Qt::white)),
                                      ThemeStyle::css(surface)));
    // The page arrows in the theme's text colour.
    const QPixmap next = base::glyphPicture(base::Glyph::ChevronRight, 20, theme.textMain);
    if (auto* button = _calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"))) button->setIcon(next);
    if (auto* button = _calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
        button->setIcon(QPixmap::fromImage(next.toImage().mirrored(true, false)));
    styleDatePickerHeaderButton(_cancel, theme.hintColor);
    styleDatePickerHeaderButton(_confirm, theme.colorScheme.secondary);
    base::styleLabel(_title, 18, 0, theme.textMain);
}

// Covers 57 days: for November 2024, from 25 October to 20 December. Days within the range get an
// empty format, which wipes a mark set earlier and lets the weekday format show through. Limits
// are compared by day, without their time.
void DatePickerWidget::_markDaysOutOfRange() {
    // The six weeks a page can show, from the week before its month to the
    // weeks after it: days outside the range are drawn as not to be chosen.
    const QDate first(_calendar->yearShown(), _calendar->monthShown(), 1);
    const ThemeData& theme = base::theme();
    QTextCharFormat outside;
    outside.setForeground(base::withOpacity(theme.hintColor, 0.35));
    for (QDate day = first.addDays(-7); day <= first.addDays(49); day = day.addDays(1)) {
        const bool choosable = day >= _minDate.date() && day <= _maxDate.date();
        _calendar->setDateTextFormat(day, choosable ? QTextCharFormat() : outside);
    }
}

void DatePickerWidget::_rebuild() {
    const S& s = S::current();
    // A change of language: the new month and day names, with the week
    // start and the held day put back (a new locale resets the first).
    if (const QLocale language = datePickerLanguage(); _calendar->locale() != language) {
        _calendar->setLocale(language);
        _calendar->setFirstDayOfWeek(_weekStart);
    }
    _markDaysOutOfRange();
    _cancel->setText(s.common_cancel());
    _confirm->setText(s.common_confirm());
    // A title from the options stays in both modes; without one it follows the mode.
    _title->setText(_options.title.value_or(_mode == Mode::date ? s.select_date() : s.select_time()));
    _calendar->setVisible(_mode == Mode::date);
    if (_timePicker) _timePicker->setVisible(_mode == Mode::time);
    if (!_quickRow) return;
    const bool small = Responsive::isSmallPhone(this);
    const ThemeData& theme = base::theme();
    const QDate today = datePickerNow().date();
    const QString texts[3][2] = {{s.date_today(), s.date_today_short()},
                                 {s.date_yesterday(), s.date_yesterday_short()},
                                 {s.date_qiantian(), s.date_qiantian_short()}};
    for (int daysBack = 0; daysBack < 3; ++daysBack) {
        ZTChip* chip = _chips[daysBack];
        if (!chip) continue;
        chip->setText(texts[daysBack][small ? 1 : 0]);
        // Compared by day against today's date as of this call, so the time of day has no say and
        // an older date marks no chip.
        const bool marked = _currentValue.date() == today.addDays(-daysBack);
        const QColor accent = theme.colorScheme.secondary;
        chip->setLook(marked ? ZTChipLook{base::withOpacity(accent, 0.2), QColor(), accent, true, 16}
                             : ZTChipLook{theme.canvasColor, QColor(), theme.textMain, false, 16});
    }
    // The chip names what a click leads to, with the value held there: the time while the calendar
    // shows, the date while the wheels do.
    if (_modeChip) {
        _modeChip->setText(_mode == Mode::date
                               ? s.time() + QLatin1Char(' ') + _currentValue.toString(QStringLiteral("HH:mm"))
                               : s.date() + QLatin1Char(' ') + _currentValue.toString(QStringLiteral("yyyy-MM-dd")));
        _modeChip->setLook({theme.canvasColor, QColor(), theme.textMain, false, 16});
    }
}

bool DatePickerWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _yearEdit) {
        // The field puts its last year back over an unfinished one when it
        // closes; the user hears why first.
        const bool closing = event->type() == QEvent::FocusOut ||
                             (event->type() == QEvent::KeyPress &&
                              (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter));
        // The text is read because an unfinished year is not yet the field's value: with 1990 to
        // 2029 allowed, leaving 19 brings the message. A focus-out that finds the field already
        // hidden stays silent. The event itself still goes on to the field.
        if (closing && _yearEdit->isVisible()) {
            bool ok = false;
            const int year = _yearEdit->text().trimmed().toInt(&ok);
            if (ok && (year < _minDate.date().year() || year > _maxDate.date().year()))
                functions::toast(yearRangeMessage());
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress && watched != _calendar) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter in the calendar chooses its selected day, as a click does.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Goes past _onCalendarDay, so the wait after a page turn holds back clicks but not
            // the keyboard. Returning true keeps the calendar from handling the same Enter.
            _onChooseDate(QDateTime(_calendar->selectedDate(), _currentValue.time()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// True for a short time after a page turn, be it by month or by year; false when no page turn has
// been noted.
bool DatePickerWidget::_isChangedYear() const {
    return _monthChangedAtMs && zelto::clock::nowMs() - *_monthChangedAtMs < kPageTurnGuardMs;
}

// A click too soon after a page turn chooses nothing and leaves the panel open. Otherwise the day
// is joined with the time of day already held.
void DatePickerWidget::_onCalendarDay(const QDate& day) {
    if (_isChangedYear()) return;
    _onChooseDate(QDateTime(day, _currentValue.time()));
}

// Counted from today at the time of the click. Seconds are dropped: 14:30:45 becomes 14:30:00 on
// the chosen day.
void DatePickerWidget::_onQuickDay(int daysBack) {
    const QDate day = datePickerNow().date().addDays(-daysBack);
    const QTime time = _currentValue.time();
    _onChooseDate(QDateTime(day, QTime(time.hour(), time.minute())));
}

// Without a time to pick, choosing a day confirms at once. With one, the mode flips: from the
// calendar to the wheels, or back to the calendar when a quick chip is used while the wheels show.
void DatePickerWidget::_onChooseDate(const QDateTime& value) {
    _currentValue = _clamped(value);
    if (_options.withTime) _toggleMode();
    else _onConfirm();
}

void DatePickerWidget::_toggleMode() {
    _mode = _mode == Mode::date ? Mode::time : Mode::date;
    // The wheels take the calendar's room: the panel keeps its height, so
    // the next click after a picked day lands on the panel, not on the
    // barrier beside a shrunken sheet (which would close it, no date taken).
    if (_calendar->isVisible()) _pickerHolder->setMinimumHeight(std::max(_pickerHolder->minimumHeight(), _pickerHolder->height()));
    if (_mode == Mode::time) {
        // The wheels are made anew on each entry so that they start from _currentValue, which may
        // have changed since they were last shown.
        delete _timePicker;
        _timePicker = new CompatTimePicker(
            _currentValue, [this](const QDateTime& time) { _onTimeChanged(time); }, [this] { _onConfirm(); }, _pickerHolder);
        _pickerHolder->layout()->addWidget(_timePicker);
    } else {
        // Selecting a day may turn the page. Unblocked, that would be noted as a page turn, and
        // _isChangedYear would drop a quick next click of the user. The marks the signal would
        // have redrawn come from _rebuild below.
        const QSignalBlocker blocker(_calendar);
        _calendar->setSelectedDate(_currentValue.date());
    }
    // Visibility comes before focus: the part about to take the focus is hidden until _rebuild has
    // run.
    _rebuild();
    if (_mode == Mode::time) _timePicker->hourWheel()->setFocus();
    else if (auto* view = _calendar->findChild<QAbstractItemView*>()) view->setFocus();
}

// Just the time of day is taken, so stepping back from 00:10 to 23:10 does not move the chosen
// day. No redraw is needed, as the mode chip shows the date while the wheels are up.
void DatePickerWidget::_onTimeChanged(const QDateTime& time) {
    _currentValue = QDateTime(_currentValue.date(), QTime(time.time().hour(), time.time().minute()));
}

// The panel does not close itself; that is left to the callback, as the one set in show does.
void DatePickerWidget::_onConfirm() {
    if (_onConfirmFn) _onConfirmFn(_currentValue);
}
