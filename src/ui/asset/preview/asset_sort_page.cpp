/*
 * Shows the assets of one type in a list the user can reorder. The constructor sets up the model
 * and the delegate first and queues the load, so the page can appear before its rows do.
 * loadFromDB then has the presenter fetch the assets and copies them into the model. Moves, saving
 * and the changed state go through the presenter, which holds the order that is saved, while the
 * model only feeds the view.
 */
#include "ui/asset/preview/asset_sort_page.h"

#include <QPainter>
#include <QPointer>

#include "bean/asset_type.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/asset/debtloan/home/debt_loan_item_widget.h"
#include "ui/asset/preview/asset_row_model.h"
#include "ui/asset/widget/asset_credit_widget.h"
#include "ui/base/navigation.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/sort_page_support.h"
#include "ui/widget/zt_widget_support.h"

// --- row -------------------------------------------------------------------

QSize AssetSortRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const AssetRowModel*>(index.model());
    const AssetRow* entry = model ? model->rowAt(index.row()) : nullptr;
    // Used when the view asks for a size before its layout has a width.
    const int width = option.rect.width() > 0 ? option.rect.width() : 320;
    // Rows without an asset take no height, and paint skips them too.
    if (!entry || !entry->asset) return {width, 0};
    return {width, entry->asset->type == Asset::kTypeCredit ? AssetCreditWidget::height(*entry->asset, {})
                                                            : AssetCommonWidget::height(*entry->asset, {})};
}

void AssetSortRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const AssetRowModel*>(index.model());
    const AssetRow* entry = model ? model->rowAt(index.row()) : nullptr;
    if (!entry || !entry->asset) return;
    const bool first = index.row() == 0;
    const bool last = index.row() == model->rowCount() - 1;
    // The list view knows which row is being dragged; that row gets its own look from
    // paintRowCard.
    const bool dragged = ReorderableListView::draggedRowOf(option.widget) == index.row();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    sort_page::paintRowCard(*painter, QRectF(option.rect), first, last, dragged, (option.state & QStyle::State_HasFocus) != 0);
    AssetRowLook look;
    // Only the position is set; the other fields of the look keep their defaults, so no check box
    // state is passed on.
    look.sortPosition = index.row();
    // The divider lies on a row's top edge, so the first row has none, nor does the row in the
    // user's hand.
    const bool divider = !first && !dragged;
    if (entry->asset->type == Asset::kTypeCredit)
        AssetCreditWidget::paint(painter, option.rect, *entry->asset, look, option, divider);
    else
        AssetCommonWidget::paint(painter, option.rect, *entry->asset, look, option, divider);
    painter->restore();
}

// --- page ------------------------------------------------------------------

void AssetSortPage::start(QWidget* context, int assetType, int subType, int status) {
    // The values are captured by copy, so the builder does not depend on this call's arguments
    // still being there.
    openDialogOrPage(context, QSize(460, 560), [=](bool asDialog) {
        return new AssetSortPage(assetType, subType, status, asDialog);
    });
}

AssetSortPage::AssetSortPage(int assetType, int subType, int status, bool asDialog, QWidget* parent)
    : SortPageBase({QStringLiteral("AssetSortList"), QStringLiteral("AssetSort"), asDialog, true}, parent),
      _presenter(std::make_unique<AssetSortPresenterImpl>(assetType, subType, status)) {
    setObjectName(QStringLiteral("AssetSortPage"));
    _model = new AssetRowModel(list());
    list()->setModel(_model);
    // Debts and loans keep their own cards; the other rows form one card.
    if (assetType == Asset::kTypeDebtLoan)
        list()->setItemDelegate(new DebtLoanItemDelegate(list(), true));
    else
        list()->setItemDelegate(new AssetSortRowDelegate(list()));
    ready();
    // The assets load after the first frame.
    QPointer<AssetSortPage> self(this);
    // A queued call waits until control is back in the event loop. If the presenter was loaded in
    // the meantime, for instance by a direct call to loadFromDB, it is not loaded a second time.
    QMetaObject::invokeMethod(this, [self] {
        if (self && !self->_presenter->loaded()) self->loadFromDB();
    }, Qt::QueuedConnection);
}

AssetSortPage::~AssetSortPage() = default;

void AssetSortPage::loadFromDB() {
    _presenter->loadList();
    QList<AssetRow> rows;
    rows.reserve(_presenter->assets().size());
    for (const Asset& asset : _presenter->assets()) {
        AssetRow row;
        // A new AssetRow is of kind Asset by default, so setting the asset is enough.
        row.asset = asset;
        rows.append(row);
    }
    _model->setRows(std::move(rows));
    // The reset in setRows cleared the current row; the first one is made current so that the
    // keyboard has a row to act on.
    if (_model->rowCount() > 0) list()->setCurrentIndex(_model->index(0, 0));
    rebuildAppBar();
}

QString AssetSortPage::title() const {
    return AssetType::getTypeName(_presenter->assetType()) + S::current().asset_sort_title_prefix();
}
