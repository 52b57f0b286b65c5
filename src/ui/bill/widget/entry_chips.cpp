/*
 * Connects the chips of the entry form to the bill being edited. The chips share one
 * BillEntryState by reference, so it has to outlive them, and the companion state classes decide
 * labels, visibility and what a click does. The constructors fill each chip through refresh(), and
 * the chips don't subscribe to the state here, so refresh() has to run again after a change made
 * elsewhere. Answers from sheets and dialogs come back later through callbacks that first check
 * that the chip or page still exists.
 */
#include "ui/bill/widget/entry_chips.h"

#include <QPointer>

#include "bean/bill.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/tips_sheets.h"
#include "ui/widget/zt_widget_support.h"

namespace {

QColor entryChipAccent(int billType) {
    const ThemeData& theme = base::theme();
    return base::getBillColor(billType, theme.isDark, theme.textMain);
}

void entryChipMargin(AbsBillChip* chip, int rightMargin) {
    // With zero the chip keeps the outer margin it already has.
    if (rightMargin > 0) chip->setOuterMargin(QMargins(0, 0, rightMargin, 0));
}

}  // namespace

// --- coupon -------------------------------------------------------------------

CouponChipWidget::CouponChipWidget(BillEntryState& state, int rightMargin, std::function<void()> onSwitch,
                                   QWidget* parent)
    : AddBillActionChip(QString(), {}, parent), _state(state), _onSwitch(std::move(onSwitch)) {
    setObjectName(QStringLiteral("coupon"));
    entryChipMargin(this, rightMargin);
    connect(this, &QAbstractButton::clicked, this, [this] { _onClick(); });
    // The base class got an empty label, so this first refresh supplies the text, colours and
    // visibility.
    refresh();
}

void CouponChipWidget::refresh() {
    const S& s = S::current();
    const bool active = _state.couponCheck.value();
    setLabel(CouponChipState::label(_state));
    setHighlighted(active, entryChipAccent(Bill::kTypeIncome));
    QPointer<CouponChipWidget> self = this;
    // The trailing button runs the same toggle as a click on the chip, so both ways of closing the
    // coupon update the state and notify the form.
    setTrailingDone(active, [self] {
        if (self) self->_onClick();
    });
    // The tooltip changes to the closing hint while active, but the accessible name stays the
    // same.
    setToolTip(active ? s.coupon_panel_close_tips() : s.coupon());
    setSemanticsLabel(s.coupon());
    // Visibility follows the bill type, so switching the type needs a refresh even if the coupon
    // itself didn't change.
    setVisible(CouponChipState::isVisible(_state.billType.value()));
}

void CouponChipWidget::_onClick() {
    // The state is toggled first, and its result tells whether the tips are due. The chip is
    // refreshed before _onSwitch, so the form reacts to a chip that already matches the state.
    if (CouponChipState::_onClick(_state)) _showCouponTips();
    refresh();
    if (_onSwitch) _onSwitch();
}

void CouponChipWidget::_showCouponTips() {
    const S& s = S::current();
    QList<std::variant<QString, QWidget*>> lines;
    for (const QString& line : CouponChipState::tipsLines()) lines.append(line);
    const QString title = s.coupon();
    // Title and lines are captured by value, so the builder depends neither on this function's
    // locals nor on the chip. The button closes the route of the sheet it is handed.
    openSheet(this, [title, lines](QWidget*) {
        TipsListSheetOptions options;
        options.confirmText = S::current().common_i_see();
        options.onConfirm = [](QWidget* sheet) { OverlayRoute::closeRouteOf(sheet); };
        auto* sheet = new IndexTipsListSheet(title, lines, options);
        sheet->setObjectName(QStringLiteral("couponTips"));
        return sheet;
    });
}

// --- fee ----------------------------------------------------------------------

FeeChipWidget::FeeChipWidget(BillEntryState& state, int rightMargin, std::function<void()> onSwitch, QWidget* parent)
    : AddBillActionChip(QString(), {}, parent), _state(state), _onSwitch(std::move(onSwitch)) {
    setObjectName(QStringLiteral("fee"));
    entryChipMargin(this, rightMargin);
    connect(this, &QAbstractButton::clicked, this, [this] { _onClick(); });
    refresh();
}

void FeeChipWidget::refresh() {
    const S& s = S::current();
    const bool active = _state.feeCheck.value();
    setLabel(FeeChipState::label(_state));
    setHighlighted(active, entryChipAccent(Bill::kTypeSpend));
    // Works as in the coupon chip, with the guard for a deleted chip, but takes its accent from
    // the spending type.
    QPointer<FeeChipWidget> self = this;
    setTrailingDone(active, [self] {
        if (self) self->_onClick();
    });
    setToolTip(active ? s.transfee_panel_close_tips() : s.fee());
    setSemanticsLabel(s.fee());
    setVisible(FeeChipState::isVisible(_state.billType.value()));
}

void FeeChipWidget::_onClick() {
    // No tips can follow here, so the toggle goes straight on to the refresh and the form's
    // callback.
    FeeChipState::_onClick(_state);
    refresh();
    if (_onSwitch) _onSwitch();
}

// --- currency -----------------------------------------------------------------

CurrencyChipWidget::CurrencyChipWidget(BillEntryState& state, CurrencyChipState::ValuesCallback onValues,
                                       std::function<void()> onTap, QWidget* parent)
    : AddBillActionChip(QString(), {}, parent), _state(state), _onValues(std::move(onValues)), _onTap2(std::move(onTap)) {
    setObjectName(QStringLiteral("currency"));
    connect(this, &QAbstractButton::clicked, this, [this] { _onTap(); });
    refresh();
}

void CurrencyChipWidget::refresh() {
    // The symbol is followed by a space and a small arrow, so "USD" reads "USD ›".
    setLabel(CurrencyChipState::symbol(_state) + QStringLiteral(" \u203A"));
    setSemanticsLabel(S::current().a11_switch_currency());
    setToolTip(S::current().a11_switch_currency());
}

// Builds the function that the state class calls to open the converter. It holds only a guarded
// pointer to the context, and checks it twice: before opening, and again when the values arrive,
// which are dropped if the page has gone in between.
CurrencyChipState::OpenConvert CurrencyChipWidget::dialogOpener(QWidget* context) {
    QPointer<QWidget> page = context;
    return [page](int billType, const std::optional<Asset>& asset, const CurrencyValues& values,
                  CurrencyChipState::ValuesCallback onValues) {
        if (!page) return;
        app_pages::openCurrencyConvert(page, billType, asset, values, [page, onValues](const CurrencyValues& next) {
            if (page && onValues) onValues(next);
        });
    };
}

void CurrencyChipWidget::_onTap() {
    const CurrencyChipState::TapAction action = CurrencyChipState::tapAction(_state);
    // Leaves before the tap callback, so the form hears nothing of a refused tap.
    if (action == CurrencyChipState::TapAction::Refused) return;
    // The form's own callback runs before any sheet or dialog opens. The action is already chosen
    // at this point, so the callback must not clear the currency values that ShowExist reads next.
    if (_onTap2) _onTap2();
    const CurrencyChipState::OpenConvert open = dialogOpener(this);
    switch (action) {
    case CurrencyChipState::TapAction::ShowExist:
        // The values are dereferenced unchecked, which relies on tapAction() giving ShowExist only
        // when they are set.
        CurrencyChipState::showExistValues(_state, *_state.currencyValues.value(), open, _onValues);
        break;
    case CurrencyChipState::TapAction::ConvertTransfer:
        // A transfer skips the currency sheet and passes no symbol.
        CurrencyChipState::onChooseCurrency(_state, std::nullopt, open, _onValues);
        break;
    // Takes two steps: the sheet returns a symbol, then the converter opens for it. The local
    // opener isn't carried into the callback; a new one is made once the chip is known to exist.
    case CurrencyChipState::TapAction::ChooseCurrency: {
        QPointer<CurrencyChipWidget> self = this;
        app_pages::openSelectedCurrencySheet(this, S::current().currency_manage_title(), [self](const QString& symbol) {
            if (!self) return;
            CurrencyChipState::onChooseCurrency(self->_state, symbol, dialogOpener(self), self->_onValues);
        });
        break;
    }
    // Already handled by the early return; listed so that the switch names this value too.
    case CurrencyChipState::TapAction::Refused: break;
    }
}

// --- tags ---------------------------------------------------------------------

BillTagsChipWidget::BillTagsChipWidget(BillEntryState& state, bool tagSwitch, QWidget* parent)
    : AddBillActionChip(QString(), {}, parent), _state(state), _tagSwitch(tagSwitch) {
    setObjectName(QStringLiteral("tags"));
    connect(this, &QAbstractButton::clicked, this, [this] { _openTags(); });
    refresh();
}

void BillTagsChipWidget::refresh() {
    setLabel(BillTagsChipState::label(int(_state.billTags.value().size())));
    setToolTip(S::current().tag());
    setSemanticsLabel(S::current().tag());
    // Depends on the flag given at construction and not on the bill type, unlike the coupon and
    // fee chips.
    setVisible(_tagSwitch);
}

void BillTagsChipWidget::_openTags() {
    QPointer<BillTagsChipWidget> self = this;
    // The chooser starts from the current tags. Its answer is written to the state before the
    // refresh, because the label counts the tags found there.
    app_pages::openBillTagsSelect(this, _state.billTags.value(), [self](const QList<Tag>& tags) {
        if (!self) return;
        self->_state.billTags.update(tags, true);
        self->refresh();
    });
}

// --- reimbursable -------------------------------------------------------------

SubmitBaoXaioWidget::SubmitBaoXaioWidget(BillEntryState& state, int rightMargin, std::function<void(bool)> onSwitch,
                                         QWidget* parent)
    : AddBillChoiceChip(S::current().baoxiao(), false, std::move(onSwitch), parent),
      _state(state),
      _enabled(SubmitBaoXaioState::isEnabled()) {
    // _enabled was read once during construction, so a later change of that setting shows only on
    // a newly built chip.
    setObjectName(QStringLiteral("baoxiao"));
    setToolTip(S::current().baoxiao());
    entryChipMargin(this, rightMargin);
    refresh();
}

void SubmitBaoXaioWidget::refresh() {
    const int type = _state.billType.value();
    // The selection is derived from the bill type and not kept here. The switch callback went to
    // the base class, so the form has to change the type itself; otherwise the next refresh puts
    // the old selection back.
    setSelected(SubmitBaoXaioState::isSelected(type));
    setVisible(_enabled && SubmitBaoXaioState::isVisible(type));
}
