#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

// The announcement the server may offer for the home page.
class HomeActivity {
public:
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QString> desc;
    std::optional<QString> gototitle;  // text of the link button
    std::optional<QString> gotoLink;   // "goto": a goto link or a web address
    qint64 start = 0;  // first and last second it may be shown
    qint64 end = 0;

    // For null, an activity without texts (not valid). Throws
    // json_utils::JsonReadError when a value has the wrong kind.
    static HomeActivity fromJson(const nlohmann::ordered_json& map);
    // Null when the activity is not valid; else id, title, goto, start, end,
    // desc, gototitle in this order.
    nlohmann::ordered_json toJson() const;

    // "id", "title" and "goto" are all present and not empty.
    bool validate() const;
    // start <= now <= end, now in seconds.
    bool notExpired() const;
    // The system preference that marks the activity as dismissed.
    static QString getRemoveKey(const QString& id);
};
