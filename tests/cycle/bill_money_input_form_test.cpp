/*
 * Checks a form that picks its amount fields by a numeric type, fills them from a pair of doubles
 * and turns the typed texts back into such a pair. The first number is the total; the second
 * carries the coupon as a negative value or the fee as a positive one. startTexts reads the pair
 * and confirm produces it, or refuses with a message and the field to focus. The checks build
 * their own forms, so no state passes between them.
 */
#include "cycle/bill_money_input_form.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

using BillMoneyField = BillMoneyInputForm::Field;

TEST(BillMoneyInputFormTest, FieldsByType) {
    EXPECT_FALSE(BillMoneyInputForm(1).showsCoupon());
    EXPECT_FALSE(BillMoneyInputForm(1).showsFee());
    for (int type : {0, 5}) {
        EXPECT_TRUE(BillMoneyInputForm(type).showsCoupon());
        EXPECT_FALSE(BillMoneyInputForm(type).showsFee());
    }
    for (int type : {2, 3}) {
        EXPECT_TRUE(BillMoneyInputForm(type).showsCoupon());
        EXPECT_TRUE(BillMoneyInputForm(type).showsFee());
    }
    // With coupons off no type offers one; the fee stays.
    for (int type : {0, 1, 2, 3, 5}) {
        EXPECT_FALSE(BillMoneyInputForm(type, false).showsCoupon()) << type;
        EXPECT_EQ(BillMoneyInputForm(type, false).showsFee(), type == 2 || type == 3) << type;
    }
    // Without the coupon field a typed total confirms with no coupon.
    BillMoneyInputForm::Refusal refusal;
    // The texts go in as total, coupon, fee. The coupon 5 is passed although the field is hidden,
    // so a result of -5 here would mean a hidden text was read.
    const auto confirmed = BillMoneyInputForm(0, false).confirm({QStringLiteral("20"), QStringLiteral("5"), QString()}, &refusal);
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->second, 0);
}

TEST(BillMoneyInputFormTest, StartTexts) {
    const auto spend = BillMoneyInputForm(0).startTexts({100, -1});
    EXPECT_EQ(spend.total, "100");
    // The sign only chooses the field: -1 becomes the coupon text "1", and the fee text stays
    // empty.
    EXPECT_EQ(spend.coupon, "1");
    EXPECT_EQ(spend.fee, "");
    const auto transfer = BillMoneyInputForm(2).startTexts({1001, 1});
    EXPECT_EQ(transfer.total, "1001");
    EXPECT_EQ(transfer.fee, "1");
    EXPECT_EQ(transfer.coupon, "");
    // Whole totals show no decimals, a fraction shows two, and 0 gives an empty field.
    EXPECT_EQ(BillMoneyInputForm(1).startTexts({12.5, 0}).total, "12.50");
    EXPECT_EQ(BillMoneyInputForm(0).startTexts({0, 0}).total, "");
}

TEST(BillMoneyInputFormTest, Confirm) {
    const struct {
        int type;
        const char* total;
        const char* coupon;
        const char* fee;
        // A row with nullopt expects a refusal. Only then are the message and focus columns
        // compared.
        std::optional<Pair<double, double>> expected;
        const char* refusal;
        BillMoneyField focus;
    } cases[] = {
        {1, "50", "", "", Pair<double, double>(50, 0), "", BillMoneyField::Total},
        {1, "50", "9", "9", Pair<double, double>(50, 0), "", BillMoneyField::Total},  // hidden fields count for nothing
        {0, "100", "1", "", Pair<double, double>(100, -1), "", BillMoneyField::Total},
        {2, "1001", "", "1", Pair<double, double>(1001, 1), "", BillMoneyField::Total},
        {2, "1001", "", "1001", Pair<double, double>(1001, 1001), "", BillMoneyField::Total},
        {3, "1000", "4", "", Pair<double, double>(1000, -4), "", BillMoneyField::Total},
        {2, "1001", "", "-3", Pair<double, double>(1001, 0), "", BillMoneyField::Total},
        {2, "1001", "", "1002", std::nullopt, "Handling fee cannot exceed the total transfer-out amount", BillMoneyField::Fee},
        {0, "100", "101", "", std::nullopt, "Coupon amount cannot be greater than total amount", BillMoneyField::Coupon},
        {0, "", "", "", std::nullopt, "Please enter an amount", BillMoneyField::Total},
        {0, "0", "", "", std::nullopt, "Please enter an amount", BillMoneyField::Total},
        {0, "-5", "", "", std::nullopt, "Please enter an amount", BillMoneyField::Total},
        {0, "abc", "", "", std::nullopt, "Please enter an amount", BillMoneyField::Total},
    };
    // The fee limit is inclusive: 1001 of 1001 passes and 1002 is refused. A fee of -3 is taken as
    // 0, not refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.total) + "/" + c.coupon + "/" + c.fee);
        BillMoneyInputForm::Refusal refusal;
        const auto result = BillMoneyInputForm(c.type).confirm({c.total, c.coupon, c.fee}, &refusal);
        EXPECT_EQ(result, c.expected);
        if (!c.expected) {
            EXPECT_EQ(refusal.message, c.refusal);
            EXPECT_EQ(refusal.focus, c.focus);
        }
    }
}

}  // namespace
