#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

// The links between a bill and the refunds and reimbursements made of it,
// as the stored bills carry them in their extra data: "rfds" and "bxs" map
// the sub-bills' ids (as text) to their amounts, "refundsid" and "bxsid"
// name a sub-bill's source.
namespace bill_links {

using Json = nlohmann::ordered_json;

// The bill's extra data as an object, kept as one or as JSON text; an
// empty object when it has none.
Json extraOf(const Json& bill);
// The stored integer of the bill (or of its extra data), given as a number
// or as decimal text; the fallback otherwise.
qint64 idOf(const Json& object, const char* key, qint64 fallback = -1);
// Sets the sub-bill's amount in the map under `key` of the bill's extra
// data, keeping the order of the others; the extra data is written back as
// an object.
void setSubAmount(Json& bill, const char* key, qint64 subId, double amount);
// The current time in seconds, for the bills the server makes.
qint64 nowSeconds();

}  // namespace bill_links
