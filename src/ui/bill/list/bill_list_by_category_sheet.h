#pragma once

#include <QSet>
#include <QString>

#include "bean/category.h"
#include "ui/bill/list/abs_bill_list_by_filter_state.h"

// The bills of one category in a period: for a top-level category also the
// bills of its subcategories.
class BillListByCategorySheet : public AbsBillListByFilterState {
    Q_OBJECT
public:
    BillListByCategorySheet(BillListFilterArgs args, Category category, bool firstLevel, QWidget* parent = nullptr);

    bool test(const Bill& bill) const;
    const Category& category() const { return _category; }

    // Opens the sheet for the current book's bills of the period.
    static void show(QWidget* context, const Category& category, bool firstLevel, const DateFilter& dateFilter,
                     const QString& title);

    QString titleText() const override { return countedTitle(6); }
    QList<ActionItem> buildActions();

protected:
    std::optional<QList<Bill>> loadFromDB() override;
    QWidget* buildTitle() override;

private:
    Category _category;
    bool _firstLevel;
    QSet<qint64> _subIds;  // the subcategories of a top-level category
};
