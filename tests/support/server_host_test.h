#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/host_test_support.h"
#include "support/test_server.h"

// HostConfigTest with one zelto-server for the whole suite, cleared before
// every test. Suites run one at a time, so they can share the one slot.
class ServerHostTest : public HostConfigTest {
protected:
    static void SetUpTestSuite() { _server = std::make_unique<TestServer>(); }
    static void TearDownTestSuite() { _server.reset(); }

    void SetUp() override {
        HostConfigTest::SetUp();
        ASSERT_TRUE(_server->isRunning()) << _server->error().toStdString();
        ASSERT_TRUE(_server->reset());
    }

    static inline std::unique_ptr<TestServer> _server;
};
