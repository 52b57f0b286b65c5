#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

#include "bean/import_bill.h"
#include "core/network/parser/abs_list_parser.h"
#include "core/network/parser/abs_parser.h"

// Data of the file an import pack came from.
class ImportPackInfo {
public:
    std::optional<QString> name;  // the imported file's name

    // None for null; throws json_utils::JsonReadError on a value that is not
    // a map or a "name" that is not a text.
    static std::optional<ImportPackInfo> fromJson(const nlohmann::ordered_json& map);
};

// One imported file as the import service parsed it: its bills, their
// counts, and the accounts and categories the import would create.
class ImportPack {
public:
    qint64 id = -1;
    std::optional<QString> name;
    std::optional<qint64> time;  // seconds since the epoch
    int count = 0;
    std::optional<int> spend_count;
    std::optional<int> income_count;
    std::optional<int> transfer_count;
    QStringList new_accounts;
    QList<ImportBill> billlist;
    QStringList new_spend_cates;
    QStringList new_income_cates;
    std::optional<ImportPackInfo> info;

    // None for null. Throws json_utils::JsonReadError when a value has the
    // wrong kind: a bill that is not a map or cannot be read, a name list
    // that is present but not a list (null included), and so on.
    static std::optional<ImportPack> fromJson(const nlohmann::ordered_json& map);
};

// The pack of a reply, from data["pack"].
class ImportPackParser : public AbsParser<ImportPack> {
public:
    std::optional<ImportPack> parseFromJson(const nlohmann::ordered_json& data) override;
};

class ImportPackListParser : public AbsListParser<ImportPack> {
public:
    std::optional<ImportPack> parseItem(const nlohmann::ordered_json& item) override;
};
