#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include "core/configs.h"
#include "core/host_settings.h"
#include "core/image_host_config.h"
#include "core/kv/kv.h"
#include "core/network/proxy/proxy_http_overrides.h"
#include "core/network/shared_http_client.h"
#include "core/server_host_config.h"
#include "support/test_home.h"
#include "utils/logger.h"

// A fresh preference store in a temporary home, no ZELTO_API_HOST, and every
// host, location, proxy and device value forgotten.
class HostConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        _hadEnvHost = qEnvironmentVariableIsSet("ZELTO_API_HOST");
        _envHost = qgetenv("ZELTO_API_HOST");
        qunsetenv("ZELTO_API_HOST");
        forgetAll();
        KV::init();
    }

    void TearDown() override {
        forgetAll();
        logger::captureForTests(false);
        if (_hadEnvHost) qputenv("ZELTO_API_HOST", _envHost);
        else qunsetenv("ZELTO_API_HOST");
    }

    // Starts over as a new process would: memory forgotten, the store read
    // from its file again.
    void restart() {
        forgetAll();
        KV::init();
    }

    // Starts over with an empty store.
    void freshStart() {
        forgetAll();
        QFile::remove(KV::storePath());
        KV::init();
    }

    static void forgetAll() {
        SharedHttpClient::resetForTests();
        processDeferredDeletes();
        ServerHostConfig::resetForTests();
        ImageHostConfig::resetForTests();
        ProxyHttpOverrides::resetForTests();
        Configs::resetForTests();
        HostSettings::reset();
        KV::resetForTests();
    }

    static void processDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static void put(const char* key, const char* value) {
        KV::saveSysString(QString::fromLatin1(key), QString::fromLatin1(value));
    }

    static bool loggedRefusal() {
        for (const QString& line : logger::capturedLines())
            if (line.contains(QLatin1String("refused"))) return true;
        return false;
    }

    TestHome _home;

private:
    bool _hadEnvHost = false;
    QByteArray _envHost;
};
