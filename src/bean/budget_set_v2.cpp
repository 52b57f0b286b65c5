/*
 * Arranges a flat list of budgets into display order and keeps the total limit at or above what
 * the categories need. refresh() and addCategory() change the list and then rebuild it through
 * _setup(), while addFull() only adjusts the total entry in place. The pointers getFullBudget()
 * returns point into the list, so a rebuild makes them invalid.
 */
#include "bean/budget_set_v2.h"

#include <QHash>
#include <QSet>
#include <cmath>

#include "utils/decimal.h"

namespace {

// The larger value; a value that is not a number wins, so it is not hidden.
double larger(double a, double b) {
    // Comparisons with NaN are false, so without these checks a NaN in b would lose to a.
    if (std::isnan(a)) return a;
    if (std::isnan(b)) return b;
    return a < b ? b : a;
}

}  // namespace

bool BudgetGroup::addSub(const UserBudget& b) {
    if (!b.isSubCategoryBudget()) return false;
    if (subBudgets) {
        for (UserBudget& s : *subBudgets) {
            // Compares addresses, not categories. _setup() passes entries of another list, so
            // there two budgets of the same subcategory are both appended.
            if (&s == &b) {
                s.copyData(b);
                return true;
            }
        }
    } else {
        subBudgets.emplace();
    }
    subBudgets->append(b);
    return true;
}

BudgetSetV2& BudgetSetV2::refresh(const QList<UserBudget>& list) {
    budgets = list;
    _setup();
    return *this;
}

UserBudget* BudgetSetV2::getFullBudget() {
    for (UserBudget& b : budgets)
        if (b.isTotal()) return &b;
    return nullptr;
}

const UserBudget* BudgetSetV2::getFullBudget() const {
    for (const UserBudget& b : budgets)
        if (b.isTotal()) return &b;
    return nullptr;
}

double BudgetSetV2::getTotalCateLimit() const {
    const UserBudget* full = getFullBudget();
    return full ? full->totalCateLimit : 0;
}

std::pair<double, double> BudgetSetV2::getLimitAndUsedOfCategory(const QList<UserBudget>& list) {
    QList<double> limits;
    QList<double> used;
    // The top-level ids are collected in a full first pass, so a subcategory may stand before its
    // parent in the list. A subcategory under a budgeted parent is left out because the parent's
    // limit covers it: parent 100 with a child of 30, plus a parentless 20, gives 120.
    QSet<qint64> tops;
    for (const UserBudget& b : list) {
        if (!b.isTopCategoryBudget()) continue;
        limits.append(b.money);
        used.append(b.used);
        if (b.cateid) tops.insert(*b.cateid);
    }
    for (const UserBudget& b : list) {
        if (!b.isSubCategoryBudget() || tops.contains(*b.category->parentId)) continue;
        limits.append(b.money);
        used.append(b.used);
    }
    return {Decimal::addM(limits), Decimal::addM(used)};
}

void BudgetSetV2::_setup() {
    std::optional<UserBudget> total;
    QList<BudgetGroup> groups;
    QHash<qint64, qsizetype> groupOf;  // category id -> index in groups
    for (const UserBudget& b : std::as_const(budgets)) {
        if (b.isTotal()) {
            // The first total wins and later ones are dropped.
            if (!total) total = b;
        } else if (b.isTopCategoryBudget()) {
            const qint64 id = b.category->id.value_or(-1);
            const auto it = groupOf.constFind(id);
            if (it != groupOf.constEnd()) {
                // A repeated top-level category replaces the earlier budget but keeps its place in
                // the order.
                groups[*it].budget = b;
            } else {
                groupOf.insert(id, groups.size());
                groups.append(BudgetGroup(b));
            }
        }
    }
    // Needs the finished group index, since a subcategory may precede its parent.
    QList<UserBudget> orphans;
    for (const UserBudget& b : std::as_const(budgets)) {
        if (!b.isSubCategoryBudget()) continue;
        const auto it = groupOf.constFind(*b.category->parentId);
        if (it != groupOf.constEnd())
            groups[*it].addSub(b);
        else
            orphans.append(b);
    }
    // Category budgets need a total above them, so one is made with limit 0 and raised below. An
    // empty list stays empty, which keeps hasSet() false.
    if (!total && (!groups.isEmpty() || !orphans.isEmpty())) total = UserBudget::newFullBudget(filter, 0);

    QList<UserBudget> ordered;
    if (total) ordered.append(*total);
    for (BudgetGroup& g : groups) {
        UserBudget head = g.budget;
        const bool hasSubs = g.subBudgets && !g.subBudgets->isEmpty();
        head.hasSubBudgets = hasSubs;
        if (hasSubs) {
            QList<double> limits;
            for (const UserBudget& s : *g.subBudgets) limits.append(s.money);
            // A parent never shows less than its children together: limit 100 with children of 80
            // and 50 becomes 130.
            head.money = larger(head.money, Decimal::addM(limits));
        }
        ordered.append(head);
        if (!hasSubs) continue;
        for (qsizetype i = 0; i < g.subBudgets->size(); ++i) {
            UserBudget sub = g.subBudgets->at(i);
            sub.isLastInGroup = i + 1 == g.subBudgets->size();
            ordered.append(std::move(sub));
        }
    }
    for (UserBudget& o : orphans) {
        o.isLastInGroup = false;
        ordered.append(std::move(o));
    }
    budgets = std::move(ordered);

    // Runs after the parents were raised, so the total covers their new limits.
    if (UserBudget* full = getFullBudget()) {
        const auto sums = getLimitAndUsedOfCategory(budgets);
        full->money = larger(sums.first, full->money);
        full->setTotalCateLimitAndUsed(sums);
    }
}

bool BudgetSetV2::addFull(const UserBudget& b, double limit) {
    if (!b.isTotal()) return false;
    const auto sums = getLimitAndUsedOfCategory(budgets);
    const double newLimit = larger(sums.first, limit);
    UserBudget* full = getFullBudget();
    if (!full) {
        budgets.prepend(b);
        // Taken after the insertion, which may move the entries. When a total already exists, b's
        // other fields are ignored.
        full = &budgets.first();
    }
    full->money = newLimit;
    full->setTotalCateLimitAndUsed(sums);
    return true;
}

bool BudgetSetV2::addCategory(UserBudget b, double limit) {
    if (!b.isCategory() || !b.category) return false;
    b.money = limit;
    qsizetype found = -1;
    for (qsizetype i = 0; i < budgets.size(); ++i) {
        if (budgets[i].isCategory() && budgets[i].cateid == b.cateid) {
            found = i;
            break;
        }
    }
    if (found >= 0) {
        // Removing a parent leaves its children as orphans that count by themselves. The total
        // keeps its amount, as _setup() raises it but does not lower it.
        if (limit > 0)
            budgets[found].copyData(b);
        else
            budgets.removeAt(found);
    } else if (limit > 0) {
        budgets.append(std::move(b));
    }
    _setup();
    return true;
}
