/*
 * Lists category icons, either all of them or those whose name contains a keyword.
 */
#include "database/category_icon_dao.h"

CategoryIconDao::Ptr CategoryIconDao::parseFromDB(const DbRow& row) const {
    std::optional<CategoryIcon> icon = CategoryIcon::fromJson(row);
    return icon ? std::make_shared<CategoryIcon>(std::move(*icon)) : nullptr;
}

CategoryIconDao::List CategoryIconDao::getAll(const std::optional<QString>& keyword) const {
    if (!keyword || keyword->isEmpty()) return listAll();
    // The outer percent signs are the wildcards; those typed by the user are escaped first.
    // escapeKeyword and the escapeValue suffix below belong together.
    const QString pattern = QStringLiteral("%") + escapeKeyword(*keyword) + QStringLiteral("%");
    QueryOptions options;
    options.whereEquals = false;
    return listAll({QStringLiteral("name like ?") + escapeValue()}, {pattern}, options);
}
