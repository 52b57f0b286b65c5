#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <optional>

#include "bean/filter/currency_filter.h"
#include "bean/stat/base_stat.h"
#include "ui/statistics/category_stat_widget.h"
#include "ui/widget/model_list_sheet.h"

// The rows of a sub-category sheet, one CategoryStatWidget each.
class SubCateStatListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SubCateStatListModel(QList<CategoryStatWidget> rows, QObject* parent = nullptr)
        : QAbstractListModel(parent), _rows(std::move(rows)) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    const QList<CategoryStatWidget>& rows() const { return _rows; }

private:
    QList<CategoryStatWidget> _rows;
};

class SubCateStatListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A category split into its subcategories: the bills booked on the
// category itself first when there are any, then each subcategory, largest
// first, coloured on from the category's own row. A tap hands the chosen
// statistic to the callback; "Statistics" opens the category's drill-down.
class SubCateStatListSheet : public ModelListSheet {
    Q_OBJECT
public:
    SubCateStatListSheet(const CategoryStat& parentStat, int colorOffset, CategoryStatWidget::OnTap callback,
                         std::optional<CurrencyFilter> currency, QWidget* parent = nullptr);

    // The amount a statistic's row shows: its own value when above 0, else
    // its total (spending when above 0, else income).
    static double rowAmount(const CategoryStat& stat);
    // The rows of the sheet for a parent statistic, in their order.
    static QList<CategoryStatWidget> buildRows(const CategoryStat& parentStat, int colorOffset,
                                               const CategoryStatWidget::OnTap& callback,
                                               const std::optional<CurrencyFilter>& currency);
    static QString titleOf(const CategoryStat& parentStat);

    const SubCateStatListModel* rowsModel() const { return _model; }

protected:
    void onRowActivated(int row) override;

private:
    SubCateStatListModel* _model;
};
