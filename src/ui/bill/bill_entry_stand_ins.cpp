/*
 * Shows the user's visible assets in a list and reports the one chosen. The constructor reads them
 * into _assets and adds one model row for each in the same order, so a row number is also an index
 * into _assets. A click and an activation both end in chooseRow, which closes the sheet before it
 * calls back.
 */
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
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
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
    // The empty entry goes last, so the preselected first row is an asset whenever the user has
    // one.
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
    // Guards the lookup below against a row outside the list, such as the -1 of an invalid index.
    if (row < 0 || row >= _assets.size()) return;
    const std::optional<Asset> chosen = _assets.at(row);
    // The asset and the callback are copied before the route closes, so both stay valid even if
    // closing destroys this sheet.
    const Chosen onChosen = _onChosen;
    OverlayRoute::closeRouteOf(this);
    if (onChosen) onChosen(chosen);
}
