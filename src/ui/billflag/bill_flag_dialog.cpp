/*
 * Shows a sheet with a main switch, one or two check boxes for single bits of a bill's flag, a
 * confirm button and a link to the guide. The dialog keeps no copy of the flag: taps go to the
 * presenter, and refresh() copies the presenter's values back into the controls. Turning the
 * switch also goes through the presenter, and the answer to the close alert returns to it.
 */
#include "ui/billflag/bill_flag_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/goto/goto_handler.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_check_box.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/client_settings.h"
#include "utils/platform_utils.h"

namespace {

// A check box row: the box and its text; a tap on the text taps the box.
class BillFlagRow : public QWidget {
public:
    // The box arrives without a parent; the row adopts it here and so destroys it along with
    // itself.
    BillFlagRow(ZTCheckBox* box, const QString& text, QWidget* parent) : QWidget(parent), _box(box) {
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 8, 0, 8);
        row->setSpacing(10);
        box->setParent(this);
        row->addWidget(box);
        _label = new QLabel(text, this);
        row->addWidget(_label, 1);
        base::followTheme(this, [this] { base::styleLabel(_label, 15, 0, base::theme().textMain); });
    }

protected:
    // Goes through the box's own tap(), so the text and the box take the same path to the
    // presenter.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _box->tap();
    }

private:
    ZTCheckBox* _box;
    QLabel* _label = nullptr;
};

// The underlined guide text; a tap opens its page.
class BillFlagGuideLabel : public QLabel {
public:
    BillFlagGuideLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setCursor(Qt::PointingHandCursor);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            GotoHandler::openGoto(this, BillFlagDialog::guideUrl());
    }
};

}  // namespace

void BillFlagDialog::show(QWidget* context, int flag, int billType, BillFlagPresenterImpl::Callback callback) {
    openSheet(context, [flag, billType, callback](QWidget*) { return new BillFlagDialog(flag, billType, callback); });
}

QString BillFlagDialog::guideUrl() {
    return ClientSettings::current().docsSiteBaseUrl + QStringLiteral("/ji-zhang-jie-mian/not_include.html");
}

BillFlagDialog::BillFlagDialog(int flag, int billType, BillFlagPresenterImpl::Callback callback, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("BillFlagDialog"));
    // Created before the controls, because their starting values and the choice to show the budget
    // box are asked from it.
    _presenter = std::make_unique<BillFlagPresenterImpl>(this, flag, billType, std::move(callback));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(4);

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(s.bill_flag_title(), this);
    title->setObjectName(QStringLiteral("billFlagTitle"));
    titleRow->addWidget(title, 1);
    QPointer<BillFlagDialog> self = this;
    // The callback ignores the new position and just reports the tap. Where the switch ends up is
    // set by refresh() from isOn(), so a cancelled close can put it back on.
    _switch = new ZTSwitchWidget(true, [self](bool) { if (self) self->_presenter->_onClose(); }, this);
    _switch->setAccessibleName(s.bill_flag_title());
    _switch->setFixedSize(_switch->sizeHint());
    titleRow->addWidget(_switch, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);
    column->addSpacing(8);

    // Builds the box for one flag bit. The bit is captured by value, as the callbacks outlive this
    // constructor. The last callback reports whether the main switch is on, asked anew at each
    // call, and gives false once the dialog is gone.
    const auto makeBox = [this, self](int bit) {
        return new ZTCheckBox(
            _presenter->isChecked(bit), [self, bit](bool) { if (self) self->_presenter->_toggleFlag(bit); },
            [self]() -> std::optional<bool> { return self && self->_presenter->isOn(); }, QMargins(2, 2, 2, 2));
    };
    _notCount = makeBox(BillFlagPresenterImpl::kFlagNotCount);
    _notCount->setAccessibleName(s.bill_flag_not_count());
    column->addWidget(new BillFlagRow(_notCount, s.bill_flag_not_count(), this));
    // Without this box _notBudget has nothing to point to, which is why refresh() checks it first.
    if (_presenter->showBudgetBox()) {
        _notBudget = makeBox(BillFlagPresenterImpl::kFlagNotBudget);
        _notBudget->setAccessibleName(s.bill_flag_not_budget());
        _notBudgetRow = new BillFlagRow(_notBudget, s.bill_flag_not_budget(), this);
        column->addWidget(_notBudgetRow);
    }
    column->addSpacing(16);
    const ThemeData& theme = base::theme();
    _confirm = ZTDialogReact::buildActionButton(s.common_confirm(), theme.colorScheme.secondary, theme.colorScheme.onSecondary,
                                                [self] {
                                                    if (self) self->_presenter->_onConfirm();
                                                },
                                                this);
    _confirm->setObjectName(QStringLiteral("billFlagConfirm"));
    _confirm->setMinimumHeight(44);
    column->addWidget(_confirm);
    column->addSpacing(8);
    _guide = new BillFlagGuideLabel(s.bill_flag_guide(), this);
    _guide->setObjectName(QStringLiteral("billFlagGuide"));
    column->addWidget(_guide);
    base::followTheme(this, [this, title] {
        const ThemeData& theme = base::theme();
        base::styleLabel(title, theme.appBarTitle.size, theme.appBarTitle.weight, theme.textMain);
        QFont f = _guide->font();
        f.setPixelSize(12);
        f.setUnderline(true);
        _guide->setFont(f);
        QPalette palette = _guide->palette();
        palette.setColor(QPalette::WindowText, theme.hintColor);
        _guide->setPalette(palette);
    });
    // Comes last, since it touches the switch and the boxes, which have to exist by now.
    refresh();
}

// Sets a lower bound of 380 for the width: a content width of 310 becomes 380, while 450 stays.
QSize BillFlagDialog::sizeHint() const {
    const QSize hint = QWidget::sizeHint();
    return {std::max(hint.width(), 380), hint.height()};
}

BillFlagDialog::~BillFlagDialog() = default;

// Values flow from the presenter to the controls here, never back, so it has to run after the
// presenter's state has changed for the sheet to show it.
void BillFlagDialog::refresh() {
    _switch->setValue(_presenter->isOn());
    _notCount->setValue(_presenter->isChecked(BillFlagPresenterImpl::kFlagNotCount));
    if (_notBudget) _notBudget->setValue(_presenter->isChecked(BillFlagPresenterImpl::kFlagNotBudget));
}

void BillFlagDialog::closeDialog() { OverlayRoute::closeRouteOf(this); }

// The alert can end in three ways: confirmed, cancelled or dismissed without a button. Both
// buttons set the answered flag before they call the presenter, so the dismissal branch can tell
// that an answer was already given.
void BillFlagDialog::showCloseAlert() {
    const S& s = S::current();
    QPointer<BillFlagDialog> self = this;
    // Shared ownership, because the two callbacks and the coroutine go on using the flag after
    // this method has returned.
    auto answered = std::make_shared<bool>(false);
    platform_utils::DialogReactOptions options;
    options.title = s.common_tips();
    options.message = s.bill_flag_close_hint();
    options.themeColor = base::theme().colorScheme.error;
    options.confirmCallback = [self, answered] {
        *answered = true;
        if (self) self->_presenter->onCloseAlertConfirmed();
    };
    options.cancelCallback = [self, answered] {
        *answered = true;
        if (self) self->_presenter->onCloseAlertCancelled();
    };
    // A dismissed alert (a tap outside) counts as cancelled.
    static_cast<void>([](QPointer<BillFlagDialog> dialog, std::shared_ptr<bool> done,
       platform_utils::DialogReactOptions alert) -> QCoro::Task<> {
        // The lambda captures nothing and takes its values as parameters. The lambda object itself
        // is gone at the end of the statement, while parameters are kept in the coroutine's frame
        // and are still valid after this wait.
        co_await platform_utils::showDialogReact(std::move(alert));
        // Without the flag, a confirmed alert would be reported as cancelled as well. A dialog
        // destroyed during the wait has no presenter left to tell.
        if (!dialog || *done) co_return;
        dialog->_presenter->onCloseAlertCancelled();
    }(self, answered, std::move(options)));
}
