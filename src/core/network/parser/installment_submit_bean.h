#pragma once

#include <QList>
#include <optional>

#include "bean/bill.h"
#include "bean/installment.h"
#include "core/network/parser/abs_parser.h"

// A saved installment plan with the bills the server booked for it.
class InstallmentSubmitBean {
public:
    std::optional<Installment> install;
    std::optional<QList<Bill>> bills;
};

// data["install"] as a plan and data["bills"] as bills, each when present.
class InstallmentSubmitParser : public AbsParser<InstallmentSubmitBean> {
public:
    std::optional<InstallmentSubmitBean> parseFromJson(const nlohmann::ordered_json& data) override;
};
