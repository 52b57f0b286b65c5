#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

// The error part of a managed-error log: the report text.
struct AppCenterLogException {
    QString type;

    nlohmann::ordered_json toJson() const;
};
