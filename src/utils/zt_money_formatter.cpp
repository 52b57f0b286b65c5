/*
 * Reads typed amounts in the locale's notation and writes numbers back as text. Both directions
 * take the decimal and group marks from one process-wide pair, which initFromNative fills; until
 * then point and comma apply. For reading, piecesOf turns text into digits, marks and signs,
 * checkPieces judges their order and builds a plain form with a point, and readDouble converts
 * that. checkTyped stops at the verdict, readTyped insists on a complete amount, and _parseCompat
 * adds a more lenient second try. For writing, format rounds and groups, and formatPercent,
 * formatRate and inputText build on it.
 */
#include "utils/zt_money_formatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/functions/functions.h"
#include "generated/l10n/s.h"
#include "utils/decimal.h"
#include "utils/logger.h"
#include "utils/precision_limit_formatter.h"

namespace {

struct Separators {
    QString decimal;  // null until set
    QString group;
};

Separators& separators() {
    static Separators s;
    return s;
}

QString groupDigits(const QString& digits, const QString& group) {
    if (group.isEmpty() || digits.size() <= 3) return digits;
    QString out;
    out.reserve(digits.size() + (digits.size() / 3) * group.size());
    // The leading group takes what is left over from threes: 1234567 has 7 % 3 = 1, giving 1, 234,
    // 567. With six digits lead is 0, and the empty check in the loop keeps a mark from coming
    // first.
    const qsizetype lead = digits.size() % 3;
    qsizetype pos = 0;
    if (lead > 0) {
        out += QStringView(digits).left(lead);
        pos = lead;
    }
    while (pos < digits.size()) {
        if (!out.isEmpty()) out += group;
        out += QStringView(digits).mid(pos, 3);
        pos += 3;
    }
    return out;
}

// A finite decimal number in the usual form: optional sign, digits, optional
// fraction and exponent. Not-a-number, the infinities and numbers beyond the
// range of a double are no amounts.
std::optional<double> readDouble(const QString& text) {
    std::string s = text.toStdString();
    if (s.empty()) return std::nullopt;
    const char* begin = s.c_str();
    const char* end = begin + s.size();
    // from_chars accepts no leading plus, so one is skipped; a second sign after it leaves the
    // plus in place and makes the parse fail.
    if (*begin == '+' && s.size() > 1 && begin[1] != '-' && begin[1] != '+') ++begin;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ptr != end) return std::nullopt;
    // Out of range: too small reads as (nearly) 0, too large as infinity.
    if (ec == std::errc::result_out_of_range) value = std::strtod(begin, nullptr);
    else if (ec != std::errc()) return std::nullopt;
    // from_chars also understands "inf" and "nan", and strtod returns infinity on overflow; all of
    // them end here.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\u00A0' || c == u'\u202F' || c == u'\u2009'; }
bool isApostrophe(QChar c) { return c == u'\'' || c == u'\u2019'; }

// One piece of a typed amount.
enum class Piece { Digit, Decimal, Group, Minus, Other };

struct TypedPiece {
    Piece kind;
    QChar digit;  // for Digit
};

// Separators longer than one UTF-16 unit are matched first and as a whole, then skipped as one
// piece. Among single characters the group test precedes the decimal one, so a point in de_DE is a
// Group piece, while in fr_FR it becomes Decimal.
QList<TypedPiece> piecesOf(const QString& text) {
    QList<TypedPiece> pieces;
    pieces.reserve(text.size());
    const QString decimal = ZTMoneyFormatter::decimalSeparator();
    const QString group = ZTMoneyFormatter::groupSeparator();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QStringView rest = QStringView(text).mid(i);
        if (decimal.size() > 1 && rest.startsWith(decimal)) {
            pieces.append({Piece::Decimal, {}});
            i += decimal.size() - 1;
        } else if (group.size() > 1 && rest.startsWith(group)) {
            pieces.append({Piece::Group, {}});
            i += group.size() - 1;
        } else if (c.unicode() >= '0' && c.unicode() <= '9') {
            pieces.append({Piece::Digit, c});
        } else if (ZTMoneyFormatter::isGroupMark(c)) {
            pieces.append({Piece::Group, {}});
        } else if (ZTMoneyFormatter::isDecimalMark(c)) {
            pieces.append({Piece::Decimal, {}});
        } else if (c == u'-') {
            pieces.append({Piece::Minus, {}});
        } else {
            pieces.append({Piece::Other, {}});
        }
    }
    return pieces;
}

// The state of a typed amount, and its plain form ("-1234.5") when it can
// be read.
ZTMoneyFormatter::TypedState checkPieces(const QList<TypedPiece>& pieces, int decimals, int maxWholeDigits,
                                         QString* plain) {
    using State = ZTMoneyFormatter::TypedState;
    // Refused means that typing more at the end cannot mend the text, Incomplete that it still
    // can. In en_US "1,23" is Incomplete and "1,234" Complete, while "1234,5" and "1,23.5" are
    // Refused.
    qsizetype i = 0;
    QString out;
    if (i < pieces.size() && pieces.at(i).kind == Piece::Minus) {
        out += u'-';
        ++i;
    }
    if (i == pieces.size()) return State::Incomplete;
    if (pieces.at(i).kind != Piece::Digit) return State::Refused;
    // The whole part, in runs of digits between group marks.
    QList<int> runs{0};
    int wholeDigits = 0;
    bool leadingZero = false;
    for (; i < pieces.size() && pieces.at(i).kind != Piece::Decimal; ++i) {
        const TypedPiece& p = pieces.at(i);
        if (p.kind == Piece::Digit) {
            if (wholeDigits == 0) leadingZero = p.digit == u'0';
            else if (leadingZero && wholeDigits == 1 && p.digit == u'0') return State::Refused;  // "00"
            ++runs.last();
            ++wholeDigits;
            out += p.digit;
            if (runs.size() > 1 && runs.last() > 3) return State::Refused;
        } else if (p.kind == Piece::Group) {
            if (runs.last() == 0) return State::Refused;  // two marks in a row
            // The first group may be short but not longer than three digits, and a leading zero
            // cannot be grouped: in en_US "12,345" passes, "1234,567" and "0,123" do not.
            if (runs.size() == 1 && (runs.first() > 3 || leadingZero)) return State::Refused;
            if (runs.size() > 1 && runs.last() != 3) return State::Refused;
            runs.append(0);
        } else {
            return State::Refused;
        }
    }
    if (maxWholeDigits >= 0 && wholeDigits > maxWholeDigits) return State::Refused;
    const bool groupOpen = runs.size() > 1 && runs.last() < 3;
    if (i == pieces.size()) {
        // The plain form is filled for an open group too, so a caller must check the state before
        // using it.
        if (plain) *plain = out;
        return groupOpen ? State::Incomplete : State::Complete;
    }
    // The decimal mark closes the whole part: its last group must be full.
    if (groupOpen) return State::Refused;
    out += u'.';
    int fraction = 0;
    for (++i; i < pieces.size(); ++i) {
        if (pieces.at(i).kind != Piece::Digit) return State::Refused;
        if (decimals >= 0 && ++fraction > decimals) return State::Refused;
        out += pieces.at(i).digit;
    }
    if (plain) *plain = out;
    return State::Complete;
}

}  // namespace

// One-unit group marks match their whole family: where the locale groups with U+202F, a typed
// ordinary space counts as well. An empty or longer separator matches nothing here; piecesOf
// handles the longer one itself.
bool ZTMoneyFormatter::isGroupMark(QChar c) {
    const QString group = groupSeparator();
    if (group.size() != 1) return false;
    const QChar g = group.at(0);
    if (c == g) return true;
    if (isBlank(g)) return isBlank(c);
    if (isApostrophe(g)) return isApostrophe(c);
    return false;
}

bool ZTMoneyFormatter::isDecimalMark(QChar c) {
    const QString decimal = decimalSeparator();
    if (decimal.size() == 1 && c == decimal.at(0)) return true;
    // The order settles marks that could be either: in de_DE the comma is caught above and the
    // point leaves here as a group mark, while in fr_FR the point gets through to the list below
    // and counts as decimal.
    if (isGroupMark(c)) return false;
    return c == u'.' || c == u',' || c == u'\u3002' || c == u'\uFF0E';
}

QString ZTMoneyFormatter::normalizeTyped(const QString& text) {
    const QString decimal = decimalSeparator();
    const QString group = groupSeparator();
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (isGroupMark(c)) out += group;
        else if (isDecimalMark(c)) out += decimal;
        else out += c;
    }
    return out;
}

ZTMoneyFormatter::TypedState ZTMoneyFormatter::checkTyped(const QString& text, int decimals, int maxWholeDigits) {
    return checkPieces(piecesOf(text), decimals, maxWholeDigits, nullptr);
}

std::optional<double> ZTMoneyFormatter::readTyped(const QString& text) {
    QString plain;
    // Passing -1 twice lifts both digit limits. In en_US "1,23" is Incomplete and gives nullopt,
    // not 123.
    if (checkPieces(piecesOf(text.trimmed()), -1, -1, &plain) != TypedState::Complete) return std::nullopt;
    return readDouble(plain);
}

std::optional<double> ZTMoneyFormatter::readKeywordAmount(const QString& keyword) {
    const QString text = keyword.trimmed();
    // The locale's reading goes first, so in de_DE "1.500" is 1500; "1.5" is no complete amount
    // there and falls through to the second reading as 1.5.
    if (const auto value = readTyped(text)) return value;
    // One point or comma between digits, typed as the decimal mark of
    // another habit than the locale's.
    const qsizetype marks = text.count(u'.') + text.count(u',');
    if (marks != 1) return std::nullopt;
    QString plain = text;
    plain.replace(u',', u'.');
    for (const QChar c : plain)
        if (c != u'.' && c != u'-' && !(c.unicode() >= '0' && c.unicode() <= '9')) return std::nullopt;
    // The loop above lets a minus stand anywhere; here it is held to the first place, and a mark
    // at either end is refused.
    if (plain.startsWith(u'.') || plain.endsWith(u'.') || plain.lastIndexOf(u'-') > 0) return std::nullopt;
    return readDouble(plain);
}

std::optional<double> ZTMoneyFormatter::readAmountField(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("-")) return 0.0;
    // NaN serves as the failure signal: readDouble returns finite values only, so it cannot be
    // confused with a parsed amount.
    const double value = _parseCompat(trimmed, std::numeric_limits<double>::quiet_NaN());
    if (!std::isnan(value)) return value;
    functions::toast(typedAmountProblem(trimmed));
    return std::nullopt;
}

QString ZTMoneyFormatter::typedAmountProblem(const QString& text) {
    const QString trimmed = text.trimmed();
    const QList<TypedPiece> pieces = piecesOf(trimmed);
    const bool grouped = std::any_of(pieces.begin(), pieces.end(), [](const TypedPiece& p) {
        return p.kind == Piece::Group;
    });
    if (grouped) {
        const QString group = groupSeparator();
        // A blank separator would be invisible in the message, so the catalog's word for it is
        // shown.
        const QString shown = group.trimmed().isEmpty() ? S::current().money_input_space() : group;
        return S::current().money_input_group_misplaced(shown, decimalSeparator());
    }
    return S::current().money_input_unreadable(trimmed);
}

void ZTMoneyFormatter::initFromNative(const QLocale& locale) {
    Separators& s = separators();
    // The first call that gets past this check fixes the marks; later calls leave them unchanged,
    // even with another locale.
    if (!s.decimal.isNull() && !s.group.isNull()) return;
    QString decimal = locale.decimalPoint();
    QString group = locale.groupSeparator();
    if (decimal.isEmpty()) {
        logger::logd(QStringLiteral("============国际化格式错误 .... ") +
                     QStringLiteral("no decimal separator in locale ") + locale.name());
        decimal = QStringLiteral(".");
        group = QStringLiteral(",");
    }
    s.decimal = decimal;
    // Null means unset and empty means the locale has no group mark, so a null is stored as an
    // empty string. Otherwise the check at the top would let a later call set the marks again.
    s.group = group.isNull() ? QStringLiteral("") : group;
}

bool ZTMoneyFormatter::isInitialized() { return !separators().decimal.isNull(); }

QString ZTMoneyFormatter::decimalSeparator() {
    const Separators& s = separators();
    return s.decimal.isNull() ? QStringLiteral(".") : s.decimal;
}

QString ZTMoneyFormatter::groupSeparator() {
    const Separators& s = separators();
    return s.decimal.isNull() ? QStringLiteral(",") : s.group;
}

void ZTMoneyFormatter::setForTests(const QString& decimal, const QString& group) {
    Separators& s = separators();
    if (decimal.isEmpty()) {
        s = Separators{};
        return;
    }
    s.decimal = decimal;
    s.group = group.isNull() ? QStringLiteral("") : group;
}

QString ZTMoneyFormatter::format(double value, bool keepInt, bool withGroup, int decimals) {
    const bool negative = std::signbit(value);
    const QString sign = negative ? QStringLiteral("-") : QString();
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return sign + QStringLiteral("∞");

    // With at most 15 places the scaled fraction is no larger than 10^15, below 2^53, where a
    // double still holds whole numbers exactly.
    int d = std::clamp(decimals, 0, 15);
    if (keepInt && value == std::trunc(value)) d = 0;
    const QString group = withGroup ? groupSeparator() : QString();

    const double magnitude = std::fabs(value);
    double integral = std::trunc(magnitude);
    const double scale = std::pow(10.0, d);
    double fraction = std::round((magnitude - integral) * scale);  // halves away from zero
    // Rounding can fill the fraction: 1.999 with two decimals gives 100 of 100, which carries into
    // the whole part and leaves "2.00".
    if (fraction >= scale) {
        integral += 1;
        fraction -= scale;
    }

    QString text = sign + groupDigits(QString::number(integral, 'f', 0), group);
    if (d > 0) {
        text += decimalSeparator();
        text += QString::number(fraction, 'f', 0).rightJustified(d, QLatin1Char('0'));
    }
    return text;
}

QString ZTMoneyFormatter::formatPercent(double percent, int decimals) {
    return format(percent, false, false, decimals) + QLatin1Char('%');
}

QString ZTMoneyFormatter::formatRate(double value, int maxDecimals, int minDecimals) {
    if (!std::isfinite(value)) return format(value, false, false);
    QString text = format(value, false, false, maxDecimals);
    const QString separator = decimalSeparator();
    const qsizetype at = text.lastIndexOf(separator);
    if (at < 0) return text;
    // Zeros are cut back to minDecimals: 1.5 at four places is "1.5000" and with a minimum of two
    // ends as "1.50".
    const qsizetype keep = at + separator.size() + std::max(0, minDecimals);
    qsizetype end = text.size();
    while (end > keep && text.at(end - 1) == QLatin1Char('0')) --end;
    if (end == at + separator.size()) end = at;
    text.truncate(end);
    return text;
}

QString ZTMoneyFormatter::inputText(double value, bool keepInt, int decimals, bool trimZeros) {
    QString text = format(value, keepInt, false, decimals);
    const QString separator = decimalSeparator();
    const qsizetype at = text.lastIndexOf(separator);
    // With two decimals and trimZeros, -0.001 formats as "-0.00", is cut to "-0" and ends as "0".
    if (trimZeros && at >= 0) {
        qsizetype end = text.size();
        while (end > at + separator.size() && text.at(end - 1) == QLatin1Char('0')) --end;
        if (end == at + separator.size()) end = at;
        text.truncate(end);
    }
    // Negative zero is no amount to type.
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

QString ZTMoneyFormatter::plainText(double value) {
    return Decimal::plainText(value).replace(QLatin1Char('.'), decimalSeparator());
}

double ZTMoneyFormatter::string2Double(const std::optional<QString>& text, double defValue) {
    // Missing or empty text is 0, not defValue; defValue is for text that is there but cannot be
    // read.
    if (!text || text->isEmpty()) return 0;
    return _parseCompat(*text, defValue);
}

double ZTMoneyFormatter::_parseCompat(const QString& text, double defValue) {
    if (const auto value = readTyped(text)) return *value;
    const QString trimmed = text.trimmed();
    const QList<TypedPiece> pieces = piecesOf(trimmed);
    const bool grouped = std::any_of(pieces.begin(), pieces.end(), [](const TypedPiece& p) {
        return p.kind == Piece::Group;
    });
    // The second try takes forms checkPieces refuses, such as ".5", "+5" or "1e3" in en_US. Text
    // with a group mark is kept out, because a misplaced one leaves the amount open: "1,23" could
    // mean 1.23 or 123.
    if (!grouped) {
        QString s;
        s.reserve(trimmed.size());
        for (qsizetype i = 0; i < trimmed.size(); ++i) s += isDecimalMark(trimmed.at(i)) ? QChar(u'.') : trimmed.at(i);
        if (const auto value = readDouble(s)) return *value;
    }
    logger::logd(QStringLiteral("string2Double: not a number: ") + text);
    return defValue;
}

QList<std::shared_ptr<TextInputFormatter>> ZTMoneyFormatter::getInputFormatterForMoney(int decimal, int length) {
    return {std::make_shared<PrecisionLimitFormatter>(decimal), std::make_shared<LengthLimitFormatter>(length, true)};
}

QList<std::shared_ptr<TextInputFormatter>> ZTMoneyFormatter::getAmountFieldFormatters(bool withSign, int decimal,
                                                                                     int length) {
    // Applied in list order, marks are normalised before the precision rule sees them: in fr_FR a
    // lone point turns into the comma and then into "0,". Unmapped, it would be refused, as it is
    // not equal to the separator.
    QList<std::shared_ptr<TextInputFormatter>> formatters{std::make_shared<DecimalPointFormatter>()};
    if (!withSign) formatters << std::make_shared<NoMinusFormatter>();
    return formatters + getInputFormatterForMoney(decimal, length);
}

QString ZTMoneyFormatter::getEmptyMoneyHint() { return QStringLiteral("0") + decimalSeparator() + QStringLiteral("00"); }

std::optional<QString> ZTMoneyFormatter::getLocalCode(const QLocale& platformLocale) {
    const QString lang = QLocale::languageToCode(platformLocale.language());
    const QString country = QLocale::territoryToCode(platformLocale.territory());
    std::optional<QString> result;
    if (platformLocale.language() != QLocale::C && platformLocale.language() != QLocale::AnyLanguage) {
        // Building a QLocale from the code and comparing it shows whether Qt knows the pair; for
        // an unknown one Qt falls back to another locale. Then the language alone is tried, and if
        // that fails too the result stays empty.
        const QLocale withCountry(lang + QLatin1Char('_') + country);
        if (!country.isEmpty() && withCountry.language() == platformLocale.language() &&
            withCountry.territory() == platformLocale.territory()) {
            result = lang + QLatin1Char('_') + country;
        } else if (QLocale(lang).language() == platformLocale.language()) {
            result = lang;
        }
    }
    logger::logd(QStringLiteral("============国际化格式 code=") + result.value_or(QStringLiteral("null")) +
                 QStringLiteral("  country=") + country + QStringLiteral(" lang=") + lang);
    return result;
}

QString ZTMoneyFormatter::debugInfo(const QLocale& platformLocale) {
    const QString lang = QLocale::languageToCode(platformLocale.language());
    const QString country = QLocale::territoryToCode(platformLocale.territory());
    // getLocalCode writes its own log line, so calling this also logs.
    return QStringLiteral("DECIMAL_SEP=") + decimalSeparator() + QStringLiteral(" GROUP_SEP=") + groupSeparator() +
           QStringLiteral(" code=") + getLocalCode(platformLocale).value_or(QStringLiteral("null")) +
           QStringLiteral(" lang=") + lang + QStringLiteral(" country=") + country;
}
