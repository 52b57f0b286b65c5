#pragma once

#include "core/network/parser/abs_parser.h"
#include "core/network/parser/sync_result_pull.h"

// One page of a bill pull; none for a reply without data. A page is read
// as its reply is read (streamReader), its bills one by one without the
// JSON tree of the page; the result is what parseFromJson gives for the
// page's tree.
class SyncResultPullParser : public AbsParser<SyncResultPull> {
public:
    std::optional<SyncResultPull> parseFromJson(const nlohmann::ordered_json& data) override;
    std::unique_ptr<ReplyDataReader> streamReader() override;
};
