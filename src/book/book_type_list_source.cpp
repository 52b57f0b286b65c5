/*
 * Keeps a local copy of the book types: loadFromDB reads it, needRefresh judges whether that list
 * will do, and loadFromAPI fetches the types and writes the rows that loadFromDB reads next.
 */
#include "book/book_type_list_source.h"

#include <algorithm>

#include "core/kv/expire_records.h"
#include "core/network/api/book_api.h"
#include "database/book_type_dao.h"

QList<BookType> BookTypeListSource::loadFromDB() {
    QList<BookType> out;
    for (const BookTypeDao::Ptr& row : BookTypeDao().listAll())
        if (row) out.append(*row);
    // A type without a number sorts as 0, and the stable sort leaves equal ones in table order.
    std::stable_sort(out.begin(), out.end(),
                     [](const BookType& a, const BookType& b) { return a.type.value_or(0) < b.type.value_or(0); });
    return out;
}

bool BookTypeListSource::needRefresh(const std::optional<QList<BookType>>& local) {
    if (!local || local->isEmpty()) return true;
    return functions::isExpiredInLanguage(kRefreshKey, kLifetimeMs);
}

QCoro::Task<std::optional<QList<BookType>>> BookTypeListSource::loadFromAPI() {
    const APIResult result = co_await BookAPI().typeList();
    const QList<BookType>* list = result.isSuccess() ? result.dataAs<QList<BookType>>() : nullptr;
    if (!list) co_return std::nullopt;
    BookTypeDao::List rows;
    for (const BookType& type : *list) rows.append(std::make_shared<BookType>(type));
    BookTypeDao().saveAll(rows);
    // Recorded after saveAll, so an exception while storing leaves the refresh due.
    functions::recordExpireInLanguage(kRefreshKey);
    co_return *list;
}
