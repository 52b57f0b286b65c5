/*
 * Shows a bill flag as a label in a tappable row and lets a dialog change it. A tap opens the
 * dialog, its report goes to onFlagChosen, and from there to the label and the owner's callback.
 */
#include "ui/cycle/bill_flag_setting_widget.h"

#include <QHBoxLayout>
#include <QPointer>

#include "generated/l10n/s.h"
#include "ui/billflag/bill_flag_dialog.h"
#include "ui/widget/option_item.h"
#include "ui/widget/zt_label_widget.h"

BillFlagSettingWidget::BillFlagSettingWidget(std::optional<int> flag, int billType, Callback onChanged,
                                             QWidget* parent)
    : QWidget(parent), _flag(flag.value_or(0)), _billType(billType), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("BillFlagSettingWidget"));
    auto* trailing = new QWidget;
    auto* row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    _trailingRow = row;
    row->addWidget(base::buildArrowIndicator(std::nullopt, trailing));

    ZTListTile::Options options;
    options.onTap = [this] { openDialog(); };
    _tile = new ZTListTile(S::current().bill_flag_title(), trailing, options, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_tile);
    _rebuild();
}

// Only the two lowest bits count: 1 and 2 have a text each, 3 has a joint one, and 0 or 4 give an
// empty string, which means no label.
QString BillFlagSettingWidget::labelText(int flag) {
    const S& s = S::current();
    const bool notCount = flag & 1;
    const bool notBudget = flag & 2;
    if (notCount && notBudget) return s.bill_flag_both();
    if (notCount) return s.bill_flag_not_count();
    if (notBudget) return s.bill_flag_not_budget();
    return {};
}

void BillFlagSettingWidget::openDialog() {
    QPointer<BillFlagSettingWidget> self(this);
    // The dialog may outlive this row, so its report is dropped once the row is gone.
    BillFlagDialog::show(this, _flag, _billType, [self](bool on, int flag) {
        if (self) self->onFlagChosen(on, flag);
    });
}

void BillFlagSettingWidget::onFlagChosen(bool on, int flag) {
    // With the marks switched off the stored flag and label stay as they are, but the callback
    // below still gets the report.
    if (on && flag != _flag) {
        _flag = flag;
        _rebuild();
    }
    // The callback may rebuild the form and delete this row.
    const Callback callback = _onChanged;
    if (callback) callback(on, flag);
}

void BillFlagSettingWidget::_rebuild() {
    // The label keeps the text it was made with: a new flag gets a new one.
    delete _label;
    _label = nullptr;
    const QString text = labelText(_flag);
    if (text.isEmpty()) return;
    _label = new ZTLabelWidget(text, 0, true);
    // Position 0 keeps the label to the left of the arrow. Deleting the old label has already
    // taken it out of the layout.
    _trailingRow->insertWidget(0, _label);
}
