/*
 * Holds the categories shown by the views in one flat list that is replaced as a whole or has one
 * row moved. Delegates fetch the full Category through categoryAt, since data() gives out just the
 * name and the id, with -1 for a missing id.
 */
#include "ui/category/category_list_model.h"

void CategoryListModel::setCategories(QList<Category> categories) {
    beginResetModel();
    _categories = std::move(categories);
    endResetModel();
}

// The pointer goes into the list itself, so it must not be kept across setCategories or moveRows.
const Category* CategoryListModel::categoryAt(int row) const {
    return row >= 0 && row < _categories.size() ? &_categories[row] : nullptr;
}

void CategoryListModel::repaintAll() {
    if (!_categories.isEmpty()) Q_EMIT dataChanged(index(0, 0), index(int(_categories.size()) - 1, 0));
}

int CategoryListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_categories.size()); }

QVariant CategoryListModel::data(const QModelIndex& index, int role) const {
    const Category* category = categoryAt(index.row());
    if (!category) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return category->name.value_or(QString());
    if (role == Qt::UserRole) return QVariant::fromValue(category->id.value_or(-1));
    return {};
}

Qt::ItemFlags CategoryListModel::flags(const QModelIndex& index) const {
    // Only the space outside the rows accepts a drop, so a dragged row lands between others, not
    // on one.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

bool CategoryListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                                 const QModelIndex& destinationParent, int destinationChild) {
    if (sourceParent.isValid() || destinationParent.isValid() || count != 1) return false;
    if (sourceRow < 0 || sourceRow >= _categories.size() || destinationChild < 0 ||
        destinationChild > _categories.size())
        return false;
    // Both values name the gaps next to the row itself, where nothing would move.
    if (destinationChild == sourceRow || destinationChild == sourceRow + 1) return false;
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow, QModelIndex(), destinationChild)) return false;
    // The destination counts rows before the removal, QList::move after it: row 1 to gap 4 ends at
    // index 3, row 3 to gap 1 at index 1.
    _categories.move(sourceRow, destinationChild > sourceRow ? destinationChild - 1 : destinationChild);
    endMoveRows();
    return true;
}
