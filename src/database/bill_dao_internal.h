#pragma once

// What more than one of BillDao's sources (bill_dao*.cpp) needs; not for
// other callers.

#include <QSet>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

#include "bean/bill.h"
#include "bean/category.h"
#include "bean/tag.h"
#include "core/database/sql_value.h"
#include "database/base_dao.h"

namespace bill_dao_detail {

// The rows of the category and tag tables, as the loader and the saves of
// bills need them.
class CategoryRows : public BaseDao<Category> {
public:
    QString getTableName() const override { return QStringLiteral("category"); }
    Ptr parseFromDB(const DbRow& row) const override {
        std::optional<Category> category = Category::fromJson(row);
        return category ? std::make_shared<Category>(std::move(*category)) : nullptr;
    }
};

class TagRows : public BaseDao<Tag> {
public:
    QString getTableName() const override { return QStringLiteral("bill_tags8"); }
    Ptr parseFromDB(const DbRow& row) const override {
        std::optional<Tag> tag = Tag::fromJson(row);
        return tag ? std::make_shared<Tag>(std::move(*tag)) : nullptr;
    }
};

constexpr qint64 kBillQueryLocalBook = -1;

bool billHasAnyTag(const Bill& bill, const QSet<QString>& tagIds);

std::optional<qint64> intOf(const DbRow& row, const char* column);
std::optional<QString> textOf(const DbRow& row, const char* column);

}  // namespace bill_dao_detail
