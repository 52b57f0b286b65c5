/*
 * Adds a target amount and an optional end date to the common form. The constructor keeps the
 * order the base needs: the amount, finishForm, the end date row, then finishSave. Choosing or
 * clearing the date changes the state, and refreshOwnRows shows the result.
 */
#include "ui/savingplan/submit/submit_saving_plan_custom_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

#include "generated/l10n/s.h"
#include "core/theme/theme_helper.h"
#include "savingplan/submit/submit_saving_plan_custom_state.h"
#include "ui/widget/option_item.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

SubmitSavingPlanCustomPage::SubmitSavingPlanCustomPage(std::unique_ptr<BaseSavingPlanSubmitState> state,
                                                       QWidget* parent)
    : BaseSavingPlanSubmitPage(std::move(state), parent) {
    const S& s = S::current();
    addAmountRow(s.saving_plan_target_amount(), &customState().amountText);
    finishForm();
    QPointer<SubmitSavingPlanCustomPage> self(this);
    _endRow = addValueRow(s.common_end_date(), &_endValue, &_endChevron, [self] {
        if (!self) return;
        self->startDatePicker(self->customState().endDate, [self](const QDateTime& picked) {
            if (self) self->customState().endDate = picked;
        });
    });
    _endRow->setObjectName(QStringLiteral("SavingPlanSubmitEnd"));
    _endClear = new InputClearButton(nullptr, [self] {
        if (self) self->clearEndDate();
    }, _endValue->parentWidget());
    _endClear->setObjectName(QStringLiteral("SavingPlanSubmitEndClear"));
    // Puts the button into the trailing layout that addValueRow made, after the chevron.
    _endValue->parentWidget()->layout()->addWidget(_endClear);
    // The row's key presses reach eventFilter only through this.
    _endRow->installEventFilter(this);
    finishSave();
}

// The cast is unchecked, so the page must be built with a SubmitSavingPlanCustomState, as pageOf
// has to ensure in open().
SubmitSavingPlanCustomState& SubmitSavingPlanCustomPage::customState() const {
    return static_cast<SubmitSavingPlanCustomState&>(state());
}

void SubmitSavingPlanCustomPage::clearEndDate() {
    customState().endDate.reset();
    refresh();
}

void SubmitSavingPlanCustomPage::refreshOwnRows() {
    // The clear button is made last of the row's parts, so once it exists the labels do too.
    if (!_endClear) return;
    const std::optional<QDateTime>& end = customState().endDate;
    if (end) {
        showValue(_endValue, _endChevron, date_utils::format2Date(*end), true);
        // showValue has just shown the chevron; with a date set, the clear button takes its place.
        _endChevron->hide();
    } else {
        showValue(_endValue, _endChevron, S::current().common_not_required(), true);
        // The row is active and keeps its chevron, but the text is recoloured as a hint because no
        // date is set.
        base::styleLabel(_endValue, base::theme().bodyLarge.size, 0, base::theme().hintColor);
    }
    _endClear->setVisible(end.has_value());
}

bool SubmitSavingPlanCustomPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _endRow && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && customState().endDate) {
            clearEndDate();
            return true;
        }
    }
    // The base filter must still run, as it handles Enter in the amount field. Delete without a
    // date also ends up here.
    return BaseSavingPlanSubmitPage::eventFilter(watched, event);
}
