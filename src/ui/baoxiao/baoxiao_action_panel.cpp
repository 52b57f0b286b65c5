/*
 * Switches one area between three pages: a blank one, the inline finish form, and the two rows for
 * doing it again or undoing it. rebuild is the single place that picks the page, from the _hidden
 * flag and the shared selection, and it runs on each notice from that selection. The "again" row
 * opens the finish form as a sheet and blanks the panel until that closes; the undo row asks first
 * and then calls the owner.
 */
#include "ui/baoxiao/baoxiao_action_panel.h"

#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "baoxiao/select_bill_notifier.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/baoxiao/boxiao_finish_sheet.h"
#include "ui/base/navigation.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"
#include "utils/platform_utils.h"

namespace {

// A tinted option row: the icon, the title and subtitle in the colour.
OptionItem* bxActionRow(const QString& glyph, const QString& title, const QString& subtitle, const QColor& color,
                        const CornerRadii& corners, std::function<void()> onTap, QWidget* parent) {
    auto* icon = new QLabel(parent);
    // Clicks on the icon fall through to the row, which owns the tap action.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setPixmap(AppIcons::glyphPixmap(glyph, 22, color, parent->devicePixelRatioF()));
    OptionItemOptions options;
    options.subTitle = subtitle;
    options.onTap = std::move(onTap);
    options.decoration = OptionDecoration{[color] { return base::withOpacity(color, 0.08); }, corners, false};
    auto* row = new OptionItem(title, icon, options, parent);
    row->setFocusPolicy(Qt::StrongFocus);
    base::styleLabel(row->titleLabel(), 15, 600, color);
    // A row may have no subtitle label, so it is checked before it is styled.
    if (row->subTitleLabel()) base::styleLabel(row->subTitleLabel(), 12, 0, base::withOpacity(color, 0.8));
    return row;
}

}  // namespace

BaoxiaoActionPanel::BaoxiaoActionPanel(std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), _onCancel(std::move(onCancel)), _selection(baoxiaoSelectProvider()) {
    setObjectName(QStringLiteral("BaoxiaoActionPanel"));
    _stack = new QStackedLayout(this);
    // The blank page must stay the first one added: rebuild reaches it by index 0.
    _stack->addWidget(new QWidget(this));
    _form = new BoxiaoFinishSheet(false, this);
    _stack->addWidget(_form);
    _options = new QWidget(this);
    auto* v = new QVBoxLayout(_options);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(8);
    QPointer<BaoxiaoActionPanel> self(this);
    const S& s = S::current();
    _again = bxActionRow(QStringLiteral("done_all"), s.baoxiao_again(), s.baoxiao_again_hint(),
                         base::theme().colorScheme.secondary, base::buildOptionBg(),
                         [self] { if (self) self->_onNext(); }, _options);
    _again->setObjectName(QStringLiteral("BxAgain"));
    _cancel = bxActionRow(QStringLiteral("cancel"), s.baoxiao_cancel(), s.baoxiao_cancel_hint(),
                          base::theme().colorScheme.error, base::buildOptionBg(),
                          [self] { if (self) self->_onUnDo(); }, _options);
    _cancel->setObjectName(QStringLiteral("BxCancel"));
    v->addWidget(_again);
    v->addWidget(_cancel);
    _stack->addWidget(_options);
    // The handle is kept for the destructor, since the selection is shared and can outlive the
    // panel.
    _selectionListener = _selection->addListener([self] { if (self) self->rebuild(); });
    // The listener reports later changes; this call sets the page for the selection as it is now.
    rebuild();
}

BaoxiaoActionPanel::~BaoxiaoActionPanel() { _selection->removeListener(_selectionListener); }

bool BaoxiaoActionPanel::showsInlineForm() const { return _stack->currentWidget() == _form; }
bool BaoxiaoActionPanel::showsOptions() const { return _stack->currentWidget() == _options; }

// A stacked layout would ask for the size of its largest page. Using the current page alone lets
// the panel shrink and grow, which is why rebuild ends with updateGeometry.
QSize BaoxiaoActionPanel::sizeHint() const { return _stack->currentWidget()->sizeHint(); }

// _hidden wins over the selection, so a selection change while the sheet is open does not bring a
// page back. The sum in the undo title is renewed even when that page is not showing.
void BaoxiaoActionPanel::rebuild() {
    if (_hidden) _stack->setCurrentIndex(0);
    else if (!_selection->hasAnyBaoxiaoed()) _stack->setCurrentWidget(_form);
    else _stack->setCurrentWidget(_options);
    _cancel->titleLabel()->setText(S::current().baoxiao_cancel() + QStringLiteral("(") +
                                   date_utils::formatMoney(_selection->totalEDMoney()) + QStringLiteral(")"));
    updateGeometry();
}

// Returns false if the form is not the current page or nothing is selected. True means that the
// form's next step was called, not that it succeeded.
bool BaoxiaoActionPanel::finishInline() {
    if (!showsInlineForm() || _selection->isEmpty()) return false;
    _form->_onNext();
    return true;
}

void BaoxiaoActionPanel::_onNext() {
    _hidden = true;
    rebuild();
    QPointer<BaoxiaoActionPanel> self(this);
    auto* route = openSheet(this, [](QWidget*) { return new BoxiaoFinishSheet(true); });
    // The panel and the route are parameters and not captures: a coroutine copies its parameters
    // into its own frame, while captures would die with the lambda when _onNext returns.
    auto wait = [](QPointer<BaoxiaoActionPanel> self, OverlayRoute* route) -> QCoro::Task<> {
        co_await waitClosed(route);
        // The panel can be destroyed while the sheet is open; then there is nothing to bring back.
        if (!self) co_return;
        self->_hidden = false;
        self->rebuild();
    };
    wait(self, route);
}

void BaoxiaoActionPanel::_onUnDo() {
    QPointer<BaoxiaoActionPanel> self(this);
    platform_utils::DialogReactOptions options;
    options.title = S::current().common_cancel();
    options.message = S::current().baoxiao_undo_confirm_msg();
    options.themeColor = base::theme().colorScheme.error;
    // Nothing is undone here: the owner's callback does the work after the user confirms, provided
    // the panel still exists and a callback was given.
    options.confirmCallback = [self] { if (self && self->_onCancel) self->_onCancel(); };
    platform_utils::showDialogReact(options);
}
