// The result of a bill push.
#include <gtest/gtest.h>

#include "bean/json_utils.h"
#include "support/json_text.h"
#include "bean/sync_data_all.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

// The id lists may sit under "bill" or directly in the top map; both end up in the same bill
// member.
TEST(SyncDataAll, BillPartOrTopLevel) {
    const SyncDataAll nested = SyncDataAll::fromJson(J(R"({"bill":{"update_ids":[1700000000000123456],
        "new_ids":[2,3],"del_ids":[],"conf_ids":null,"has_failed":false}})"));
    ASSERT_TRUE(nested.bill);
    // This id is above 2^53, so it would lose its last digits if it passed through a double on the
    // way.
    EXPECT_EQ(nested.bill->update_ids, QList<qint64>{1700000000000123456LL});
    EXPECT_EQ(nested.bill->new_ids, (QList<qint64>{2, 3}));
    // An empty array is kept as an empty list, while null leaves the list unset.
    EXPECT_EQ(nested.bill->del_ids, QList<qint64>{});
    EXPECT_FALSE(nested.bill->conf_ids);
    EXPECT_EQ(nested.bill->has_failed, false);

    const SyncDataAll top = SyncDataAll::fromJson(J(R"({"del_ids":[9],"conf_ids":[8],"has_failed":true})"));
    ASSERT_TRUE(top.bill);
    EXPECT_EQ(top.bill->del_ids, QList<qint64>{9});
    EXPECT_EQ(top.bill->conf_ids, QList<qint64>{8});
    EXPECT_FALSE(top.bill->new_ids);
    EXPECT_EQ(top.bill->has_failed, true);

    // A "bill" key that is null still decides the result: the top-level new_ids next to it is not
    // used. An empty map does give a bill, with its fields unset.
    EXPECT_FALSE(SyncDataAll::fromJson(J(R"({"bill":null,"new_ids":[1]})")).bill);
    EXPECT_FALSE(SyncDataAll::fromJson(J("{}")).bill->has_failed);
}

TEST(SyncDataAll, BrokenParts) {
    struct Broken {
        const char* map;
        const char* key;
    };
    // A single bad element fails the whole read, and the error names the key of its list. A bill
    // that is no map is reported as "sync_result", not "bill".
    const Broken broken[] = {
        {R"({"new_ids":"1,2"})", "new_ids"},
        {R"({"del_ids":["1"]})", "del_ids"},
        {R"({"conf_ids":[1.5]})", "conf_ids"},
        {R"({"update_ids":[null]})", "update_ids"},
        {R"({"has_failed":1})", "has_failed"},
        {R"({"bill":[1]})", "sync_result"},
    };
    for (const Broken& k : broken) {
        SCOPED_TRACE(k.map);
        try {
            SyncDataAll::fromJson(J(k.map));
            ADD_FAILURE() << "read a broken result";
        } catch (const JsonReadError& e) {
            EXPECT_EQ(e.key(), QString::fromUtf8(k.key)) << e.what();
        }
    }
}

}  // namespace
