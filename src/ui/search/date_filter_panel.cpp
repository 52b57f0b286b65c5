/*
 * Lets the user pick a bill period from chips, pickers or a custom first and last day. The
 * DateFilterChoice member holds the working state: a tap or a pick changes it, refresh() copies it
 * to the chips, and _callback() hands the result to the owner. Fixed periods, years and months are
 * handed over as soon as they are chosen, while custom days wait for the confirm button. The
 * pickers answer later through callbacks, so they watch whether the panel still exists.
 */
#include "ui/search/date_filter_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/language_applier.h"
#include "ui/search/filter_date_period_button.h"
#include "ui/widget/choose_month_sheet.h"
#include "ui/widget/option_item.h"
#include "ui/widget/zt_widget_support.h"
#include "ui/widget/zt_wrap_layout.h"
#include "utils/date_utils.h"

// The base receives a sliced copy of the panel before the rest is moved into _input. _choice is
// built from _input, so _input has to stay declared before it in the class.
DateFilterState::DateFilterState(DateFilterPanel panel, QWidget* parent)
    : BaseFilterPanelState(panel, parent), _input(std::move(panel)), _choice(_input.dateFilter) {
    setObjectName(QStringLiteral("DateFilterPanel"));
    build();
    // Has to follow build(), which creates the chips and the confirm button that this call fills
    // in.
    refresh();
    // The chips of a picked year, month or day show it in the locale's form.
    followLanguage(this, [this] { refresh(); });
}

QWidget* DateFilterState::buildContent() {
    const S& s = S::current();
    // Lines the chips up by the theme's tile padding: a padding of 16 gives an indent of 14.
    const int indent = base::theme().listTilePaddingH / 2 + 6;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(8);
    column->addWidget(new OptionGroup(s.bill_time()));

    auto* periods = new QWidget;
    auto* wrap = new ZTWrapLayout(periods, 12, 12);
    wrap->setContentsMargins(indent, 0, indent, 0);
    for (const Chip chip : DateFilterChoice::kPeriodChips) {
        // Created with an empty title and unselected; refresh() supplies both from the choice.
        auto* button = new FilterDatePeriodButton([this, chip] { tapChip(chip); }, QString(), false);
        button->setObjectName(QStringLiteral("DateChip%1").arg(int(chip)));
        wrap->addWidget(button);
        // The hash key is the chip's enum value, which refresh() casts back to ask the choice for
        // label and selection.
        _chips.insert(int(chip), button);
    }
    column->addWidget(periods);
    column->addWidget(new OptionGroup(s.date_title_custom(), OptionGroupOptions{.marginTop = 0}));

    auto* custom = new QHBoxLayout;
    custom->setContentsMargins(indent, 0, indent, 0);
    custom->setSpacing(8);
    const QColor hint = base::theme().hintColor;
    // The two day chips join the same hash as the periods, so refresh() treats them alike. They
    // differ in their hint colour, which shows while they are not selected.
    for (const Chip chip : {Chip::start, Chip::end}) {
        auto* button = new FilterDatePeriodButton([this, chip] { tapChip(chip); }, QString(), false, hint);
        button->setObjectName(chip == Chip::start ? QStringLiteral("DateChipStart") : QStringLiteral("DateChipEnd"));
        _chips.insert(int(chip), button);
        custom->addWidget(button);
        if (chip == Chip::start) {
            auto* tilde = new QLabel(QStringLiteral(" ~ "));
            base::followTheme(tilde, [tilde] { base::styleLabel(tilde, 14, 0, base::theme().textMain); });
            custom->addWidget(tilde);
        }
    }
    custom->addStretch(1);
    // Left out of _chips on purpose of its look: refresh() only shows or hides it, and a
    // setSelected() call could replace the filled look set below with that of a choice chip.
    _confirm = new FilterDatePeriodButton([this] { _callback(); }, s.common_confirm(), false);
    _confirm->setObjectName(QStringLiteral("DateChipConfirm"));
    base::followTheme(_confirm, [this] {
        const ThemeData& t = base::theme();
        ZTChipLook look;
        look.background = t.colorScheme.secondary;
        look.text = t.colorScheme.onSecondary;
        look.radius = 8;
        _confirm->setLook(look);
    });
    custom->addWidget(_confirm);
    column->addLayout(custom);
    return content;
}

// Changes only what is displayed and never calls the owner, so it can run after any change,
// including a new language.
void DateFilterState::refresh() {
    for (auto it = _chips.constBegin(); it != _chips.constEnd(); ++it) {
        const auto chip = Chip(it.key());
        it.value()->setTitle(_choice.label(chip));
        it.value()->setSelected(_choice.selected(chip));
    }
    _confirm->setVisible(_choice.showConfirm());
    // New labels and a shown or hidden confirm button can change the space the panel needs.
    updateGeometry();
}

// The four picker chips return at once and leave the choice untouched until something is picked,
// so a dismissed picker changes nothing. The other chips name a complete period, which is applied
// and handed over directly.
void DateFilterState::tapChip(Chip chip) {
    switch (chip) {
        case Chip::year: _chooseYear(); return;
        case Chip::month: _chooseMonth(); return;
        case Chip::start: _chooseDay(true); return;
        case Chip::end: _chooseDay(false); return;
        default: break;
    }
    _choice.choosePeriod(chip);
    refresh();
    _callback();
}

void DateFilterState::_callback() {
    if (_input.callback) _input.callback(_choice.working());
}

void DateFilterState::onYearOrMonthPicked(const DateFilter& picked) {
    _choice.applyPicked(picked);
    refresh();
    _callback();
}

// Does not call the owner, because one new day may leave the range half chosen; the confirm button
// hands it over.
void DateFilterState::onDayPicked(bool isStart, const QDate& day) {
    if (isStart) _choice.pickStartDay(day);
    else _choice.pickEndDay(day);
    refresh();
}

void DateFilterState::_chooseYear() {
    // The panel can be destroyed while the picker is open; the QPointer is then null and the pick
    // is dropped.
    QPointer<DateFilterState> self(this);
    showMonthPicker(this, _choice.yearPickerStart(), [self](const DateFilter& picked) {
        if (self) self->onYearOrMonthPicked(picked);
    }, DateFilterChoice::lastPickerYear());
}

void DateFilterState::_chooseMonth() {
    QPointer<DateFilterState> self(this);
    showMonthPicker(this, _choice.monthPickerStart(), [self](const DateFilter& picked) {
        if (self) self->onYearOrMonthPicked(picked);
    }, DateFilterChoice::lastPickerYear());
}

void DateFilterState::_chooseDay(bool isStart) {
    const QDate at = isStart ? _choice.startPickerDay() : _choice.endPickerDay();
    QPointer<DateFilterState> self(this);
    // The picker works with date and time, so the day goes in as its start and only the date of
    // the answer is used.
    date_utils::showCupertinoDatePicker(at.startOfDay(), [self, isStart](const QDateTime& picked) {
        if (self) self->onDayPicked(isStart, picked.date());
    });
}
