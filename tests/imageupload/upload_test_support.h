#pragma once

// A logged-in session against zelto-server with its storage, a database
// for the user log, recorded toasts, a fresh upload queue and image cache.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <functional>

#include "bean/bill.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "core/functions/toast_sink.h"
#include "core/storage_host_config.h"
#include "imageupload/file_upload_log.h"
#include "imageupload/file_upload_processor.h"
#include "imageupload/file_uploaders.h"
#include "imageupload/network_image_cache.h"
#include "imageupload/object_storage_client.h"
#include "support/recording_toasts.h"
#include "support/server_host_test.h"
#include "utils/clock.h"
#include "utils/login_session.h"

namespace uploadtest {

class UploadSession final : public LoginSession {
public:
    bool isLoggedIn() const override { return true; }
    QString loginUserId() const override { return QStringLiteral("4242"); }
};

// Runs the event loop until the condition holds or 20 s have passed;
// whether it holds.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 20000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// A picture with some detail, so its encodings differ.
inline QImage samplePicture(int width = 64, int height = 48) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, QColor(0x25, 0xB8, 0x7A));
    painter.fillRect(width / 2, height / 2, width / 2, height / 2, QColor(0x65, 0x92, 0xFD));
    painter.end();
    return image;
}

class UploadFixture : public ServerHostTest {
protected:
    void SetUp() override {
        ServerHostTest::SetUp();
        if (HasFatalFailure()) return;
        qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
        qputenv("ZELTO_STORAGE_HOST", _server->baseUrl().toUtf8());
        Bill::setBillImageHost(StorageHostConfig::imageHost());
        LoginSession::install(&_session);
        ToastSink::install(&_toasts);
        ASSERT_NE(DBProvider::db().tryOpen().state, DbOpenStatus::State::Failed);
        resetUploads();
    }

    void TearDown() override {
        resetUploads();
        ObjectStorageClient::setFactoryForTests({});
        DBProvider::db().close();
        ToastSink::install(nullptr);
        LoginSession::install(nullptr);
        Bill::setBillImageHost(QString());
        zelto::clock::setForTests({});
        qunsetenv("ZELTO_STORAGE_HOST");
        ServerHostTest::TearDown();
    }

    static void resetUploads() {
        FileUploadProcessor::resetForTests();
        FileUploadLogManager::resetForTests();
        QiniuFileUploader::dropClients();
        NetworkImageCache::resetForTests();
    }

    // A picture file in the home, in the given format ("png", "webp", ...).
    QString writePicture(const QString& name, const char* format) const {
        const QString path = _home.file(name);
        EXPECT_TRUE(samplePicture().save(path, format)) << format;
        return path;
    }

    // The recorded requests of the path, oldest first.
    QList<nlohmann::ordered_json> requestsTo(const char* path) const {
        QList<nlohmann::ordered_json> out;
        for (const auto& request : _server->requests())
            if (request["path"] == path) out.append(request);
        return out;
    }

    UploadSession _session;
    RecordingToastSink _toasts;
};

}  // namespace uploadtest
