#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>

#include "asset/choose_asset_presenter_impl.h"

// One cell of the choose-asset grid, painted: the asset's icon (or the
// no-account picture), its name and its balance.
class AssetGridItemWidget {
public:
    static constexpr int kHeight = 84;
    // `asset` none: the no-account cell.
    static void paint(QPainter* painter, const QRect& cell, const std::optional<Asset>& asset, bool current, bool hovered,
                      const QStyleOptionViewItem& option);
};

// The lines of the grid: each line holds up to `columns` entries of one
// block; the empty block is one line of its own. Blocks are 8 apart.
class AssetGridLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Line {
        QList<int> entries;
        bool empty = false;
        bool lastOfBlock = false;
    };
    static constexpr int kBlockGap = 8;

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void setEntries(const QList<ChooseAssetItem>& items, int columns);
    const Line* lineAt(int row) const;
    const QList<ChooseAssetItem>& items() const { return _items; }
    int columns() const { return _columns; }
    // The line holding the entry; -1 for none.
    int lineOf(int entry) const;

private:
    void rebuild();
    QList<ChooseAssetItem> _items;
    QList<ChooseAssetItemGrid> _blocks;
    QList<Line> _lines;
    int _columns = 5;
};

// The choose-asset sheet's grid: the entries in blocks of one type, 5
// columns (4 on a small phone, 8 on a tablet). The arrow keys move between
// cells, Enter or Space picks; a tap picks; the empty block adds an asset.
class AssetGridWidget : public QListView {
    Q_OBJECT
public:
    // `onSelect` gets the entry index the user picked.
    explicit AssetGridWidget(std::function<void(int entry)> onSelect, QWidget* parent = nullptr);

    void setEntries(const QList<ChooseAssetItem>& items);
    AssetGridLineModel* lineModel() const { return _model; }
    int currentEntry() const { return _current; }
    void setCurrentEntry(int entry);
    // The entry under a point of the viewport; -1 for none.
    int entryAt(const QPoint& point) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void moveBy(int lines, int cells);

    std::function<void(int)> _onSelect;
    AssetGridLineModel* _model;
    int _current = -1;
};

// Paints AssetGridLineModel's lines.
class AssetGridLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit AssetGridLineDelegate(AssetGridWidget* grid) : QStyledItemDelegate(grid), _grid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    AssetGridWidget* _grid;
};
