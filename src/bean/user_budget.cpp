/*
 * Builds, reads and writes budgets, and decides which spent amount a budget shows. A date filter
 * becomes a type and a typeinfo text, which newFullBudget and the demo list store to name the
 * period. Spending can be set later with setUseData and then setTotalCateLimitAndUsed, in that
 * order, and getHasUsed picks between the two amounts. toJson leaves the spending and the category
 * out, while fromJson also reads part of them.
 */
#include "bean/user_budget.h"

#include "bean/bill_extra.h"
#include "bean/json_utils.h"
#include "core/server_host_config.h"
#include "generated/l10n/s.h"
#include "utils/current_book.h"
#include "utils/login_session.h"

using namespace json_utils;

namespace {

// Both the level and the parent id must agree. A category without a parent id is neither top-level
// nor a subcategory, since an empty optional does not equal -1.
bool isTopLevel(const std::optional<Category>& c) { return c && c->level == 1 && c->parentId == -1; }

bool isSubLevel(const std::optional<Category>& c) {
    return c && c->level == 2 && c->parentId && *c->parentId > 0;
}

}  // namespace

// The parameters are not in member order: totalCateUsed comes before used here but after it in the
// class. Both are doubles, so swapped arguments would still compile.
UserBudget::UserBudget(std::optional<qint64> bookId, std::optional<int> flag, double money, std::optional<int> type,
                       std::optional<QString> typeinfo, std::optional<QString> userid,
                       std::optional<qint64> budgetId, std::optional<Category> category,
                       std::optional<qint64> cateid, int count, std::optional<qint64> createtimeInSec,
                       double totalCateUsed, double used)
    : budgetId(budgetId),
      userid(std::move(userid)),
      bookId(bookId),
      type(type),
      typeinfo(std::move(typeinfo)),
      flag(flag),
      cateid(cateid),
      money(money),
      createtimeInSec(createtimeInSec),
      used(used),
      totalCateUsed(totalCateUsed),
      count(count),
      category(std::move(category)) {}

std::optional<UserBudget> UserBudget::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "budget");
    if (map.empty() || !has(map, "budgetid")) return std::nullopt;
    UserBudget b;
    b.budgetId = optInt(map, "budgetid");
    b.userid = optText(map, "userid");
    b.bookId = optInt(map, "bookid");
    b.type = optInt32(map, "type");
    b.typeinfo = optText(map, "typeinfo");
    b.flag = optInt32(map, "flag");
    b.cateid = optInt(map, "cateid");
    b.money = BillExtra::parseAsDouble(member(map, "money"));
    b.createtimeInSec = optInt(map, "createtime");
    b.used = BillExtra::parseAsDouble(member(map, "used"));
    b.totalCateUsed = BillExtra::parseAsDouble(member(map, "totalCateUsed"));
    b.count = int(BillExtra::parseAsInt(member(map, "count")));
    if (has(map, "category")) {
        const Json& cate = member(map, "category");
        // Null goes straight to Category::fromJson; anything else has to be a map first.
        if (!cate.is_null()) requireMap(cate, "category");
        b.category = Category::fromJson(cate);
    }
    return b;
}

Json UserBudget::toJson() const {
    Json j = Json::object();
    j["budgetid"] = nullable(budgetId);
    j["userid"] = nullable(userid);
    j["bookid"] = nullable(bookId);
    j["type"] = nullable(type);
    j["typeinfo"] = nullable(typeinfo);
    j["flag"] = nullable(flag);
    j["cateid"] = nullable(cateid);
    j["money"] = money;
    j["createtime"] = nullable(createtimeInSec);
    return j;
}

int UserBudget::buildTypeByFilter(const DateFilter& filter) {
    if (filter.isMonthFilter()) return kTypeMonth;
    if (filter.isYearFilter()) return kTypeYear;
    return -1;
}

// Tests month before year, as buildTypeByFilter does, so type and text describe the same period.
// Year 2024 with month 3 gives "2024,3", without a leading zero.
std::optional<QString> UserBudget::buildTypeInfo(const DateFilter& filter) {
    if (filter.isMonthFilter()) return QStringLiteral("%1,%2").arg(filter.year).arg(filter.month);
    if (filter.isYearFilter()) return QString::number(filter.year);
    return std::nullopt;
}

UserBudget UserBudget::newFullBudget(const DateFilter& filter, double limit) {
    return UserBudget(CurrentBook::current().currentBookId(), kFlagTotal, limit, buildTypeByFilter(filter),
                      buildTypeInfo(filter), LoginSession::current().loginUserId());
}

UserBudget UserBudget::newCategoryBudget(const QString& userId, qint64 bookId, int type,
                                         const std::optional<QString>& typeinfo, double limit,
                                         const Category& category, double used, int count) {
    // A limit of 0 or -5 becomes 100, while 0.5 is kept.
    UserBudget b(bookId, kFlagCategory, limit > 0 ? limit : 100, type, typeinfo, userId);
    // The id and the category object are set from the same source, because toJson writes only
    // cateid and the level checks read only category.
    b.cateid = category.id;
    b.category = category;
    b.used = used;
    b.count = count;
    return b;
}

QList<UserBudget> UserBudget::buildDemoList(const DateFilter& filter) {
    struct Demo {
        qint64 id;
        qint64 parent;  // -1: top level
        QString name;
        const char* icon;
        double limit;
        double used;
        int count;
    };
    const S& s = S::current();
    // The subcategory rows add up to their parent, row 528: limits 200 + 800 + 800 = 1800,
    // spending 50 + 200 + 200 = 450, bills 3 + 4 + 4 = 11. Change them together. The last row
    // shows an exceeded limit, 1000.35 spent of 400.
    const Demo demos[] = {
        {272, -1, s.budget_demo_category_sancan(), "cateic_yinshi.png", 800, 600, 12},
        {273, -1, s.budget_demo_category_gouwu(), "cateic_gouwu.png", 2200, 180, 6},
        {528, -1, s.budget_demo_category_jiaotong(), "cateic_jiaotong.png", 1800, 450, 11},
        {274, 528, s.budget_demo_category_ditie(), "ic_cate2_ditie2.png", 200, 50, 3},
        {275, 528, s.budget_demo_category_gongjiao(), "ic_cate2_gongjiao.png", 800, 200, 4},
        {276, 528, s.budget_demo_category_chuzuche(), "ic_cate2_dache.png", 800, 200, 4},
        {277, -1, s.budget_demo_category_lvxing(), "cateic_lvxing.png", 400, 1000.35, 5},
    };
    const int type = filter.isMonthFilter() ? kTypeMonth : kTypeYear;
    const std::optional<QString> typeinfo = buildTypeInfo(filter);
    QList<UserBudget> list;
    list.append(newFullBudget(filter, 300));
    for (const Demo& d : demos) {
        Category c(d.name, 0);
        c.id = d.id;
        c.icon = ServerHostConfig::getResUrl(QString::fromLatin1(d.icon));
        c.parentId = d.parent;
        // Parent 528 gives level 2 and parent -1 gives level 1, the pairs that isSubLevel and
        // isTopLevel expect.
        c.level = d.parent > 0 ? 2 : 1;
        list.append(newCategoryBudget(QString(), -1, type, typeinfo, d.limit, c, d.used, d.count));
    }
    return list;
}

// Takes over only the limit and the spending; ids, period, bill count and category stay as they
// were.
void UserBudget::copyData(const UserBudget& other) {
    money = other.money;
    used = other.used;
}

void UserBudget::setTotalCateLimitAndUsed(std::pair<double, double> limitAndUsed) {
    totalCateLimit = limitAndUsed.first;
    totalCateUsed = limitAndUsed.second;
}

// Clears totalCateUsed as well, so setTotalCateLimitAndUsed has to come after this call, or its
// spent amount is lost.
void UserBudget::setUseData(double usedMoney, int billCount) {
    used = usedMoney;
    count = billCount;
    totalCateUsed = 0;
}

// With category limits of 800, a limit of 1000 shows used, while limits of 500 or exactly 800 show
// totalCateUsed. A budget whose totalCateLimit is still 0 shows used as soon as its limit is above
// 0.
double UserBudget::getHasUsed() const { return money > totalCateLimit ? used : totalCateUsed; }

bool UserBudget::isTopCategoryBudget() const { return isCategory() && isTopLevel(category); }

bool UserBudget::isSubCategoryBudget() const { return isCategory() && isSubLevel(category); }

std::optional<UserBudget> BudgetListParser::parseItem(const Json& item) { return UserBudget::fromJson(item); }
