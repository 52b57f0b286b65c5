// The summary card's figures: the cells shown for a list, their order and
// amounts, and the counts in their titles.
#include <gtest/gtest.h>

#include "bean/billlist/range_bill_lists.h"
#include "core/kv/kv.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "search/bill_list_stat_summary.h"
#include "support/bill_fixtures.h"
#include "support/qt_printers.h"
#include "support/test_home.h"

namespace {

using bill_list_summary::Cell;

// Runs bills through a RangeBillListMonth into bill_list_summary::cells and checks the result as
// text. The fixture prepares KV and the English strings, cellsOf builds the list and asks for its
// cells, and cellTexts flattens them to "label=value". Whole lists are compared, so a missing,
// extra or reordered cell fails a case just as a wrong amount does.
QStringList cellTexts(const QList<Cell>& cells) {
    QStringList out;
    for (const Cell& c : cells) out.append(c.label + QLatin1Char('=') + c.value);
    return out;
}

class BillListStatSummaryTest : public ::testing::Test {
protected:
    // The expected labels are English literals, so the locale must be loaded before any cells are
    // built.
    void SetUp() override {
        KV::resetForTests();
        KV::init();
        S::load(AppLocale(QStringLiteral("en")));
    }
    void TearDown() override { KV::resetForTests(); }

    QStringList cellsOf(const QList<Bill>& bills, bool showCounts) {
        RangeBillListMonth list(std::nullopt);
        list.refresh(bills);
        return cellTexts(bill_list_summary::cells(list, showCounts));
    }

    // Being a member, it is constructed before SetUp and destroyed after TearDown, so it outlives
    // both KV::init and the last KV reset.
    TestHome _home;
};

// In the transfers row the 1.50 fee counts as expense although there is no expense bill, so
// Expense carries no count and the balance is 100.00 - 1.50 = 98.50. The moved amounts, 30 + 20,
// get their own cell with count 2 and leave the balance alone. In the images row 3 + 2 pictures
// give Images=5.
TEST_F(BillListStatSummaryTest, CellsAndCounts) {
    Bill pictured = fixtures::bill(4, Bill::kTypeSpend, 1);
    pictured.images = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    Bill pictured2 = fixtures::bill(5, Bill::kTypeSpend, 1);
    pictured2.images = QStringList{QStringLiteral("d"), QStringLiteral("e")};
    struct Case {
        const char* name;
        QList<Bill> bills;
        bool showCounts;
        QStringList cells;
    } cases[] = {
        {"one expense",
         {fixtures::bill(1, Bill::kTypeSpend, 10)},
         false,
         {QStringLiteral("Expense=10.00"), QStringLiteral("Income=0.00"), QStringLiteral("Balance=-10.00")}},
        {"three expenses with counts",
         {fixtures::bill(1, Bill::kTypeSpend, 10), fixtures::bill(2, Bill::kTypeSpend, 5),
          fixtures::bill(3, Bill::kTypeSpend, 1)},
         true,
         {QStringLiteral("Expense(3)=16.00"), QStringLiteral("Income=0.00"), QStringLiteral("Balance=-16.00")}},
        {"three expenses without counts",
         {fixtures::bill(1, Bill::kTypeSpend, 10), fixtures::bill(2, Bill::kTypeSpend, 5),
          fixtures::bill(3, Bill::kTypeSpend, 1)},
         false,
         {QStringLiteral("Expense=16.00"), QStringLiteral("Income=0.00"), QStringLiteral("Balance=-16.00")}},
        {"images",
         {pictured, pictured2},
         false,
         {QStringLiteral("Expense=2.00"), QStringLiteral("Income=0.00"), QStringLiteral("Balance=-2.00"),
          QStringLiteral("Images=5")}},
        {"transfers and repayments with counts",
         {fixtures::bill(1, Bill::kTypeIncome, 100), fixtures::transfer(2, 30, 1, 2, 1.5),
          fixtures::transfer(3, 20, 1, 3, 0, Bill::kTypeCreditRepay)},
         true,
         {QStringLiteral("Expense=1.50"), QStringLiteral("Income(1)=100.00"), QStringLiteral("Balance=98.50"),
          QStringLiteral("Transfer/Repayment(2)=50.00"), QStringLiteral("Fee=1.50")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cellsOf(c.bills, c.showCounts), c.cells);
    }
}

// A count of 0 and a missing count both leave the title bare, which is why Income shows no "(0)"
// above. The trailing space in countText is part of the expected text.
TEST_F(BillListStatSummaryTest, HeaderAndTitleTexts) {
    EXPECT_EQ(bill_list_summary::countText(1), QStringLiteral("1 txns "));
    EXPECT_EQ(bill_list_summary::countTitle(QStringLiteral("Refund"), 2, true), QStringLiteral("Refund(2)"));
    EXPECT_EQ(bill_list_summary::countTitle(QStringLiteral("Refund"), 0, true), QStringLiteral("Refund"));
    EXPECT_EQ(bill_list_summary::countTitle(QStringLiteral("Refund"), std::nullopt, true), QStringLiteral("Refund"));
    EXPECT_EQ(bill_list_summary::countTitle(QStringLiteral("Refund"), 2, false), QStringLiteral("Refund"));
}

}  // namespace
