#pragma once

#include <QList>
#include <optional>

#include "bean/bill.h"
#include "bean/repeat_task.h"
#include "core/network/parser/abs_parser.h"

// A saved repeat task with the bills the server booked for it.
class RepeatTaskSubmitBean {
public:
    std::optional<RepeatTask> task;
    std::optional<QList<Bill>> bills;
};

// data["task"] as a task and data["bills"] as bills, each when present.
class RepeatTaskSubmitParser : public AbsParser<RepeatTaskSubmitBean> {
public:
    std::optional<RepeatTaskSubmitBean> parseFromJson(const nlohmann::ordered_json& data) override;
};
