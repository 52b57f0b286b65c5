#include "ui/bill/bill_entry_stand_ins.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/bill/abs_bill_chip.h"
#include "utils/date_utils.h"
#include "ui/widget/zt_widget_support.h"

namespace {

QString standInAssetLabel(const std::optional<Asset>& asset) {
    if (!asset) return S::current().choose_asset_for_outcome();
    return asset->name + QStringLiteral("  ") + date_utils::formatMoney(asset->money, -1, QString(), 2, false, false);
}

}  // namespace

void EntryAssetSheet::show(QWidget* context, const QString& title, bool allowNone, Chosen onChosen) {
    openSheet(context, [title, allowNone, onChosen](QWidget*) { return new EntryAssetSheet(title, allowNone, onChosen); });
}

EntryAssetSheet::EntryAssetSheet(const QString& title, bool allowNone, Chosen onChosen, QWidget* parent)
    : QWidget(parent), _onChosen(std::move(onChosen)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* heading = new QLabel(title, this);
    base::styleLabel(heading, 16, 700, base::theme().textMain);
    layout->addWidget(heading);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("assetList"));
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setFrameShape(QFrame::NoFrame);
    _model = new QStandardItemModel(this);
    const QString userId = AccountManager::instance().getLoginUserId();
    for (const AssetDao::Ptr& asset : AssetDao().listAllAssets(userId, Asset::kStatusVisible)) _assets.append(*asset);
    if (allowNone) _assets.append(std::nullopt);
    for (const std::optional<Asset>& asset : _assets)
        _model->appendRow(new QStandardItem(asset ? standInAssetLabel(asset) : QStringLiteral("—")));
    _list->setModel(_model);
    _list->setCurrentIndex(_model->index(0, 0));
    layout->addWidget(_list, 1);
    connect(_list, &QListView::activated, this, [this](const QModelIndex& index) { chooseRow(index.row()); });
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { chooseRow(index.row()); });
    setMinimumSize(320, 280);
    _list->setFocus();
}

void EntryAssetSheet::chooseRow(int row) {
    if (row < 0 || row >= _assets.size()) return;
    const std::optional<Asset> chosen = _assets.at(row);
    const Chosen onChosen = _onChosen;
    OverlayRoute::closeRouteOf(this);
    if (onChosen) onChosen(chosen);
}

TransferStandInPage::TransferStandInPage(SubmitBillPresenterImpl& presenter, QWidget* parent)
    : QWidget(parent), _presenter(presenter) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);
    const SubmitBillArgs& args = presenter.args();
    QString arguments;
    if (presenter.editBill()) arguments = QStringLiteral("editBill=%1").arg(presenter.editBill()->id);
    else
        arguments = QStringLiteral("initAssetId=%1 transferInAssetId=%2")
                        .arg(args.initAssetId.value_or(-1))
                        .arg(args.transferInAssetId.value_or(-1));
    _name = new QLabel(app_pages::placeholderName(QStringLiteral("TransferPage"), arguments), this);
    base::styleLabel(_name, 12, 0, base::theme().hintColor);
    layout->addWidget(_name);
    QPointer<TransferStandInPage> self = this;
    _from = new AddBillActionChip(QString(), [self] {
        if (!self) return;
        app_pages::openChooseAssetSheet(self, S::current().choose_asset_for_outcome(), false,
                                        [self](const std::optional<Asset>& asset) {
                                            if (!self) return;
                                            self->_presenter.onAssetPicked(asset);
                                            self->refresh();
                                        });
    }, this);
    _target = new AddBillActionChip(QString(), [self] {
        if (!self) return;
        app_pages::openChooseAssetSheet(self, S::current().choose_asset_for_income(), false,
                                        [self](const std::optional<Asset>& asset) {
                                            if (!self) return;
                                            self->_presenter.setTransferTarget(asset);
                                            self->refresh();
                                        });
    }, this);
    _kind = new AddBillActionChip(QString(), [self] {
        if (!self) return;
        self->_presenter.onTransferKindChanged(self->_presenter._getBillType() != Bill::kTypeCreditRepay);
        self->refresh();
    }, this);
    layout->addWidget(_from, 0, Qt::AlignLeft);
    layout->addWidget(_target, 0, Qt::AlignLeft);
    layout->addWidget(_kind, 0, Qt::AlignLeft);
    layout->addStretch();

    // The stand-in fills the two assets as the transfer page will: the
    // edited transfer's, else the arguments'.
    const auto load = [](qint64 id) -> std::optional<Asset> {
        if (id < 1) return std::nullopt;
        const AssetDao::Ptr asset = AssetDao().findById(id);
        return asset ? std::optional<Asset>(*asset) : std::nullopt;
    };
    std::optional<Asset> from;
    std::optional<Asset> target;
    if (const std::optional<Bill>& bill = presenter.editBill()) {
        from = load(bill->fromid);
        target = load(bill->targetid);
    } else {
        from = load(args.initAssetId.value_or(-1));
        target = load(args.transferInAssetId.value_or(-1));
    }
    if (from && !presenter.state().outAsset.get(Bill::kTypeTransfer)) presenter.state().outAsset.change(Bill::kTypeTransfer, from);
    if (target) presenter.state().inAsset.update(target, true);
    refresh();
}

void TransferStandInPage::refresh() {
    const S& s = S::current();
    _from->setLabel(QStringLiteral("↑ ") + standInAssetLabel(_presenter.state().outAsset.get(Bill::kTypeTransfer)));
    _target->setLabel(QStringLiteral("↓ ") + standInAssetLabel(_presenter.state().inAsset.value()));
    _kind->setLabel(_presenter._getBillType() == Bill::kTypeCreditRepay ? s.tranfser_credit_simple() : s.tranfser());
}
