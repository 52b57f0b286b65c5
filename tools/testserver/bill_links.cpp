/*
 * Reads and writes the links kept in a bill's extra data, which may be stored as an object or as
 * JSON text.
 */
#include "bill_links.h"

#include <QDateTime>

#include "json_fields.h"

namespace bill_links {

Json extraOf(const Json& bill) {
    const auto it = bill.find("extra");
    if (it == bill.end()) return Json::object();
    if (it->is_object()) return *it;
    if (it->is_string()) {
        const auto parsed = JsonFields::parse(it->get<std::string>());
        if (parsed && parsed->is_object()) return *parsed;
    }
    return Json::object();
}

qint64 idOf(const Json& object, const char* key, qint64 fallback) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    // A fraction such as 12.0 is not an integer here and yields the fallback, while the text "12"
    // is read as 12.
    if (it->is_number_integer()) return it->get<qint64>();
    if (it->is_string()) {
        bool ok = false;
        const qint64 id = QString::fromStdString(it->get<std::string>()).toLongLong(&ok);
        if (ok) return id;
    }
    return fallback;
}

void setSubAmount(Json& bill, const char* key, qint64 subId, double amount) {
    Json extra = extraOf(bill);
    Json map = extra.contains(key) && extra[key].is_object() ? extra[key] : Json::object();
    // An existing entry is replaced, not added to, so an edited sub-bill counts once.
    map[std::to_string(subId)] = amount;
    extra[key] = map;
    bill["extra"] = extra;
}

qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

}  // namespace bill_links
