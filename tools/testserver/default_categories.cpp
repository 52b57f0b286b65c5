/*
 * Holds one constant two-level category tree and derives two flat lists from it. The first gives
 * the category records of a user's book, with ids and parent links; the second gives the editor's
 * icons under group headings. Both walk the tree in its written order, and that order decides the
 * sort numbers and the display order. Nothing is stored here: the caller keeps the records.
 */
#include "default_categories.h"

namespace {

// A category's picture name with its name in both languages. The picture name also marks the
// default category, "other", so renaming that one changes the behaviour of build and icons.
struct DefaultCategoryName {
    const char* icon;
    const char* english;
    const char* chinese;
};

// A top-level category with its subcategories, which may be none; type 0 is spending and 1 is
// income.
struct DefaultCategoryGroup {
    int type;
    DefaultCategoryName top;
    std::vector<DefaultCategoryName> subs;
};

const std::vector<DefaultCategoryGroup>& defaultCategoryTree() {
    // Built at the first call and shared by later ones, so callers get a reference to data that
    // stays valid while the program runs.
    static const std::vector<DefaultCategoryGroup> tree = {
        {0, {"food", "Food", "餐饮"},
         {{"breakfast", "Breakfast", "早餐"}, {"lunch", "Lunch", "午餐"}, {"dinner", "Dinner", "晚餐"},
          {"snacks", "Snacks", "零食"}, {"drinks", "Drinks", "饮料"}}},
        {0, {"shopping", "Shopping", "购物"},
         {{"clothes", "Clothes", "服饰"}, {"daily", "Daily goods", "日用品"}, {"digital", "Electronics", "数码"},
          {"home", "Home", "家居"}}},
        {0, {"transport", "Transport", "交通"},
         {{"bus", "Public transport", "公共交通"}, {"taxi", "Taxi", "打车"}, {"fuel", "Fuel", "加油"},
          {"parking", "Parking", "停车"}}},
        {0, {"housing", "Housing", "住房"},
         {{"rent", "Rent", "房租"}, {"utilities", "Utilities", "水电燃气"}, {"property", "Property fees", "物业"},
          {"repair", "Repairs", "维修"}}},
        {0, {"phone", "Communication", "通讯"}, {{"mobile", "Phone bill", "话费"}, {"internet", "Internet", "网费"}}},
        {0, {"fun", "Entertainment", "娱乐"},
         {{"movie", "Movies", "电影"}, {"game", "Games", "游戏"}, {"travel", "Travel", "旅行"},
          {"sports", "Sports", "运动"}}},
        {0, {"health", "Health", "医疗"}, {{"medicine", "Medicine", "药品"}, {"doctor", "Doctor", "看病"}}},
        {0, {"study", "Education", "教育"}, {{"books", "Books", "书籍"}, {"course", "Courses", "课程"}}},
        {0, {"gift", "Gifts and favours", "人情"}, {{"present", "Presents", "礼物"}, {"redpacket", "Red envelopes", "红包"}}},
        {0, {"other", "Other", "其他"}, {}},
        {1, {"salary", "Salary", "工资"}, {{"wage", "Wages", "薪水"}, {"bonus", "Bonus", "奖金"}}},
        {1, {"invest", "Investment", "理财"}, {{"interest", "Interest", "利息"}, {"dividend", "Dividends", "分红"}}},
        {1, {"parttime", "Part-time work", "兼职"}, {}},
        {1, {"giftin", "Gifts received", "收礼"}, {{"redpacketin", "Red envelopes", "红包"}}},
        {1, {"other", "Other", "其他"}, {}},
    };
    return tree;
}

// The pictures are the client's own assets, by name.
QString defaultCategoryIcon(const char* name) {
    return QStringLiteral("assets/category/%1.png").arg(QString::fromLatin1(name));
}

}  // namespace

bool DefaultCategories::wantsChinese(const QString& languageHeader) {
    // Matches on the start, whatever the case: "zh", "zh-CN" and "ZH" give Chinese, an empty
    // header English.
    return languageHeader.trimmed().startsWith(QLatin1String("zh"), Qt::CaseInsensitive);
}

nlohmann::ordered_json DefaultCategories::build(const QString& uid, qint64 bookId, bool chinese,
                                                const std::function<qint64()>& nextId) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    qint64 fixedId = 0;
    // Counts up from 1 when there is no id source. Every call uses up an id, so each record must
    // call it exactly once.
    auto id = [&]() { return nextId ? nextId() : ++fixedId; };
    auto record = [&](const DefaultCategoryName& name, int type, qint64 categoryId, qint64 parent, int sort,
                      bool isDefault) {
        nlohmann::ordered_json c;
        c["id"] = categoryId;
        c["name"] = chinese ? name.chinese : name.english;
        c["type"] = type;
        c["sort"] = sort;
        c["icon"] = defaultCategoryIcon(name.icon).toStdString();
        c["userid"] = uid.toStdString();
        c["parentid"] = parent;
        // The default category is sent with 0, the others with 1.
        c["editable"] = isDefault ? 0 : 1;
        // The level follows from the parent: -1 gives level 1, a real id level 2. Ids from nextId
        // must therefore be above 0, or subcategories would be marked as top-level.
        c["level"] = parent > 0 ? 2 : 1;
        c["bookid"] = bookId;
        return c;
    };
    // Top-level numbers run on across both types, spending from 0 to 9 and income from 10 to 14,
    // while subcategories start again at 0 in each group.
    int topSort = 0;
    for (const DefaultCategoryGroup& group : defaultCategoryTree()) {
        // The parent's id is drawn before its subcategories because they refer to it. With fixed
        // ids Food is 1, Breakfast to Drinks are 2 to 6, and Shopping is 7.
        const qint64 topId = id();
        // Compared as a string_view, since == on two char pointers would compare addresses, not
        // text.
        const bool isDefault = std::string_view(group.top.icon) == "other";
        list.push_back(record(group.top, group.type, topId, -1, topSort++, isDefault));
        int subSort = 0;
        for (const DefaultCategoryName& sub : group.subs)
            list.push_back(record(sub, group.type, id(), topId, subSort++, false));
    }
    return list;
}

nlohmann::ordered_json DefaultCategories::icons(bool chinese) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const DefaultCategoryGroup& group : defaultCategoryTree()) {
        // The income "Other" has the same icon and name as the spending one, so it is skipped to
        // keep the group from appearing twice.
        if (group.type != 0 && std::string_view(group.top.icon) == "other") continue;
        list.push_back({{"group", chinese ? group.top.chinese : group.top.english}});
        // The top-level category's own icon is the first in its group, so a group without
        // subcategories still offers one.
        list.push_back({{"icon", defaultCategoryIcon(group.top.icon).toStdString()},
                        {"name", chinese ? group.top.chinese : group.top.english}});
        for (const DefaultCategoryName& sub : group.subs)
            list.push_back({{"icon", defaultCategoryIcon(sub.icon).toStdString()},
                            {"name", chinese ? sub.chinese : sub.english}});
    }
    return list;
}
