#include "ui/asset/detail/abs_asset_detail_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/asset_helper.h"
#include "ui/asset/debtloan/append/append_debt_page.h"
#include "ui/asset/debtloan/pay/pay_debt_page.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/bill/submit_bill_page.h"
#include "ui/base/navigation.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace {

QLabel* assetDetailLabel(const QString& text, QWidget* parent, int size, int weight, bool hint = false) {
    auto* label = new QLabel(text, parent);
    base::followTheme(label, [label, size, weight, hint] {
        base::styleLabel(label, size, weight, hint ? base::theme().hintColor : base::theme().textMain);
    });
    return label;
}

}  // namespace

AbsAssetDetailPage::AbsAssetDetailPage(const Asset& asset, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<AssetDetailPresenterImpl>(asset)) {}

AbsAssetDetailPage::~AbsAssetDetailPage() { dispose(); }

void AbsAssetDetailPage::start() {
    setObjectName(metaObject()->className());
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ZTAppBarOptions bar;
    _title = new QLabel(asset().name);
    bar.titleWidget = _title;
    auto* settings = new QToolButton;
    settings->setObjectName(QStringLiteral("AssetDetailSettings"));
    settings->setText(s.common_setting());
    settings->setAutoRaise(true);
    QPointer<AbsAssetDetailPage> self(this);
    connect(settings, &QToolButton::clicked, this, [self] {
        if (self) AssetHelper::gotoEdit(self, self->asset());
    });
    bar.actions = {settings};
    column->addWidget(ZTAppBar::build(std::move(bar), this));
    base::followTheme(_title, [this] { base::styleLabel(_title, base::theme().titleMedium); });

    _header = new QWidget(this);
    _header->setObjectName(QStringLiteral("AssetDetailHeader"));
    new QVBoxLayout(_header);
    column->addWidget(_header);
    _list = new BillListView(this);
    _list->setObjectName(QStringLiteral("AssetDetailBills"));
    column->addWidget(_list, 1);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 8, 12, 12);
    bottom->setSpacing(12);
    buildBottom(bottom);
    column->addLayout(bottom);

    initState();
    rebuildHeader();
    QTimer::singleShot(0, this, [self] {
        if (self) self->doRefresh();
    });
}

std::optional<BaseState::EventMap> AbsAssetDetailPage::initEventBus() {
    QPointer<AbsAssetDetailPage> self(this);
    EventMap events;
    for (const QLatin1String name : {EventNames::assetSubmit, EventNames::assetDetailChangeSingle, EventNames::billOnSyncSuccess,
                                     EventNames::billAdd, EventNames::billEdit, EventNames::billDelete}) {
        const QString event = name;
        events.emplace_back(event, handler([self, event](const QVariant& argument) {
            if (self && self->_presenter->onEvent(event, argument)) self->doRefresh();
        }));
    }
    return events;
}

void AbsAssetDetailPage::doRefresh() {
    _presenter->doRefresh();
    ++_refreshes;
    _title->setText(asset().name);
    rebuildHeader();
    _list->billModel()->setRows(_presenter->billList());
}

void AbsAssetDetailPage::rebuildHeader() {
    auto* layout = static_cast<QVBoxLayout*>(_header->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    layout->setContentsMargins(16, 12, 16, 12);
    buildHeader(layout);
}

void AbsAssetDetailPage::buildHeader(QVBoxLayout* header) {
    const S& s = S::current();
    const Asset& a = asset();
    header->addWidget(assetDetailLabel(a.type == Asset::kTypeCredit ? s.account_credit_debt() : s.account_money(), _header, 13, 0, true));
    auto* money = assetDetailLabel(date_utils::formatMoney(a.money), _header, 26, QFont::DemiBold);
    money->setObjectName(QStringLiteral("AssetDetailMoney"));
    header->addWidget(money);
}

void AbsAssetDetailPage::buildBottom(QHBoxLayout* bottom) {
    QPointer<AbsAssetDetailPage> self(this);
    auto* add = new ProcessButton(S::current().add_new_bill(), [self] {
        if (!self) return;
        SubmitBillArgs args;
        args.initAssetId = self->getAssetId();
        SubmitBillPage::open(self, args);
    }, {}, this);
    add->setObjectName(QStringLiteral("AssetDetailAddBill"));
    bottom->addWidget(add, 1);
}

void AbsAssetDetailPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        popRoute(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void AbsAssetDetailPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }

CommonAssetDetailPage::CommonAssetDetailPage(const Asset& asset, QWidget* parent) : AbsAssetDetailPage(asset, parent) {
    start();
}

CreditAssetDetailPage::CreditAssetDetailPage(const Asset& asset, QWidget* parent) : AbsAssetDetailPage(asset, parent) {
    start();
}

void CreditAssetDetailPage::buildBottom(QHBoxLayout* bottom) {
    AbsAssetDetailPage::buildBottom(bottom);
    QPointer<CreditAssetDetailPage> self(this);
    auto* repay = new ZTSecondaryButton(S::current().tranfser_credit_simple(), [self] {
        if (!self) return;
        SubmitBillArgs args;
        args.initType = Bill::kTypeTransfer;
        args.transferInAssetId = self->getAssetId();
        SubmitBillPage::open(self, args);
    }, this);
    repay->setObjectName(QStringLiteral("AssetDetailRepay"));
    bottom->addWidget(repay, 1);
}

DebtAssetDetailPage::DebtAssetDetailPage(const Asset& asset, QWidget* parent) : AbsAssetDetailPage(asset, parent) {
    start();
}

void DebtAssetDetailPage::buildHeader(QVBoxLayout* header) {
    const S& s = S::current();
    const Asset& a = asset();
    QWidget* parent = header->parentWidget();
    header->addWidget(assetDetailLabel(a.stype == Asset::kSTypeDebt ? s.title_debt_account() : s.title_loan_account(),
                                       parent, 13, 0, true));
    auto* money = assetDetailLabel(date_utils::formatMoney(a.money), parent, 26, QFont::DemiBold);
    money->setObjectName(QStringLiteral("AssetDetailMoney"));
    header->addWidget(money);
    if (a.loanInfo) {
        const LoanInfo& loan = *a.loanInfo;
        header->addWidget(assetDetailLabel(
            s.title_debtloan_money() + QStringLiteral(" ") + date_utils::formatMoney(std::abs(loan.money.value_or(0))) +
                QStringLiteral("   ") + s.title_debtloan_date() + QStringLiteral(" ") + loan.startdate.value_or(QStringLiteral("--")),
            parent, 13, 0, true));
    }
}

void DebtAssetDetailPage::buildBottom(QHBoxLayout* bottom) {
    const S& s = S::current();
    QPointer<DebtAssetDetailPage> self(this);
    auto* edit = new ZTSecondaryButton(s.common_edit(), [self] {
        if (self) AssetHelper::gotoEdit(self, self->asset());
    }, this);
    edit->setObjectName(QStringLiteral("DebtDetailEdit"));
    const bool debt = asset().stype == Asset::kSTypeDebt;
    auto* append = new ZTSecondaryButton(debt ? s.title_append_debt() : s.title_append_loan(), [self] {
        if (self) AppendDebtPage::show(self, self->asset());
    }, this);
    append->setObjectName(QStringLiteral("DebtDetailAppend"));
    auto* pay = new ProcessButton(debt ? s.title_pay_debt() : s.title_pay_loan(), [self] {
        if (!self) return;
        if (self->asset().money == 0) {
            functions::toast(S::current().debgloan_has_cleared());
            return;
        }
        PayDebtPage::show(self, self->asset());
    }, {}, this);
    pay->setObjectName(QStringLiteral("DebtDetailPay"));
    bottom->addWidget(edit, 1);
    bottom->addWidget(append, 1);
    bottom->addWidget(pay, 1);
}
