#include "import_sheet_parser.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <map>

namespace {

using Json = nlohmann::ordered_json;

std::string utf8Of(const QString& text) { return text.toStdString(); }

QString headerText(const QString& cell) {
    QString text = cell.trimmed();
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text.trimmed();
}

// Where each field of the platform is in the header row.
std::map<ImportField, int> importHeaderColumns(const ImportRow& row, const ImportPlatformDef& platform) {
    std::map<ImportField, int> found;
    for (int i = 0; i < int(row.cells.size()); ++i) {
        const QString text = headerText(row.cells.at(i));
        if (text.isEmpty()) continue;
        for (const ImportPlatformDef::Column& column : platform.columns) {
            if (found.count(column.field)) continue;
            if (column.names.contains(text, Qt::CaseInsensitive)) {
                found[column.field] = i;
                break;
            }
        }
    }
    return found;
}

struct ImportTypeName {
    const char* text;
    int type;
};

// The type titles our exporter writes in each interface language, the
// usual words of other files, and the bill types they become. A type this
// server cannot rebuild from a file alone (a refund without its bill, a
// debt without its debt account) comes in as the spending or income it was.
const ImportTypeName kImportTypeNames[] = {
    {"支出", 0}, {"expense", 0}, {"spend", 0}, {"spending", 0}, {"消费", 0},
    {"收入", 1}, {"income", 1},
    {"转账", 2}, {"轉帳", 2}, {"transfer", 2},
    {"还款", 3}, {"還款", 3}, {"repayment", 3},
    {"报销", 5}, {"報銷", 5}, {"reimb.", 5}, {"reimbursable", 5},
    {"退款", 1}, {"refund", 1},
    {"报销记录", 1}, {"報銷記錄", 1}, {"reimb. record", 1},
    {"债务-收款", 1}, {"債務-收款", 1}, {"debt - receive payment", 1},
    {"债务-借入", 1}, {"債務-借入", 1}, {"debt - borrow", 1},
    {"债务-借出", 0}, {"債務-借出", 0}, {"debt - lend", 0},
    {"债务-还款", 0}, {"債務-還款", 0}, {"debt - repayment", 0},
    {"债务-利息支出", 0}, {"債務-利息支出", 0}, {"debt - interest expense", 0},
    {"债务-利息收入", 1}, {"債務-利息收入", 1}, {"debt - interest income", 1},
    // A statement's rows that move no money of the user's books.
    {"不计收支", -1}, {"/", -1},
};

QString importRowError(const ImportRow& row, const QString& column, const QString& value, const char* what) {
    return QStringLiteral("Row %1, column %2: '%3' %4").arg(row.number).arg(column, value, QString::fromUtf8(what));
}

}  // namespace

Json ImportRecord::toJson() const {
    Json j;
    j["type"] = type;
    j["money"] = money;
    j["time"] = time;
    if (!category.isEmpty()) j["cate"] = utf8Of(category);
    if (!subCategory.isEmpty()) j["sub"] = utf8Of(subCategory);
    if (!account.isEmpty()) j["act"] = utf8Of(account);
    if (!targetAccount.isEmpty()) j["act2"] = utf8Of(targetAccount);
    if (!remark.isEmpty()) j["remark"] = utf8Of(remark);
    if (!tags.isEmpty()) j["tags"] = utf8Of(tags);
    if (transfee != 0) j["fee"] = transfee;
    if (flag != 0) j["flag"] = flag;
    if (reimbursed) j["bx"] = 1;
    return j;
}

ImportRecord ImportRecord::fromJson(const Json& json) {
    auto text = [&json](const char* key) {
        const auto it = json.find(key);
        return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    ImportRecord r;
    r.type = json.value("type", 0);
    r.money = json.value("money", 0.0);
    r.time = json.value("time", qint64(0));
    r.category = text("cate");
    r.subCategory = text("sub");
    r.account = text("act");
    r.targetAccount = text("act2");
    r.remark = text("remark");
    r.tags = text("tags");
    r.transfee = json.value("fee", 0.0);
    r.flag = json.value("flag", 0);
    r.reimbursed = json.value("bx", 0) == 1;
    return r;
}

QString ImportSheetParser::cellText(const QString& text) {
    QString out = text.trimmed();
    static const QString guarded = QStringLiteral("=+-@\t\r");
    if (out.size() >= 2 && out.at(0) == u'\'' && guarded.contains(out.at(1))) out.remove(0, 1);
    return out;
}

std::optional<double> ImportSheetParser::parseAmount(const QString& text) {
    QString value = text.trimmed();
    static const QString signs = QStringLiteral("¥￥$€£");
    bool negative = false;
    if (value.startsWith(u'-') || value.startsWith(u'+')) {
        negative = value.startsWith(u'-');
        value.remove(0, 1);
    }
    while (!value.isEmpty() && signs.contains(value.at(0))) value.remove(0, 1);
    value = value.trimmed();
    if (!negative && (value.startsWith(u'-') || value.startsWith(u'+'))) {
        negative = value.startsWith(u'-');
        value.remove(0, 1);
    }
    static const QRegularExpression plain(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d{1,3})?$"));
    static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(,\\d{3})+(\\.\\d+)?$"));
    if (grouped.match(value).hasMatch()) value.remove(u',');
    else if (!plain.match(value).hasMatch()) return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return negative ? -number : number;
}

std::optional<qint64> ImportSheetParser::parseTime(const QString& text) {
    const QString value = text.trimmed();
    static const QRegularExpression dateTime(QStringLiteral(
        "^(\\d{4})[-/.年](\\d{1,2})[-/.月](\\d{1,2})日?(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.\\d+)?)?)?$"));
    const QRegularExpressionMatch match = dateTime.match(value);
    if (match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
        if (!date.isValid() || !time.isValid()) return std::nullopt;
        return QDateTime(date, time).toSecsSinceEpoch();
    }
    // A spreadsheet's date number: days since 1899-12-30, the fraction the
    // time of day, in local time.
    static const QRegularExpression serial(QStringLiteral("^\\d{1,7}(\\.\\d+)?$"));
    if (serial.match(value).hasMatch()) {
        const double days = value.toDouble();
        if (days < 1 || days > 2958465) return std::nullopt;
        const qint64 whole = qint64(std::floor(days));
        const qint64 seconds = qint64(std::llround((days - double(whole)) * 86400.0));
        const QDate date = QDate(1899, 12, 30).addDays(whole);
        return QDateTime(date, QTime(0, 0)).addSecs(seconds).toSecsSinceEpoch();
    }
    return std::nullopt;
}

std::optional<int> ImportSheetParser::parseType(const QString& text) {
    const QString value = text.trimmed();
    for (const ImportTypeName& name : kImportTypeNames)
        if (value.compare(QString::fromUtf8(name.text), Qt::CaseInsensitive) == 0) return name.type;
    // A reimbursable bill's title may carry its category ("报销-餐饮").
    for (const char* prefix : {"报销-", "報銷-", "Reimb.-"})
        if (value.startsWith(QString::fromUtf8(prefix), Qt::CaseInsensitive)) return 5;
    return std::nullopt;
}

std::optional<int> ImportSheetParser::parseFlags(const QString& text) {
    const QString value = text.trimmed();
    if (value.isEmpty()) return 0;
    if (value == QStringLiteral("不计收支&预算") || value == QStringLiteral("不計收支&預算") ||
        value.compare(QLatin1String("nc&nb"), Qt::CaseInsensitive) == 0)
        return 3;
    if (value == QStringLiteral("不计收支") || value == QStringLiteral("不計收支") ||
        value.compare(QLatin1String("nc"), Qt::CaseInsensitive) == 0)
        return 1;
    if (value == QStringLiteral("不计预算") || value == QStringLiteral("不計預算") ||
        value.compare(QLatin1String("nb"), Qt::CaseInsensitive) == 0)
        return 2;
    return std::nullopt;
}

ImportParse ImportSheetParser::parse(const ImportTable& table, const ImportPlatformDef& platform) {
    ImportParse out;
    // The header: the first of the first rows that names every required column.
    size_t headerIndex = table.rows.size();
    std::map<ImportField, int> columns;
    for (size_t i = 0; i < table.rows.size() && i < size_t(ImportPlatformDef::kHeaderSearchRows); ++i) {
        std::map<ImportField, int> found = importHeaderColumns(table.rows[i], platform);
        bool complete = true;
        for (ImportField field : platform.required) complete = complete && found.count(field);
        if (complete) {
            headerIndex = i;
            columns = std::move(found);
            break;
        }
    }
    if (headerIndex == table.rows.size()) {
        QStringList wanted;
        for (ImportField field : platform.required)
            for (const ImportPlatformDef::Column& column : platform.columns)
                if (column.field == field) wanted.append(column.names.first());
        out.error = QStringLiteral("No header row with the columns %1 was found: is this a file of %2?")
                        .arg(wanted.join(QStringLiteral(", ")), platform.name);
        return out;
    }
    const ImportRow& header = table.rows[headerIndex];
    auto titleOf = [&header](int column) { return headerText(header.cells.at(column)); };

    for (size_t i = headerIndex + 1; i < table.rows.size(); ++i) {
        const ImportRow& row = table.rows[i];
        auto cell = [&](ImportField field) -> QString {
            const auto it = columns.find(field);
            if (it == columns.end() || it->second >= int(row.cells.size())) return QString();
            return cellText(row.cells.at(it->second));
        };
        auto fail = [&](ImportField field, const QString& value, const char* what) {
            out.error = importRowError(row, titleOf(columns.at(field)), value, what);
            out.records.clear();
            return out;
        };
        // A statement's closing lines (totals, notes) have neither a type
        // nor an amount.
        const QString timeText = cell(ImportField::Time);
        if (platform.statement && cell(ImportField::Money).isEmpty() && cell(ImportField::Type).isEmpty()) continue;

        ImportRecord record;
        const QString moneyText = cell(ImportField::Money);
        const auto money = parseAmount(moneyText);
        if (!money) return fail(ImportField::Money, moneyText, "is not an amount");
        const auto time = parseTime(timeText);
        if (!time) return fail(ImportField::Time, timeText, "is not a time");
        record.time = *time;

        std::optional<int> type;
        if (columns.count(ImportField::Type)) {
            const QString typeText = cell(ImportField::Type);
            type = typeText.isEmpty() && platform.statement ? std::optional<int>(-1) : parseType(typeText);
            if (!type) return fail(ImportField::Type, typeText, "is not a bill type");
        } else {
            type = *money < 0 ? 0 : 1;
        }
        const QString state = cell(ImportField::State);
        if (*type < 0 || state.contains(QStringLiteral("关闭")) || state.contains(QStringLiteral("失败"))) {
            ++out.skipped;
            continue;
        }
        record.type = *type;
        // Without a type column the sign tells spending from income; a
        // statement writes every amount without its sign.
        const bool signedType = columns.count(ImportField::Type) && !platform.statement;
        record.money = signedType ? *money : std::fabs(*money);

        record.category = cell(ImportField::Category);
        record.subCategory = cell(ImportField::SubCategory);
        record.account = cell(ImportField::Account);
        if (record.account == u'/') record.account.clear();
        record.targetAccount = cell(ImportField::TargetAccount);
        QStringList remark;
        for (ImportField field : {ImportField::Counterparty, ImportField::Goods, ImportField::Remark}) {
            const QString text = cell(field);
            if (!text.isEmpty() && text != u'/') remark.append(text);
        }
        record.remark = remark.join(QLatin1Char(' '));
        record.tags = cell(ImportField::Tags);
        record.reimbursed = record.type == 5 && cell(ImportField::Reimbursed) == QStringLiteral("是");
        const QString feeText = cell(ImportField::Fee);
        const QString couponText = cell(ImportField::Coupon);
        if (!feeText.isEmpty()) {
            const auto fee = parseAmount(feeText);
            if (!fee || *fee < 0) return fail(ImportField::Fee, feeText, "is not an amount");
            record.transfee = *fee;
        }
        if (!couponText.isEmpty()) {
            const auto coupon = parseAmount(couponText);
            if (!coupon || *coupon < 0) return fail(ImportField::Coupon, couponText, "is not an amount");
            if (*coupon > 0) record.transfee = -*coupon;
        }
        const QString flagText = cell(ImportField::Flags);
        const auto flag = parseFlags(flagText);
        if (!flag) return fail(ImportField::Flags, flagText, "is not a bill mark");
        record.flag = *flag;
        out.records.push_back(std::move(record));
    }
    return out;
}
