#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "bean/user_budget.h"
#include "database/base_dao.h"

class Book;
class DateFilter;

// The table "user_budget": the budgets of books for months and years, as
// the server last sent them. Rows are replaced per book and period, never
// looked up by key.
class UserBudgetDao : public BaseDao<UserBudget> {
public:
    QString getTableName() const override { return QStringLiteral("user_budget"); }
    Ptr parseFromDB(const DbRow& row) const override;

    // The budgets of the book and period (for book -1 the user's own), the
    // total budget first by flag, then by creation, each with what the
    // period's bills spent against it: the total budget with the period's
    // spending, the summed category limits and their use, and the amount of
    // bills left out of budgets; a category budget with its category's
    // spending (a top-level category with its subcategories'). Category
    // budgets whose category is gone are left out. Nothing for a period
    // that is neither a month nor a year.
    QList<UserBudget> listByDateFilter(const QString& userId, const Book& book, const DateFilter& dateFilter) const;

    // Replaces the stored budgets of the book and period with the server's
    // list, in one transaction: one total budget and one budget per
    // category survive (the latest created; the first of equal ones), and
    // the categories they carry are saved with them. A failing write throws
    // DbError and leaves the stored budgets as they were. True once written.
    bool saveBudgetList(qint64 bookId, const DateFilter& dateFilter, const QList<UserBudget>& budgets) const;

    // What the current book's bills of the period spent in the budget's
    // category and its subcategories, with their count, set on the budget.
    void loadCateBudgetStat(const QString& userId, const DateFilter& dateFilter, UserBudget& budget) const;

};
