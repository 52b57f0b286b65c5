#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QThreadPool>

#include "imageupload/image_codec.h"
#include "support/leak_check.h"

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    // Join the pool's worker threads (image work runs there) before the
    // leak check: it stops every thread, and a thread still winding down
    // makes the check itself crash now and then.
    QThreadPool::globalInstance()->waitForDone();
    image_codec::joinWorkers();
    checkLeaksNow();
    return rc;
}
