#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/host_test_support.h"
#include "support/test_server.h"

// HostConfigTest with one zelto-server for the whole suite, cleared before
// every test. Suites run one at a time, so they can share the one slot. Its
// pulls bring 100 changes a page, so a few hundred bills make several pages
// and 20,000 reach the client's request cap.
class ServerHostTest : public HostConfigTest {
protected:
    static constexpr int kSyncPageSize = 100;
    static void SetUpTestSuite() {
        _server = std::make_unique<TestServer>(QStringList{QStringLiteral("--sync-page-size"), QString::number(kSyncPageSize)});
    }
    static void TearDownTestSuite() { _server.reset(); }

    void SetUp() override {
        HostConfigTest::SetUp();
        ASSERT_TRUE(_server->isRunning()) << _server->error().toStdString();
        ASSERT_TRUE(_server->reset());
    }

    static inline std::unique_ptr<TestServer> _server;
};
