/*
 * Shows the bills that a prepayment would create and sends the request when the user confirms. The
 * constructor takes the finished bills and the JSON value from the form; the bills only feed the
 * read-only list, and the value is what _onSave() hands to the presenter. The save runs as a
 * coroutine that can outlive the page, so it works on its own copies and reaches the widgets
 * through a guarded pointer. After a successful save the page closes itself first and then calls
 * the callback, which lets the form below close in turn.
 */
#include "ui/cycle/installment/prepay/installment_pre_pay_preview_page.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigator.h"
#include "ui/bill/list/bill_item_delegate.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"

// The check against currentPage() keeps pop() from removing some other page: if another page lies
// on top, or this one has already left the stack, nothing happens. A null page or a page outside a
// navigator is ignored too.
void installmentPrePayClosePage(QWidget* page) {
    Navigator* navigator = page ? Navigator::of(page) : nullptr;
    if (navigator && navigator->currentPage() == page) navigator->pop();
}

InstallmentPrePayPreviewPage::InstallmentPrePayPreviewPage(QList<Bill> bills, nlohmann::ordered_json value, OnDone onDone,
                                                           QWidget* parent)
    : QWidget(parent), _billsShown(std::move(bills)), _value(std::move(value)), _onDone(std::move(onDone)) {
    setObjectName(QStringLiteral("InstallmentPrePayPreviewPage"));
    const S& s = S::current();
    QPointer<InstallmentPrePayPreviewPage> self(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ZTAppBarOptions bar;
    bar.title = s.installment_pre_pay_preview();
    bar.withDivider = true;
    column->addWidget(ZTAppBar::build(bar, this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("InstallmentPrePayPreviewContent"));
    // The ignored width hint lets the viewport set the width, so the hint text wraps instead of
    // widening the page.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(12, 16, 12, 24);
    body->setSpacing(0);
    auto* hint = new QLabel(s.installment_pre_pay_preview_hint(), content);
    hint->setWordWrap(true);
    hint->setContentsMargins(4, 0, 4, 0);
    body->addWidget(hint);
    body->addSpacing(12);

    _list = new BillListView(content);
    _list->setObjectName(QStringLiteral("InstallmentPrePayPreviewBills"));
    _list->setShrinkWrap(true);
    _list->setSizePolicy(QSizePolicy::Ignored, _list->sizePolicy().verticalPolicy());
    _list->billDelegate()->setHorizontalInset(0);
    _list->setFocusPolicy(Qt::NoFocus);
    const int last = int(_billsShown.size()) - 1;
    // Rows are for reading only, and the first one picks its border by the list's length. With one
    // bill, last is 0 and row 0 gets the full box; with two, last is 1 and row 0 gets the top
    // shape. Later rows keep the default border.
    _list->billModel()->setRowOptionsFor([last](int row, const Bill&) {
        BillItemRowOptions options;
        options.canClick = false;
        options.editable = false;
        options.showDate = true;
        options.fullDate = true;
        if (row == 0) options.border = row == last ? base::buildOptionBg() : base::buildOptionBgTop();
        return options;
    });
    _list->billModel()->setBills(_billsShown);
    body->addWidget(_list);
    body->addSpacing(24);

    _save = new ProcessButton(s.installment_pre_pay_confirm(), [self] {
        if (self) self->_onSave();
    }, {}, content);
    _save->setObjectName(QStringLiteral("InstallmentPrePaySave"));
    _save->setMinimumHeight(44);
    // The page opens on its one action: Enter saves, Escape goes back.
    _save->setAutoDefault(true);
    setFocusProxy(_save);
    // The focus request waits for the next turn of the event loop, because the page is still under
    // construction here and not yet placed in a window.
    QTimer::singleShot(0, _save, [save = QPointer<ProcessButton>(_save)] {
        if (save) save->setFocus();
    });
    body->addWidget(_save);
    body->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    base::followTheme(this, [content, hint] {
        const ThemeData& theme = base::theme();
        content->setStyleSheet(QStringLiteral("#InstallmentPrePayPreviewContent { background: %1; }")
                                   .arg(theme.scaffoldBackground.name()));
        base::styleLabel(hint, theme.bodyMedium.size, 0, theme.textSubtitle);
    });
}

InstallmentPrePayPreviewPage::~InstallmentPrePayPreviewPage() = default;

// A second press during a running save returns at once, so one confirmation sends one request.
void InstallmentPrePayPreviewPage::_onSave() {
    if (_presenter->saving()) return;
    _save->setLoading(true);
    // The lambda captures nothing on purpose. Its parameters are copied into the coroutine frame
    // and survive each suspension, while captures would live in the lambda object, which is gone
    // once _onSave() returns.
    auto run = [](QPointer<InstallmentPrePayPreviewPage> self, std::shared_ptr<InstallmentPrePayPreviewPresenterImpl> presenter,
                  nlohmann::ordered_json value, OnDone onDone) -> QCoro::Task<> {
        const bool done = co_await presenter->save(value);
        // The page may have been destroyed during the wait, so self is tested again. Loading also
        // ends after a failure: the page then stays open, the callback is not called and the user
        // can try again.
        if (self) self->_save->setLoading(false);
        if (!done) co_return;
        // This page, then the form under it: the user is back on the plan.
        if (self) installmentPrePayClosePage(self);
        // This has to follow the close above, since the form can only close itself when it is on
        // top. It also runs when the preview page is already gone.
        if (onDone) onDone(true);
    };
    run(QPointer<InstallmentPrePayPreviewPage>(this), _presenter, _value, _onDone);
}
