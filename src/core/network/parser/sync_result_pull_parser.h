#pragma once

#include "core/network/parser/abs_parser.h"
#include "core/network/parser/sync_result_pull.h"

// One page of a bill pull; none for a reply without data.
class SyncResultPullParser : public AbsParser<SyncResultPull> {
public:
    std::optional<SyncResultPull> parseFromJson(const nlohmann::ordered_json& data) override;
};
