#include "utils/zt_money_formatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/qt_printers.h"
#include "utils/date_utils.h"
#include "utils/money_test_support.h"
#include "utils/precision_limit_formatter.h"

namespace {

struct Locale {
    const char* decimal;
    const char* group;
};
const Locale kDot{".", ","};
const Locale kComma{",", "."};

struct FormatCase {
    double value;
    bool keepInt;
    bool withGroup;
    int decimals;
    const char* dotText;    // with "." and ","
    const char* commaText;  // with "," and "."
};

const FormatCase kFormatCases[] = {
    {1234.5, false, true, 2, "1,234.50", "1.234,50"},
    {1234.5, false, false, 2, "1234.50", "1234,50"},
    {12.0, true, true, 2, "12", "12"},
    {12.5, true, true, 2, "12.50", "12,50"},
    {-3, true, false, 2, "-3", "-3"},
    {-0.0, false, false, 2, "-0.00", "-0,00"},
    {1234567.891, false, true, 2, "1,234,567.89", "1.234.567,89"},
    {0.995, false, false, 2, "1.00", "1,00"},          // the fraction carries into the integer
    {999.999, false, true, 2, "1,000.00", "1.000,00"},  // and opens a new group
    {0.5, false, false, 0, "1", "1"},                  // halves away from zero
    {123456, false, true, 0, "123,456", "123.456"},
    {0.25, false, false, 1, "0.3", "0,3"},  // exact half
    {7.05, false, false, 1, "7.0", "7,0"},  // the fraction 0.0499999... is below the half
};

TEST(ZTMoneyFormatterTest, FormatWithBothSeparatorSettings) {
    for (const bool comma : {false, true}) {
        const Locale& locale = comma ? kComma : kDot;
        ScopedSeparators separators(locale.decimal, locale.group);
        for (const auto& c : kFormatCases) {
            const QString expected = QString::fromUtf8(comma ? c.commaText : c.dotText);
            EXPECT_EQ(ZTMoneyFormatter::format(c.value, c.keepInt, c.withGroup, c.decimals), expected)
                << c.value << " decimal separator " << locale.decimal;
        }
    }
}

TEST(ZTMoneyFormatterTest, FormatOfNonFiniteValuesDoesNotFail) {
    ScopedSeparators separators(".", ",");
    EXPECT_EQ(ZTMoneyFormatter::format(std::numeric_limits<double>::infinity(), true, true), QStringLiteral("∞"));
    EXPECT_EQ(ZTMoneyFormatter::format(std::nan(""), true, true), QStringLiteral("NaN"));
}

struct ParseCase {
    std::optional<QString> text;
    double defValue;
    double expected;
};

TEST(ZTMoneyFormatterTest, String2DoubleWithDotDecimal) {
    ScopedSeparators separators(".", ",");
    const ParseCase cases[] = {
        {QStringLiteral("1,234.56"), 0, 1234.56},
        {QStringLiteral("  12.5 "), 0, 12.5},
        {QStringLiteral("-3"), 0, -3},
        {QStringLiteral("+4.25"), 0, 4.25},
        {QStringLiteral("1e3"), 0, 1000},
        {QStringLiteral(""), -1, 0},  // empty is 0, not the default
        {std::nullopt, -1, 0},
        {QStringLiteral("abc"), -1, -1},
        {QStringLiteral("12.5.3"), -1, -1},
        {QStringLiteral("12abc"), -1, -1},
        {QStringLiteral("   "), -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZTMoneyFormatter::string2Double(c.text, c.defValue), c.expected) << c.text.value_or("<none>").toStdString();
    }
}

// No NaN or infinite amount may come out of a typed or stored text.
TEST(ZTMoneyFormatterTest, NonFiniteAmountTextsAreRefused) {
    ScopedSeparators separators(".", ",");
    for (const char* text : {"nan", "NaN", "-nan", "inf", "-inf", "Infinity", "+infinity", "1e400", "-1e400",
                             "1,000e400", "0x1p2000"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ZTMoneyFormatter::string2Double(QString::fromLatin1(text), -1), -1);
    }
    EXPECT_EQ(ZTMoneyFormatter::string2Double(QStringLiteral("1e-400"), -1), 0) << "too small to tell from 0";
    EXPECT_EQ(ZTMoneyFormatter::string2Double(QStringLiteral("1.7e308"), -1), 1.7e308);
}

TEST(ZTMoneyFormatterTest, String2DoubleWithCommaDecimal) {
    ScopedSeparators separators(",", ".");
    const ParseCase cases[] = {
        {QStringLiteral("1.234,56"), 0, 1234.56},
        {QStringLiteral("12.5"), -1, -1},  // the dot groups thousands here: no amount, never 125
        {QStringLiteral("1.250"), 0, 1250},
        {QStringLiteral("12,5"), 0, 12.5},
        {QStringLiteral("-0,75"), 0, -0.75},
        {QStringLiteral("1,2,3"), -1, -1},
        {QStringLiteral("abc"), -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZTMoneyFormatter::string2Double(c.text, c.defValue), c.expected) << c.text->toStdString();
    }
}

TEST(ZTMoneyFormatterTest, EmptyMoneyHintFollowsDecimalSeparator) {
    {
        ScopedSeparators separators(".", ",");
        EXPECT_EQ(ZTMoneyFormatter::getEmptyMoneyHint(), QStringLiteral("0.00"));
    }
    ScopedSeparators separators(",", ".");
    EXPECT_EQ(ZTMoneyFormatter::getEmptyMoneyHint(), QStringLiteral("0,00"));
}

TEST(ZTMoneyFormatterTest, InitFromNativeReadsTheLocaleOnce) {
    ScopedSeparators reset{QString(), QString()};
    EXPECT_FALSE(ZTMoneyFormatter::isInitialized());
    ZTMoneyFormatter::initFromNative(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(ZTMoneyFormatter::decimalSeparator(), QStringLiteral(","));
    EXPECT_EQ(ZTMoneyFormatter::groupSeparator(), QStringLiteral("."));
    // Fixed for the run: a later call changes nothing.
    ZTMoneyFormatter::initFromNative(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(ZTMoneyFormatter::decimalSeparator(), QStringLiteral(","));
    EXPECT_EQ(ZTMoneyFormatter::format(1234.5, false, true), QStringLiteral("1.234,50"));
}

TEST(ZTMoneyFormatterTest, LocalCodeAndDebugInfo) {
    ScopedSeparators separators(",", ".");
    EXPECT_EQ(ZTMoneyFormatter::getLocalCode(QLocale(QStringLiteral("de_CH"))), QStringLiteral("de_CH"));
    EXPECT_EQ(ZTMoneyFormatter::getLocalCode(QLocale::c()), std::nullopt);
    EXPECT_EQ(ZTMoneyFormatter::debugInfo(QLocale(QStringLiteral("zh_CN"))),
              QStringLiteral("DECIMAL_SEP=, GROUP_SEP=. code=zh_CN lang=zh country=CN"));
}

struct EditCase {
    const char* name;
    QString oldText;
    QString newText;
    TextEditValue expected;  // cursor -1: the new value unchanged
};

TextEditValue edit(const QString& text) { return TextEditValue{text, int(text.size())}; }

TEST(ZTMoneyFormatterTest, PrecisionLimitWithBothSeparators) {
    for (const Locale& locale : {kDot, kComma}) {
        ScopedSeparators separators(locale.decimal, locale.group);
        const QString sep = QString::fromLatin1(locale.decimal);
        const PrecisionLimitFormatter limit(2);
        const EditCase cases[] = {
            {"two decimals accepted", "12", "12" + sep + "34", edit("12" + sep + "34")},
            {"third decimal refused", "12" + sep + "34", "12" + sep + "345", edit("12" + sep + "34")},
            {"second separator refused", "12" + sep + "3", "12" + sep + "3" + sep, edit("12" + sep + "3")},
            {"lone separator becomes 0 and it", "", sep, TextEditValue{"0" + sep, 2}},
            {"lone minus accepted", "", "-", edit("-")},
            {"negative amount accepted", "-0", "-0" + sep + "5", edit("-0" + sep + "5")},
            {"leading separator refused", "5", sep + "5", edit("5")},
            {"leading separator after minus refused", "-", "-" + sep, edit("-")},
            {"leading 00 refused", "0", "00", edit("0")},
            {"cleared field is empty", "7", "", TextEditValue{}},
            {"letters refused", "1", "1a", edit("1")},
            {"nan refused", "", "nan", edit("")},
            {"inf refused after minus", "-", "-inf", edit("-")},
            {"exponent refused", "1", "1e400", edit("1")},
            {"blank refused", "1", "1 ", edit("1")},
            {"other digits refused", "1", "1\u0661", edit("1")},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(limit.formatEditUpdate(edit(c.oldText), edit(c.newText)), c.expected)
                << c.name << " with " << locale.decimal;
        }
    }
}

TEST(ZTMoneyFormatterTest, InputFormattersForMoney) {
    ScopedSeparators separators(".", ",");
    const auto formatters = ZTMoneyFormatter::getInputFormatterForMoney(3, 5);
    ASSERT_EQ(formatters.size(), 2);
    const auto* precision = dynamic_cast<const PrecisionLimitFormatter*>(formatters[0].get());
    const auto* length = dynamic_cast<const LengthLimitFormatter*>(formatters[1].get());
    ASSERT_TRUE(precision && length);
    EXPECT_EQ(precision->decimal(), 3);
    EXPECT_EQ(length->maxLength(), 5);

    // Applied in order, as the field does.
    auto apply = [&](const QString& oldText, const QString& newText) {
        TextEditValue value = edit(newText);
        for (const auto& f : formatters) value = f->formatEditUpdate(edit(oldText), value);
        return value.text;
    };
    EXPECT_EQ(apply("1.23", "1.234"), QStringLiteral("1.234"));
    EXPECT_EQ(apply("1.234", "1.2345"), QStringLiteral("1.234"));  // precision refuses
    EXPECT_EQ(apply("1234", "123456"), QStringLiteral("1234"));    // a longer paste is refused, never cut
    EXPECT_EQ(apply("12345", "123456"), QStringLiteral("12345"));  // already full: refused
}

// Types the text one character at a time at the end of the field, through
// the formatters, as a person at the keyboard does.
QString typeInto(const QList<std::shared_ptr<TextInputFormatter>>& formatters, const QString& keys,
                 const QString& start = QString()) {
    TextEditValue field{start, int(start.size())};
    for (const QChar key : keys) {
        TextEditValue value{field.text + key, int(field.text.size()) + 1};
        for (const auto& f : formatters) value = f->formatEditUpdate(field, value);
        field = value;
    }
    return field.text;
}

// What an amount field shows is what is read back, in the locales of a
// point and of a comma as decimal mark (and of a blank as group mark).
TEST(ZTMoneyFormatterTest, AmountFieldsReadBackWhatTheyShowInEachLocale) {
    for (const char* name : {"en_US", "de_DE", "zh_CN", "fr_FR"}) {
        SCOPED_TRACE(name);
        ScopedSeparators separators{QLocale(QString::fromLatin1(name))};
        const QString sep = ZTMoneyFormatter::decimalSeparator();
        for (const double v : {0.0, 0.01, 10.5, 12.5, 1250.0, 1234.56, 9999999999.99, -3.2}) {
            SCOPED_TRACE(v);
            EXPECT_DOUBLE_EQ(ZTMoneyFormatter::string2Double(ZTMoneyFormatter::inputText(v)), v);
            EXPECT_DOUBLE_EQ(ZTMoneyFormatter::string2Double(ZTMoneyFormatter::inputText(v, true, 2, true)), v);
            EXPECT_DOUBLE_EQ(ZTMoneyFormatter::string2Double(ZTMoneyFormatter::plainText(v)), v);
            EXPECT_FALSE(ZTMoneyFormatter::inputText(v).contains(ZTMoneyFormatter::groupSeparator()));
        }
        EXPECT_EQ(ZTMoneyFormatter::inputText(10.5, true, 2, true), QStringLiteral("10") + sep + QStringLiteral("5"));
        EXPECT_EQ(ZTMoneyFormatter::inputText(100, true, 2, true), QStringLiteral("100"));
        EXPECT_EQ(ZTMoneyFormatter::inputText(1234.5), QStringLiteral("1234") + sep + QStringLiteral("50"));
        EXPECT_EQ(ZTMoneyFormatter::plainText(100), QStringLiteral("100") + sep + QStringLiteral("0"));

        const auto unsignedField = ZTMoneyFormatter::getAmountFieldFormatters(false);
        const auto signedField = ZTMoneyFormatter::getAmountFieldFormatters(true);
        struct Case {
            const char* what;
            QString typed;  // keys, or the text a page writes in
            bool prefilled;
            bool withSign;
            double read;
        };
        const Case cases[] = {
            {"custom amount typed with the locale's mark", QStringLiteral("12") + sep + QStringLiteral("50"), false,
             false, 12.5},
            // The refund amount takes decimals.
            {"refund with decimals", QStringLiteral("30") + sep + QStringLiteral("1"), false, false, 30.1},
            // A deposit pre-filled with 10.5 is saved as 10.5, not 105.
            {"deposit pre-filled", ZTMoneyFormatter::inputText(10.5, true, 2, true), true, true, 10.5},
            {"pre-filled text edited", ZTMoneyFormatter::inputText(10.5, true, 2, true), true, true, 10.57},
            {"no minus where none is allowed", QStringLiteral("-5"), false, false, 5},
            {"a minus where one is allowed", QStringLiteral("-5") + sep + QStringLiteral("5"), false, true, -5.5},
            {"a third decimal is refused", QStringLiteral("1") + sep + QStringLiteral("234"), false, true, 1.23},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const auto& formatters = c.withSign ? signedField : unsignedField;
            QString shown = c.prefilled ? c.typed : typeInto(formatters, c.typed);
            if (QByteArray(c.what) == "pre-filled text edited") shown = typeInto(formatters, QStringLiteral("7"), shown);
            EXPECT_DOUBLE_EQ(ZTMoneyFormatter::string2Double(shown.trimmed()), c.read) << shown.toStdString();
        }
    }
}

// The locales amounts are typed in: their decimal and group separators.
const char* const kTypingLocales[] = {"en_US", "de_DE", "fr_FR", "de_CH", "zh_CN"};

TEST(TypedAmountTest, LocalesGiveTheirOwnMarks) {
    const struct {
        const char* name;
        QString decimal;
        QList<QChar> groupMarks;  // typed characters that group thousands
        QList<QChar> decimalMarks;
    } cases[] = {
        {"en_US", ".", {u','}, {u'.', u'\u3002'}},
        {"de_DE", ",", {u'.'}, {u','}},
        {"fr_FR", ",", {u' ', u'\u00A0', u'\u202F'}, {u',', u'.'}},
        {"de_CH", ".", {u'\'', u'\u2019'}, {u'.', u','}},
        {"zh_CN", ".", {u','}, {u'.', u'\u3002', u'\uFF0E'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedSeparators separators{QLocale(QString::fromLatin1(c.name))};
        EXPECT_EQ(ZTMoneyFormatter::decimalSeparator(), c.decimal);
        for (const QChar mark : c.groupMarks) {
            EXPECT_TRUE(ZTMoneyFormatter::isGroupMark(mark)) << int(mark.unicode());
            EXPECT_FALSE(ZTMoneyFormatter::isDecimalMark(mark)) << int(mark.unicode());
        }
        for (const QChar mark : c.decimalMarks) {
            EXPECT_TRUE(ZTMoneyFormatter::isDecimalMark(mark)) << int(mark.unicode());
            EXPECT_FALSE(ZTMoneyFormatter::isGroupMark(mark)) << int(mark.unicode());
        }
    }
}

// A typed text reads as the person meant it in their locale, or not at all:
// never a value 100 or 1000 times off.
TEST(TypedAmountTest, ReadsWhatWasMeantOrNothing) {
    const struct {
        const char* locale;
        const char* typed;
        std::optional<double> read;
    } cases[] = {
        {"en_US", "12.50", 12.5},          {"en_US", "1,234.56", 1234.56},   {"en_US", "3,000", 3000},
        {"en_US", "1,234,567.8", 1234567.8}, {"en_US", "12,50", std::nullopt}, {"en_US", "1,2345", std::nullopt},
        {"en_US", "12.5.3", std::nullopt},  {"en_US", ",5", std::nullopt},      {"en_US", "0,500", std::nullopt},
        {"de_DE", "12,50", 12.5},          {"de_DE", "1.234,56", 1234.56},   {"de_DE", "2.450,00", 2450},
        {"de_DE", "3.000", 3000},          {"de_DE", "12.50", std::nullopt},  {"de_DE", "1.2.3", std::nullopt},
        {"de_DE", "1.23,4", std::nullopt}, {"de_DE", "-1.000,5", -1000.5},   {"de_DE", "1,234.5", std::nullopt},
        {"fr_FR", "12,50", 12.5},          {"fr_FR", "12.50", 12.5},         {"fr_FR", "1 234,56", 1234.56},
        {"fr_FR", "1\u202F234,56", 1234.56}, {"fr_FR", "1\u00A0234", 1234}, {"fr_FR", "12 5", std::nullopt},
        {"de_CH", "1'234.56", 1234.56},    {"de_CH", "1\u2019234.56", 1234.56}, {"de_CH", "12,50", 12.5},
        {"de_CH", "12'50", std::nullopt},  {"zh_CN", "12\u30025", 12.5},     {"zh_CN", "1,234.5", 1234.5},
        {"zh_CN", "", std::nullopt},       {"zh_CN", "  7 ", 7},              {"zh_CN", "-", std::nullopt},
    };
    for (const auto& c : cases) {
        ScopedSeparators separators{QLocale(QString::fromLatin1(c.locale))};
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
        EXPECT_EQ(ZTMoneyFormatter::readTyped(typed), c.read);
        // The amount fields and the keypad read through string2Double.
        EXPECT_EQ(ZTMoneyFormatter::string2Double(typed, -1), typed.trimmed().isEmpty() ? 0 : c.read.value_or(-1));
    }
}

TEST(TypedAmountTest, SearchKeywordReadsWithEitherMark) {
    for (const char* name : kTypingLocales) {
        SCOPED_TRACE(name);
        ScopedSeparators separators{QLocale(QString::fromLatin1(name))};
        for (const char* keyword : {"45.30", "45,30", "45,3", "45.3"})
            EXPECT_EQ(ZTMoneyFormatter::readKeywordAmount(QString::fromLatin1(keyword)), 45.3) << keyword;
        EXPECT_EQ(ZTMoneyFormatter::readKeywordAmount(QStringLiteral("coffee")), std::nullopt);
        EXPECT_EQ(ZTMoneyFormatter::readKeywordAmount(QStringLiteral("45.3.0")), std::nullopt);
        EXPECT_EQ(ZTMoneyFormatter::readKeywordAmount(QStringLiteral("v1.2")), std::nullopt);
    }
    // A keyword that reads as grouped thousands in the locale stays that amount.
    ScopedSeparators separators{QLocale(QStringLiteral("de_DE"))};
    EXPECT_EQ(ZTMoneyFormatter::readKeywordAmount(QStringLiteral("1.234,5")), 1234.5);
}

// Key sequences typed at the end of an amount field (2 decimals, 12
// characters), what the field then shows, and what is stored from it.
TEST(TypedAmountTest, AmountFieldsKeepWhatWasMeantAndRefuseTheRest) {
    const struct {
        const char* locale;
        const char* keys;
        const char* shown;
        std::optional<double> stored;  // none: refused with a message
    } cases[] = {
        {"en_US", "12.50", "12.50", 12.5},
        {"en_US", "1,234.56", "1,234.56", 1234.56},
        {"en_US", "12.3456789", "12.34", 12.34},
        {"en_US", "6000.5555", "6000.55", 6000.55},
        {"en_US", "1.2..3", "1.23", 1.23},
        {"en_US", "12,50", "12,50", std::nullopt},
        {"en_US", "1,2345", "1,234", 1234},
        {"de_DE", "12,50", "12,50", 12.5},
        {"de_DE", "1.234,56", "1.234,56", 1234.56},
        {"de_DE", "2.450,00", "2.450,00", 2450},
        {"de_DE", "3.000", "3.000", 3000},
        {"de_DE", "12.50", "12.50", std::nullopt},
        {"de_DE", "12,3456789", "12,34", 12.34},
        {"de_DE", "1.2..3", "1.23", std::nullopt},
        {"de_DE", "6000.5555", "60005555", 60005555},  // the misplaced point is refused, the digits are typed
        {"fr_FR", "12,50", "12,50", 12.5},
        {"fr_FR", "12.50", "12,50", 12.5},
        {"fr_FR", "1 234,56", "1\u202F234,56", 1234.56},
        {"fr_FR", "1.2..3", "1,23", 1.23},
        {"de_CH", "1'234.56", "1\u2019234.56", 1234.56},
        {"de_CH", "12,50", "12.50", 12.5},
        {"de_CH", "6000.5555", "6000.55", 6000.55},
        {"zh_CN", "12\u300250", "12.50", 12.5},
        {"zh_CN", "1.2..3", "1.23", 1.23},
        {"zh_CN", "12.3456789", "12.34", 12.34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.keys);
        ScopedSeparators separators{QLocale(QString::fromLatin1(c.locale))};
        const QString shown = typeInto(ZTMoneyFormatter::getAmountFieldFormatters(false), QString::fromUtf8(c.keys));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        EXPECT_EQ(ZTMoneyFormatter::readTyped(shown), c.stored);
        if (!c.stored) {
            EXPECT_FALSE(ZTMoneyFormatter::typedAmountProblem(shown).isEmpty());
        }
    }
}

// A refused key leaves the field as it was, text and cursor, however many
// refused keys follow one another.
TEST(TypedAmountTest, RefusedEditsKeepTheOldValue) {
    ScopedSeparators separators{QLocale(QStringLiteral("de_DE"))};
    const auto formatters = ZTMoneyFormatter::getAmountFieldFormatters(false);
    const auto apply = [&](const TextEditValue& old, const TextEditValue& edited) {
        TextEditValue value = edited;
        for (const auto& f : formatters) value = f->formatEditUpdate(old, value);
        return value;
    };
    const TextEditValue old{QStringLiteral("1.234,5"), 3};
    for (const QString& edited : {QStringLiteral("1.2x34,5"), QStringLiteral("1.2,34,5"), QStringLiteral("1..234,5"),
                                  QStringLiteral("1.2344,5"), QStringLiteral("-1.234,5")}) {
        EXPECT_EQ(apply(old, TextEditValue{edited, 4}), old) << edited.toStdString();
    }
    // A typed point in the middle stays a group mark where it groups.
    EXPECT_EQ(apply(TextEditValue{QStringLiteral("1234,5"), 1}, TextEditValue{QStringLiteral("1.234,5"), 2}).text,
              QStringLiteral("1.234,5"));
}

// Shares and rates are written in the locale's marks, as amounts are.
TEST(TypedAmountTest, SharesAndRatesUseTheLocalesMarks) {
    const struct {
        const char* locale;
        const char* percent;  // 16.666... with 2 decimals
        const char* rate;     // 0.910256 with up to 6
        const char* unit;     // 1 with at least one decimal
    } cases[] = {
        {"en_US", "16.67%", "0.910256", "1.0"},
        {"de_DE", "16,67%", "0,910256", "1,0"},
        {"fr_FR", "16,67%", "0,910256", "1,0"},
        {"de_CH", "16.67%", "0.910256", "1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        ScopedSeparators separators{QLocale(QString::fromLatin1(c.locale))};
        EXPECT_EQ(ZTMoneyFormatter::formatPercent(100.0 / 6), QString::fromLatin1(c.percent));
        EXPECT_EQ(ZTMoneyFormatter::formatRate(0.9102561), QString::fromLatin1(c.rate));
        EXPECT_EQ(ZTMoneyFormatter::formatRate(1, 6, 1), QString::fromLatin1(c.unit));
    }
    ScopedSeparators separators{QLocale(QStringLiteral("de_DE"))};
    EXPECT_EQ(ZTMoneyFormatter::formatPercent(12345.5, 1), QStringLiteral("12345,5%"));  // never grouped
    EXPECT_EQ(ZTMoneyFormatter::formatRate(12.5, 2, 1), QStringLiteral("12,5"));
    EXPECT_EQ(ZTMoneyFormatter::formatRate(70, 2, 1), QStringLiteral("70,0"));
    EXPECT_EQ(ZTMoneyFormatter::formatRate(3, 2), QStringLiteral("3"));
}

struct MoneyCase {
    const char* name;
    QString result;
    const char* expected;
};

TEST(MoneyFormatTest, FormatMoneySignsAndOptions) {
    ScopedSeparators separators(".", ",");
    FakeMoneyDisplaySettings settings;
    using date_utils::formatMoney;
    const QString yuan = QStringLiteral("¥");
    const MoneyCase cases[] = {
        {"spending gets minus", formatMoney(12, 0, yuan), "-¥12.00"},
        {"negative spending stays minus", formatMoney(-12, 0, yuan), "-¥12.00"},
        {"interest paid gets minus", formatMoney(5, 10), "-5.00"},
        {"income gets plus", formatMoney(5, 1), "+5.00"},
        {"interest received gets plus", formatMoney(5, 11), "+5.00"},
        {"zero income has no sign", formatMoney(0, 1), "0.00"},
        {"zero spending has no sign", formatMoney(0, 0, yuan), "¥0.00"},
        {"negative income gets minus", formatMoney(-5, 1), "-5.00"},
        {"transfer has no sign", formatMoney(5, 2), "5.00"},
        {"no type, negative", formatMoney(-5), "-5.00"},
        {"none counts as zero", formatMoney(std::nullopt), "0.00"},
        {"thousands off", formatMoney(1234567.891), "1234567.89"},
        {"thousands forced on", formatMoney(1234567.891, -1, QString(), 2, false, true), "1,234,567.89"},
        {"keepInt whole", formatMoney(7, -1, QString(), 2, true), "7"},
        {"keepInt fraction", formatMoney(7.25, -1, QString(), 2, true), "7.25"},
        {"one decimal", formatMoney(7.25, -1, QString(), 1), "7.3"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, QString::fromUtf8(c.expected)) << c.name;
}

TEST(MoneyFormatTest, FormatMoneyFollowsTheThousandsSwitch) {
    FakeMoneyDisplaySettings settings;
    settings.thousands = true;
    {
        ScopedSeparators separators(".", ",");
        EXPECT_EQ(date_utils::formatMoney(1234567.891), QStringLiteral("1,234,567.89"));
        EXPECT_EQ(date_utils::formatMoney(1234567.891, -1, QString(), 2, false, false), QStringLiteral("1234567.89"));
    }
    ScopedSeparators separators(",", ".");
    EXPECT_EQ(date_utils::formatMoney(-1234567.891, 1, QStringLiteral("€")), QStringLiteral("-€1.234.567,89"));
}

TEST(MoneyFormatTest, FormatChartValue) {
    ScopedSeparators separators(".", ",");
    FakeMoneyDisplaySettings settings;
    using date_utils::formatChartValue;
    EXPECT_EQ(formatChartValue(2500000), QStringLiteral("2.5M"));
    EXPECT_EQ(formatChartValue(-1500, 1, false), QStringLiteral("-1.5K"));
    EXPECT_EQ(formatChartValue(1500), QStringLiteral("1.5K"));
    EXPECT_EQ(formatChartValue(999.96), QStringLiteral("1000.0"));  // the unrounded value picks the unit
    EXPECT_EQ(formatChartValue(12.345, 2), QStringLiteral("12.35"));  // 12.345 is stored above the half

    settings.thousands = true;
    settings.sign = QStringLiteral("$");
    EXPECT_EQ(formatChartValue(999.96), QStringLiteral("$1,000.0"));
    EXPECT_EQ(formatChartValue(-2500000), QStringLiteral("-$2.5M"));
    EXPECT_EQ(formatChartValue(1500, 1, false), QStringLiteral("1.5K"));
}

TEST(MoneyFormatTest, FormatDouble) {
    const std::pair<double, double> cases[] = {
        {0.12345, 0.12}, {0.125, 0.13}, {-0.125, -0.13}, {99.999, 100.0}, {2.675, 2.68},  // 2.675 * 100 is exactly 267.5
    };
    for (const auto& [x, expected] : cases) EXPECT_EQ(date_utils::formatDouble(x), expected) << x;
}

}  // namespace
