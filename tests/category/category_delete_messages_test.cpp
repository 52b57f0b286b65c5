// The texts and the delete rule of the delete check page.
#include "category/category_delete_messages.h"

#include <gtest/gtest.h>

#include "generated/l10n/s.h"
#include "support/qt_printers.h"

namespace {

class CategoryDeleteMessagesTest : public ::testing::Test {
protected:
    // The expected texts are English, so that catalog has to be loaded before a message is built.
    void SetUp() override { S::load(AppLocale(QStringLiteral("en"))); }

    // The defaults describe the page before a choice: no replacement, the same book and no waiting
    // bills. A test names only what differs.
    static CategoryDeleteMessages::Inputs inputs(int count, int other, std::optional<QString> replacement = std::nullopt,
                                                 bool otherBook = false, int pending = 0) {
        CategoryDeleteMessages::Inputs in;
        in.result.count = count;
        in.result.other = other;
        in.result.pending = pending;
        in.categoryName = QStringLiteral("Food");
        in.replacementName = std::move(replacement);
        in.replacementInOtherBook = otherBook;
        return in;
    }
};

TEST_F(CategoryDeleteMessagesTest, CountMessages) {
    struct Case {
        int count, other, pending;
        const char* text;
    };
    // Own bills are count plus pending, so 1 and 2 give 3. Own and others' bills together use the
    // text with two numbers: count 0, pending 1 and other 1 read as 1 of yours and 1 of others'.
    // With nothing on either side, the plain text shows 0.
    const Case cases[] = {
        // The catalog's own blanks stand beside the added ones.
        {3, 2, 0, "There are already  3  of your bills, 2  of others' bills"},
        {0, 2, 0, "There are already  2  of others' bills"},
        {3, 0, 0, "There are already  3  bills under this category, "},
        {0, 0, 0, "There are already  0  bills under this category, "},
        // Bills that wait for the push are the user's own.
        {1, 0, 2, "There are already  3  bills under this category, "},
        {0, 1, 1, "There are already  1  of your bills, 1  of others' bills"},
    };
    for (const Case& c : cases) {
        // countMessage needs only the check's result, not the category names, so no Inputs are
        // built here.
        DeleteCategoryCheckResult result;
        result.count = c.count;
        result.other = c.other;
        result.pending = c.pending;
        EXPECT_EQ(CategoryDeleteMessages::countMessage(result), QString::fromUtf8(c.text)) << c.count << "/" << c.other;
    }
}

TEST_F(CategoryDeleteMessagesTest, OptionMessagesAndWhetherTheButtonWorks) {
    struct Case {
        const char* name;
        CategoryDeleteMessages::Inputs in;
        const char* option;
        bool canDelete;
    };
    const QString tea = QStringLiteral("Tea");
    // Without a replacement the button is off. Another book matters only when others have bills
    // here, since those cannot follow: with own bills as well the delete is allowed and theirs
    // stay, without own bills it is blocked. One waiting bill counts as an own bill, so count 0,
    // other 2, pending 1 is allowed.
    const Case cases[] = {
        {"nothing chosen", inputs(3, 0), "If you want to delete the  Food  category, please choose a new category for these bills.", false},
        {"chosen", inputs(3, 0, tea), "All bills in  Food  will be moved to  Tea ", true},
        {"both, another book", inputs(3, 2, tea, true),
         "If you want to delete the  Food  category, you can only move your bills to a new category, while others' bills "
         "will remain unchanged.",
         true},
        {"only others', another book", inputs(0, 2, tea, true),
         "Unless others move the bills under this category, you cannot delete this category.", false},
        {"only others', same book", inputs(0, 2, tea, false), "All bills in  Food  will be moved to  Tea ", true},
        {"own only, another book", inputs(3, 0, tea, true), "All bills in  Food  will be moved to  Tea ", true},
        {"waiting bills, another book", inputs(0, 2, tea, true, 1),
         "If you want to delete the  Food  category, you can only move your bills to a new category, while others' bills "
         "will remain unchanged.",
         true},
    };
    for (const Case& c : cases) {
        // Text and button are read from the same inputs, so a change to one rule that forgets the
        // other shows up here.
        EXPECT_EQ(CategoryDeleteMessages::optionMessage(c.in), QString::fromUtf8(c.option)) << c.name;
        EXPECT_EQ(CategoryDeleteMessages::canDelete(c.in), c.canDelete) << c.name;
    }
    // The third line only for another book.
    EXPECT_EQ(CategoryDeleteMessages::lines(inputs(3, 0, tea, true)).count(QLatin1Char('\n')), 2);
    // Line breaks are counted, not lines: one break is two lines, and the note about the new
    // ledger adds the second break.
    EXPECT_EQ(CategoryDeleteMessages::lines(inputs(3, 0, tea, false)).count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(CategoryDeleteMessages::lines(inputs(3, 0, tea, true)).endsWith(QStringLiteral("- The bills will be moved to a new ledger")));
}

}  // namespace
