/*
 * Writes text filters as one JSON object.
 */
#include "bean/filter/base_filter.h"

#include <nlohmann/json.hpp>

template <>
QString BaseFilter<QString>::buildFilterParams(const QList<const BaseFilter<QString>*>& filters) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const BaseFilter<QString>* filter : filters) {
        // Skipping null entries lets callers pass optional filters without building a separate
        // list.
        if (!filter) continue;
        params[filter->getKey().toStdString()] = filter->getValue().toStdString();
    }
    return QString::fromStdString(params.dump());
}
