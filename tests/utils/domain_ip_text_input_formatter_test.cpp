/*
 * Exercises two input formatters: one that accepts host names and IPv4 addresses, and one that
 * limits the decimals of an amount. Both decide on an edit by comparing the old value with the
 * proposed one and returning the text to show. The precision tests also depend on separators held
 * in static state, which they set first and clear at the end.
 */
#include <gtest/gtest.h>

#include "utils/domain_ip_text_input_formatter.h"
#include "utils/precision_limit_formatter.h"
#include "utils/zt_money_formatter.h"

namespace {

struct HostCase {
    const char* text;
    bool valid;
};

TEST(DomainIPTextInputFormatterTest, RecognisesNamesAndAddressesInRange) {
    const DomainIPTextInputFormatter formatter;
    // The text must match as a whole, so a port or a leading blank fails. Each address part is at
    // most 255, the last label of a name needs more than one letter, and a digit outside ASCII,
    // such as U+0661, does not count.
    const HostCase cases[] = {
        {"proxy.example.com", true},
        {"my-proxy.lan.io", true},
        {"192.168.1.10", true},
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {"256.1.1.1", false},
        {"192.168.1.300", false},
        {"999.999.999.999", false},
        {"localhost", false},
        {"example.c", false},
        {"", false},
        {"proxy.example.com:8080", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"1234.1.1.1", false},
        {"proxy..com", false},
        {" proxy.example.com", false},
        {"\u0661.2.3.4", false},
    };
    for (const HostCase& c : cases) EXPECT_EQ(formatter.checkValue(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(DomainIPTextInputFormatterTest, LiveEditingKeepsOnlyEmptyOrCompleteHosts) {
    const DomainIPTextInputFormatter formatter;
    const TextEditValue old{QStringLiteral("a.com"), 5};
    EXPECT_EQ(formatter.formatEditUpdate(old, {QStringLiteral("a.co"), 4}).text, QStringLiteral("a.co"));
    // With a one-letter ending a.c is no complete host, so the old value comes back whole, cursor
    // included.
    EXPECT_EQ(formatter.formatEditUpdate(old, {QStringLiteral("a.c"), 3}), old);
    EXPECT_EQ(formatter.formatEditUpdate(old, {QString(), 0}), TextEditValue{});
}

TEST(PrecisionLimitFormatterTest, NoDecimalsAllowsOnlyATrailingSeparator) {
    for (const char* separator : {".", ","}) {
        ZTMoneyFormatter::setForTests(QString::fromLatin1(separator), QStringLiteral(" "));
        const QString sep = QString::fromLatin1(separator);
        const PrecisionLimitFormatter whole(0);
        const TextEditValue five{QStringLiteral("5"), 1};
        EXPECT_EQ(whole.formatEditUpdate(five, {"5" + sep, 2}).text, "5" + sep) << separator;
        // The digit after the separator is refused and the text stays at 5 plus the separator,
        // while a leading zero or a lone minus below passes.
        EXPECT_EQ(whole.formatEditUpdate({"5" + sep, 2}, {"5" + sep + "1", 3}).text, "5" + sep) << separator;
        EXPECT_EQ(whole.formatEditUpdate(five, {QStringLiteral("07"), 2}).text, QStringLiteral("07")) << separator;
        EXPECT_EQ(whole.formatEditUpdate(five, {QStringLiteral("-"), 1}).text, QStringLiteral("-")) << separator;
    }
    // The separators outlive the test, so the last pair must not stay in force.
    ZTMoneyFormatter::setForTests(QString(), QString());
}

}  // namespace
