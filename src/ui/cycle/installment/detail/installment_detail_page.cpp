/*
 * Shows one installment plan: six amounts, a status card and the bills that belong to it, with
 * dialogs for settings, early repayment and deletion. The presenter holds the plan, the bills and
 * the switch values; the page copies them into its widgets through showPlanValues and reloadBills.
 * Bus events call the same two methods, so a change made elsewhere arrives by the same path.
 * Dialog callbacks and coroutines hold a guarded pointer to the page, because it can be closed
 * while they are pending.
 */
#include "ui/cycle/installment/detail/installment_detail_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/cycle/installment/prepay/installment_pre_pay_submit_page.h"
#include "ui/cycle/installment/submit/installment_plan_bills_sheet.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/option_item.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_simple_dialog.h"
#include "ui/widget/zt_tap_surface.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"
#include "utils/platform_utils.h"

namespace {

// A choice that closes its dialog before it acts.
ZTSimpleDialogOption* instDetailOption(const QString& text, std::function<void()> action,
                                       std::optional<QColor> color = std::nullopt) {
    auto* option = new ZTSimpleDialogOption(text, {}, true, false, color);
    QPointer<ZTSimpleDialogOption> self(option);
    // The handler is set after construction because it needs the option's own pointer to find the
    // route to close. Closing first keeps the choice dialog from staying open beneath whatever the
    // action shows.
    option->setOnTap([self, action] {
        if (self) OverlayRoute::closeRouteOf(self);
        action();
    });
    return option;
}

}  // namespace

InstallmentDetailPage::InstallmentDetailPage(const Installment& plan, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<InstallmentDetailPresenterImpl>(plan)) {
    setObjectName(QStringLiteral("InstallmentDetailPage"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<InstallmentDetailPage> self(this);

    ZTAppBar::SimpleBarActionOptions settings;
    settings.tooltips = s.common_setting();
    settings.materialGlyph = QStringLiteral("settings");
    QToolButton* options = ZTAppBar::buildSimpleBarAction([self] {
        if (self) self->showOptionDialog();
    }, settings);
    options->setObjectName(QStringLiteral("InstallmentDetailOptions"));
    ZTAppBarOptions bar;
    bar.title = s.installment_detail_title();
    bar.actions = {options};
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    // Without horizontal scrolling the content has to fit the viewport's width, which is why the
    // cells and the bill list below ignore their own width hints.
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(_scroll);
    content->setObjectName(QStringLiteral("InstallmentDetailContent"));
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(12);

    _header = new QWidget(content);
    _header->setObjectName(QStringLiteral("InstallmentDetailHeader"));
    _header->setAttribute(Qt::WA_StyledBackground, true);
    _grid = new QGridLayout(_header);
    _grid->setContentsMargins(8, 8, 8, 8);
    _grid->setSpacing(4);
    // The order is shared with the values in showPlanValues: totals first, then what is left, each
    // as money, fee and sum. Change both together, or amounts appear under the wrong caption.
    const QString labels[] = {s.installment_total_money(), s.installment_total_fee(), s.installment_total_pay(),
                              s.installment_left_money(),  s.installment_left_fee(),  s.installment_left_pay()};
    for (const QString& label : labels) {
        auto* cell = new HeaderMoneyItemWidget(0, label, _header);
        // Long labels wrap instead of widening the page on narrow windows.
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        for (QLabel* text : cell->findChildren<QLabel*>()) {
            text->setWordWrap(true);
            text->setAlignment(Qt::AlignCenter);
        }
        _cells.append(cell);
        _amounts.append(cell->moneyLabel());
    }
    body->addWidget(_header);

    _planCard = new ZTTapSurface(content);
    _planCard->setObjectName(QStringLiteral("InstallmentDetailPlanCard"));
    _planCard->setFocusPolicy(Qt::StrongFocus);
    _planCard->setCorners(CornerRadii{8, 8, 8, 8});
    // The background is a function rather than a colour, so the theme is read each time it is
    // called.
    _planCard->setBackground([] { return base::theme().cardColor; });
    _planCard->setOnTap([self] {
        if (self) self->showPlan();
    });
    auto* row = new QHBoxLayout(_planCard);
    row->setContentsMargins(16, 14, 12, 14);
    row->setSpacing(8);
    _status = new QLabel(_planCard);
    _status->setObjectName(QStringLiteral("InstallmentDetailStatus"));
    _status->setWordWrap(true);
    _count = new QLabel(_planCard);
    _count->setObjectName(QStringLiteral("InstallmentDetailCount"));
    auto* arrow = new QLabel(_planCard);
    row->addWidget(_status, 1);
    row->addWidget(_count);
    row->addWidget(arrow);
    body->addWidget(_planCard);

    _bills = new BillListView(content);
    _bills->setObjectName(QStringLiteral("InstallmentDetailBills"));
    _bills->setShrinkWrap(true);
    // Only the horizontal policy is replaced; the vertical one is kept so that the shrink-wrapped
    // list still decides its height.
    _bills->setSizePolicy(QSizePolicy::Ignored, _bills->sizePolicy().verticalPolicy());
    BillItemRowOptions rowOptions;
    rowOptions.fullDate = true;
    rowOptions.showDate = true;
    _bills->billModel()->setRowOptions(rowOptions);
    body->addWidget(_bills);
    // The stretch takes the spare height, so the cards stay at the top when there are few bills.
    body->addStretch(1);
    _scroll->setWidget(content);
    column->addWidget(_scroll, 1);

    // Registered after the labels exist, since the callback writes to them. The stylesheets select
    // by object name, which limits the background to that widget; renaming content or header would
    // lose their colours. The plan values are shown again because the label colours come from the
    // theme as well.
    base::followTheme(this, [this, arrow, content] {
        const ThemeData& theme = base::theme();
        content->setStyleSheet(QStringLiteral("#InstallmentDetailContent { background: %1; }").arg(theme.scaffoldBackground.name()));
        _header->setStyleSheet(QStringLiteral("#InstallmentDetailHeader { background: %1; border-radius: 8px; }")
                                   .arg(theme.cardColor.name()));
        arrow->setPixmap(base::glyphPicture(base::Glyph::ChevronRight, 18, theme.hintColor));
        showPlanValues();
    });
    layoutHeader();
    initState();
    reloadBills();
}

// The destructor's body runs before the members are destroyed, so the presenter and the other
// members still exist during dispose.
InstallmentDetailPage::~InstallmentDetailPage() { dispose(); }

void InstallmentDetailPage::open(QWidget* context, const Installment& plan) {
    gotoPage(context, new InstallmentDetailPage(plan));
}

std::optional<BaseState::EventMap> InstallmentDetailPage::initEventBus() {
    QPointer<InstallmentDetailPage> self(this);
    const auto reload = handler([self](const QVariant&) {
        if (self) self->reloadBills();
    });
    EventMap events;
    // An added, edited or deleted bill and a finished sync share one handler that reads only the
    // bills again; the plan's amounts stay as they are.
    for (const QLatin1String name :
         {EventNames::billAdd, EventNames::billEdit, EventNames::billDelete, EventNames::billOnSyncSuccess})
        events.emplace_back(QString(name), reload);
    events.emplace_back(QString(EventNames::installRefreshDetails), handler([self](const QVariant& argument) {
                            if (!self) return;
                            // The event may carry the changed plan, which then replaces the
                            // presenter's. Without one the old plan stays, and the bills are
                            // reloaded in either case.
                            if (argument.canConvert<Installment>()) {
                                self->_presenter->setPlan(argument.value<Installment>());
                                self->showPlanValues();
                            }
                            self->reloadBills();
                        }));
    return events;
}

void InstallmentDetailPage::showPlanValues() {
    const Installment& plan = _presenter->plan();
    const ThemeData& theme = base::theme();
    // The sums are worked out here: a plan of 1200 with a fee of 36 shows 1236 in total, and with
    // 400 and 12 left it shows 412.
    const double values[] = {plan.totalMoney, plan.totalFee, plan.totalMoney + plan.totalFee,
                             plan.money,      plan.fee,      plan.money + plan.fee};
    for (int i = 0; i < _amounts.size(); ++i) _amounts[i]->setText(date_utils::formatMoney(values[i]));
    // A finished plan is dimmed and one in error takes the error colour; the status and the count
    // share the result.
    QColor color = theme.textMain;
    if (plan.status == Installment::kStatusDone) color = theme.hintColor;
    else if (plan.status == Installment::kStatusError) color = theme.colorScheme.error;
    _status->setText(InstallmentDetailPresenterImpl::statusText(plan));
    base::styleLabel(_status, theme.bodyLarge.size, 700, color);
    const auto count = InstallmentDetailPresenterImpl::countText(plan);
    // Some plans have no count text; the label is then hidden and emptied.
    _count->setVisible(count.has_value());
    _count->setText(count.value_or(QString()));
    base::styleLabel(_count, theme.bodyLarge.size, 700, color);
}

// Loads through the presenter before touching the list. With no bills the model is cleared and the
// list hidden, so no empty block remains below the card.
void InstallmentDetailPage::reloadBills() {
    _presenter->loadBills();
    if (_presenter->bills().billCount() == 0) _bills->billModel()->clear();
    else _bills->billModel()->setRows(_presenter->bills());
    _bills->setVisible(_presenter->bills().billCount() > 0);
}

void InstallmentDetailPage::layoutHeader() {
    const int columns = Responsive::isDesktop(this) ? 6 : 3;
    // Resize events come in quick succession, so the grid is rebuilt only when the number of
    // columns changes.
    if (columns == _columns) return;
    _columns = columns;
    for (QWidget* cell : _cells) _grid->removeWidget(cell);
    // Cell 4 lands in row 1, column 1 with three columns, which puts the remaining amounts under
    // the totals; with six columns it is row 0, column 4. The cells were removed from the grid
    // first, which does not delete them.
    for (int i = 0; i < _cells.size(); ++i) _grid->addWidget(_cells[i], i / columns, i % columns);
}

void InstallmentDetailPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The window may have crossed the desktop width, so the column count is checked after each
    // resize.
    layoutHeader();
}

void InstallmentDetailPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), base::theme().scaffoldBackground);
}

void InstallmentDetailPage::showPlan() { InstallmentPlanBillsSheet::show(this, _presenter->plan()); }

void InstallmentDetailPage::showOptionDialog() {
    const S& s = S::current();
    QPointer<InstallmentDetailPage> self(this);
    QList<ZTSimpleDialogOption*> options{
        instDetailOption(s.common_setting(), [self] {
            if (self) self->showSettingsDialog();
        }),
        instDetailOption(s.installment_pre_pay(), [self] {
            if (self) self->openPrePay();
        }),
        instDetailOption(s.common_delete(), [self] {
            if (self) self->showDeleteDialog();
        }, base::theme().colorScheme.error),
    };
    // The names go by position in the list above, so reordering the options means reordering these
    // lines too.
    options[0]->setObjectName(QStringLiteral("InstallmentDetailSettings"));
    options[1]->setObjectName(QStringLiteral("InstallmentDetailPrePay"));
    options[2]->setObjectName(QStringLiteral("InstallmentDetailDelete"));
    showSimpleDialog(this, new ZTSimpleDialogTitle(s.common_option()), options);
}

// Only a running plan can be repaid early. A finished plan and one in any other state each get
// their own message instead of the page.
void InstallmentDetailPage::openPrePay() {
    const Installment& plan = _presenter->plan();
    if (plan.status == Installment::kStatusRunning) {
        InstallmentPrePaySubmitPage::open(this, plan);
    } else if (plan.status == Installment::kStatusDone) {
        functions::toast(S::current().installment_pre_pay_status_finished());
    } else {
        functions::toast(S::current().installment_pre_pay_status_other());
    }
}

// Builds a panel with two switches that write to the presenter as soon as they change. Confirming
// saves those values, while cancelling makes the presenter reset them.
void InstallmentDetailPage::showSettingsDialog() {
    const S& s = S::current();
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("InstallmentSettingsPanel"));
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* debtSwitch = new ZTSwitchWidget(_presenter->inDebt());
    debtSwitch->setObjectName(QStringLiteral("InstallmentSettingsDebt"));
    auto* feeSwitch = new ZTSwitchWidget(_presenter->feeInDebt());
    feeSwitch->setObjectName(QStringLiteral("InstallmentSettingsFee"));
    auto* debtRow = new OptionItem(s.installment_incount(), debtSwitch, {}, panel);
    auto* feeRow = new OptionItem(s.installment_fee_in_count(), feeSwitch, {}, panel);
    rows->addWidget(debtRow);
    rows->addWidget(feeRow);
    // The fee setting is offered only while the plan itself counts as debt; the debt switch's
    // handler keeps this row in step.
    feeRow->setVisible(_presenter->inDebt());
    QPointer<InstallmentDetailPage> self(this);
    // The handlers guard the panel's widgets separately from the page, as either can be destroyed
    // before the other.
    QPointer<ZTSwitchWidget> debt(debtSwitch), fee(feeSwitch);
    QPointer<OptionItem> feeRowGuard(feeRow);
    debtSwitch->setOnChanged([self, debt, feeRowGuard](bool on) {
        if (!self) return;
        // The presenter gets the value first, then the switch, then the fee row's visibility.
        // Hiding the fee row does not change the fee value here.
        self->_presenter->setInDebt(on);
        if (debt) debt->setValue(on);
        if (feeRowGuard) feeRowGuard->setVisible(on);
    });
    feeSwitch->setOnChanged([self, fee](bool on) {
        if (!self) return;
        self->_presenter->setFeeInDebt(on);
        if (fee) fee->setValue(on);
    });
    debtRow->setOnTap([debt] {
        if (debt) debt->toggle();
    });
    feeRow->setOnTap([fee] {
        if (fee) fee->toggle();
    });
    platform_utils::DialogReactOptions options;
    options.title = s.common_setting();
    options.messageWidget = panel;
    options.barrierDismissible = true;
    options.confirmCallback = [self] {
        if (self) self->doSaveSettings();
    };
    options.cancelCallback = [self] {
        if (self) self->_presenter->resetSwitches();
    };
    platform_utils::showDialogReact(std::move(options));
}

QCoro::Task<> InstallmentDetailPage::doSaveSettings() {
    QPointer<InstallmentDetailPage> self(this);
    const bool saved = co_await _presenter->saveSettings();
    // The page may be gone after the wait, so self is tested before any member is used. If saving
    // fails, the labels stay as they were.
    if (!self || !saved) co_return;
    self->showPlanValues();
}

void InstallmentDetailPage::showDeleteDialog() {
    const S& s = S::current();
    QPointer<InstallmentDetailPage> self(this);
    platform_utils::DialogReactOptions options;
    options.title = s.common_delete();
    options.message = s.installment_delete_message();
    options.themeColor = base::theme().colorScheme.error;
    // Deleting takes two steps: this confirmation, then a code dialog whose callback starts the
    // deletion. The page is checked at both, since it can disappear while either dialog is open.
    options.confirmCallback = [self] {
        if (!self) return;
        showConfirmCodeDialog(self, [self] {
            if (self) self->doDelete();
        });
    };
    platform_utils::showDialogReact(std::move(options));
}

QCoro::Task<> InstallmentDetailPage::doDelete() {
    QPointer<InstallmentDetailPage> self(this);
    // The overlay is guarded on its own because it may be closed before the deletion returns.
    QPointer<OverlayRoute> loading(showLoadingDialog(this, {}, false));
    const bool deleted = co_await _presenter->deletePlan();
    // Closed before the result is looked at, so the overlay also goes away when the deletion fails
    // or the page no longer exists.
    if (loading) loading->close();
    if (!self || !deleted) co_return;
    // Only a successful deletion leaves the page; after a failure the plan stays on screen.
    popRoute(self);
}
