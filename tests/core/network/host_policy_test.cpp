#include "core/network/host_policy.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

struct PolicyCase {
    const char* url;
    bool server;
    bool resource;
};

TEST(HostPolicyTest, HttpsEverywhereButLoopback) {
    const PolicyCase cases[] = {
        {"https://api.example.com/", true, true},
        {"HTTPS://API.EXAMPLE.COM/v2/", true, true},
        {"https://api.example.com:8443/", true, true},
        {"http://api.example.com/", false, true},
        {"http://127.0.0.1:8080/", true, true},
        {"http://127.9.8.7/", true, true},
        {"http://[::1]:8080/", true, true},
        {"http://localhost:3000/", true, true},
        {"http://LocalHost/", true, true},
        {"http://localhost.example.com/", false, true},
        {"http://127.0.0.1.example.com/", false, true},
        {"http://128.0.0.1/", false, true},
        {"http://[::2]/", false, true},
        {"https://user:pw@api.example.com/", false, false},
        {"https://api.example.com/?x=1", false, false},
        {"https://api.example.com/#top", false, false},
        {"ftp://api.example.com/", false, false},
        {"file:///etc/", false, false},
        {"javascript:alert(1)", false, false},
        {"api.example.com", false, false},
        {"https:///", false, false},
        {"", false, false},
    };
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(HostPolicy::isAllowedServerHost(QString::fromLatin1(c.url)), c.server);
        EXPECT_EQ(HostPolicy::isAllowedResourceHost(QString::fromLatin1(c.url)), c.resource);
    }
}

TEST(HostPolicyTest, LoggedFormHasNoCredentials) {
    EXPECT_EQ(HostPolicy::forLog(QStringLiteral("http://bob:hunter2@api.example.com/x")),
              QStringLiteral("http://api.example.com/x"));
    // Unreadable: by its length only, whatever it holds.
    EXPECT_EQ(HostPolicy::forLog(QStringLiteral("http://bob:hunter2@[bad")),
              QStringLiteral("(an unreadable address of 23 characters)"));
}

}  // namespace
