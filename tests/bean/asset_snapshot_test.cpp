// Asset snapshots.
#include <gtest/gtest.h>

#include "bean/asset_snapshot.h"
#include "support/json_text.h"
#include "bean/json_utils.h"
#include "support/qt_printers.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

TEST(AssetSnapshot, ReaderAndRow) {
    const Json row = J(R"({"dataid":"170000000000012345620240331","userid":"u1","assetid":1700000000000123456,
        "time":1711814400,"value":-12.5})");
    const AssetSnapshot s = *AssetSnapshot::fromJson(row);
    EXPECT_EQ(s.assetId, 1700000000000123456LL);
    EXPECT_EQ(s.value, -12.5);
    EXPECT_FALSE(s.asset);
    EXPECT_EQ(s.toJson(), row);
    EXPECT_EQ(s.toDbJson(), row);

    // A server item may carry its asset; the row form never does.
    Json withAsset = row;
    withAsset["asset"] = J(R"({"id":1700000000000123456,"userid":"u1","name":"Card","icon":null,"money":-5,
        "incount":1,"type":2,"stype":21})");
    withAsset["value"] = 300;
    const AssetSnapshot nested = *AssetSnapshot::fromJson(withAsset);
    ASSERT_TRUE(nested.asset);
    EXPECT_EQ(nested.asset->assetId, 1700000000000123456LL);
    EXPECT_EQ(nested.asset->type, 2);
    EXPECT_EQ(nested.toJson().dump(),
              R"({"dataid":"170000000000012345620240331","userid":"u1","assetid":1700000000000123456,)"
              R"("time":1711814400,"value":300.0})");

    const char* none[] = {"null", R"({"dataid":"d","userid":"u","assetid":1,"value":1})",
                          R"({"dataid":"d","userid":"u","time":1,"value":1})"};
    for (const char* map : none) {
        SCOPED_TRACE(map);
        EXPECT_FALSE(AssetSnapshot::fromJson(J(map)));
    }
    const char* broken[] = {
        R"({"userid":"u","assetid":1,"time":1,"value":1})",
        R"({"dataid":"d","userid":"u","assetid":null,"time":1,"value":1})",
        R"({"dataid":"d","userid":"u","assetid":"1","time":1,"value":1})",
        R"({"dataid":"d","userid":"u","assetid":1,"time":1,"value":"1"})",
        R"({"dataid":"d","userid":"u","assetid":1,"time":1})",
        // A nested asset that cannot be read fails the snapshot too.
        R"({"dataid":"d","userid":"u","assetid":1,"time":1,"value":1,"asset":{"id":1}})",
    };
    for (const char* map : broken) {
        SCOPED_TRACE(map);
        EXPECT_THROW(AssetSnapshot::fromJson(J(map)), JsonReadError);
    }
}

}  // namespace
