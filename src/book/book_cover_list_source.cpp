/*
 * Keeps the cover addresses as one JSON text in a key-value row and refills it from the server. A
 * caller reads the row, passes the result to needRefresh and calls loadFromAPI when that says so.
 */
#include "book/book_cover_list_source.h"

#include <nlohmann/json.hpp>

#include "bean/key_value.h"
#include "core/kv/expire_records.h"
#include "core/network/api/book_api.h"
#include "database/kv_dao.h"
#include "utils/logger.h"

QStringList BookCoverListSource::loadFromDB() {
    QStringList out;
    const KVDao::Ptr row = KVDao().findById(kStoreKey);
    if (!row || !row->value) return out;
    // The false turns exceptions off: broken text gives a discarded value, which fails the array
    // test below and ends as an empty list.
    const nlohmann::json list = nlohmann::json::parse(row->value->toStdString(), nullptr, false);
    if (!list.is_array()) {
        logger::logd(QStringLiteral("the stored book covers are not a list"));
        return out;
    }
    for (const nlohmann::json& item : list)
        if (item.is_string()) out.append(QString::fromStdString(item.get<std::string>()));
    return out;
}

bool BookCoverListSource::needRefresh(const std::optional<QStringList>& local) {
    if (!local || local->isEmpty()) return true;
    return functions::isExpired(kRefreshKey, kLifetimeMs);
}

QCoro::Task<std::optional<QStringList>> BookCoverListSource::loadFromAPI() {
    const APIResult result = co_await BookAPI().coverList();
    const QStringList* list = result.isSuccess() ? result.dataAs<QStringList>() : nullptr;
    if (!list) co_return std::nullopt;
    nlohmann::json array = nlohmann::json::array();
    for (const QString& address : *list) array.push_back(address.toStdString());
    KeyValue row;
    row.key = kStoreKey;
    row.value = QString::fromStdString(array.dump());
    KVDao().insertOrReplace(row);
    // Recorded only once the row is written, so an exception while storing does not make the old
    // copy count as fresh.
    functions::recordExpire(kRefreshKey);
    co_return *list;
}
