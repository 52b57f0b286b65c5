#include "import_sheet_parser.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <string_view>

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

// The names above as texts, made once.
const std::vector<std::pair<QString, int>>& importTypeTexts() {
    static const std::vector<std::pair<QString, int>> texts = [] {
        std::vector<std::pair<QString, int>> out;
        for (const ImportTypeName& name : kImportTypeNames) out.emplace_back(QString::fromUtf8(name.text), name.type);
        return out;
    }();
    return texts;
}

bool isClosedState(const QString& state) {
    return state.contains(QStringLiteral("关闭")) || state.contains(QStringLiteral("失败")) ||
           state.contains(QStringLiteral("撤销"));
}

// The texts of a statement row that say what a row of neither spending nor
// income is.
struct StatementRow {
    QString kind;  // the platform's own kind of transaction
    QString counterparty;
    QString goods;
    QString state;
    QString remark;

    bool says(const char* word) const {
        const QString w = QString::fromUtf8(word);
        return kind.contains(w) || counterparty.contains(w) || goods.contains(w) || state.contains(w);
    }
    bool saysAny(std::initializer_list<const char*> words) const {
        for (const char* word : words)
            if (says(word)) return true;
        return false;
    }
};

QString statementText(const QString& text) { return text == u'/' ? QString() : text; }

// The other account of a move between the user's own accounts: a purse or
// fund the row names, else its other party, else its goods.
QString statementOtherAccount(const StatementRow& row) {
    for (const char* known : {"零钱通", "余额宝", "余利宝"})
        if (row.says(known)) return QString::fromUtf8(known);
    if (!statementText(row.counterparty).isEmpty()) return row.counterparty;
    return statementText(row.goods);
}

// The fee a row's remark names ("服务费¥0.10"), as a spending of its own.
std::optional<double> statementFee(const StatementRow& row) {
    static const QRegularExpression fee(QStringLiteral("(?:服务费|手续费)[:：]?\\s*[¥￥]?\\s*(\\d+(?:\\.\\d+)?)"));
    for (const QString* text : {&row.remark, &row.goods}) {
        const QRegularExpressionMatch match = fee.match(*text);
        if (!match.hasMatch()) continue;
        const auto amount = ImportSheetParser::parseAmount(match.captured(1));
        if (amount && *amount > 0) return amount;
    }
    return std::nullopt;
}

// Places a statement row of neither spending nor income: a refund and a
// yield come in as income, a repayment of a credit account as a repayment,
// a withdrawal, a top-up, money sent to a bank card and a move into or out
// of a purse or fund as a transfer between the user's accounts (with its
// fee as a spending of its own). False for a row that says nothing of these. `record` holds the row's time, amount,
// account (the statement's payment column) and remark.
bool placeNeutralRow(const StatementRow& row, const ImportPlatformDef& platform, ImportRecord& record,
                     std::optional<ImportRecord>& fee) {
    const QString paid = record.account;
    record.category.clear();
    record.subCategory.clear();
    if (row.says("退款")) {
        record.type = 1;
        record.category = QStringLiteral("退款");
        return true;
    }
    // A purse's or fund's yield paid out.
    if (row.says("收益")) {
        record.type = 1;
        record.category = QStringLiteral("理财收益");
        if (record.account.isEmpty()) record.account = statementOtherAccount(row);
        return true;
    }
    if (row.says("还款")) {
        record.type = 3;
        QString card;
        if (row.says("花呗")) card = QStringLiteral("花呗");
        else if (row.says("白条")) card = QStringLiteral("白条");
        else if (statementText(row.counterparty).contains(QStringLiteral("信用卡"))) card = row.counterparty;
        else if (!statementText(row.counterparty).isEmpty()) card = row.counterparty + QStringLiteral("信用卡");
        else card = QStringLiteral("信用卡");
        record.account = paid.isEmpty() ? platform.purse : paid;
        record.targetAccount = card;
        return true;
    }
    record.type = 2;
    if (row.says("提现")) {
        record.account = platform.purse;
        record.targetAccount = paid.isEmpty() ? QStringLiteral("银行卡") : paid;
    } else if (row.says("到银行卡")) {
        // Money of neither spending nor income sent to a bank card: one of
        // the user's own.
        record.account = paid.isEmpty() ? platform.purse : paid;
        record.targetAccount = statementText(row.counterparty).isEmpty() ? QStringLiteral("银行卡") : row.counterparty;
    } else if (row.says("充值")) {
        record.account = paid.isEmpty() ? QStringLiteral("银行卡") : paid;
        record.targetAccount = platform.purse;
    } else if (row.saysAny({"转出", "卖出", "赎回"})) {
        record.account = statementOtherAccount(row);
        record.targetAccount = paid;
    } else if (row.saysAny({"转入", "买入", "申购", "购买"})) {
        record.account = paid;
        record.targetAccount = statementOtherAccount(row);
    } else {
        return false;
    }
    if (record.account.isEmpty()) record.account = platform.purse;
    if (record.targetAccount.isEmpty() || record.targetAccount == record.account)
        record.targetAccount = record.account == platform.purse ? QString() : platform.purse;
    if (record.targetAccount.isEmpty()) return false;
    if (const auto amount = statementFee(row)) {
        ImportRecord spent;
        spent.type = 0;
        spent.money = *amount;
        spent.time = record.time;
        spent.category = QStringLiteral("手续费");
        spent.account = record.account;
        spent.remark = record.remark;
        if (!record.number.isEmpty()) spent.number = record.number + QStringLiteral("/fee");
        fee = std::move(spent);
    }
    return true;
}

QString importRowError(const ImportRow& row, const QString& column, const QString& value, const char* what) {
    return QStringLiteral("Row %1, column %2: '%3' %4").arg(row.number).arg(column, value, QString::fromUtf8(what));
}

bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// Reads 1..max ASCII digits at `i` into `value`; false when there is none.
bool readDigits(QStringView text, qsizetype& i, int max, int& value) {
    const qsizetype start = i;
    value = 0;
    while (i < text.size() && i - start < max && isAsciiDigit(text[i])) value = value * 10 + (text[i++].unicode() - u'0');
    return i > start;
}

// The common form of a time cell, in ASCII digits, read without the time
// pattern below: each text it reads, the pattern reads into the same parts.
// False for anything else, which the pattern then reads.
bool readPlainDateTime(QStringView v, int (&parts)[6]) {
    qsizetype i = 0;
    auto separator = [&](const char16_t* allowed) {
        if (i >= v.size()) return false;
        for (const char16_t* a = allowed; *a; ++a)
            if (v[i] == QChar(*a)) return ++i, true;
        return false;
    };
    std::fill(std::begin(parts), std::end(parts), 0);
    if (!readDigits(v, i, 4, parts[0]) || i != 4) return false;
    if (!separator(u"-/.年") || !readDigits(v, i, 2, parts[1]) || !separator(u"-/.月") || !readDigits(v, i, 2, parts[2]))
        return false;
    if (i < v.size() && v[i] == u'日') ++i;
    if (i == v.size()) return true;
    const qsizetype spaces = i;
    while (i < v.size() && (v[i] == u' ' || v[i] == u'T')) ++i;
    if (i == spaces || !readDigits(v, i, 2, parts[3]) || !separator(u":") || !readDigits(v, i, 2, parts[4])) return false;
    if (i == v.size()) return true;
    if (!separator(u":") || !readDigits(v, i, 2, parts[5])) return false;
    if (i == v.size()) return true;
    if (v[i] != u'.') return false;
    const qsizetype point = ++i;
    while (i < v.size() && isAsciiDigit(v[i])) ++i;
    return i > point && i == v.size();
}

// An amount of ASCII digits with at most one point between digits: a text
// that the plain pattern of parseAmount takes and the grouped one does not,
// and short enough that its number is neither out of range nor read
// differently by any correct reader of decimals.
bool readPlainAmount(QStringView v, double& number) {
    if (v.isEmpty() || v.size() > 20) return false;
    std::array<char, 24> ascii;
    qsizetype points = 0;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c == u'.') {
            if (++points > 1 || i == 0 || i + 1 == v.size()) return false;
        } else if (!isAsciiDigit(c)) {
            return false;
        }
        ascii[size_t(i)] = char(c.unicode());
    }
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + v.size(), number);
    return error == std::errc() && end == ascii.data() + v.size();
}

void appendJsonByte(std::string& out, unsigned char c) {
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default:
        if (c < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", unsigned(c));
            out += code;
        } else {
            out += char(c);
        }
    }
}

bool isJsonPlainByte(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\'; }

// A text of UTF-8 as Json::dump() writes it: quoted, the quote, the
// backslash and control characters escaped, the runs between them as they
// are.
void appendJsonUtf8(std::string& out, std::string_view utf8) {
    out += '"';
    size_t run = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (isJsonPlainByte(c)) continue;
        out.append(utf8.data() + run, i - run);
        appendJsonByte(out, c);
        run = i + 1;
    }
    out.append(utf8.data() + run, utf8.size() - run);
    out += '"';
}

// A text as Json::dump() writes it, in UTF-8.
void appendJsonText(std::string& out, const QString& text) {
    const qsizetype size = text.size();
    if (size <= 64) {
        // A short text of plain ASCII, the most of a file's cells, is its
        // characters as bytes.
        std::array<char, 64> ascii;
        qsizetype i = 0;
        for (; i < size; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c >= 0x80 || !isJsonPlainByte(static_cast<unsigned char>(c))) break;
            ascii[size_t(i)] = char(c);
        }
        if (i == size) {
            out += '"';
            out.append(ascii.data(), size_t(size));
            out += '"';
            return;
        }
    }
    const QByteArray utf8 = text.toUtf8();
    appendJsonUtf8(out, std::string_view(utf8.constData(), size_t(utf8.size())));
}

void appendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    std::array<char, 64> digits;
    const char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), size_t(end - digits.data()));
}

void appendJsonNumber(std::string& out, qint64 value) {
    std::array<char, 24> digits;
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), size_t(result.ptr - digits.data()));
}

// The local times of one reading, as QDateTime(date, time) gives them.
// A day that runs its 86,400 seconds on one offset from UTC, with no clock
// change within three hours of it, has each of its times at its midnight
// and the seconds since: its midnight is kept. The times of other days go
// to Qt each. Kept for one reading, as the time zone may change between two.
class ImportLocalDays {
public:
    // The zone as the environment names it now, as Qt reads it.
    ImportLocalDays() { tzset(); }

    qint64 secondsOf(QDate date, QTime time) {
        auto known = _midnights.constFind(date.toJulianDay());
        if (known == _midnights.constEnd()) known = _midnights.insert(date.toJulianDay(), evenMidnight(date));
        if (!*known) return converted(date, time);
        _last = {date, time};
        _guessIsLast = false;
        return **known + time.msecsSinceStartOfDay() / 1000;
    }

    // Qt's conversion. A clock time that comes twice (the clock going back)
    // is resolved by the C library from its guess of the conversion before,
    // so the conversion of the time before is made again when this reading
    // did without it.
    qint64 converted(QDate date, QTime time, qint64 addSeconds = 0) {
        if (!_guessIsLast && _last) QDateTime(_last->first, _last->second).toSecsSinceEpoch();
        const QDateTime local(date, time);
        const qint64 seconds = addSeconds ? local.addSecs(addSeconds).toSecsSinceEpoch() : local.toSecsSinceEpoch();
        _last = {date, time};
        _guessIsLast = true;
        return seconds;
    }

private:
    // Found from UTC to local time only: a conversion the other way would
    // move the C library's guess.
    static std::optional<qint64> evenMidnight(QDate date) {
        const auto clockAt = [](qint64 seconds) {
            const time_t at = time_t(seconds);
            tm local{};
            return localtime_r(&at, &local) ? std::optional<tm>(local) : std::nullopt;
        };
        const auto offsetAt = [&clockAt](qint64 seconds) {
            const std::optional<tm> local = clockAt(seconds);
            return local ? qint64(local->tm_gmtoff) : qint64(-1);
        };
        const qint64 wall = (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400;
        const qint64 first = wall - offsetAt(wall - offsetAt(wall));
        const auto is = [&clockAt](qint64 seconds, QDate day, QTime time) {
            const std::optional<tm> local = clockAt(seconds);
            return local && QDate(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday) == day &&
                   QTime(local->tm_hour, local->tm_min, local->tm_sec) == time;
        };
        if (!is(first - 1, date.addDays(-1), QTime(23, 59, 59)) || !is(first, date, QTime(0, 0)) ||
            !is(first + 86399, date, QTime(23, 59, 59)) || !is(first + 86400, date.addDays(1), QTime(0, 0)))
            return std::nullopt;
        const qint64 offset = offsetAt(first);
        for (const qint64 at : {first - 3 * 3600, first + 12 * 3600, first + 86400 + 3 * 3600})
            if (offsetAt(at) != offset) return std::nullopt;
        return first;
    }

    QHash<qint64, std::optional<qint64>> _midnights;
    std::optional<std::pair<QDate, QTime>> _last;  // the time read before
    bool _guessIsLast = true;                      // whether Qt converted it last
};

std::optional<qint64> importTimeOf(const QString& text, ImportLocalDays* local) {
    const QString value = text.trimmed();
    int parts[6];
    if (readPlainDateTime(value, parts)) {
        const QDate date(parts[0], parts[1], parts[2]);
        const QTime time(parts[3], parts[4], parts[5]);
        if (!date.isValid() || !time.isValid()) return std::nullopt;
        return local ? local->secondsOf(date, time) : QDateTime(date, time).toSecsSinceEpoch();
    }
    static const QRegularExpression dateTime(QStringLiteral(
        "^(\\d{4})[-/.年](\\d{1,2})[-/.月](\\d{1,2})日?(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.\\d+)?)?)?$"));
    const QRegularExpressionMatch match = dateTime.match(value);
    if (match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
        if (!date.isValid() || !time.isValid()) return std::nullopt;
        return local ? local->converted(date, time) : QDateTime(date, time).toSecsSinceEpoch();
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
        if (local) return local->converted(date, QTime(0, 0), seconds);
        return QDateTime(date, QTime(0, 0)).addSecs(seconds).toSecsSinceEpoch();
    }
    return std::nullopt;
}

}  // namespace

void ImportRecord::appendJson(std::string& out) const { appendJson(out, nullptr); }

void ImportRecord::appendJson(std::string& out, const std::string_view* utf8Texts) const {
    out += "{\"type\":";
    appendJsonNumber(out, qint64(type));
    out += ",\"money\":";
    appendJsonNumber(out, money);
    out += ",\"time\":";
    appendJsonNumber(out, time);
    const std::pair<const char*, const QString*> texts[] = {{",\"cate\":", &category},     {",\"sub\":", &subCategory},
                                                           {",\"act\":", &account},       {",\"act2\":", &targetAccount},
                                                           {",\"remark\":", &remark},     {",\"tags\":", &tags},
                                                           {",\"no\":", &number}};
    for (size_t i = 0; i < std::size(texts); ++i) {
        const auto& [key, text] = texts[i];
        if (text->isEmpty()) continue;
        out += key;
        if (utf8Texts) appendJsonUtf8(out, utf8Texts[i]);
        else appendJsonText(out, *text);
    }
    if (refundOf >= 0) {
        out += ",\"rof\":";
        appendJsonNumber(out, qint64(refundOf));
    }
    if (transfee != 0) {
        out += ",\"fee\":";
        appendJsonNumber(out, transfee);
    }
    if (flag != 0) {
        out += ",\"flag\":";
        appendJsonNumber(out, qint64(flag));
    }
    if (reimbursed) out += ",\"bx\":1";
    out += '}';
}

std::string ImportRecord::arrayJson(const std::vector<ImportRecord>& records) {
    std::string out;
    out.reserve(records.size() * 128 + 2);
    out += '[';
    for (const ImportRecord& record : records) {
        if (out.size() > 1) out += ',';
        record.appendJson(out);
    }
    out += ']';
    return out;
}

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
    if (!number.isEmpty()) j["no"] = utf8Of(number);
    if (refundOf >= 0) j["rof"] = refundOf;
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
    r.number = text("no");
    const auto refund = json.find("rof");
    if (refund != json.end() && refund->is_number_integer() && refund->get<qint64>() >= 0 &&
        refund->get<qint64>() < ImportFileReader::kMaxRows)
        r.refundOf = int(refund->get<qint64>());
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
    if (double number = 0; readPlainAmount(value, number)) return negative ? -number : number;
    static const QRegularExpression plain(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d{1,3})?$"));
    static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(,\\d{3})+(\\.\\d+)?$"));
    if (grouped.match(value).hasMatch()) value.remove(u',');
    else if (!plain.match(value).hasMatch()) return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return negative ? -number : number;
}

std::optional<qint64> ImportSheetParser::parseTime(const QString& text) { return importTimeOf(text, nullptr); }

std::optional<int> ImportSheetParser::parseType(const QString& text) {
    const QString value = text.trimmed();
    for (const auto& [name, type] : importTypeTexts())
        if (value.compare(name, Qt::CaseInsensitive) == 0) return type;
    // A reimbursable bill's title may carry its category ("报销-餐饮").
    static const QString prefixes[] = {QStringLiteral("报销-"), QStringLiteral("報銷-"), QStringLiteral("Reimb.-")};
    for (const QString& prefix : prefixes)
        if (value.startsWith(prefix, Qt::CaseInsensitive)) return 5;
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
    // The header's columns up to its last title: empty cells after it (a
    // comma closing the line) are no column a row must have.
    qsizetype headerColumns = header.cells.size();
    while (headerColumns > 0 && headerText(header.cells.at(headerColumns - 1)).isEmpty()) --headerColumns;
    auto titleOf = [&header](int column) { return headerText(header.cells.at(column)); };

    // The column of each field, -1 for one the file lacks.
    std::array<int, size_t(ImportField::Number) + 1> columnOf;
    columnOf.fill(-1);
    for (const auto& [field, column] : columns) columnOf[size_t(field)] = column;
    ImportLocalDays days;

    out.records.reserve(table.rows.size() - headerIndex - 1);
    // A statement's refunds and purchases by their merchant order number,
    // which a refund shares with what it refunds.
    std::vector<std::pair<size_t, QString>> refunds;
    QHash<QString, size_t> purchases;
    const auto merchantOf = [](const QString& text) { return text == u'/' ? QString() : text; };
    for (size_t i = headerIndex + 1; i < table.rows.size(); ++i) {
        const ImportRow& row = table.rows[i];
        auto cell = [&](ImportField field) -> QString {
            const int column = columnOf[size_t(field)];
            if (column < 0 || column >= int(row.cells.size())) return QString();
            return cellText(row.cells.at(column));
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
        // A CSV row writes every cell of the header, the empty ones too: a
        // shorter one, or one the file ends inside, is a file cut short,
        // which would otherwise come in without its last cells (a closed
        // transaction without its state, as a bill).
        if (table.csv && row.cells.size() < headerColumns) {
            out.error = QStringLiteral("Row %1 has %2 of the header's %3 columns: is the file cut short?")
                            .arg(row.number)
                            .arg(row.cells.size())
                            .arg(headerColumns);
            out.records.clear();
            return out;
        }
        if (platform.statement && row.number == table.cutRow) {
            out.error = QStringLiteral("Row %1: the file ends inside this row: is it cut short?").arg(row.number);
            out.records.clear();
            return out;
        }

        ImportRecord record;
        const QString moneyText = cell(ImportField::Money);
        const auto money = parseAmount(moneyText);
        if (!money) return fail(ImportField::Money, moneyText, "is not an amount");
        const auto time = importTimeOf(timeText, &days);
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
        if (platform.statement && isClosedState(state)) {
            ++out.skipped;
            if (out.skippedRows.size() < ImportParse::kRowsNamed) out.skippedRows.push_back(row.number);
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
        for (ImportField field : {ImportField::Counterparty, ImportField::Goods, ImportField::Remark}) {
            const QString text = cell(field);
            if (text.isEmpty() || text == u'/') continue;
            if (!record.remark.isEmpty()) record.remark += QLatin1Char(' ');
            record.remark += text;
        }
        record.number = cell(ImportField::Number);
        if (record.number == u'/') record.number.clear();
        if (*type < 0) {
            // Neither spending nor income: what the row says it is.
            const StatementRow texts{cell(ImportField::Category), cell(ImportField::Counterparty), cell(ImportField::Goods),
                                     state, cell(ImportField::Remark)};
            std::optional<ImportRecord> fee;
            if (!placeNeutralRow(texts, platform, record, fee)) {
                ++out.unplaced;
                if (out.unplacedRows.size() < ImportParse::kRowsNamed) out.unplacedRows.push_back(row.number);
                continue;
            }
            const QString merchant = merchantOf(cell(ImportField::Merchant));
            if (record.type == 1 && record.category == QStringLiteral("退款") && !merchant.isEmpty())
                refunds.emplace_back(out.records.size(), merchant);
            out.records.push_back(std::move(record));
            if (fee) out.records.push_back(std::move(*fee));
            continue;
        }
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
        if (platform.statement) {
            const QString merchant = merchantOf(cell(ImportField::Merchant));
            const bool refund = record.type == 1 && (cell(ImportField::Category).contains(QStringLiteral("退款")) ||
                                                     state.contains(QStringLiteral("退款")));
            if (!merchant.isEmpty() && refund) refunds.emplace_back(out.records.size(), merchant);
            else if (!merchant.isEmpty() && record.type == 0 && !purchases.contains(merchant))
                purchases.insert(merchant, out.records.size());
        }
        out.records.push_back(std::move(record));
    }
    // A refund whose purchase the file holds is the refund of that bill.
    for (const auto& [index, merchant] : refunds) {
        const auto purchase = purchases.constFind(merchant);
        if (purchase == purchases.constEnd()) continue;
        ImportRecord& refund = out.records[index];
        refund.type = 20;
        refund.refundOf = int(*purchase);
        refund.category.clear();
        refund.subCategory.clear();
    }
    return out;
}

std::string ImportParse::leftOutJson() const {
    const auto rows = [](const std::vector<int>& numbers) {
        std::string out = "[";
        for (size_t i = 0; i < numbers.size() && i < kRowsNamed; ++i) {
            if (i) out += ',';
            out += std::to_string(numbers[i]);
        }
        return out + ']';
    };
    return "\"skipped\":" + std::to_string(skipped) + ",\"unplaced\":" + std::to_string(unplaced) +
           ",\"skippedrows\":" + rows(skippedRows) + ",\"unplacedrows\":" + rows(unplacedRows);
}

void ImportParse::readLeftOut(const Json& answer) {
    const auto count = [&answer](const char* key) {
        const auto it = answer.find(key);
        return it != answer.end() && it->is_number_integer() ? int(std::clamp<qint64>(it->get<qint64>(), 0, 1 << 30)) : 0;
    };
    const auto rows = [&answer](const char* key) {
        std::vector<int> out;
        const auto it = answer.find(key);
        if (it == answer.end() || !it->is_array()) return out;
        for (const Json& n : *it) {
            if (out.size() >= kRowsNamed) break;
            if (n.is_number_integer() && n.get<qint64>() > 0 && n.get<qint64>() < (1 << 30)) out.push_back(int(n.get<qint64>()));
        }
        return out;
    };
    skipped = count("skipped");
    unplaced = count("unplaced");
    skippedRows = rows("skippedrows");
    unplacedRows = rows("unplacedrows");
}
