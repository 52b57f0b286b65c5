/*
 * Writes the record as JSON, leaving out an empty remark's key entirely.
 */
#include "bean/asset_diff_params.h"

nlohmann::ordered_json AssetDiffParams::toJson() const {
    nlohmann::ordered_json json;
    json["cateid"] = cateid;
    json["billflag"] = billflag;
    if (!remark.isEmpty()) json["remark"] = remark.toStdString();
    return json;
}
