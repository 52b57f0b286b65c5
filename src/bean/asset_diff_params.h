#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>

// The bill that records a change of an asset's balance: its category, its
// flags and its remark.
struct AssetDiffParams {
    qint64 cateid = -1;
    int billflag = 0;
    QString remark;

    // {"cateid", "billflag"}, and "remark" only when it is not empty.
    nlohmann::ordered_json toJson() const;
};
