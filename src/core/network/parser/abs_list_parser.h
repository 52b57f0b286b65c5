#pragma once

#include <QList>
#include <nlohmann/json.hpp>
#include <optional>

#include "bean/json_utils.h"
#include "core/network/parser/abs_parser.h"

// A parser of a reply whose records come in data["list"]: each element goes
// through parseItem, in order; elements it gives none for, or fails on, are
// left out. A "data" without "list" (or with a null one) is an unreadable
// reply, never an empty list: the callers replace what they store with the
// list, so a reply that lost it must change nothing.
template <typename T>
class AbsListParser : public AbsParser<QList<T>> {
public:
    // The record of one element, or none when it holds none.
    virtual std::optional<T> parseItem(const nlohmann::ordered_json& item) = 0;

    std::optional<QList<T>> parseFromJson(const nlohmann::ordered_json& data) override {
        QList<T> items;
        const auto& list = json_utils::member(parser_detail::dataMap(data), "list");
        if (list.is_null()) parser_detail::missing("list");
        items.reserve(qsizetype(list.size()));
        parser_detail::forEachItem(list, "list", [&](const nlohmann::ordered_json& item) {
            if (auto e = parseItem(item)) items.append(std::move(*e));
        });
        return items;
    }
};
