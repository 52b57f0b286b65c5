#include <gtest/gtest.h>

#include <QApplication>
#include <QThreadPool>

#include "imageupload/image_codec.h"
#include "support/leak_check.h"
#include "ui/webview/web_engine_plugin.h"
#include "ui/widget/plain_text_policy.h"

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does: the suites that open the real web engine need it.
    PluginWebEngine::prepareApplication();
    QApplication app(argc, argv);
    // As the program does: labels and tooltips show data as text.
    PlainTextPolicy::install();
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
