/*
 * Checks the values that Configs keeps for a run of the program: a device id made on first use and
 * stored for later starts, and a launch time taken once. The tests play a new start with
 * restart(), which forgets what was read but keeps the store, and they set the clock by hand.
 */
#include "core/configs.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUuid>

#include "host_test_support.h"
#include "support/qt_printers.h"
#include "utils/clock.h"

namespace {

class ConfigsTest : public HostConfigTest {
protected:
    void TearDown() override {
        // An empty function removes the fake clock, so that later tests do not inherit its fixed
        // time.
        zelto::clock::setForTests({});
        HostConfigTest::TearDown();
    }
};

TEST_F(ConfigsTest, DeviceIdIsMadeOnceAndSurvivesAReload) {
    EXPECT_EQ(Configs::deviceIdIfRead(), std::nullopt);
    const QString id = Configs::getDeviceID();
    // A random UUID has 4 as its version digit and 8, 9, a or b as its variant digit.
    static const QRegularExpression uuid4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    EXPECT_TRUE(uuid4.match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(Configs::getDeviceID(), id);
    EXPECT_EQ(Configs::deviceIdIfRead(), id);
    EXPECT_EQ(KV::getSysString(QStringLiteral("local_device_id")), id);

    // Nothing counts as read after a restart, yet the next call must return the stored id instead
    // of a new one.
    restart();
    EXPECT_EQ(Configs::deviceIdIfRead(), std::nullopt);
    EXPECT_EQ(Configs::getDeviceID(), id);

    // Deleting the stored id makes a new one on the next start.
    KV::removeSys(QStringLiteral("local_device_id"));
    restart();
    const QString fresh = Configs::getDeviceID();
    EXPECT_NE(fresh, id);
    EXPECT_TRUE(uuid4.match(fresh).hasMatch());
}

TEST_F(ConfigsTest, StoredIdThatIsNoUuidIsReplaced) {
    put("local_device_id", "abc\r\nX-Evil: 1");
    restart();
    const QString id = Configs::getDeviceID();
    EXPECT_FALSE(QUuid::fromString(id).isNull());
    EXPECT_EQ(KV::getSysString(QStringLiteral("local_device_id")), id);

    // A stored UUID is kept as it is.
    put("local_device_id", "0f8fad5b-d9cb-469f-a165-70867728950e");
    restart();
    EXPECT_EQ(Configs::getDeviceID(), QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
}

TEST_F(ConfigsTest, LaunchTimeIsRecordedOnce) {
    EXPECT_FALSE(Configs::launchTime().isValid());
    zelto::clock::setForTests([] { return qint64(1700000000123); });
    Configs::init();
    zelto::clock::setForTests([] { return qint64(1800000000000); });
    // The second call comes with a later clock and must not move the recorded time.
    Configs::init();
    EXPECT_EQ(Configs::launchTime().toMSecsSinceEpoch(), 1700000000123);
}

}  // namespace
