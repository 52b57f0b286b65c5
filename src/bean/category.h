#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "bean/i_bean.h"
#include "core/network/parser/abs_list_parser.h"

// A bill category of the two-level tree: top-level categories (level 1,
// parent -1) with their subcategories (level 2).
class Category : public IBean {
public:
    std::optional<qint64> id;
    std::optional<QString> name;
    int type = 0;  // bill type whose bills use it: 0 spending, 1 income
    std::optional<int> sort;
    std::optional<QString> icon;
    std::optional<QString> userid;
    std::optional<qint64> parentId = -1;
    std::optional<int> editable;  // 1 when the user may edit it
    std::optional<int> level = 1;
    std::optional<qint64> bookId;
    std::optional<QList<Category>> subList;  // read from "sublist", never written
    bool isSpecialType = false;              // stands for a whole bill type

    Category() = default;
    Category(std::optional<QString> name, int type);
    // Copying, moving and destroying a category go through every member; they
    // are compiled once, in category.cpp, not in every file that copies one.
    Category(const Category&);
    Category(Category&&) noexcept;
    Category& operator=(const Category&);
    Category& operator=(Category&&) noexcept;
    ~Category() override;

    // None for null, for an empty map and for a map without "id"; throws
    // json_utils::JsonReadError on a value of the wrong kind.
    static std::optional<Category> fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const override;

    // A pseudo-category that shows a whole bill type as one category.
    static Category buildTypedCategory(int type, const QString& name, const QString& icon);

    int getSubListCount() const;
    QString toString() const;
};

// Whether a tree of top-level categories holds the id, as a top-level
// category or as one of their subcategories.
bool categoryTreeHolds(const QList<Category>& tree, qint64 id);

// Categories, top-level ones with their subcategories.
class CateListParser : public AbsListParser<Category> {
public:
    std::optional<Category> parseItem(const nlohmann::ordered_json& item) override;
};
