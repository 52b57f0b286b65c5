#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "bean/bill.h"

// One bill of an import pack, in the form the import service writes it:
// a bill with the name of its category and with its tags given by name.
class ImportBill : public Bill {
public:
    // Colour of the tags made from an import's tag names (opaque ARGB).
    static constexpr quint32 kTagColor = 0xFF3792FA;

    std::optional<QString> catename;

    // Reads a bill of the pack. "tagstr" holds tag names separated by "#";
    // each name becomes a tag, all tags of one bill sharing one id made from
    // the current time. Throws json_utils::JsonReadError when the value is
    // not a map, when "id", "userid", "type" or "time" is missing or of the
    // wrong kind, or when another value has the wrong kind.
    static ImportBill fromJson(const nlohmann::ordered_json& map);
};
