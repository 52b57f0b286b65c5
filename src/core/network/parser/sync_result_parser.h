#pragma once

#include "bean/sync_data_all.h"
#include "core/network/parser/abs_parser.h"

// The result of a bill push: the object under "sync_result", or "data"
// itself when it holds none. None when the reply has no data.
class SyncResultParser : public AbsParser<SyncDataAll> {
public:
    std::optional<SyncDataAll> parseFromJson(const nlohmann::ordered_json& data) override;
};
