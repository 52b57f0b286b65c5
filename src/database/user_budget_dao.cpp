/*
 * Works out how much of each budget a period's bills have used, and stores budget lists that
 * replace the period's old ones. For reading, the budget rows come first; when there are some, the
 * bills go one by one through a BudgetTally, whose sums are then set on the budgets. For saving,
 * duplicates are sorted out in memory before the transaction opens. Both turn the date filter into
 * a type and a text through budgetPeriodOf, which is how a saved period is found again.
 */
#include "database/user_budget_dao.h"

#include <QHash>
#include <QSet>

#include "bean/bill.h"
#include "bean/book.h"
#include "bean/book_config.h"
#include "bean/budget_set_v2.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/stat/bill_stat_item.h"
#include "book/book_manager.h"
#include "core/database/sqlite_transaction.h"
#include "database/bill_dao.h"
#include "database/bill_stat_reader.h"
#include "database/category_dao.h"
#include "database/dao_row_reader.h"
#include "utils/decimal.h"
#include "utils/logger.h"

namespace {

// The spending of each category in a period, and of the whole period.
class BudgetTally {
public:
    // Spending types count per category and in the total; transfers and credit repayments add just
    // a positive fee to the total. A spend of 30 in subcategory 12 of category 5 adds 30 to both 5
    // and 12, but only once to the total.
    void add(const Bill& bill) {
        const BillStatItem item = BillStatItem::fromBill2(bill, true);
        double spent = 0;
        switch (bill.type) {
        case Bill::kTypeSpend:
        case Bill::kTypeBaoxiao:
        case Bill::kTypeInterestPaid: {
            spent = item.statSet.totalSpend();
            QList<qint64> keys;
            // A level 2 category without a positive parent id is filed under the bill's cateid,
            // like a top-level one.
            const bool isSub = bill.category && bill.category->level == 2 && bill.category->parentId.value_or(-1) > 0;
            if (isSub) {
                keys << *bill.category->parentId;
                if (bill.category->id) keys << *bill.category->id;
            } else if (bill.cateid) {
                keys << *bill.cateid;
            }
            for (const qint64 key : keys) {
                BudgetUsed& used = _byCategory[key];
                if (spent > 0) used.used = Decimal::add(used.used, spent);
                // A category counts a bill even when nothing was spent on it, unlike the total,
                // whose count below takes just the bills with a positive amount.
                ++used.count;
            }
            break;
        }
        case Bill::kTypeTransfer:
        case Bill::kTypeCreditRepay:
            spent = item.statSet.transferFee > 0 ? item.statSet.transferFee : 0;
            break;
        default:
            break;
        }
        if (spent > 0) {
            _total = Decimal::add(_total, spent);
            ++_count;
        }
        const double leftOut = item.statSet.totalFlagBudget();
        if (bill.isNotBudget() && leftOut != 0) _leftOut = Decimal::add(_leftOut, leftOut);
    }

    BudgetUsed category(qint64 id) const { return _byCategory.value(id); }
    double total() const { return _total; }
    int count() const { return _count; }
    double leftOut() const { return _leftOut; }

private:
    QHash<qint64, BudgetUsed> _byCategory;
    double _total = 0;
    int _count = 0;
    double _leftOut = 0;
};

// The period's type and text of a filter; no text for a filter that is
// neither a month nor a year.
struct BudgetPeriod {
    int type;
    std::optional<QString> text;
};

BudgetPeriod budgetPeriodOf(const DateFilter& filter) {
    return {UserBudget::buildTypeByFilter(filter), UserBudget::buildTypeInfo(filter)};
}

}  // namespace

UserBudgetDao::Ptr UserBudgetDao::parseFromDB(const DbRow& row) const { return sharedRecordOf(UserBudget::fromJson(row)); }

QList<UserBudget> UserBudgetDao::listByDateFilter(const QString& userId, const Book& book,
                                                  const DateFilter& dateFilter) const {
    const BudgetPeriod period = budgetPeriodOf(dateFilter);
    // Rows are looked up by type and text together, so without a text there is nothing to search
    // for.
    if (!period.text) return {};

    QStringList wheres;
    SqlArgs args;
    // Only the default book's rows are narrowed by user; budgets of another book are found
    // whatever user id they carry.
    if (book.bookId == Book::kDefaultBookId) {
        wheres << QStringLiteral("userid") << QStringLiteral("bookid");
        args << userId << book.bookId;
    } else {
        wheres << QStringLiteral("bookid");
        args << book.bookId;
    }
    wheres << QStringLiteral("type") << QStringLiteral("typeinfo");
    args << period.type << *period.text;
    QueryOptions options;
    options.orderCols = {{QStringLiteral("flag"), true}, {QStringLiteral("createtime"), true}};
    const List rows = listAll(wheres, args, options);
    if (rows.isEmpty()) return {};

    // The period's bills as the bill list of the book gives them, read with
    // just what the tally looks at: amounts, types, extra data, images,
    // categories and the refund and reimbursement bills.
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(dateFilter, book.config ? &*book.config : nullptr);
    BillStatQuery query;
    query.userId = userId;
    query.bookIds = {book.bookId};
    query.start = range.value(0);
    query.end = range.value(1);
    // The tally takes the parent's id from the bill's own category, so the parent record is not
    // needed.
    query.withParentCategory = false;
    BudgetTally tally;
    for (const Bill& bill : BillStatReader::read(query)) tally.add(bill);

    QList<UserBudget> all;
    all.reserve(rows.size());
    for (const Ptr& row : rows) all.append(*row);

    QList<UserBudget> result;
    std::optional<qsizetype> total;
    const CategoryDao categories;
    // By reference, because getLimitAndUsedOfCategory later reads the used amounts from all, which
    // also holds the budgets that result leaves out.
    for (UserBudget& budget : all) {
        if (budget.flag == UserBudget::kFlagTotal) {
            result.append(budget);
            // An index rather than a pointer, since later appends may move the elements of result.
            total = result.size() - 1;
        } else if (budget.flag == UserBudget::kFlagCategory) {
            const BudgetUsed used = budget.cateid ? tally.category(*budget.cateid) : BudgetUsed();
            budget.used = used.used;
            budget.totalCateUsed = 0;
            budget.count = used.count;
            if (!budget.category && budget.cateid) {
                if (const CategoryDao::Ptr category = categories.findById(*budget.cateid)) budget.category = *category;
            }
            if (budget.category) result.append(budget);
        }
    }
    // Done after the loop, because the category figures summed for the total budget must all be
    // set first.
    if (total) {
        UserBudget& full = result[*total];
        full.used = tally.total();
        full.count = tally.count();
        const std::pair<double, double> limitAndUsed = BudgetSetV2::getLimitAndUsedOfCategory(all);
        full.setTotalCateLimitAndUsed(limitAndUsed);
        logger::logd(QString::fromUtf8("========预算总支出  %1  totalCateUsed=%2  totalCateLimit=%3")
                         .arg(tally.total())
                         .arg(limitAndUsed.second)
                         .arg(limitAndUsed.first));
        full.notBudgetMoney = tally.leftOut();
    }
    return result;
}

bool UserBudgetDao::saveBudgetList(qint64 bookId, const DateFilter& dateFilter, const QList<UserBudget>& budgets) const {
    const BudgetPeriod period = budgetPeriodOf(dateFilter);

    // One budget per key: -1 for the total budget, the category id for a
    // category budget; a later one wins only when created later.
    QList<qint64> keys;
    QHash<qint64, UserBudget> survivors;
    QHash<qint64, Category> categoriesById;
    QList<qint64> categoryOrder;
    for (const UserBudget& budget : budgets) {
        std::optional<qint64> key;
        if (budget.flag == UserBudget::kFlagTotal) {
            key = -1;
        } else if (budget.flag == UserBudget::kFlagCategory) {
            if (budget.category && (budget.category->id || budget.cateid)) {
                // The category is kept even when its budget loses to a duplicate below; of several
                // with the same id the last one is saved.
                const qint64 id = budget.category->id ? *budget.category->id : *budget.cateid;
                if (!categoriesById.contains(id)) categoryOrder.append(id);
                categoriesById.insert(id, *budget.category);
            }
            key = budget.cateid;
        }
        // A budget with another flag, or a category budget without a cateid, has no key and is
        // dropped.
        if (!key) continue;
        const auto it = survivors.find(*key);
        // Only a strictly later creation time replaces the budget already held: of the times 100,
        // 100 and 200 the third stays, of 100 and 100 the first. A missing time counts as 0.
        if (it == survivors.end()) {
            keys.append(*key);
            survivors.insert(*key, budget);
        } else if (budget.createtimeInSec.value_or(0) > it->createtimeInSec.value_or(0)) {
            *it = budget;
        }
    }
    List kept;
    kept.reserve(keys.size());
    for (const qint64 key : keys) kept.append(std::make_shared<UserBudget>(survivors.value(key)));
    CategoryDao::List categories;
    categories.reserve(categoryOrder.size());
    for (const qint64 id : categoryOrder) categories.append(std::make_shared<Category>(categoriesById.value(id)));

    SqliteTransaction transaction(database());
    if (period.text) {
        deleteAll({QStringLiteral("bookid"), QStringLiteral("type"), QStringLiteral("typeinfo")},
                  {bookId, period.type, *period.text});
    }
    saveAll(kept);
    logger::logd(QString::fromUtf8("========保存的预算 %1 保存分类 %2").arg(kept.size()).arg(categories.size()));
    if (!categories.isEmpty()) CategoryDao().saveAll(categories);
    transaction.commit();
    return true;
}

void UserBudgetDao::loadCateBudgetStat(const QString& userId, const DateFilter& dateFilter, UserBudget& budget) const {
    const std::optional<Book>& current = bookManager().currentBook();
    const qint64 bookId = bookManager().getCurrentBookId();
    const BookConfig* config = current && current->config ? &*current->config : nullptr;
    BillDao::List bills;
    // Without a category id the list stays empty, and the budget is set to the sum of no amounts
    // and a count of 0. Otherwise the count takes in each listed bill, also one whose spending is
    // 0.
    if (budget.cateid) bills = BillDao().listByCategory(userId, bookId, *budget.cateid, dateFilter, config, true);
    QList<double> spent;
    spent.reserve(bills.size());
    for (const BillDao::Ptr& bill : bills) spent.append(BillStatItem::fromBill2(*bill, true).statSet.totalSpend());
    budget.setUseData(Decimal::addM(spent), int(bills.size()));
}
