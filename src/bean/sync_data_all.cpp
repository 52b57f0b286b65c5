/*
 * Turns the JSON answer of a push into its bill part, leaving the parsing and its checks to
 * SyncDataSet::fromJson.
 */
#include "bean/sync_data_all.h"

#include "bean/json_utils.h"

using namespace json_utils;

SyncDataAll SyncDataAll::fromJson(const Json& map) {
    SyncDataAll all;
    if (has(map, "bill")) {
        const Json& bill = member(map, "bill");
        if (!bill.is_null()) all.bill = SyncDataSet::fromJson(bill);
        return all;
    }
    all.bill = SyncDataSet::fromJson(map);
    return all;
}
