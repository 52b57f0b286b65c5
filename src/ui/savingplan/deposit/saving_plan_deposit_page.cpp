/*
 * Shows the form for one deposit into a saving plan and sends it. The page owns the fields and the
 * chosen time, the presenter owns the plan and the saving state, and the embedded bill widget owns
 * the optional transfer bill. Typing in the amount tells the bill widget, and a confirmed
 * conversion comes back as a new amount. Saving checks amount and images, then the bill, and only
 * then starts the request. The app bar is rebuilt around the request, so that its action follows
 * the saving state.
 */
#include "ui/savingplan/deposit/saving_plan_deposit_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/config/user_api_configs.h"
#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/widget/growing_text_edit.h"
#include "ui/savingplan/deposit/deposit_bill_info_widget.h"
#include "ui/widget/sort_page_support.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/zt_money_formatter.h"
SavingPlanDepositPage::SavingPlanDepositPage(SavingPlan plan, std::optional<SavingTransaction> scheduled, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<SavingPlanDepositPresenterImpl>(std::move(plan))) {
    setObjectName(QStringLiteral("SavingPlanDepositPage"));
    const S& s = S::current();
    // Decides only how the time row is written; `_time` itself is kept and sent as it was set,
    // even when the row shows just the date.
    _withTimeOfDay = AccountManager::instance().isLogin() && UserApiConfigs::isBillTimeOpen();
    _time = date_utils::toDate(zelto::clock::nowSeconds());
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("SavingDepositBody"));
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(12, 12, 12, 12);
    form->setSpacing(8);

    auto* timeLabel = new QLabel(s.saving_plan_deposit_time(), body);
    _timeRow = new QPushButton(body);
    _timeRow->setObjectName(QStringLiteral("SavingDepositTime"));
    _timeRow->setCursor(Qt::PointingHandCursor);
    connect(_timeRow, &QPushButton::clicked, this, [this] { _showDatePicker(); });
    auto* timeLine = new QHBoxLayout;
    timeLine->addWidget(timeLabel);
    timeLine->addStretch(1);
    timeLine->addWidget(_timeRow);
    form->addLayout(timeLine);

    auto* amountLabel = new QLabel(s.saving_plan_deposit_amount(), body);
    form->addWidget(amountLabel);
    auto* amountLine = new QHBoxLayout;
    auto* sign = new QLabel(CurrencyHelper::getCurrencySign(_presenter->plan().currency), body);
    QFont signFont = sign->font();
    signFont.setPixelSize(20);
    signFont.setBold(true);
    sign->setFont(signFont);
    _amount = new QLineEdit(body);
    _amount->setObjectName(QStringLiteral("SavingDepositAmount"));
    _amount->setPlaceholderText(ZTMoneyFormatter::getEmptyMoneyHint());
    base::installMoneyInput(_amount, true);
    amountLine->addWidget(sign);
    amountLine->addWidget(_amount, 1);
    form->addLayout(amountLine);

    auto* remarkLabel = new QLabel(s.bill_remark_title(), body);
    form->addWidget(remarkLabel);
    _remark = new GrowingTextEdit({1, 5, 500, Qt::AlignLeft}, body);
    _remark->setObjectName(QStringLiteral("SavingDepositRemark"));
    _remark->setFrameShape(QFrame::StyledPanel);
    _remark->setPlaceholderText(s.input_bill_remark_hint());
    form->addWidget(_remark);
    form->addSpacing(12);
    QPointer<SavingPlanDepositPage> self(this);
    // The widget may outlive neither page nor body, yet its conversion dialog answers later, so
    // the callback tests the page through a QPointer.
    _bill = new DepositBillInfoWidget(_presenter->plan(), [self](const CurrencyValues& values) {
        // The converted amount is what the plan receives; it is no new
        // amount for the conversion.
        if (self) self->_amount->setText(ZTMoneyFormatter::inputText(values.targetValue, true));
    }, body);
    form->addWidget(_bill);
    form->addStretch(1);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns this property on for the widget it is given. Set
    // earlier, it would be overridden, and the body would cover the background drawn in
    // paintEvent().
    body->setAutoFillBackground(false);
    _column->addWidget(scroll, 1);
    // textEdited fires for the user's typing but not for setText(). So neither the converted
    // amount nor the scheduled prefill below is reported as a changed amount; with textChanged,
    // confirming a conversion would do so at once.
    connect(_amount, &QLineEdit::textEdited, this, [this] { _bill->onAmountChanged(); });

    // A scheduled deposit that already has a record is ignored, and the form opens like a fresh
    // one, with the current time and an empty amount.
    if (scheduled && !scheduled->hasRecord()) {
        _time = date_utils::toDate(scheduled->time);
        _amount->setText(ZTMoneyFormatter::inputText(scheduled->amount, true, 2, true));
    }
    // Writes the row's text for either source of the time, the clock or the schedule.
    setDepositTime(_time);
    connect(_amount, &QLineEdit::returnPressed, this, [self] {
        if (self) self->_startSave();
    });
    connect(_remark, &GrowingTextEdit::submitted, this, [self] {
        if (self) self->_startSave();
    });
    base::followTheme(this, [this, timeLabel, amountLabel, remarkLabel] {
        const ThemeData& theme = base::theme();
        for (QLabel* label : {timeLabel, amountLabel, remarkLabel}) base::styleLabel(label, theme.bodyMedium);
        _timeRow->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1;"
                                               " padding: 8px; text-align: right; }"
                                               "QPushButton:focus { text-decoration: underline; }")
                                    .arg(theme.colorScheme.secondary.name()));
        update();
    });
    buildAppBar();
    _amount->setFocus();
}

SavingPlanDepositPage::~SavingPlanDepositPage() = default;

void SavingPlanDepositPage::open(QWidget* context, const SavingPlan& plan,
                                 const std::optional<SavingTransaction>& scheduled) {
    gotoPage(context, new SavingPlanDepositPage(plan, scheduled));
}

// Keeps the field and the row's text together; assigning `_time` alone would leave the old time on
// display.
void SavingPlanDepositPage::setDepositTime(const QDateTime& time) {
    _time = time;
    _timeRow->setText((_withTimeOfDay ? date_utils::time2DateTimeNoSecond(date_utils::toTime(time))
                                      : date_utils::format2Date(time)) +
                      QStringLiteral("  ›"));
}

// Builds a complete new bar each time, because the save action takes the saving state as a fixed
// value. Call it again whenever that state may have changed.
void SavingPlanDepositPage::buildAppBar() {
    QPointer<SavingPlanDepositPage> self(this);
    ZTAppBarOptions bar;
    bar.title = S::current().saving_plan_deposit();
    // "Save" bold in the secondary colour; a spinner while the deposit is sent.
    bar.actions = sort_page::saveActions(true, _presenter->isSaving(), [self] {
        if (self) self->_startSave();
    }, QStringLiteral("SavingDeposit"));
    sort_page::placeAppBar(_column, _appBar, ZTAppBar::build(std::move(bar), this));
}

void SavingPlanDepositPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The scroll area, its viewport and the body are left transparent, so this fill is the
    // background seen behind the form.
    painter.fillRect(rect(), base::theme().scaffoldBackground);
}

QCoro::Task<> SavingPlanDepositPage::_showDatePicker() {
    QPointer<SavingPlanDepositPage> self(this);
    // The page may be closed while the picker is open, hence the check before the time is set.
    co_await date_utils::showCupertinoDatePicker(_time, [self](const QDateTime& picked) {
        if (self) self->setDepositTime(picked);
    });
}

QCoro::Task<> SavingPlanDepositPage::_startSave() {
    // Enter in the amount, the remark's submit and the app bar all lead here, so a second trigger
    // during a request has to end at once.
    if (_presenter->isSaving()) co_return;
    const double amount = SavingPlanDepositPresenterImpl::amountOf(_amount->text());
    if (const auto refused = SavingPlanDepositPresenterImpl::checkDeposit(amount, !_bill->imagesReady())) {
        functions::toast(*refused);
        co_return;
    }
    // Comes after the plain checks because it can open the conversion dialog, which would be
    // pointless for an amount that is refused anyway.
    if (!_bill->checkBillInfo(amount)) co_return;
    QPointer<SavingPlanDepositPage> self(this);
    SavingPlanDepositPresenterImpl* presenter = _presenter.get();
    // A QCoro task starts running when it is called, up to its first suspension. Keeping it in a
    // variable lets the bar be rebuilt with the state reached so far, before this coroutine waits
    // for the result.
    auto task = presenter->doSave(amount, _remark->text(), date_utils::toTime(_time), _bill->getBillInfo());
    buildAppBar();  // the save action waits
    const bool made = co_await std::move(task);
    // The page can be destroyed during the wait; from here on no member may be touched without
    // this check.
    if (!self) co_return;
    buildAppBar();
    // After a failed save the page stays open with its entries, and the rebuilt bar reflects the
    // presenter's state again.
    if (made) popRoute(self);
}
