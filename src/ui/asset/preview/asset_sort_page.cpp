#include "ui/asset/preview/asset_sort_page.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "bean/asset_type.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/network/api/asset_api.h"
#include "core/theme/theme_helper.h"
#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/asset/preview/asset_row_model.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/logger.h"

void AssetSortPage::start(QWidget* context, int assetType, int subType, int status) {
    if (Responsive::isDesktop(context)) {
        SheetOptions options;
        options.showAsDialog = true;
        openSheet(context, [=](QWidget*) { return new AssetSortPage(assetType, subType, status, true); }, options);
        return;
    }
    gotoPage(context, new AssetSortPage(assetType, subType, status, false));
}

AssetSortPage::AssetSortPage(int assetType, int subType, int status, bool asSheet, QWidget* parent)
    : QWidget(parent), _assetType(assetType), _subType(subType), _status(status) {
    setObjectName(QStringLiteral("AssetSortPage"));
    setMinimumSize(380, 440);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<AssetSortPage> self(this);
    _save = new QPushButton(S::current().common_save(), this);
    _save->setObjectName(QStringLiteral("AssetSortSave"));
    _save->setFlat(true);
    _save->setVisible(false);
    connect(_save, &QPushButton::clicked, this, [self] {
        if (self && !self->_saving) self->_saveOrders();
    });
    ZTAppBarOptions bar;
    bar.title = AssetType::getTypeName(assetType) + S::current().asset_sort_title_prefix();
    bar.centerTitle = true;
    bar.actions = {_save};
    if (asSheet) bar.closeIcon = base::Glyph::Close;
    column->addWidget(ZTAppBar::build(std::move(bar), this));
    _view = new ReorderableListView(this);
    _view->setObjectName(QStringLiteral("AssetSortList"));
    _model = new AssetRowModel(_view);
    _view->setModel(_model);
    _view->setItemDelegate(new AssetRowDelegate(_view));
    _view->setFrameShape(QFrame::NoFrame);
    connect(_view, &ReorderableListView::rowMoved, this, [this](int from, int to) {
        if (!_list) return;
        _list->move(from, to);
        _changed = true;
        _save->setVisible(true);
    });
    column->addWidget(_view, 1);
    base::followTheme(this, [this] {
        _save->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; padding: 4px 12px; }")
                                 .arg(base::theme().appBarForeground.name()));
        _view->viewport()->update();
    });
    QTimer::singleShot(0, this, [self] {
        if (self && !self->_list) self->loadFromDB();
    });
}

void AssetSortPage::loadFromDB() {
    QStringList wheres = {QStringLiteral("userid=?"), QStringLiteral("status=?"), QStringLiteral("type=?")};
    SqlArgs args = {AccountManager::instance().getLoginUserId(), _status, _assetType};
    if (_subType >= 0) {
        wheres << QStringLiteral("stype=?");
        args << _subType;
    }
    QueryOptions options;
    options.orderCols = AssetDao::debtLoanSortCols();
    options.whereEquals = false;
    QList<Asset> list;
    for (const AssetDao::Ptr& asset : AssetDao().listAll(wheres, args, options)) list.append(*asset);
    _list = list;
    _fill();
}

void AssetSortPage::_fill() {
    QList<AssetRow> rows;
    if (_list)
        for (const Asset& asset : *_list) {
            AssetRow row;
            row.asset = asset;
            rows.append(row);
        }
    _model->setRows(std::move(rows));
    if (_model->rowCount() > 0) _view->setCurrentIndex(_model->index(0, 0));
}

QCoro::Task<> AssetSortPage::_saveOrders() {
    if (!_list) co_return;
    QPointer<AssetSortPage> self(this);
    _saving = true;
    _save->setEnabled(false);
    QList<qint64> ids;
    for (const Asset& asset : *_list) ids.append(asset.assetId);
    const APIResult result = co_await AssetAPI().reorder(AccountManager::instance().getLoginUserId(), ids);
    if (!self) co_return;
    _saving = false;
    _save->setEnabled(true);
    if (!result.isSuccess()) co_return;
    try {
        AssetDao::List stored;
        for (const Asset& asset : *_list) stored.append(std::make_shared<Asset>(asset));
        AssetDao().reOrder(stored);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("storing the asset order failed: %1").arg(QString::fromUtf8(e.what())));
        co_return;
    }
    if (_assetType == Asset::kTypeDebtLoan)
        eventBus().sendEvent(EventNames::assetRefreshDebtLocal, _subType);
    else
        eventBus().sendEvent(EventNames::assetRefreshLocal);
    if (self && !OverlayRoute::closeRouteOf(self)) popRoute(self);
}
