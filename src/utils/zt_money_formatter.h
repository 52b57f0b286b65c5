#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <memory>
#include <optional>

#include "utils/text_input_formatter.h"

// Turns amounts into the texts the user sees and reads typed amounts back,
// with the decimal and group separators of the locale, read once at start-up.
class ZTMoneyFormatter {
public:
    // Reads the separators of the locale (the default locale unless one is
    // given). Does nothing once both are set: they stay fixed for the run.
    static void initFromNative(const QLocale& locale = QLocale());
    static bool isInitialized();
    // The separators; "." and "," until initFromNative has run.
    static QString decimalSeparator();
    static QString groupSeparator();

    // The text of an amount: |value| with `decimals` fraction digits (0 when
    // keepInt is set and the value is whole), the integer digits grouped by
    // three with the group separator when withGroup is set, "-" in front of
    // negative values (negative zero included).
    static QString format(double value, bool keepInt, bool withGroup, int decimals = 2);
    // A share as the person reads it: the percentage with `decimals`
    // fraction digits and the locale's decimal separator, then "%"
    // ("16,67%" in de_DE).
    static QString formatPercent(double percent, int decimals = 2);
    // A rate or factor: at most `maxDecimals` fraction digits, trailing
    // zeros dropped (at least `minDecimals` kept), with the locale's decimal
    // separator and no grouping ("0,910256", "1,0").
    static QString formatRate(double value, int maxDecimals = 6, int minDecimals = 0);

    // The text an amount field is given for an amount, so that what the
    // field shows is what string2Double reads back: the locale's decimal
    // separator, never a group separator, `decimals` fraction digits (none
    // for a whole amount with keepInt; trailing zeros dropped with
    // trimZeros, so 10.5 gives "10,5" where the separator is a comma).
    static QString inputText(double value, bool keepInt = false, int decimals = 2, bool trimZeros = false);
    // The shortest plain decimal text of the number (Decimal::plainText,
    // "100.0", "12.5") with the locale's decimal separator, for the fields
    // that show an amount in that form; string2Double reads it back.
    static QString plainText(double value);

    // 0 for a missing or empty text; otherwise the amount read by
    // _parseCompat, or defValue when the text is not a finite number ("nan",
    // "inf" and "1e400" included).
    static double string2Double(const std::optional<QString>& text, double defValue = 0);
    // Reads a number typed with the locale's separators: as readTyped does
    // (group marks only where they group thousands), else, for a text
    // without group marks, as a plain number ("+4", "1e3") with any decimal
    // mark. A text whose group marks are misplaced ("12.50" where the point
    // groups thousands) is no amount. Unreadable text gives the default.
    static double _parseCompat(const QString& text, double defValue);

    // The one reader of amounts as a person types them. A typed character
    // stands for the locale's decimal separator when it is that separator,
    // or the point or comma that is not the locale's group separator, or the
    // ideographic or full-width full stop (whatever key produced it). It
    // stands for the group separator when it is that separator, any blank
    // where the separator is a blank (fr_FR), either apostrophe where it is
    // an apostrophe (de_CH).
    static bool isDecimalMark(QChar c);
    static bool isGroupMark(QChar c);
    // The typed text with every decimal and group mark written as the
    // locale's own separators; other characters are kept.
    static QString normalizeTyped(const QString& text);

    // How far a typed amount can be read as meant. Complete: it reads as one
    // amount. Incomplete: it does not yet, but typing on can make it one (a
    // lone "-", "1.23" in de_DE where the point groups thousands). Refused:
    // nothing typed after it can (a second decimal mark, a fourth digit in a
    // group, too many decimals, letters).
    enum class TypedState { Complete, Incomplete, Refused };
    // The state of a typed amount: an optional leading "-", digits, group
    // marks between whole digits only (the first group of 1 to 3 digits
    // not beginning with 0, every later one of exactly 3), then at most one
    // decimal mark with at most `decimals` digits (any number when
    // negative). No leading "00", no leading decimal mark. maxWholeDigits
    // (when not negative) bounds the whole digits.
    static TypedState checkTyped(const QString& text, int decimals = -1, int maxWholeDigits = -1);
    // A typed amount read as meant, or none when it cannot be (blanks at both
    // ends are ignored; an empty text is none).
    static std::optional<double> readTyped(const QString& text);
    // The amount a search keyword stands for: the keyword read as typed, or,
    // when that fails, with its one point or comma taken as the decimal mark
    // ("45.30" in de_DE); none when it is no amount.
    static std::optional<double> readKeywordAmount(const QString& keyword);
    // The amount an amount field holds when the person confirms it: 0 for
    // an empty field (or a lone "-"), the amount read by _parseCompat, or
    // none, after a toast that tells why, when its text is no amount
    // ("12.50" where the point groups thousands): such a text is never
    // stored as another amount.
    static std::optional<double> readAmountField(const QString& text);
    // The message that tells why a typed amount cannot be read.
    static QString typedAmountProblem(const QString& text);

    // The formatters of an amount field: at most `decimal` fraction digits,
    // then at most `length` characters (a longer paste is refused, not cut).
    static QList<std::shared_ptr<TextInputFormatter>> getInputFormatterForMoney(int decimal = 2, int length = 12);
    // What every amount field of a page takes: a typed point becomes the
    // locale's decimal separator where that is another character (as the
    // keypad's point key types it), a minus sign only withSign, then the two
    // formatters above.
    static QList<std::shared_ptr<TextInputFormatter>> getAmountFieldFormatters(bool withSign, int decimal = 2,
                                                                               int length = 12);
    // The placeholder of an empty amount field: "0", the decimal separator, "00".
    static QString getEmptyMoneyHint();

    // The locale code whose number symbols the locale data holds: language
    // and country ("de_CH"), else the language alone, else none.
    static std::optional<QString> getLocalCode(const QLocale& platformLocale = QLocale::system());
    // One diagnostic line with the separators and the locale codes.
    static QString debugInfo(const QLocale& platformLocale = QLocale::system());

    // Sets the separators directly; an empty decimal separator forgets them.
    static void setForTests(const QString& decimalSeparator, const QString& groupSeparator);
};
