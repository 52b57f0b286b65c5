#pragma once

#include <QAbstractListModel>
#include <QList>

#include "bean/category.h"

// A flat list of categories for the category lists and grids; rows move
// one at a time (the sort list).
class CategoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setCategories(QList<Category> categories);
    const QList<Category>& categories() const { return _categories; }
    const Category* categoryAt(int row) const;
    // Repaints every row (a picture arrived).
    void repaintAll();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;

private:
    QList<Category> _categories;
};
