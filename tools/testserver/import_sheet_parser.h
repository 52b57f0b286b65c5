#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import_file_reader.h"
#include "import_platforms.h"

// One bill of an import file as the platform's columns give it, before it
// is tied to the user's categories and accounts.
struct ImportRecord {
    int type = 0;  // 0 spending, 1 income, 2 transfer, 3 repayment, 5 reimbursable
    double money = 0;
    qint64 time = 0;
    QString category;
    QString subCategory;
    QString account;
    QString targetAccount;
    QString remark;
    QString tags;  // names joined by "#"
    // The file's own number of the row's transaction (a statement's
    // transaction number, our export's bill id), that tells it again in
    // another file of the same account.
    QString number;
    // A refund of a bill of the same file (type 20): the index of that
    // bill's record; -1 for none.
    int refundOf = -1;
    double transfee = 0;  // a fee above 0, a coupon below
    int flag = 0;
    bool reimbursed = false;

    nlohmann::ordered_json toJson() const;
    static ImportRecord fromJson(const nlohmann::ordered_json& json);
    // Appends toJson().dump() to `out`, written directly.
    void appendJson(std::string& out) const;
    // The same, with the UTF-8 of the seven texts given, in the order of
    // the fields (category, subCategory, account, targetAccount, remark,
    // tags, number).
    void appendJson(std::string& out, const std::string_view* utf8Texts) const;
    // The JSON array of the records, as Json::dump() writes it.
    static std::string arrayJson(const std::vector<ImportRecord>& records);
};

// The records of a file, or the first row that cannot be read.
struct ImportParse {
    std::vector<ImportRecord> records;
    // Statement rows left out: closed or failed transactions (`skipped`),
    // and rows of neither spending nor income that say nothing this reading
    // can place (`unplaced`), with the numbers of the first few of each.
    int skipped = 0;
    int unplaced = 0;
    std::vector<int> skippedRows;
    std::vector<int> unplacedRows;
    QString error;

    static constexpr size_t kRowsNamed = 10;
    // The trailer of the reader's answer after its records:
    // "skipped":N,"unplaced":N,"skippedrows":[..],"unplacedrows":[..]
    std::string leftOutJson() const;
    // Reads those keys of the answer's object.
    void readLeftOut(const nlohmann::ordered_json& answer);
};

// Reads a table by the platform's columns: finds the header below any
// preamble, then reads each row. A cell that cannot be read stops it with a
// message naming the row and the column ("Row 12, column 金额: '12,5x' is
// not an amount"), so that a file is imported whole or not at all.
class ImportSheetParser {
public:
    static ImportParse parse(const ImportTable& table, const ImportPlatformDef& platform);

    // The readers of one cell; none when the text is not one.
    static std::optional<double> parseAmount(const QString& text);
    // Local time; a number is a spreadsheet date (days since 1899-12-30).
    static std::optional<qint64> parseTime(const QString& text);
    // 0, 1, 2, 3 or 5; -1 for a statement row that is neither spending nor
    // income; none for a text that is no bill type.
    static std::optional<int> parseType(const QString& text);
    static std::optional<int> parseFlags(const QString& text);
    // The cell as a text, trimmed, with the guard our exporter puts before a
    // text that a spreadsheet would take for a formula taken off again.
    static QString cellText(const QString& text);
};
