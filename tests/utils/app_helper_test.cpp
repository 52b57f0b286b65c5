/*
 * Checks when the app counts the moment as a network peak period, and that the answer is settled
 * once per run. A fake clock and a fixed time zone replace the machine's own, and the kept answer
 * is reset before and after each test so that none depends on another.
 */
#include "utils/app_helper.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include "support/test_home.h"
#include "utils/clock.h"

namespace {

class AppHelperTest : public ::testing::Test {
protected:
    void SetUp() override { app_helper::resetForTests(); }
    void TearDown() override {
        zelto::clock::setForTests(nullptr);
        app_helper::resetForTests();
    }
    void setNow(int y, int mo, int d, int h, int mi) {
        // A QDateTime without a zone is local time, so the numbers are read in the zone set by
        // _zone: 20:30 in Shanghai becomes 12:30 UTC. The lambda copies ms because it outlives
        // this call.
        const qint64 ms = QDateTime(QDate(y, mo, d), QTime(h, mi)).toMSecsSinceEpoch();
        zelto::clock::setForTests([ms] { return ms; });
    }
    ScopedTimeZone _zone{"Asia/Shanghai"};
};

TEST_F(AppHelperTest, PeakPeriodTable) {
    const struct {
        int month, day, hour, minute;
        bool peak;
    } cases[] = {
        {5, 23, 20, 0, true},   {5, 26, 21, 0, true},   {5, 31, 23, 59, true},  {5, 23, 19, 59, false},
        {5, 24, 20, 0, false},  {10, 24, 20, 30, true}, {10, 31, 22, 0, true},  {10, 25, 20, 0, false},
        {11, 10, 20, 0, true},  {11, 11, 19, 59, false}, {11, 11, 20, 0, true}, {11, 12, 21, 0, false},
        {12, 10, 20, 0, true},  {12, 11, 20, 0, true},  {12, 12, 23, 59, true}, {12, 13, 20, 0, false},
        {12, 12, 0, 0, false},  {1, 1, 20, 0, false},   {6, 23, 20, 0, false},
    };
    // Asks the unkept check directly, since isNetworkPeakPeriod would repeat its first answer for
    // all rows.
    for (const auto& c : cases) {
        setNow(2024, c.month, c.day, c.hour, c.minute);
        EXPECT_EQ(app_helper::_checkNetworkPeakPeriod(), c.peak) << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
    }
}

TEST_F(AppHelperTest, DecidedOnceForTheRun) {
    setNow(2024, 11, 11, 19, 59);
    EXPECT_FALSE(app_helper::isNetworkPeakPeriod());
    setNow(2024, 11, 11, 20, 30);
    EXPECT_FALSE(app_helper::isNetworkPeakPeriod());  // kept, even after 20:00

    app_helper::resetForTests();
    EXPECT_TRUE(app_helper::isNetworkPeakPeriod());
    setNow(2024, 11, 12, 9, 0);
    EXPECT_TRUE(app_helper::isNetworkPeakPeriod());  // kept past midnight
}

TEST_F(AppHelperTest, LocalTimeDecides) {
    // 20:00 on 11 November in Shanghai is 12:00 UTC.
    const qint64 ms = QDateTime(QDate(2024, 11, 11), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    zelto::clock::setForTests([ms] { return ms; });
    EXPECT_TRUE(app_helper::_checkNetworkPeakPeriod());
    ScopedTimeZone utc("UTC");
    // The instant has not moved, but it now reads as 12:00 local time, before the evening start.
    EXPECT_FALSE(app_helper::_checkNetworkPeakPeriod());
}

}  // namespace
