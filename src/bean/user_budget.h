#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>

#include "bean/filter/date_filter.h"
#include "bean/category.h"
#include "bean/i_bean.h"
#include "core/network/parser/abs_list_parser.h"

// A spending limit of one book for one month or year, in total or for one
// category. Its JSON map is also the row of the local budget table.
class UserBudget : public IBean {
public:
    static constexpr int kFlagTotal = 1;
    static constexpr int kFlagCategory = 2;
    static constexpr int kTypeMonth = 1;
    static constexpr int kTypeYear = 2;

    std::optional<qint64> budgetId;
    std::optional<QString> userid;
    std::optional<qint64> bookId;
    std::optional<int> type;
    std::optional<QString> typeinfo;  // "year,month" or "year"
    std::optional<int> flag;
    std::optional<qint64> cateid;
    double money = 0;  // the limit
    std::optional<qint64> createtimeInSec;

    // Runtime values, never written.
    int sort = 0;
    double used = 0;
    double totalCateUsed = 0;   // total budget: spent against the counted category budgets
    double totalCateLimit = 0;  // total budget: sum of the counted category limits
    int count = 0;              // bills counted in `used`
    std::optional<Category> category;
    bool isLastInGroup = false;
    bool hasSubBudgets = false;
    double notBudgetMoney = 0;  // total budget: bills left out of budgets

    UserBudget() = default;
    UserBudget(std::optional<qint64> bookId, std::optional<int> flag, double money, std::optional<int> type,
               std::optional<QString> typeinfo, std::optional<QString> userid,
               std::optional<qint64> budgetId = std::nullopt, std::optional<Category> category = std::nullopt,
               std::optional<qint64> cateid = std::nullopt, int count = 0,
               std::optional<qint64> createtimeInSec = std::nullopt, double totalCateUsed = 0, double used = 0);

    // None for null, an empty map and a map without "budgetid"; throws
    // json_utils::JsonReadError on a value of the wrong kind. Also reads the
    // runtime "used", "totalCateUsed", "count" and "category".
    static std::optional<UserBudget> fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const override;

    // The total budget of the period for the current book and login user.
    static UserBudget newFullBudget(const DateFilter& filter, double limit = 0);
    // A category budget; a limit not above 0 becomes 100.
    static UserBudget newCategoryBudget(const QString& userId, qint64 bookId, int type,
                                        const std::optional<QString>& typeinfo, double limit,
                                        const Category& category, double used, int count);
    // 1 for a month, 2 for a year, -1 otherwise.
    static int buildTypeByFilter(const DateFilter& filter);
    static std::optional<QString> buildTypeInfo(const DateFilter& filter);
    // The budgets shown while nobody is logged in.
    static QList<UserBudget> buildDemoList(const DateFilter& filter);

    void copyData(const UserBudget& other);
    void setTotalCateLimitAndUsed(std::pair<double, double> limitAndUsed);
    void setUseData(double used, int count);
    // Spent as shown: `used` when the limit exceeds the category limits,
    // else what the category budgets spent.
    double getHasUsed() const;

    bool isTotal() const { return flag == kFlagTotal; }
    bool isCategory() const { return flag == kFlagCategory; }
    // A category budget of a top-level category / of a subcategory.
    bool isTopCategoryBudget() const;
    bool isSubCategoryBudget() const;
};

// The spent amount and bill count the budget queries gather per category.
struct BudgetUsed {
    double used = 0;
    int count = 0;
};

class BudgetListParser : public AbsListParser<UserBudget> {
public:
    std::optional<UserBudget> parseItem(const nlohmann::ordered_json& item) override;
};
