#include "ui/asset/preview/asset_sort_page.h"

#include <QPainter>
#include <QPointer>

#include "bean/asset_type.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/asset/preview/asset_row_model.h"
#include "ui/base/navigation.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/sort_page_support.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kAssetSortRowHeight = 56;
constexpr int kAssetSortIcon = 28;

}  // namespace

// --- row -------------------------------------------------------------------

QSize AssetSortRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width() > 0 ? option.rect.width() : 320, kAssetSortRowHeight};
}

void AssetSortRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const AssetRowModel*>(index.model());
    const AssetRow* entry = model ? model->rowAt(index.row()) : nullptr;
    if (!entry || !entry->asset) return;
    const Asset& asset = *entry->asset;
    const ThemeData& theme = base::theme();
    const bool first = index.row() == 0;
    const bool last = index.row() == model->rowCount() - 1;
    const bool dragged = ReorderableListView::draggedRowOf(option.widget) == index.row();
    const QRectF row(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    sort_page::paintRowCard(*painter, row, first, last, dragged, (option.state & QStyle::State_HasFocus) != 0);

    const QRectF iconBox(row.left() + 16, row.top() + (row.height() - kAssetSortIcon) / 2.0, kAssetSortIcon, kAssetSortIcon);
    AssetRowDelegate::paintIcon(*painter, iconBox, asset.icon.value_or(QString()), asset.name.left(1), option);
    const QRect handle(int(row.right()) - 16 - 24, int(row.top()) + (int(row.height()) - 24) / 2, 24, 24);
    painter->drawPixmap(handle, base::assetPicture(QStringLiteral("assets/icons/ic_sort_drag_handle.svg"), QSize(24, 24),
                                                   theme.hintColor));
    QFont font(option.font);
    font.setPixelSize(theme.bodyLarge.size);
    const QFontMetrics metrics(font);
    painter->setFont(font);
    const QString balance = AssetRowDelegate::balanceText(asset);
    const int balanceWidth = metrics.horizontalAdvance(balance);
    const int balanceRight = handle.left() - 12;
    painter->setPen(asset.money < 0 ? theme.colorScheme.error : theme.textMain);
    painter->drawText(QRect(balanceRight - balanceWidth, int(row.top()), balanceWidth, int(row.height())),
                      Qt::AlignVCenter | Qt::AlignRight, balance);
    const int textLeft = int(iconBox.right()) + 12;
    const QRect text(textLeft, int(row.top()), std::max(0, balanceRight - balanceWidth - 12 - textLeft), int(row.height()));
    painter->setPen(theme.textMain);
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(asset.name, Qt::ElideRight, text.width()));
    if (!last && !dragged) sort_page::paintRowDivider(*painter, row, row.left() + 16);
    painter->restore();
}

// --- page ------------------------------------------------------------------

void AssetSortPage::start(QWidget* context, int assetType, int subType, int status) {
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
    list()->setItemDelegate(new AssetSortRowDelegate(list()));
    ready();
    // The assets load after the first frame.
    QPointer<AssetSortPage> self(this);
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
        row.asset = asset;
        rows.append(row);
    }
    _model->setRows(std::move(rows));
    if (_model->rowCount() > 0) list()->setCurrentIndex(_model->index(0, 0));
    rebuildAppBar();
}

QString AssetSortPage::title() const {
    return AssetType::getTypeName(_presenter->assetType()) + S::current().asset_sort_title_prefix();
}
