#include "ui/asset/debtloan/home/debt_loan_home_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/eventbus/event_names.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/asset_helper.h"
#include "ui/asset/debtloan/submit/submit_loan_page.h"
#include "ui/asset/preview/asset_row_model.h"
#include "ui/base/navigation.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

DebtLoanHomePage::DebtLoanHomePage(int stype, int status, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<DebtLoanHomePresenterImpl>(this, stype, status)) {
    setObjectName(QStringLiteral("DebtLoanHomePage"));
    const S& s = S::current();
    const bool debt = stype == Asset::kSTypeDebt;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ZTAppBarOptions bar;
    bar.title = (debt ? s.title_debt_account() : s.title_loan_account()) +
                (status == 1 ? QStringLiteral(" · ") + s.title_debtloan_finished() : QString());
    auto* refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("DebtLoanRefresh"));
    refresh->setAutoRaise(true);
    refresh->setToolTip(s.common_refresh());
    QPointer<DebtLoanHomePage> self(this);
    connect(refresh, &QToolButton::clicked, this, [self] { if (self) self->forceRefresh(); });
    base::followTheme(refresh, [refresh] {
        refresh->setIcon(QIcon(base::glyphPicture(base::Glyph::Refresh, 20, base::theme().textMain)));
    });
    bar.actions = {refresh};
    column->addWidget(ZTAppBar::build(std::move(bar), this));
    _total = new QLabel(this);
    _total->setObjectName(QStringLiteral("DebtLoanTotal"));
    _total->setContentsMargins(16, 12, 16, 12);
    column->addWidget(_total);
    _model = new AssetRowModel(this);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("DebtLoanList"));
    _list->setModel(_model);
    _list->setItemDelegate(new AssetRowDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    connect(_list, &QListView::activated, this, [self](const QModelIndex& index) {
        if (!self) return;
        if (const AssetRow* row = self->_model->rowAt(index.row()); row && row->asset) AssetHelper::gotoDetails(self, *row->asset);
    });
    connect(_list, &QListView::clicked, _list, &QListView::activated);
    column->addWidget(_list, 1);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 8, 12, 12);
    bottom->setSpacing(12);
    if (status == 0) {
        auto* finished = new ZTSecondaryButton(s.title_debtloan_finished(), [self, stype] {
            if (self) gotoPage(self, new DebtLoanHomePage(stype, 1));
        }, this);
        finished->setObjectName(QStringLiteral("DebtLoanFinished"));
        bottom->addWidget(finished, 1);
        auto* add = new ProcessButton(debt ? s.title_add_debt() : s.title_add_loan(), [self, stype] {
            if (self) SubmitLoanPage::show(self, stype);
        }, {}, this);
        add->setObjectName(QStringLiteral("DebtLoanAdd"));
        bottom->addWidget(add, 1);
    }
    column->addLayout(bottom);
    base::followTheme(this, [this] {
        base::styleLabel(_total, 20, QFont::DemiBold, base::theme().textMain);
        update();
    });
    initState();
    QTimer::singleShot(0, this, [self] { if (self) self->_autoRefresh(); });
}

DebtLoanHomePage::~DebtLoanHomePage() {
    _presenter->detachView();
    dispose();
}

std::optional<BaseState::EventMap> DebtLoanHomePage::initEventBus() {
    QPointer<DebtLoanHomePage> self(this);
    auto onAsset = handler([self](const QVariant& argument) {
        if (self && argument.canConvert<Asset>() && argument.value<Asset>().type == Asset::kTypeDebtLoan) self->_autoRefresh();
    });
    return EventMap{{EventNames::assetSubmit, onAsset},
                    {EventNames::assetDelete, onAsset},
                    {EventNames::assetDetailChangeSingle, onAsset},
                    {EventNames::assetRefreshDebtLocal, handler([self](const QVariant& argument) {
                         if (self && argument.toInt() == self->_presenter->stype()) self->_autoRefresh();
                     })}};
}

void DebtLoanHomePage::_autoRefresh() {
    _force = false;
    _doRefresh();
}

void DebtLoanHomePage::forceRefresh() {
    _force = true;
    _doRefresh();
}

void DebtLoanHomePage::_doRefresh() {
    static_cast<void>(_presenter->loadList(_force, _presenter->stype() == Asset::kSTypeDebt, _presenter->status()));
}

void DebtLoanHomePage::_updateList(const AssetDao::List& list) {
    QList<Asset> assets;
    for (const auto& asset : list)
        if (asset) assets.append(*asset);
    _stat = AssetStat();
    _stat.setAssetList(assets, _presenter->status(), true, false, std::nullopt, true, false);
    QList<AssetRow> rows;
    if (_stat.assetList.isEmpty()) {
        AssetRow empty;
        empty.kind = AssetRow::Kind::Empty;
        rows.append(empty);
    }
    for (const Asset& asset : _stat.assetList) {
        AssetRow row;
        row.asset = asset;
        rows.append(row);
    }
    _model->setRows(rows);
    double total = 0;
    for (const Asset& asset : _stat.assetList)
        if (asset.incount == 1) total += asset.money;
    _total->setText(date_utils::formatMoney(total));
}

void DebtLoanHomePage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        popRoute(this);
        return;
    }
    if (event->key() == Qt::Key_F5) {
        forceRefresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DebtLoanHomePage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
