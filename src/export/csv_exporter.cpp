/*
 * Writes bills as CSV rows of 18 columns, by two routes that must agree on the text. The file
 * route is begin, then appendBills for each batch, then finish or abandon; its jobs run in the
 * writer and build bytes directly through _rowsOf, appendBillRow and CsvBytes. The text route,
 * buildCsvText, collects strings in _parseData and joins them in appendRow. Texts that repeat from
 * row to row come from a CsvExportTexts snapshot, which Cells turns into finished cells once for
 * each exporter. A change to columns, quoting or number format has to reach both routes.
 */
#include "export/csv_exporter.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <exception>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

#include "account/account_manager.h"
#include "core/config/user_api_configs.h"
#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/device_utils.h"
#include "utils/logger.h"

namespace {

// The types a bill can carry; the others get the "other" title.
constexpr int kTitledTypes[] = {
    Bill::kTypeSpend,        Bill::kTypeIncome,         Bill::kTypeTransfer,        Bill::kTypeCreditRepay,
    Bill::kTypeDebtReceive,  Bill::kTypeBaoxiao,        Bill::kTypeDebtBorrow,      Bill::kTypeDebtLend,
    Bill::kTypeDebtRepay,    Bill::kTypeInterestPaid,   Bill::kTypeInterestReceived, Bill::kTypeRefund,
    Bill::kTypeBaoxiaoed,    Bill::kTypeBaoxiaoPack};

// The order here fixes the column numbers that isGuardedColumn names and the order in which
// appendBillRow and _parseData give their cells. Columns count from 0, so 金额 is column 5.
const char* const kTitles[CsvExporter::kColumnCount] = {
    "ID",   "时间",   "分类",   "二级分类", "类型",   "金额",   "币种",     "账户1",    "账户2",
    "备注", "已报销", "手续费", "优惠券",   "记账者", "账单标记", "标签", "账单图片", "关联账单"};

// Lets spreadsheet programs recognise the file as UTF-8. It goes out once, ahead of the header
// row, and is not part of buildCsvText's result.
const QByteArray kByteOrderMark("\xEF\xBB\xBF", 3);

// A cell holding the separator, a quote or a line break would break up its row unless quoted.
// isQuoteWorthy is the same test for the byte route.
bool needsQuotes(const QString& cell) {
    for (const QChar c : cell) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u'"' || u == u'\r' || u == u'\n') return true;
    }
    return false;
}

// Spreadsheets may take a cell with such a first character as a formula, so appendRow puts an
// apostrophe before it. isFormulaStart has to list the same characters.
bool looksLikeFormula(const QString& cell) {
    if (cell.isEmpty()) return false;
    const char16_t u = cell.front().unicode();
    return u == u'=' || u == u'+' || u == u'-' || u == u'@' || u == u'\t' || u == u'\r';
}

void appendTwoDigits(QString& out, int value) {
    out += QChar(u'0' + value / 10);
    out += QChar(u'0' + value % 10);
}

constexpr qint64 kSecondsPerDay = 86400;

// Rounds down for times before 1970 too, where plain division would round towards zero: second -1
// gives -(86400 / 86400) = -1, the day before the epoch, and -86400 gives -(172799 / 86400) = -1
// as well.
qint64 floorDays(qint64 seconds) {
    return seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
}

// "yyyy-MM-dd HH:mm:ss" of a date and a second of its day, for the years
// of four digits.
QString formatDateAndSecond(const QDate& date, int second) {
    QString out;
    out.reserve(19);
    const int year = date.year();
    out += QChar(u'0' + year / 1000);
    out += QChar(u'0' + year / 100 % 10);
    appendTwoDigits(out, year % 100);
    out += QLatin1Char('-');
    appendTwoDigits(out, date.month());
    out += QLatin1Char('-');
    appendTwoDigits(out, date.day());
    out += QLatin1Char(' ');
    appendTwoDigits(out, second / 3600);
    out += QLatin1Char(':');
    appendTwoDigits(out, second / 60 % 60);
    out += QLatin1Char(':');
    appendTwoDigits(out, second % 60);
    return out;
}

// --- the rows as bytes ----------------------------------------------------------

// The bytes of one batch of rows: room is made ahead of each piece and the
// piece written in place, so that a cell costs no call into QByteArray.
class CsvBytes {
public:
    // The array's size is the room at hand, and _size is the part written so far. The minimum of
    // 256 bytes gives an empty batch a real buffer as well.
    explicit CsvBytes(qsizetype reserve) {
        _bytes.resize(qMax<qsizetype>(reserve, 256));
        _base = _bytes.data();
    }
    // Where the next n bytes go; advance() says how many were written.
    char* room(qsizetype n) {
        // Growing may move the bytes, so a pointer from an earlier call must not be used after the
        // next one. With 250 of 256 bytes used, room(20) grows the array to max(512, 270) = 512.
        if (_size + n > _bytes.size()) {
            _bytes.resize(qMax(_bytes.size() * 2, _size + n));
            _base = _bytes.data();
        }
        return _base + _size;
    }
    void advance(const char* end) { _size = end - _base; }
    void append(const char* data, qsizetype n) {
        std::memcpy(room(n), data, size_t(n));
        _size += n;
    }
    void append(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }
    void append(char c) {
        *room(1) = c;
        ++_size;
    }
    // Cuts off the unused room and moves the bytes out. _size and _base are not reset, so this
    // ends the object's use.
    QByteArray take() {
        _bytes.truncate(_size);
        return std::move(_bytes);
    }

private:
    QByteArray _bytes;
    char* _base = nullptr;
    qsizetype _size = 0;
};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of n ending just before end; gives where they start.
char* writeDigitsBackwards(char* end, quint64 n) {
    // Takes two digits a round from the low end: 12345 writes 45, then 23, and the 1 left over
    // goes through the last branch. The caller needs up to 20 bytes free before end.
    while (n >= 100) {
        const unsigned pair = unsigned(n % 100) * 2;
        n /= 100;
        *--end = kDigitPairs[pair + 1];
        *--end = kDigitPairs[pair];
    }
    if (n >= 10) {
        const unsigned pair = unsigned(n) * 2;
        *--end = kDigitPairs[pair + 1];
        *--end = kDigitPairs[pair];
    } else {
        *--end = char('0' + n);
    }
    return end;
}

char* writeInt(char* out, qint64 value) {
    char digits[20];
    char* end = digits + sizeof digits;
    quint64 magnitude = quint64(value);
    if (value < 0) {
        *out++ = '-';
        // Negating in unsigned arithmetic also works for the smallest qint64, whose positive
        // counterpart does not fit a qint64.
        magnitude = 0 - magnitude;
    }
    const char* first = writeDigitsBackwards(end, magnitude);
    std::memcpy(out, first, size_t(end - first));
    return out + (end - first);
}

char* writeTwoDigits(char* out, int value) {
    // The digits of a value stand at 2 * value and the place after, so 42 is read from 84 and 85.
    // A value outside 0 to 99 would read beyond the table.
    out[0] = kDigitPairs[value * 2];
    out[1] = kDigitPairs[value * 2 + 1];
    return out + 2;
}

bool isFormulaStart(char16_t u) {
    return u == u'=' || u == u'+' || u == u'-' || u == u'@' || u == u'\t' || u == u'\r';
}

bool isQuoteWorthy(char16_t u) { return u == u',' || u == u'"' || u == u'\r' || u == u'\n'; }

// A cell of text, in units of char (UTF-8) or char16_t (a text known to be
// ASCII): the apostrophe of the formula guard where asked, and the quotes
// where it holds a comma, a double quote, CR or LF. The guard and the
// quoting look only at ASCII characters, which UTF-8 writes as themselves
// and nothing else as, so the bytes of a UTF-8 text give the same answer as
// its characters.
template <typename Unit>
void appendCellUnits(CsvBytes& out, const Unit* text, qsizetype size, bool guard, bool quote) {
    // For a byte above 127 the cast gives a value that equals none of the ASCII characters tested,
    // whether char is signed or not.
    const bool apostrophe = guard && size > 0 && isFormulaStart(char16_t(text[0]));
    if (!quote) {
        char* w = out.room(size + 1);
        if (apostrophe) *w++ = '\'';
        for (qsizetype i = 0; i < size; ++i) *w++ = char(text[i]);
        out.advance(w);
        return;
    }
    // Room for the worst case: each character a quote to be doubled, the two enclosing quotes, and
    // the apostrophe, which goes inside them. The text =a,b becomes "'=a,b".
    char* w = out.room(2 * size + 3);
    *w++ = '"';
    if (apostrophe) *w++ = '\'';
    for (qsizetype i = 0; i < size; ++i) {
        const char c = char(text[i]);
        if (c == '"') *w++ = '"';
        *w++ = c;
    }
    *w++ = '"';
    out.advance(w);
}

void appendUtf8Cell(CsvBytes& out, const QByteArray& utf8, bool guard) {
    bool quote = false;
    for (const char c : utf8) quote = quote || isQuoteWorthy(char16_t(uchar(c)));
    appendCellUnits(out, utf8.constData(), utf8.size(), guard, quote);
}

// A text cell as appendRow writes it, in UTF-8: an ASCII text is narrowed
// in place, any other goes through Qt's own UTF-8 (which decides what a
// lone surrogate becomes).
void appendTextCell(CsvBytes& out, QStringView text, bool guard = true) {
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    bool quote = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = units[i];
        // Nothing has been written at this point, so the whole text can go the other way without
        // leaving part of a cell behind.
        if (u >= 0x80) {
            appendUtf8Cell(out, text.toUtf8(), guard);
            return;
        }
        quote = quote || isQuoteWorthy(u);
    }
    appendCellUnits(out, units, size, guard, quote);
}

QByteArray textCell(QStringView text, bool guard = true) {
    CsvBytes out(text.size() * 3 + 3);
    appendTextCell(out, text, guard);
    return out.take();
}

// The shortest decimal that reads back as the value (formatDecimal's
// text), into at most 32 bytes.
char* writeShortestDecimal(char* out, double value) {
    if (std::isnan(value)) return std::copy_n("NaN", 3, out);
    if (std::isinf(value)) return value > 0 ? std::copy_n("Infinity", 8, out) : std::copy_n("-Infinity", 9, out);
    if (value == 0) return std::copy_n("0.0", 3, out);  // also -0
    char buffer[64];
    const double magnitude = std::fabs(value);
    // Within these bounds plain notation is short enough for the caller's 32 bytes; outside them
    // the exponent form is used.
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        if (r.ec != std::errc()) return out;
        const std::string_view text(buffer, size_t(r.ptr - buffer));
        out = std::copy(text.begin(), text.end(), out);
        // A whole number comes from to_chars without a point, so 5 becomes 5.0.
        if (text.find('.') == std::string_view::npos) out = std::copy_n(".0", 2, out);
        return out;
    }
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (r.ec != std::errc()) return out;
    // "1.5e-07" -> "1.5e-7": the exponent without leading zeros.
    const std::string_view text(buffer, size_t(r.ptr - buffer));
    // to_chars puts a sign after the e, so the exponent's digits start two places on, and the sign
    // stays with the part copied unchanged.
    const std::size_t e = text.find('e');
    if (e == std::string_view::npos || e + 2 > text.size()) return std::copy(text.begin(), text.end(), out);
    std::string_view digits = text.substr(e + 2);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    out = std::copy_n(text.begin(), e + 2, out);
    return std::copy(digits.begin(), digits.end(), out);
}

// The same text, written from the cents where the value is a whole number
// of cents below 10^13, as money mostly is. A double is then less than a
// thousandth from its neighbours, so no decimal with fewer digits than the
// cents (trailing zeros dropped) reads back as the same value: the cents
// are the shortest text.
char* writeDecimal(char* out, double value) {
    const double magnitude = std::fabs(value);
    if (magnitude >= 0.01 && magnitude < 1e13) {
        // Rounds to the nearest cent, and the comparison below tells whether that was exact. 0.125
        // gives 13 cents, and 0.13 is not 0.125, so it goes to writeShortestDecimal, as do 0, NaN
        // and amounts outside the bounds above.
        const auto cents = qint64(magnitude * 100 + 0.5);
        if (double(cents) / 100 == magnitude) {
            if (value < 0) *out++ = '-';
            out = writeInt(out, cents / 100);
            *out++ = '.';
            const int fraction = int(cents % 100);
            // A trailing zero is dropped, but one decimal stays: 12.5 has the fraction 50 and ends
            // in .5, 3 has the fraction 0 and ends in .0, and 3.05 has the fraction 5 and ends in
            // .05.
            if (fraction % 10 == 0) {
                *out++ = char('0' + fraction / 10);
            } else {
                out = writeTwoDigits(out, fraction);
            }
            return out;
        }
    }
    return writeShortestDecimal(out, value);
}

void appendDecimal(CsvBytes& out, double value) { out.advance(writeDecimal(out.room(32), value)); }

void appendBillId(CsvBytes& out, qint64 id) {
    // Two letters, a sign and up to 19 digits make 22 bytes at most.
    char* w = out.room(24);
    *w++ = 'z';
    *w++ = 't';
    out.advance(writeInt(w, id));
}

}  // namespace

// The local time's offset from UTC over one UTC day, taken when it is the
// same at the day's first and last second (every day but those a clock
// change falls on), so that the rows of a day look the time zone up twice
// instead of once each; and the date of the local day, written once.
class CsvLocalTimes {
public:
    // With a clock eight hours ahead, second 57600 lies in UTC day 0, but the local second is
    // 57600 + 28800 = 86400, so the local day is 1 and the cell reads 1970-01-02 00:00:00. This is
    // why the UTC day and the local day are remembered apart.
    void append(CsvBytes& out, qint64 seconds) {
        // Beyond years of four digits (and far from the limits of the
        // arithmetic below) the time is looked up on its own.
        if (seconds < kFirstSecond || seconds > kLastSecond) return appendSlow(out, seconds);
        const qint64 day = floorDays(seconds);
        if (day != _day) {
            _day = day;
            const qint64 first = offsetAt(day * kSecondsPerDay);
            const qint64 last = offsetAt(day * kSecondsPerDay + kSecondsPerDay - 1);
            // No offset is kept for a day whose two ends differ, which sends each time of that day
            // to appendSlow.
            _offset = first == last ? std::optional<qint64>(first) : std::nullopt;
        }
        if (!_offset) return appendSlow(out, seconds);
        const qint64 local = seconds + *_offset;
        const qint64 localDay = floorDays(local);
        if (localDay != _localDay) {
            // The outcome is remembered with the day, so after a failure the next time on the same
            // day goes to appendSlow without another try.
            _localDay = localDay;
            _dateWritten = writeDate(_date, localDay);
        }
        if (!_dateWritten) return appendSlow(out, seconds);
        const int second = int(local - localDay * kSecondsPerDay);
        char* w = out.room(19);
        w = std::copy_n(_date, 11, w);
        w = writeTwoDigits(w, second / 3600);
        *w++ = ':';
        w = writeTwoDigits(w, second / 60 % 60);
        *w++ = ':';
        w = writeTwoDigits(w, second % 60);
        out.advance(w);
    }

private:
    static void appendSlow(CsvBytes& out, qint64 seconds) {
        appendTextCell(out, CsvExporter::formatTime(seconds), false);
    }

    // "yyyy-MM-dd " of the day counted from 1970-01-01 in the proleptic
    // Gregorian calendar; false outside the years 1 to 9999.
    static bool writeDate(char* out, qint64 days) {
        // Days to civil, from Howard Hinnant's chrono algorithms.
        const qint64 z = days + 719468;
        // Day 0 gives z = 719468, era 4 and doe 135080, then yoe 369, doy 306 and mp 10, so day 1,
        // month 1 and the year 369 + 1600 + 1 = 1970.
        const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
        const qint64 doe = z - era * 146097;
        const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const qint64 mp = (5 * doy + 2) / 153;
        const int day = int(doy - (153 * mp + 2) / 5 + 1);
        // Months are counted from March here, so mp 10 and 11 are January and February. They
        // belong to the next calendar year, for which the year's line adds 1.
        const int month = int(mp < 10 ? mp + 3 : mp - 9);
        const qint64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
        if (year < 1 || year > 9999) return false;
        out = writeTwoDigits(out, int(year / 100));
        out = writeTwoDigits(out, int(year % 100));
        *out++ = '-';
        out = writeTwoDigits(out, month);
        *out++ = '-';
        out = writeTwoDigits(out, day);
        *out = ' ';
        return true;
    }

    // The clock's offset as Qt would give it, read without Qt's check of the
    // zone's file where the C library's years allow.
    static qint64 offsetAt(qint64 seconds) {
        if (const std::optional<qint64> offset = date_utils::localOffsetAt(seconds)) return *offset;
        return QDateTime::fromSecsSinceEpoch(seconds).offsetFromUtc();
    }

    // The two days of slack are more than a time zone's offset, so a time near the edge whose
    // local year still has four digits is not turned away here; writeDate then checks the year
    // exactly.
    static constexpr qint64 kFirstSecond = -62167219200 - 2 * kSecondsPerDay;  // about 0000-01-01
    static constexpr qint64 kLastSecond = 253402300799 + 2 * kSecondsPerDay;   // about 9999-12-31
    // No day within the accepted range has this number, so the first time appended looks up its
    // offset.
    qint64 _day = std::numeric_limits<qint64>::min();
    std::optional<qint64> _offset;
    qint64 _localDay = std::numeric_limits<qint64>::min();
    bool _dateWritten = false;
    char _date[11] = {};
};

// The fixed texts of an export as finished cells (guarded, quoted, UTF-8).
struct CsvExporter::Cells {
    explicit Cells(const CsvExportTexts& texts);

    // Types from 0 to 63 are read straight from the array and others from the hash; a type without
    // a title gets the text of otherCategory. The reference is good for as long as the Cells
    // object lives.
    const QByteArray& typeTitle(int type) const {
        if (type >= 0 && type < kTypeSlots) return typeTitles[size_t(type)];
        const auto found = otherTypeTitles.constFind(type);
        return found != otherTypeTitles.constEnd() ? *found : otherCategory;
    }
    const QByteArray& assetName(qint64 id) const {
        static const QByteArray none;
        const auto found = assetNames.constFind(id);
        return found != assetNames.constEnd() ? *found : none;
    }

    static constexpr int kTypeSlots = 64;
    QString loginUserId;
    QByteArray otherCategory;
    std::array<QByteArray, kTypeSlots> typeTitles;
    QHash<int, QByteArray> otherTypeTitles;
    QByteArray baseCurrency;
    QByteArray loginUserName;
    QHash<qint64, QByteArray> assetNames;
    QByteArray reimbursed;
    // By the two flag bits: none, not counted, not in the budget, both.
    std::array<QByteArray, 4> flags;
};

// Each text goes through textCell with the guard on, which fits because the columns these cells
// are used in are all guarded ones.
CsvExporter::Cells::Cells(const CsvExportTexts& texts)
    : loginUserId(texts.loginUserId),
      otherCategory(textCell(texts.otherCategory)),
      baseCurrency(textCell(texts.baseCurrency)),
      loginUserName(textCell(texts.loginUserName)),
      reimbursed(textCell(QStringLiteral("是"))) {
    typeTitles.fill(otherCategory);
    for (auto it = texts.typeTitles.constBegin(); it != texts.typeTitles.constEnd(); ++it) {
        if (it.key() >= 0 && it.key() < kTypeSlots) {
            typeTitles[size_t(it.key())] = textCell(it.value());
        } else {
            otherTypeTitles.insert(it.key(), textCell(it.value()));
        }
    }
    for (auto it = texts.assetNames.constBegin(); it != texts.assetNames.constEnd(); ++it)
        assetNames.insert(it.key(), textCell(it.value()));
    // The value 1 stands for not counted and 2 for not in the budget, and appendBillRow builds the
    // same index. For 3 both flags are set, and a Chinese export gets 不计收支&预算.
    for (int bits = 0; bits < 4; ++bits) {
        BillExtra extra;
        extra.flag = (bits & 1 ? BillExtra::kFlagNotCount : 0) | (bits & 2 ? BillExtra::kFlagNotBudget : 0);
        flags[size_t(bits)] = textCell(parseBillFlag(extra, texts.chinese));
    }
}

namespace {

// The 18 cells of a bill as _parseData gives them, each written as
// appendRow writes it.
void appendBillRow(CsvBytes& out, const CsvExporter::Cells& cells, const Bill& bill, CsvLocalTimes& times) {
    // Each column boundary writes a separator even when the cell before it stays empty; 17 of them
    // make the 18 columns. Leaving one out would shift the rest of the row.
    const auto separator = [&out] { out.append(','); };
    const auto nameOf = [](const auto& category) -> QStringView {
        return category && category->name ? QStringView(*category->name) : QStringView();
    };
    const auto ownOrOther = [&](QStringView own) {
        if (own.isEmpty()) {
            out.append(cells.otherCategory);
        } else {
            appendTextCell(out, own);
        }
    };
    appendBillId(out, bill.id);
    separator();
    times.append(out, bill.time);
    separator();
    // With a parent the row reads Food,Lunch. Without one the bill's own category moves to the
    // first column and the second stays empty. The fallback title replaces a missing own name, but
    // not a missing parent name.
    if (bill.parentCategory) {
        appendTextCell(out, nameOf(bill.parentCategory));
        separator();
        ownOrOther(nameOf(bill.category));
    } else {
        ownOrOther(nameOf(bill.category));
        separator();
    }
    separator();
    out.append(cells.typeTitle(bill.type));
    separator();
    appendDecimal(out, bill.money);
    separator();
    // The conditional gives a copy, which the const reference keeps alive for the rest of the
    // function.
    const std::optional<QString>& source =
        bill.extra && bill.extra->curr ? bill.extra->curr->srcSymbol : std::optional<QString>();
    if (source && !source->isEmpty()) {
        appendTextCell(out, *source);
    } else {
        out.append(cells.baseCurrency);
    }
    separator();
    const auto [first, second] = CsvExporter::accountIds(bill);
    // A name the bill carries wins over the asset names; an id of 0 or less, or one without a
    // name, leaves the cell empty.
    const auto account = [&](const std::optional<QString>& carried, qint64 id) {
        if (carried && !carried->isEmpty()) {
            appendTextCell(out, *carried);
        } else if (id > 0) {
            out.append(cells.assetName(id));
        }
    };
    account(bill.fromact, first);
    separator();
    account(bill.targetact, second);
    separator();
    if (bill.remark) appendTextCell(out, *bill.remark);
    separator();
    if (bill.isBaoXiao() && bill.hasBaoxiaoedCompat()) out.append(cells.reimbursed);
    separator();
    // The sign picks the column: 3 is written as a fee of 3.0, -3 as a coupon of 3.0 in the next
    // column, and 0 leaves both empty.
    const double fee = bill.extra ? bill.extra->transfee : 0;
    if (fee > 0) appendDecimal(out, fee);
    separator();
    if (fee < 0) appendDecimal(out, -fee);
    separator();
    // The login id is tested for being empty, so that a bill without a user id does not match
    // while nobody is logged in.
    if (bill.userName && !bill.userName->isEmpty()) {
        appendTextCell(out, *bill.userName);
    } else if (!cells.loginUserId.isEmpty() && bill.userid == cells.loginUserId) {
        out.append(cells.loginUserName);
    }
    separator();
    if (bill.extra) {
        const bool notCount = bill.extra->isHasFlag(BillExtra::kFlagNotCount);
        const bool notBudget = bill.extra->isHasFlag(BillExtra::kFlagNotBudget);
        out.append(cells.flags[size_t((notCount ? 1 : 0) | (notBudget ? 2 : 0))]);
    }
    separator();
    if (bill.tagList) {
        if (bill.tagList->size() == 1) {
            appendTextCell(out, bill.tagList->constFirst().name);
        } else if (!bill.tagList->isEmpty()) {
            appendTextCell(out, CsvExporter::parseTags(bill.tagList));
        }
    }
    separator();
    if (bill.images && !bill.images->isEmpty()) appendTextCell(out, CsvExporter::parseRealImageUrls(bill.images));
    separator();
    if (bill.extra) {
        // At most one source bill is written; bxsid goes before refundsid, as in getSourceBillId.
        if (bill.extra->bxsid > 0) {
            appendBillId(out, bill.extra->bxsid);
        } else if (bill.extra->refundsid > 0) {
            appendBillId(out, bill.extra->refundsid);
        }
    }
}

}  // namespace

// --- texts --------------------------------------------------------------------

CsvExportTexts CsvExportTexts::ofLanguage() {
    // Fills just what depends on the language; currency, user and asset names keep their defaults
    // until current() sets them.
    CsvExportTexts texts;
    texts.chinese = DeviceUtils::languageIsChinese();
    texts.otherCategory = S::current().bill_type_other();
    for (const int type : kTitledTypes) texts.typeTitles.insert(type, Bill::getBillTitle(type, nullptr, 0, false));
    return texts;
}

CsvExportTexts CsvExportTexts::current() {
    CsvExportTexts texts = ofLanguage();
    texts.baseCurrency = UserApiConfigs::getBaseCurrency();
    const AccountManager& account = AccountManager::instance();
    texts.loginUserId = account.getLoginUserId();
    if (account.user()) texts.loginUserName = account.user()->name.value_or(QString());
    // A failed read costs only names: the export goes on, and an account is then named just where
    // the bill itself carries the name.
    try {
        for (const AssetDao::Ptr& asset : AssetDao().listAllAssets(texts.loginUserId, -1, -1, std::nullopt, true))
            if (asset) texts.assetNames.insert(asset->assetId, asset->name);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("Export: the asset names could not be read: ") + QString::fromUtf8(e.what()));
    }
    return texts;
}

QString CsvExportTexts::typeTitle(int type) const { return typeTitles.value(type, otherCategory); }

// --- the exporter -----------------------------------------------------------------

CsvExporter::CsvExporter(const QString& file, CsvExportTexts texts)
    : BaseExporter<QList<Bill>>(file),
      _texts(std::make_shared<const CsvExportTexts>(std::move(texts))),
      _cells(std::make_shared<const Cells>(*_texts)) {}

QCoro::Task<bool> CsvExporter::startExport(QList<Bill> bills) {
    BillPtrs ptrs;
    ptrs.reserve(bills.size());
    for (Bill& bill : bills) ptrs.append(std::make_shared<Bill>(std::move(bill)));
    // The order is fixed: header, rows, commit. The futures of the first two are not awaited, and
    // the answer is the one finish() gives.
    begin();
    appendBills(std::move(ptrs));
    co_return co_await finish();
}

QFuture<bool> CsvExporter::begin() {
    writer().open();
    return writer().write([] {
        QString header;
        // The header has no line break after it, because each bill row starts with its own. The
        // file thus ends without one, and batches join up without blank rows.
        appendRow(header, getCsvTitle(), false);
        return kByteOrderMark + header.toUtf8();
    });
}

QFuture<bool> CsvExporter::appendBills(BillPtrs bills) {
    // The job holds its own references to the cells and the bills, so the caller may let go of
    // both. The bills themselves are not copied and must not change until the job is done.
    return writer().write([cells = _cells, bills = std::move(bills)] { return _rowsOf(*cells, bills); });
}

QFuture<bool> CsvExporter::finish() { return writer().commit(); }

QFuture<bool> CsvExporter::abandon() { return writer().cancel(); }

QByteArray CsvExporter::rowsOf(const BillPtrs& bills) const { return _rowsOf(*_cells, bills); }

// Works on its arguments and locals alone, with a fresh CsvLocalTimes for each batch, so batches
// share no changing state.
QByteArray CsvExporter::_rowsOf(const Cells& cells, const BillPtrs& bills) {
    CsvBytes out(bills.size() * 128);
    CsvLocalTimes times;
    for (const std::shared_ptr<Bill>& bill : bills) {
        // A null bill leaves no blank row, as the line break is written after this test.
        if (!bill) continue;
        out.append("\r\n", 2);
        appendBillRow(out, cells, *bill, times);
    }
    return out.take();
}

QString CsvExporter::buildCsvText(const QList<Bill>& bills) const {
    QString out;
    appendRow(out, getCsvTitle(), false);
    for (const Bill& bill : bills) {
        out += QStringLiteral("\r\n");
        appendRow(out, parseData(bill), true);
    }
    return out;
}

// --- cells ---------------------------------------------------------------------

QStringList CsvExporter::getCsvTitle() {
    QStringList titles;
    titles.reserve(kColumnCount);
    for (const char* title : kTitles) titles.append(QString::fromUtf8(title));
    return titles;
}

QStringList CsvExporter::parseData(const Bill& bill) const { return _parseData(*_texts, bill); }

// Gives the raw cells in the order of the titles; the apostrophe and the quotes are left to
// appendRow. The rules for categories, currency, accounts and fee are those of appendBillRow and
// have to change with them.
QStringList CsvExporter::_parseData(const CsvExportTexts& texts, const Bill& bill) {
    QStringList cells;
    cells.reserve(kColumnCount);
    cells.append(wrapBillId(bill.id));
    cells.append(formatTime(bill.time));
    // Category and second-level category.
    const auto nameOf = [](const auto& category) {
        return category && category->name ? *category->name : QString();
    };
    if (bill.parentCategory) {
        cells.append(nameOf(bill.parentCategory));
        const QString own = nameOf(bill.category);
        cells.append(own.isEmpty() ? texts.otherCategory : own);
    } else {
        const QString own = nameOf(bill.category);
        cells.append(own.isEmpty() ? texts.otherCategory : own);
        cells.append(QString());
    }
    cells.append(texts.typeTitle(bill.type));
    cells.append(formatDecimal(bill.money));
    const std::optional<QString>& source =
        bill.extra && bill.extra->curr ? bill.extra->curr->srcSymbol : std::optional<QString>();
    cells.append(source && !source->isEmpty() ? *source : texts.baseCurrency);
    auto [first, second] = parseAccounts(texts, bill);
    cells.append(std::move(first));
    cells.append(std::move(second));
    cells.append(bill.remark.value_or(QString()));
    cells.append(bill.isBaoXiao() && bill.hasBaoxiaoedCompat() ? QStringLiteral("是") : QString());
    const double fee = bill.extra ? bill.extra->transfee : 0;
    cells.append(fee > 0 ? formatDecimal(fee) : QString());
    cells.append(fee < 0 ? formatDecimal(-fee) : QString());
    cells.append(_parseUserName(texts, bill));
    cells.append(parseBillFlag(bill.extra, texts.chinese));
    cells.append(parseTags(bill.tagList));
    cells.append(parseRealImageUrls(bill.images));
    cells.append(getSourceBillId(bill).value_or(QString()));
    return cells;
}

QString CsvExporter::wrapBillId(qint64 id) { return QStringLiteral("zt") + QString::number(id); }

std::optional<QString> CsvExporter::getSourceBillId(const Bill& bill) {
    if (!bill.extra) return std::nullopt;
    if (bill.extra->bxsid > 0) return wrapBillId(bill.extra->bxsid);
    if (bill.extra->refundsid > 0) return wrapBillId(bill.extra->refundsid);
    return std::nullopt;
}

QString CsvExporter::parseTags(const std::optional<QList<Tag>>& tags) {
    if (!tags) return QString();
    QStringList names;
    names.reserve(tags->size());
    for (const Tag& tag : *tags) names.append(tag.name);
    return names.join(QLatin1Char('#'));
}

QString CsvExporter::parseBillFlag(const std::optional<BillExtra>& extra, bool chinese) {
    if (!extra) return QString();
    const bool notCount = extra->isHasFlag(BillExtra::kFlagNotCount);
    const bool notBudget = extra->isHasFlag(BillExtra::kFlagNotBudget);
    // Both flags are tested together first, as either single test below would match such a bill as
    // well.
    if (notCount && notBudget) return chinese ? QStringLiteral("不计收支&预算") : QStringLiteral("nc&nb");
    if (notCount) return chinese ? QStringLiteral("不计收支") : QStringLiteral("nc");
    if (notBudget) return chinese ? QStringLiteral("不计预算") : QStringLiteral("nb");
    return QString();
}

QString CsvExporter::parseUserName(const Bill& bill) const { return _parseUserName(*_texts, bill); }

QString CsvExporter::_parseUserName(const CsvExportTexts& texts, const Bill& bill) {
    if (bill.userName && !bill.userName->isEmpty()) return *bill.userName;
    if (!texts.loginUserId.isEmpty() && bill.userid == texts.loginUserId) return texts.loginUserName;
    return QString();
}

QString CsvExporter::parseRealImageUrls(const std::optional<QStringList>& images) {
    if (!images) return QString();
    QStringList urls;
    for (const QString& key : *images) {
        // A key without a URL is left out. Two or more URLs are joined by commas, so such a cell
        // ends up quoted.
        if (const std::optional<QString> url = Bill::getImageUrls(key, false)) urls.append(*url);
    }
    return urls.join(QLatin1Char(','));
}

std::pair<QString, QString> CsvExporter::parseAccounts(const CsvExportTexts& texts, const Bill& bill) {
    const auto [first, second] = accountIds(bill);
    const auto nameOf = [&texts](const std::optional<QString>& carried, qint64 id) {
        if (carried && !carried->isEmpty()) return *carried;
        return id > 0 ? texts.assetNames.value(id) : QString();
    };
    return {nameOf(bill.fromact, first), nameOf(bill.targetact, second)};
}

std::pair<qint64, qint64> CsvExporter::accountIds(const Bill& bill) {
    qint64 first = bill.assetid;
    // Stands for no second account; being below 1, it starts no search for a name.
    qint64 second = -1;
    switch (bill.type) {
    case Bill::kTypeTransfer:
    case Bill::kTypeCreditRepay:
        first = bill.fromid;
        second = bill.targetid;
        break;
    case Bill::kTypeDebtReceive:
    case Bill::kTypeDebtBorrow:
    case Bill::kTypeDebtLend:
    case Bill::kTypeDebtRepay:
    case Bill::kTypeInterestPaid:
    case Bill::kTypeInterestReceived:
        first = bill.getDebtCurrentAssetId();
        second = bill.getDebtAboutAssetId();
        break;
    default:
        break;
    }
    return {first, second};
}

QString CsvExporter::formatTime(qint64 seconds) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds);
    const QDate date = local.date();
    // formatDateAndSecond writes exactly four year digits, so other years go through Qt's own
    // formatting.
    if (date.year() < 0 || date.year() > 9999) return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Read off the wall clock rather than counted as elapsed time since midnight, so a clock
    // change earlier in the day does not shift the result.
    return formatDateAndSecond(date, local.time().msecsSinceStartOfDay() / 1000);
}

// --- text rules ------------------------------------------------------------------

QString CsvExporter::formatDecimal(double value) {
    char text[32];
    return QString::fromLatin1(text, writeShortestDecimal(text, value) - text);
}

// The exceptions are the ID, time, amount, fee and coupon, which the exporter formats itself; an
// apostrophe before the amount -12.5 would turn it into text. The numbers are positions in kTitles
// and have to move with it.
bool CsvExporter::isGuardedColumn(int column) {
    return column != 0 && column != 1 && column != 5 && column != 11 && column != 12;
}

void CsvExporter::appendRow(QString& out, const QStringList& cells, bool guard) {
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0) out += QLatin1Char(',');
        const QString& raw = cells.at(i);
        QString withGuard;
        // A guarded cell holds at least the apostrophe, so an empty withGuard below means that the
        // raw cell is used.
        if (guard && isGuardedColumn(int(i)) && looksLikeFormula(raw)) withGuard = QLatin1Char('\'') + raw;
        const QString& cell = withGuard.isEmpty() ? raw : withGuard;
        if (!needsQuotes(cell)) {
            out += cell;
            continue;
        }
        out += QLatin1Char('"');
        for (const QChar c : cell) {
            if (c == QLatin1Char('"')) out += QLatin1Char('"');
            out += c;
        }
        out += QLatin1Char('"');
    }
}
