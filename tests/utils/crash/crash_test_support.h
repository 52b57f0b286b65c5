#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/host_test_support.h"
#include "core/functions/crash_upload_sink.h"
#include "core/network/abs_request.h"
#include "core/network/app_center_upload_http.h"
#include "utils/crash/appcenter/app_center_configs.h"
#include "utils/crash/appcenter/appcenter_error_uploader.h"
#include "utils/crash/catcher.h"
#include "support/server_host_test.h"
#include "support/test_server.h"

// A fresh home and store, the API host and the crash-report service on one
// zelto-server for the suite, and the catcher removed afterwards.
class CrashServerTest : public ServerHostTest {
protected:
    using Json = nlohmann::ordered_json;


    void SetUp() override {
        ServerHostTest::SetUp();
        if (HasFatalFailure()) return;
        qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
        AppCenterConfigs configs;
        configs.serviceHost = _server->baseUrl();
        AppCenterConfigs::override(configs);
        AppCenterErrorUploader::resetForTests();
    }
    void TearDown() override {
        // Reports go out without being awaited: their answers come in before
        // the server goes, so no request is left suspended.
        QDeadlineTimer deadline(10000);
        while (AbsRequest::requestsInFlight() > 0 && !deadline.hasExpired()) {
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        Catcher::uninstall();
        CrashUploadSink::install(nullptr);
        AppCenterUploadHttp::resetForTests();
        AppCenterErrorUploader::resetForTests();
        AppCenterConfigs::reset();
        HostConfigTest::TearDown();
    }

    // The recorded requests of the path, oldest first.
    static std::vector<Json> requestsOf(const char* path) {
        std::vector<Json> out;
        for (const Json& request : _server->requests())
            if (request["path"] == path) out.push_back(request);
        return out;
    }

    // Runs the event loop until the server has recorded `count` requests of
    // the path (at most 10 s: the requests are real ones to a process).
    static std::vector<Json> waitForRequests(const char* path, size_t count) {
        QDeadlineTimer deadline(10000);
        std::vector<Json> found = requestsOf(path);
        while (found.size() < count && !deadline.hasExpired()) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
            found = requestsOf(path);
        }
        return found;
    }

};

