/*
 * Lets the user enter the amount, frequency and number of periods kept in a
 * SubmitSavingPlanFixedAmountState. The constructor adds the rows from top to bottom, then the
 * preview, then finishes the form and its save part. A tap on the frequency or period row opens a
 * dialog whose callback offers the choice to the state and refreshes the page if the state takes
 * it. refreshOwnRows carries the state's values back to the labels, so the labels are never the
 * source of a value.
 */
#include "ui/savingplan/submit/submit_saving_plan_fixed_amount_page.h"

#include <QLabel>
#include <QPointer>

#include "generated/l10n/s.h"
#include "savingplan/submit/submit_saving_plan_fixed_amount_state.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/savingplan/details/saving_plan_detail_page.h"
#include "ui/widget/option_item.h"
#include "ui/widget/zt_simple_dialog.h"

SubmitSavingPlanFixedAmountPage::SubmitSavingPlanFixedAmountPage(std::unique_ptr<BaseSavingPlanSubmitState> state,
                                                                 QWidget* parent)
    : BaseSavingPlanSubmitPage(std::move(state), parent) {
    const S& s = S::current();
    // The state parameter was moved into the base class and is null by now, so the text is reached
    // through fixedState().
    addAmountRow(s.saving_plan_fixed_amount_value(), &fixedState().amountPerPeriodText);
    QPointer<SubmitSavingPlanFixedAmountPage> self(this);
    _frequencyRow = addValueRow(s.saving_plan_fixed_amount_frequency(), &_frequencyValue, &_frequencyChevron, [self] {
        // Asked at the time of the tap, so a plan with a set frequency still shows the row but
        // opens no dialog. The period row hangs on the same condition.
        if (self && self->fixedState().canSetFrequency()) self->_showFrequencyDialog();
    });
    _frequencyRow->setObjectName(QStringLiteral("SavingPlanSubmitFrequency"));
    _periodRow = addValueRow(s.saving_plan_fixed_amount_period(), &_periodValue, &_periodChevron, [self] {
        if (self && self->fixedState().canSetFrequency()) self->_showPeriodDialog();
    });
    _periodRow->setObjectName(QStringLiteral("SavingPlanSubmitPeriod"));
    addPreview();
    finishForm();
    finishSave();
}

SubmitSavingPlanFixedAmountState& SubmitSavingPlanFixedAmountPage::fixedState() const {
    // The cast is not checked at run time: the constructor must be given a
    // SubmitSavingPlanFixedAmountState.
    return static_cast<SubmitSavingPlanFixedAmountState&>(state());
}

void SubmitSavingPlanFixedAmountPage::refreshOwnRows() {
    // Null until the constructor has added the period row, the later of the two, so a refresh
    // before that has no labels to fill.
    if (!_periodValue) return;
    const SubmitSavingPlanFixedAmountState& form = fixedState();
    const bool free = form.canSetFrequency();
    showValue(_frequencyValue, _frequencyChevron, form.getFrequencyName(), free);
    const std::optional<int> period = form.getPeriod();
    showValue(_periodValue, _periodChevron, period ? QString::number(*period) : S::current().common_not_set(), free);
}

void SubmitSavingPlanFixedAmountPage::_showPeriodDialog() {
    hideSoftKeyboard();
    QPointer<SubmitSavingPlanFixedAmountPage> self(this);
    TextFieldAlertOptions options;
    options.title = S::current().saving_plan_fixed_amount_period();
    options.keyboardType = Qt::ImhDigitsOnly;
    options.maxLength = 6;
    // setPeriodText has the last word on the text; when it returns false the page stays as it was.
    // The guarded pointer covers a page deleted while the dialog is open.
    options.onConfirm = [self](const QString& text) {
        if (self && self->fixedState().setPeriodText(text)) self->refresh();
    };
    openTextFieldAlertDialog(this, std::move(options));
}

void SubmitSavingPlanFixedAmountPage::_showFrequencyDialog() {
    hideSoftKeyboard();
    QPointer<SubmitSavingPlanFixedAmountPage> self(this);
    QList<ZTSimpleDialogOption*> options;
    for (const QString& value : SubmitSavingPlanFixedAmountState::frequencies()) {
        // The value is captured by copy because the loop variable is gone by the time an option is
        // chosen.
        options.append(SavingPlanDetailPage::closingOption(SubmitSavingPlanFixedAmountState::getFrequencyName(value),
                                                           [self, value] {
                                                               if (self && self->fixedState()._setFrequency(value))
                                                                   self->refresh();
                                                           }));
    }
    options.append(new ZTSimpleDialogOptionCancel());
    showSimpleDialog(this, new ZTSimpleDialogTitle(S::current().saving_plan_fixed_amount_frequency()), options);
}
