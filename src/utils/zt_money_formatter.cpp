#include "utils/zt_money_formatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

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
    if (*begin == '+' && s.size() > 1 && begin[1] != '-' && begin[1] != '+') ++begin;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ptr != end) return std::nullopt;
    // Out of range: too small reads as (nearly) 0, too large as infinity.
    if (ec == std::errc::result_out_of_range) value = std::strtod(begin, nullptr);
    else if (ec != std::errc()) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

void ZTMoneyFormatter::initFromNative(const QLocale& locale) {
    Separators& s = separators();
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

    int d = std::clamp(decimals, 0, 15);
    if (keepInt && value == std::trunc(value)) d = 0;
    const QString group = withGroup ? groupSeparator() : QString();

    const double magnitude = std::fabs(value);
    double integral = std::trunc(magnitude);
    const double scale = std::pow(10.0, d);
    double fraction = std::round((magnitude - integral) * scale);  // halves away from zero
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

QString ZTMoneyFormatter::inputText(double value, bool keepInt, int decimals, bool trimZeros) {
    QString text = format(value, keepInt, false, decimals);
    const QString separator = decimalSeparator();
    const qsizetype at = text.lastIndexOf(separator);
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
    if (!text || text->isEmpty()) return 0;
    return _parseCompat(*text, defValue);
}

double ZTMoneyFormatter::_parseCompat(const QString& text, double defValue) {
    QString s = text;
    const QString group = groupSeparator();
    const QString decimal = decimalSeparator();
    if (!group.isEmpty()) s.remove(group);
    if (decimal != QLatin1String(".") && s.contains(decimal)) s.replace(decimal, QStringLiteral("."));
    s = s.trimmed();
    if (const auto value = readDouble(s)) return *value;
    logger::logd(QStringLiteral("string2Double: not a number: ") + text);
    return defValue;
}

QList<std::shared_ptr<TextInputFormatter>> ZTMoneyFormatter::getInputFormatterForMoney(int decimal, int length) {
    return {std::make_shared<PrecisionLimitFormatter>(decimal), std::make_shared<LengthLimitFormatter>(length)};
}

QList<std::shared_ptr<TextInputFormatter>> ZTMoneyFormatter::getAmountFieldFormatters(bool withSign, int decimal,
                                                                                     int length) {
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
    return QStringLiteral("DECIMAL_SEP=") + decimalSeparator() + QStringLiteral(" GROUP_SEP=") + groupSeparator() +
           QStringLiteral(" code=") + getLocalCode(platformLocale).value_or(QStringLiteral("null")) +
           QStringLiteral(" lang=") + lang + QStringLiteral(" country=") + country;
}
