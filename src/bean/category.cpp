/*
 * Reads the category tree from JSON, writes single categories back, and searches trees by id.
 * fromJson() calls itself for the entries of "sublist", so one call on a top-level map yields its
 * whole branch. toJson() leaves out the children and isSpecialType, so a written category does not
 * read back complete.
 */
#include "bean/category.h"

#include "bean/json_utils.h"

using namespace json_utils;

Category::Category(std::optional<QString> name, int type) : name(std::move(name)), type(type) {}

std::optional<Category> Category::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    // An empty map may arrive as an empty list.
    if (map.is_array() && map.empty()) return std::nullopt;
    requireMap(map, "category");
    if (map.empty() || member(map, "id").is_null()) return std::nullopt;

    Category c;
    // An absent list leaves subList none, while an empty one gives an empty list. Entries that
    // yield no category, such as those without an id, are skipped, but a wrong kind inside a child
    // fails the whole read.
    const Json& sub = member(map, "sublist");
    if (!sub.is_null()) {
        if (!sub.is_array()) {
            throw JsonReadError(QStringLiteral("sublist"),
                                QStringLiteral("expected a list, got %1").arg(QString::fromLatin1(sub.type_name())));
        }
        QList<Category> list;
        list.reserve(qsizetype(sub.size()));
        for (const Json& item : sub) {
            if (auto child = fromJson(item)) list.append(std::move(*child));
        }
        c.subList = std::move(list);
    }
    c.bookId = decimalIntOr(map, "bookid", -1);
    c.id = optInt(map, "id");
    c.name = optText(map, "name");
    c.type = requireInt32(map, "type");
    c.sort = optInt32(map, "sort");
    c.icon = optText(map, "icon");
    c.userid = optText(map, "userid");
    c.editable = int32Or(map, "editable", 1);
    // Without these keys the category counts as top-level, with parent -1 and level 1, the pair
    // getSubListCount() tests for.
    c.parentId = has(map, "parentid") ? optInt(map, "parentid") : std::optional<qint64>(-1);
    c.level = has(map, "level") ? optInt32(map, "level") : std::optional<int>(1);
    c.isSpecialType = false;
    return c;
}

Json Category::toJson() const {
    Json j = Json::object();
    j["id"] = nullable(id);
    j["name"] = nullable(name);
    j["type"] = type;
    j["sort"] = nullable(sort);
    j["icon"] = nullable(icon);
    j["userid"] = nullable(userid);
    j["parentid"] = nullable(parentId);
    j["editable"] = nullable(editable);
    j["level"] = nullable(level);
    j["bookid"] = nullable(bookId);
    return j;
}

Category Category::buildTypedCategory(int type, const QString& name, const QString& icon) {
    Category c(name, type);
    // The bill type doubles as the id, so it can equal the id of a real category; isSpecialType
    // tells the two apart.
    c.id = type;
    c.icon = icon;
    c.editable = 0;
    c.parentId = -1;
    c.level = 1;
    c.isSpecialType = true;
    return c;
}

int Category::getSubListCount() const {
    // A subcategory, or a category whose level or parent is none, counts 0 even if it holds a
    // list.
    if (level == 1 && parentId == -1 && subList) return int(subList->size());
    return 0;
}

bool categoryTreeHolds(const QList<Category>& tree, qint64 id) {
    // Looks exactly two levels deep; a category without an id matches nothing.
    for (const Category& top : tree) {
        if (top.id == id) return true;
        if (top.subList)
            for (const Category& sub : *top.subList)
                if (sub.id == id) return true;
    }
    return false;
}

QString Category::toString() const {
    // Absent numbers are printed as "null", so they stay distinct from 0 and -1.
    const auto n = [](const auto& v) { return v ? QString::number(*v) : QStringLiteral("null"); };
    return QStringLiteral("id=") + n(id) + QStringLiteral(";name=") + textOrNull(name) +
           QStringLiteral(";level=") + n(level) + QStringLiteral(";parent_id=") + n(parentId) +
           QStringLiteral(";sort=") + n(sort) + QStringLiteral(";bookid=") + n(bookId) +
           QStringLiteral(";type=") + QString::number(type);
}

std::optional<Category> CateListParser::parseItem(const Json& item) { return Category::fromJson(item); }

Category::Category(const Category&) = default;
Category::Category(Category&&) noexcept = default;
Category& Category::operator=(const Category&) = default;
Category& Category::operator=(Category&&) noexcept = default;
Category::~Category() = default;
