/*
 * Checks the arithmetic between the total a user types, the fee or coupon, and the money stored
 * and moved, and then the texts shown for a task's status and next run. A positive fee is a charge
 * and a negative one a coupon. The functions under test are called directly, with no server; the
 * second test fixes the zone and the clock because the next run depends on today.
 */
#include "cycle/repeattask/repeat_task_amounts.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/clock.h"

namespace {

using namespace repeat_task_amounts;

TEST(RepeatTaskAmountsTest, AccountsAndStoredMoney) {
    const struct {
        int type;
        double total, fee;
        double first, second, net;
    } cases[] = {
        {2, 1001, 1, 1001, 1000, 1000},  // transfer with a fee
        {3, 1000, -4, 996, 1000, 996},   // repayment with a coupon
        {0, 100, -1, 99, 100, 99},       // spending with a coupon
        {0, 100, 0, 100, 100, 100},
        {1, 50, 0, 50, 50, 50},
        {2, 500, 0, 500, 500, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The pair holds what the first and the second account move. For the transfer 1001 leaves
        // and 1000 arrives; for the repayment 996 leaves and 1000 is credited.
        EXPECT_EQ(getMoneyForAsset(c.type, c.total, c.fee), (Pair<double, double>(c.first, c.second)));
        EXPECT_DOUBLE_EQ(netMoney(c.type, c.total, c.fee), c.net);
        RepeatTaskData data;
        data.money = c.net;
        data.fee = c.fee;
        // The size of the fee is added back whatever its sign: 1000 + 1 = 1001 for the transfer,
        // 996 + 4 = 1000 for the coupon.
        EXPECT_DOUBLE_EQ(totalOf(data), c.total);  // reopening shows the typed total again
    }
}

TEST(RepeatTaskAmountsTest, BadgesAndNextRunTexts) {
    ScopedTimeZone zone("Europe/Berlin");
    const qint64 ms = QDateTime(QDate(2024, 5, 15), QTime(10, 0)).toMSecsSinceEpoch();
    zelto::clock::setForTests([ms] { return ms; });
    RepeatTask task;
    task.data = RepeatTaskData();
    task.data->repeat.type = "week";
    // 15 May 2024 is a Wednesday, day 3 of this rule. Today is not offered as the next run, so the
    // text names Friday the 17th.
    task.data->repeat.value = {"1", "3", "5"};
    task.data->start = "2024-05-01";
    // A paused task has no text at all, while an ended or failed one says so. A missing status is
    // coloured like an error but has dashes for its text.
    const struct {
        std::optional<int> status;
        const char* badge;
        QColor color;
        std::optional<QString> next;
    } cases[] = {
        {1, "In Progress", QColor(0x25, 0xB8, 0x7A), QStringLiteral("Will execute again on 2024-05-17(Fri)")},
        {0, "Suspended", QColor(0xFF, 0x91, 0x38), std::nullopt},
        {-1, "Completed", QColor(0x9E, 0x9E, 0x9E), QStringLiteral("Do Not Run Anymore")},
        {-3, "Error", QColor(0xEB, 0x59, 0x5E), QStringLiteral("Do Not Run Anymore")},
        {std::nullopt, "--", QColor(0xEB, 0x59, 0x5E), QStringLiteral("Do Not Run Anymore")},
    };
    for (const auto& c : cases) {
        task.status = c.status;
        EXPECT_EQ(statusBadge(c.status).text, c.badge);
        EXPECT_EQ(statusBadge(c.status).color, c.color);
        EXPECT_EQ(nextRunText(task), c.next);
    }
    // Back to running, since the rule type only matters while a next run is looked for.
    task.status = 1;
    task.data->repeat.type = "hour";
    EXPECT_EQ(nextRunText(task), std::optional<QString>("Not Supported"));
    // The clock is global to the process, so leaving it fixed would carry over into later tests.
    zelto::clock::setForTests(nullptr);
}

}  // namespace
