// The home banner against zelto-server: the six-hour cache per user, the
// banners that are not shown, and dismissals that last.
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "home/home_activity_provider.h"
#include "core/kv/kv.h"
#include "support/server_host_test.h"
#include "utils/clock.h"
#include "utils/session_test_support.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kBannerNowMs = 1718000000000;  // 2024-06-10
constexpr qint64 kBannerNow = kBannerNowMs / 1000;

class HomeActivityProviderTest : public ServerHostTest {
protected:
    void SetUp() override {
        ServerHostTest::SetUp();
        if (HasFatalFailure()) return;
        qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
        _session.userId = QStringLiteral("u1");
        KV::setLoginUserIdSource([this] { return _session.userId; });
        zelto::clock::setForTests([this] { return _nowMs; });
        HomeActivityProvider::resetForTests();
    }
    void TearDown() override {
        HomeActivityProvider::resetForTests();
        zelto::clock::setForTests({});
        HostConfigTest::TearDown();
    }

    static Json banner(const Json& extra = Json::object()) {
        Json b = {{"id", "b1"}, {"title", "Try budgets"}, {"goto", "ztgoto://zelto/open_budget"},
                  {"start", kBannerNow - 60}, {"end", kBannerNow + 3600}};
        b.update(extra);
        return b;
    }
    static void serve(const Json& data) {
        ASSERT_TRUE(_server->script({{"path", "active/home"}, {"ec", 200}, {"data", data}, {"times", 1}}));
    }
    static int asked() {
        int n = 0;
        for (const Json& r : _server->requests())
            if (r.value("path", std::string()) == "active/home") ++n;
        return n;
    }
    static std::optional<HomeActivity> load() { return QCoro::waitFor(HomeActivityProvider::instance().load()); }

    FakeLoginSession _session;
    qint64 _nowMs = kBannerNowMs;
};

TEST_F(HomeActivityProviderTest, AsksAtMostEverySixHoursPerUser) {
    serve(banner());
    ASSERT_TRUE(load());
    const std::optional<HomeActivity> cached = load();  // from the cache
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->title, QStringLiteral("Try budgets"));
    EXPECT_EQ(asked(), 1);
    EXPECT_TRUE(KV::getSysString(HomeActivityProvider::kCacheKey)->contains(QStringLiteral("\"b1\"")));

    _nowMs += HomeActivityProvider::kRefreshMs;  // exactly six hours: still fresh
    load();
    EXPECT_EQ(asked(), 1);
    _nowMs += 1;
    load();
    EXPECT_EQ(asked(), 2);

    // Another user on the device has a mark of their own, and shares the cache.
    _session.userId = QStringLiteral("u2");
    load();
    EXPECT_EQ(asked(), 3);
}

TEST_F(HomeActivityProviderTest, FailuresLeaveCacheAndMarkForTheNextRun) {
    ASSERT_TRUE(_server->script({{"path", "active/home"}, {"ec", 500}, {"em", "busy"}, {"times", 1}}));
    EXPECT_FALSE(load());
    EXPECT_FALSE(KV::getSysString(HomeActivityProvider::kCacheKey));
    serve(banner());
    EXPECT_TRUE(load());  // asked again at once
    EXPECT_EQ(asked(), 2);

    // An unreadable cache gives no banner.
    KV::saveSysString(HomeActivityProvider::kCacheKey, QStringLiteral("{broken"));
    EXPECT_FALSE(load());
}

TEST_F(HomeActivityProviderTest, NoBannerIsCachedAsNone) {
    EXPECT_FALSE(load());  // the server's plain answer holds no banner
    EXPECT_EQ(KV::getSysString(HomeActivityProvider::kCacheKey), QStringLiteral("null"));
    serve(banner());
    EXPECT_FALSE(load());  // not asked again within six hours
    EXPECT_EQ(asked(), 1);
}

TEST_F(HomeActivityProviderTest, BannersThatAreNotShown) {
    const struct {
        const char* name;
        Json extra;
    } cases[] = {
        {"empty goto", {{"goto", ""}}},
        {"no id", {{"id", nullptr}}},
        {"ended", {{"end", kBannerNow - 1}}},
        {"not started", {{"start", kBannerNow + 1}}},
        {"no window", {{"start", 0}, {"end", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KV::removeUser(HomeActivityProvider::kRefreshKey);
        serve(banner(c.extra));
        EXPECT_FALSE(load());
    }
    // A valid banner out of its window stays cached and is tried again.
    KV::removeUser(HomeActivityProvider::kRefreshKey);
    serve(banner({{"start", kBannerNow + 100}}));
    EXPECT_FALSE(load());
    _nowMs += 100 * 1000;
    EXPECT_TRUE(load());
}

TEST_F(HomeActivityProviderTest, DismissalLastsForTheIdAndForTheProcess) {
    serve(banner());
    const std::optional<HomeActivity> shown = load();
    ASSERT_TRUE(shown);
    int changes = 0;
    QObject::connect(&HomeActivityProvider::instance(), &HomeActivityProvider::changed, [&] { ++changes; });
    HomeActivityProvider::instance().onClose(*shown);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(KV::getSysInt(HomeActivity::getRemoveKey(QStringLiteral("b1"))), kBannerNowMs);

    // No banner of any id is fetched or shown for the rest of the process.
    _nowMs += HomeActivityProvider::kRefreshMs + 1;
    EXPECT_FALSE(load());
    EXPECT_EQ(asked(), 1);

    // In a later process the same id stays hidden while a new id shows.
    HomeActivityProvider::resetForTests();
    serve(banner({{"end", kBannerNow + 86400}}));
    EXPECT_FALSE(load());
    KV::removeUser(HomeActivityProvider::kRefreshKey);
    serve(banner({{"id", "b2"}, {"end", kBannerNow + 86400}}));
    const std::optional<HomeActivity> next = load();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id, QStringLiteral("b2"));
    QObject::disconnect(&HomeActivityProvider::instance(), &HomeActivityProvider::changed, nullptr, nullptr);
}

TEST(HomeActivityLinkTest, OnlyInternalAndWebLinksOpen) {
    EXPECT_TRUE(isAllowedBannerLink(QStringLiteral("ztgoto://zelto/open_budget")));
    EXPECT_TRUE(isAllowedBannerLink(QStringLiteral("HTTPS://zeltoapp.com/a")));
    EXPECT_TRUE(isAllowedBannerLink(QStringLiteral("http://zeltoapp.com/a")));
    for (const char* link : {"open_budget", "file:///etc/passwd", "javascript:alert(1)", "", "mailto:a@b.c"})
        EXPECT_FALSE(isAllowedBannerLink(QString::fromLatin1(link))) << link;
}

}  // namespace
