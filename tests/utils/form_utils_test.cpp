/*
 * Runs the form field check over a table of inputs: the text is trimmed first, then tested for
 * being empty and for being too long, and the result is the message to show or nothing.
 */
#include "utils/form_utils.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

TEST(FormUtilsTest, ValidateInput) {
    const QString empty = QStringLiteral("Please enter a name");
    const QString tooLong = QStringLiteral("Amount cannot exceed 12 digits");
    const struct {
        const char* name;
        std::optional<QString> value;
        // Without this message the field is optional, and a blank or missing value passes.
        std::optional<QString> emptyMessage;
        // The limit counts UTF-16 units after trimming: two emoji take four units and exceed 3,
        // while exactly 12 digits pass a limit of 12.
        int max;
        std::optional<QString> expected;
    } cases[] = {
        {"blank optional field", QStringLiteral("   "), std::nullopt, 12, std::nullopt},
        {"missing optional field", std::nullopt, std::nullopt, 12, std::nullopt},
        {"empty required field", QString(), empty, 12, empty},
        {"missing required field", std::nullopt, empty, 12, empty},
        {"blank required field", QStringLiteral("  "), empty, 12, empty},
        {"13 digits over 12", QStringLiteral("1234567890123"), empty, 12, tooLong},
        {"12 digits", QStringLiteral("123456789012"), empty, 12, std::nullopt},
        {"blanks around do not count", QStringLiteral("  123456789012  "), std::nullopt, 12, std::nullopt},
        {"emoji counts two units", QStringLiteral("\U0001F600\U0001F600"), std::nullopt, 3, tooLong},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(form_utils::validateInput(c.value, c.emptyMessage, tooLong, c.max), c.expected) << c.name;
    }
}

}  // namespace
