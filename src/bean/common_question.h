#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "bean/i_bean.h"

// One question of the help centre with its answer. Its JSON map (the form of
// the built-in questions file) is also its row in "common_question": every
// value is a text, the steps one line each, joined by line feeds.
class CommonQuestion : public IBean {
public:
    QString title;
    std::optional<QString> answer;
    std::optional<QStringList> steps;
    std::optional<QString> url;
    std::optional<QString> keywords;

    // None for null and for a map without a title; throws
    // json_utils::JsonReadError for a value that is not a map or a field
    // that is not a text.
    static std::optional<CommonQuestion> fromJson(const nlohmann::ordered_json& map);
    // title, answer, steps (joined; null without steps), url, keywords.
    nlohmann::ordered_json toJson() const override;
};
