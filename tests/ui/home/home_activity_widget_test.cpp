// The home banner's controls: the common and the rating banner, following
// and closing them, and the host that takes no space without a banner.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "home/home_activity_provider.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/network/abs_request.h"
#include "core/platform/url_launcher.h"
#include "core/server_host_config.h"
#include "support/test_home.h"
#include "ui/base/shell_fixture.h"
#include "ui/home/home_activity_widget.h"
#include "utils/clock.h"
#include "utils/session_test_support.h"

namespace {

using Json = nlohmann::ordered_json;

// Puts the home banner's host into a real shell window while the test controls the cached banner,
// clock, login and link opener. A test stores a banner with cache(), then pushHost() builds the
// page and refreshes the host, which shows a common or a rating banner from the stored entry. The
// outcome is read from launcher.launched for opened links, sentPaths for requests, and the host's
// own banner and visibility. The cache has to be written before pushHost(), because that already
// calls refresh().
constexpr qint64 kHostNowMs = 1718000000000;

class HomeActivityWidgetTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        KV::resetForTests();
        KV::init();
        session.userId = QStringLiteral("u1");
        KV::setLoginUserIdSource([this] { return session.userId; });
        zelto::clock::setForTests([] { return kHostNowMs; });
        HomeActivityProvider::resetForTests();
        UrlLauncher::install(&launcher);
        // Nothing listens there: a request fails at once, and is seen here.
        qputenv("ZELTO_API_HOST", "http://127.0.0.1:9/");
        // Reset after the variable is set, so that the address is taken from it and not from an
        // earlier test.
        ServerHostConfig::resetForTests();
        AbsRequest::setSendObserver([this](const AbsRequest& request, std::optional<int>) {
            sentPaths.append(request.getPath());
        });
    }
    // The send observer and the launcher refer to members of this fixture, so both are detached
    // before those members are destroyed.
    void TearDown() override {
        AbsRequest::setSendObserver({});
        qunsetenv("ZELTO_API_HOST");
        ServerHostConfig::resetForTests();
        UrlLauncher::install(nullptr);
        HomeActivityProvider::resetForTests();
        zelto::clock::setForTests({});
        ShellFixture::TearDown();
        KV::resetForTests();
    }

    // A banner already fetched and cached, fresh for six hours.
    static void cache(const Json& extra) {
        // The clock runs in milliseconds but start and end are in seconds: 1718000000000 / 1000
        // gives a window from 1717999940 to 1718000060, with now in its middle.
        Json b = {{"id", "b1"}, {"title", "Budgets are here"}, {"goto", "https://zeltoapp.com/budgets"},
                  {"start", kHostNowMs / 1000 - 60}, {"end", kHostNowMs / 1000 + 60}};
        // Replaces keys of the same name and adds new ones, so a test passes only what differs: a
        // new goto keeps the id b1.
        b.update(extra);
        KV::saveSysString(HomeActivityProvider::kCacheKey, QString::fromStdString(b.dump()));
        // Records the fetch as just done, so refresh() works from the cache. The checks that
        // sentPaths is empty depend on this.
        functions::recordExpire(HomeActivityProvider::kRefreshKey);
    }

    // The stretch below the host takes the spare height, so the host gets only what it asks for.
    // The page owns the host, so the returned pointer is valid only while the page lives.
    HomeActivityWidgetInMain* pushHost(int width = 420) {
        auto* page = new QWidget;
        page->setFixedWidth(width);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(12, 0, 12, 0);
        auto* host = new HomeActivityWidgetInMain(page);
        column->addWidget(host);
        column->addStretch();
        nav()->push(page);
        host->refresh();
        flush();
        return host;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    TestHome home;
    FakeLoginSession session;
    FakeUrlLauncher launcher;
    QStringList sentPaths;
};

TEST_F(HomeActivityWidgetTest, CommonBannerOpensItsLinkAndGoesAway) {
    cache(Json::object());
    HomeActivityWidgetInMain* host = pushHost();
    auto* banner = qobject_cast<HomeActiveWidgetCommon*>(host->banner());
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(banner->titleLabel()->text(), QStringLiteral("Budgets are here"));
    EXPECT_EQ(banner->gotoButton()->text(), S::current().common_click_see_short());
    shot(QStringLiteral("home_banner_common"));

    banner->gotoButton()->click();
    flush();
    ASSERT_EQ(launcher.launched.size(), 1);
    EXPECT_EQ(launcher.launched[0], QUrl(QStringLiteral("https://zeltoapp.com/budgets")));
    EXPECT_EQ(host->banner(), nullptr);
    EXPECT_FALSE(host->isVisible());
    // A missing value reads as 0 and fails, so this proves that closing stored a removal mark
    // under the banner's id.
    EXPECT_GT(KV::getSysInt(HomeActivity::getRemoveKey(QStringLiteral("b1"))).value_or(0), 0);
    EXPECT_TRUE(sentPaths.isEmpty());  // following a banner logs nothing
}

TEST_F(HomeActivityWidgetTest, RefusedLinksAreNotOpenedButTheBannerStillCloses) {
    cache({{"goto", "file:///etc/passwd"}, {"gototitle", "Open"}});
    HomeActivityWidgetInMain* host = pushHost();
    auto* banner = qobject_cast<HomeActiveWidgetCommon*>(host->banner());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->gotoButton()->text(), QStringLiteral("Open"));
    QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(4, banner->height() / 2));  // the row itself
    flush();
    EXPECT_TRUE(launcher.launched.isEmpty());
    EXPECT_EQ(host->banner(), nullptr);
}

TEST_F(HomeActivityWidgetTest, RatingBannerCloseIsReportedOnce) {
    cache({{"id", "appstore_score"}, {"title", "Enjoying Zelto?"}, {"desc", "Tell us what you think"},
           {"goto", "ztgoto://zelto/appstore_score"}});
    HomeActivityWidgetInMain* host = pushHost();
    auto* banner = qobject_cast<HomeActiveWidgetScore*>(host->banner());
    ASSERT_NE(banner, nullptr);
    // The star is not in the cached title; the widget puts it in front.
    EXPECT_TRUE(banner->titleLabel()->text().startsWith(QString::fromUtf8("\U0001F31F Enjoying")));
    ASSERT_NE(banner->descLabel(), nullptr);
    for (const ShellLook& look : kShellLooks) {
        if (look.size.width() != 420) continue;
        setDark(look.dark);
        shot(QStringLiteral("home_banner_score_%1").arg(QLatin1String(look.name)));
    }
    banner->closeButton()->click();
    flush();
    EXPECT_EQ(host->banner(), nullptr);
    // Comparing the whole list also fails on a second report or another request.
    EXPECT_EQ(sentPaths, QStringList{QStringLiteral("client/log")});
    EXPECT_TRUE(launcher.launched.isEmpty());
}

TEST_F(HomeActivityWidgetTest, NothingCachedTakesNoSpace) {
    // The text null is valid JSON that holds no banner. With the refresh recorded as well, it
    // counts as a fresh empty answer and causes no request.
    KV::saveSysString(HomeActivityProvider::kCacheKey, QStringLiteral("null"));
    functions::recordExpire(HomeActivityProvider::kRefreshKey);
    HomeActivityWidgetInMain* host = pushHost();
    EXPECT_EQ(host->banner(), nullptr);
    EXPECT_FALSE(host->isVisible());
    EXPECT_TRUE(sentPaths.isEmpty());
}

}  // namespace
