/*
 * Shows assets to choose from as a grid built on a plain list view, where one list row is a whole
 * line of cells. The model cuts the blocks of entries into lines of as many cells as the window
 * allows, and the delegate paints the cells of each line. Qt's index therefore names a line, while
 * the widget tracks its current cell as an entry, a position in the item list. Mouse and keyboard
 * are translated between the two here, and the chosen entry is handed to the onSelect callback.
 */
#include "ui/asset/submit/asset_grid_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/asset/widget/asset_icon_widget.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kAssetGridEmptyHeight = 170;
constexpr int kAssetGridCellGap = 2;

}  // namespace

// --- cell ---------------------------------------------------------------------

void AssetGridItemWidget::paint(QPainter* painter, const QRect& cell, const std::optional<Asset>& asset, bool current,
                                bool hovered, const QStyleOptionViewItem& option) {
    const ThemeData& theme = base::theme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(cell), 6, 6);
    painter->fillPath(shape, theme.cardColor);
    // The current cell is tinted more strongly than a hovered one, and the tints do not add up.
    if (current || hovered) painter->fillPath(shape, base::withOpacity(theme.colorScheme.secondary, current ? 0.14 : 0.06));
    QFont nameFont(option.font);
    nameFont.setPixelSize(12);
    QFont smallFont(option.font);
    smallFont.setPixelSize(theme.bodySmall.size);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics smallMetrics(smallFont);
    // Height of icon, name and, for an asset, the money line with their gaps, so the group can be
    // centred in the cell. The "none" cell has no money line and sits lower for it.
    const int block = AssetIconWidget::kSize + 6 + nameMetrics.height() + (asset ? 2 + smallMetrics.height() : 0);
    int y = cell.top() + (cell.height() - block) / 2;
    const QRectF iconBox(cell.center().x() - AssetIconWidget::kSize / 2.0, y, AssetIconWidget::kSize, AssetIconWidget::kSize);
    if (asset)
        AssetIconWidget::paint(*painter, iconBox, asset->icon.value_or(QString()), QString(), const_cast<QWidget*>(option.widget));
    else
        AssetIconWidget::paint(*painter, iconBox, QString(), QStringLiteral("assets/icons/ic_asset_none.svg"),
                               const_cast<QWidget*>(option.widget));
    y += AssetIconWidget::kSize + 6;
    const QRect text(cell.left() + 2, y, cell.width() - 4, nameMetrics.height());
    // An asset with an empty name shows the same text as the choice of no asset.
    const QString name = asset && !asset->name.isEmpty() ? asset->name : S::current().choose_asset_none();
    painter->setFont(nameFont);
    painter->setPen(theme.textMain);
    painter->drawText(text, Qt::AlignCenter, nameMetrics.elidedText(name, Qt::ElideRight, text.width()));
    if (asset) {
        painter->setFont(smallFont);
        painter->setPen(theme.textCaption);
        // QRect::bottom() is the last pixel inside the rectangle, so adding 3 leaves the gap of 2
        // that the block height counts.
        const QRect money(text.left(), text.bottom() + 3, text.width(), smallMetrics.height());
        painter->drawText(money, Qt::AlignCenter,
                          smallMetrics.elidedText(CurrencyHelper::getAssetMoneyFormat(*asset), Qt::ElideRight, money.width()));
    }
    painter->restore();
}

// --- model --------------------------------------------------------------------

int AssetGridLineModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_lines.size()); }

// A row stands for a whole line, so its text lists the names of all its cells, joined by commas.
QVariant AssetGridLineModel::data(const QModelIndex& index, int role) const {
    const Line* line = lineAt(index.row());
    if (!line || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
    if (line->empty) return S::current().choose_asset_empty_tips();
    QStringList names;
    for (int entry : line->entries) {
        const ChooseAssetItem& item = _items[entry];
        names << (item.asset ? item.asset->name : S::current().choose_asset_none());
    }
    return names.join(QStringLiteral(", "));
}

// Entries inside the blocks are positions in items, so both are replaced together within one
// reset.
void AssetGridLineModel::setEntries(const QList<ChooseAssetItem>& items, int columns) {
    beginResetModel();
    _items = items;
    _blocks = ChooseAssetPresenterImpl::toGridBlocks(items);
    // At least one column, because rebuild steps by this number and would never end with 0, and
    // the cell width is divided by it.
    _columns = std::max(1, columns);
    rebuild();
    endResetModel();
}

void AssetGridLineModel::rebuild() {
    _lines.clear();
    for (const ChooseAssetItemGrid& block : _blocks) {
        if (block.isEmpty) {
            // An empty block becomes a single line, drawn as one wide card, and is by itself the
            // last of its block.
            _lines.append(Line{block.entries, true, true});
            continue;
        }
        // Seven entries in three columns give lines of 3, 3 and 1. The third starts at 6, and 6 +
        // 3 reaches past 7, which marks it as the last of the block.
        for (int at = 0; at < block.entries.size(); at += _columns) {
            Line line;
            line.entries = block.entries.mid(at, _columns);
            line.lastOfBlock = at + _columns >= block.entries.size();
            _lines.append(line);
        }
    }
}

// Null outside the list, including row -1 of an invalid index. The pointer holds until the lines
// are rebuilt.
const AssetGridLineModel::Line* AssetGridLineModel::lineAt(int row) const {
    return row >= 0 && row < _lines.size() ? &_lines[row] : nullptr;
}

// Searches the lines in turn and gives -1 for an entry that is in none of them, such as -1 itself.
int AssetGridLineModel::lineOf(int entry) const {
    for (int i = 0; i < _lines.size(); ++i)
        if (_lines[i].entries.contains(entry)) return i;
    return -1;
}

// --- delegate -----------------------------------------------------------------

QSize AssetGridLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const AssetGridLineModel*>(index.model());
    const AssetGridLineModel::Line* line = model ? model->lineAt(index.row()) : nullptr;
    const int width = option.rect.width() > 0 ? option.rect.width() : 360;
    if (!line) return {width, 0};
    const int height = line->empty ? kAssetGridEmptyHeight : AssetGridItemWidget::kHeight + kAssetGridCellGap;
    // The space between blocks belongs to the last line of each; paint leaves it bare so the page
    // colour shows through.
    return {width, height + (line->lastOfBlock ? AssetGridLineModel::kBlockGap : 0)};
}

void AssetGridLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const AssetGridLineModel*>(index.model());
    const AssetGridLineModel::Line* line = model ? model->lineAt(index.row()) : nullptr;
    if (!line) return;
    const ThemeData& theme = base::theme();
    const QRect rect = option.rect;
    // The option only tells that the mouse is over the line. The cursor's position in the viewport
    // decides which cell of it is hovered.
    const QPoint mouse = _grid->viewport()->mapFromGlobal(QCursor::pos());
    const bool over = (option.state & QStyle::State_MouseOver) != 0;
    if (line->empty) {
        const QRect area(rect.left(), rect.top(), rect.width(), kAssetGridEmptyHeight);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(area), 6, 6);
        painter->fillPath(shape, theme.cardColor);
        // The block is marked through its first entry; value(0, -1) avoids reading past the end if
        // the list has none.
        if (_grid->currentEntry() == line->entries.value(0, -1) && _grid->hasFocus())
            painter->fillPath(shape, base::withOpacity(theme.colorScheme.secondary, 0.10));
        painter->drawPixmap(area.center().x() - 36, area.top() + 14,
                            base::assetPicture(QStringLiteral("assets/guide/no_data.svg"), QSize(72, 72)));
        QFont small(option.font);
        small.setPixelSize(theme.bodySmall.size);
        painter->setFont(small);
        painter->setPen(theme.textCaption);
        painter->drawText(QRect(area.left(), area.top() + 94, area.width(), 22), Qt::AlignCenter,
                          S::current().choose_asset_empty_tips());
        painter->setPen(theme.colorScheme.secondary);
        painter->drawText(QRect(area.left(), area.top() + 120, area.width(), 22), Qt::AlignCenter,
                          S::current().asset_add_new_account());
        painter->restore();
        return;
    }
    const int columns = model->columns();
    // Kept as a fraction so that rounding does not add up across the line. At 365 wide with 4
    // columns a cell takes 91.25; the fourth starts at 273 + 1 = 274 and is 91 - 2 = 89 wide.
    const double cellWidth = double(rect.width()) / columns;
    for (int i = 0; i < line->entries.size(); ++i) {
        const int entry = line->entries[i];
        const QRect cell(int(rect.left() + i * cellWidth) + kAssetGridCellGap / 2, rect.top(),
                         int(cellWidth) - kAssetGridCellGap, AssetGridItemWidget::kHeight);
        const ChooseAssetItem& item = model->items()[entry];
        // The current cell is marked only while the grid has the focus.
        const bool current = _grid->currentEntry() == entry && _grid->hasFocus();
        AssetGridItemWidget::paint(painter, cell, item.asset, current, over && cell.contains(mouse), option);
    }
}

// --- view ---------------------------------------------------------------------

AssetGridWidget::AssetGridWidget(std::function<void(int)> onSelect, QWidget* parent)
    : QListView(parent), _onSelect(std::move(onSelect)), _model(new AssetGridLineModel(this)) {
    setObjectName(QStringLiteral("ChooseAssetGrid"));
    setModel(_model);
    setItemDelegate(new AssetGridLineDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, mouse moves arrive only while a button is down, and the hover tint would
    // not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The page colour between the cells and blocks sets the cards apart.
    base::followTheme(this, [this] {
        // The colour is written into the style sheet as text, so it has to be set again when the
        // theme changes.
        setStyleSheet(QStringLiteral("QListView { background: %1; border: none; }")
                          .arg(base::theme().scaffoldBackground.name(QColor::HexArgb)));
        viewport()->update();
    });
}

void AssetGridWidget::setEntries(const QList<ChooseAssetItem>& items) {
    _model->setEntries(items, ChooseAssetPresenterImpl::gridColumns(Responsive::windowSize(this)));
    // The current entry stays if its number still exists, whichever asset is now behind it;
    // otherwise it goes to the first entry, or to -1 for an empty list.
    if (_current < 0 || _current >= items.size()) _current = items.isEmpty() ? -1 : 0;
    viewport()->update();
}

// Moves the mark and scrolls its line into view without calling onSelect. Numbers out of range are
// ignored.
void AssetGridWidget::setCurrentEntry(int entry) {
    if (entry < 0 || entry >= _model->items().size()) return;
    _current = entry;
    const int line = _model->lineOf(entry);
    if (line >= 0) scrollTo(_model->index(line));
    viewport()->update();
}

// Finds the entry under a point of the viewport, or -1 for the space outside the cells.
int AssetGridWidget::entryAt(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    const AssetGridLineModel::Line* line = _model->lineAt(index.row());
    if (!line) return -1;
    // The whole line of an empty block counts as its first entry.
    if (line->empty) return line->entries.value(0, -1);
    const QRect rect = visualRect(index);
    // The line is taller than its cells by the cell gap and, at the end of a block, the block gap;
    // a click there hits nothing.
    if (point.y() > rect.top() + AssetGridItemWidget::kHeight) return -1;
    const int column = int((point.x() - rect.left()) / (double(rect.width()) / _model->columns()));
    return column >= 0 && column < line->entries.size() ? line->entries[column] : -1;
}

void AssetGridWidget::moveBy(int lines, int cells) {
    const int line = _model->lineOf(_current);
    // With no current cell to start from, the first key press goes to entry 0; setCurrentEntry
    // ignores this when there are no items.
    if (line < 0) {
        setCurrentEntry(0);
        return;
    }
    if (cells != 0) {
        // Left and right run through the cells in order, across lines.
        QList<int> order;
        for (int i = 0; i < _model->rowCount(); ++i) order << _model->lineAt(i)->entries;
        // Right from the last cell of a line goes to the first of the next, and left does the
        // reverse. Beyond either end of the whole list nothing happens.
        const int at = int(order.indexOf(_current)) + cells;
        if (at >= 0 && at < order.size()) setCurrentEntry(order[at]);
        return;
    }
    const AssetGridLineModel::Line* from = _model->lineAt(line);
    const AssetGridLineModel::Line* to = _model->lineAt(line + lines);
    if (!to) return;
    const int column = int(from->entries.indexOf(_current));
    // Keeps the column, or takes the last cell of a shorter line: from column 3 down to a line of
    // two cells lands on column 1.
    setCurrentEntry(to->entries[std::clamp(column, 0, int(to->entries.size()) - 1)]);
}

// The arrows are handled here because the base class would move by list rows, which are whole
// lines. Keys not listed go on to it.
void AssetGridWidget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        moveBy(0, -1);
        return;
    case Qt::Key_Right:
        moveBy(0, 1);
        return;
    case Qt::Key_Up:
        moveBy(-1, 0);
        return;
    case Qt::Key_Down:
        moveBy(1, 0);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (_current >= 0 && _onSelect) _onSelect(_current);
        return;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void AssetGridWidget::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const int entry = entryAt(event->position().toPoint());
    if (entry < 0) return;
    // Set directly, without the scrolling of setCurrentEntry, since the clicked cell is already in
    // view.
    _current = entry;
    if (_onSelect) _onSelect(entry);
}

void AssetGridWidget::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    const int columns = ChooseAssetPresenterImpl::gridColumns(Responsive::windowSize(this));
    // The lines are cut again only when the number of columns changes, which spares a model reset
    // on each step of a resize. The current entry stays valid because it counts items, not lines.
    if (columns != _model->columns()) _model->setEntries(_model->items(), columns);
}
