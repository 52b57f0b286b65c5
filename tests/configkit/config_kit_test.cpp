// The remote configuration kit against zelto-server: the fetch interval, the
// rotation over the configuration URLs, the hosts it accepts, and the rules
// of the upgrade offer and the notice.
#include "configkit/config_kit.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <qcoro/qcorotask.h>

#include "configkit/config_kit_settings.h"
#include "core/global/location_host_config.h"
#include "core/host_test_support.h"
#include "core/kv/kv.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "support/server_host_test.h"
#include "support/test_server.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kConfigKitNowMs = 1718000000000;  // 2024-06-10, a fixed clock
// Notice windows are compared in seconds, while the clock and the stored fetch time are in
// milliseconds, so the tests keep both: 1718000000000 ms is 1718000000 s.
constexpr qint64 kConfigKitNow = kConfigKitNowMs / 1000;

// Runs each test against the local test server with a clock that stands still. The default
// configuration URL points at zt.json on that server, so a pull with nothing stored never leaves
// the machine. Tests move time by changing _nowMs and read the outcome from three places: the
// value pull() gives, the requests the server noted, and the keys in KV.
class ConfigKitTest : public ServerHostTest {
protected:

    void SetUp() override {
        ServerHostTest::SetUp();
        // A fatal failure in the base set-up returns only from that function. Without this check
        // the code below would go on to use the server after it failed to start.
        if (HasFatalFailure()) return;
        ConfigKitSettings settings;
        settings.defaultUrl = url("zt.json");
        ConfigKitSettings::override(settings);
        _nowMs = kConfigKitNowMs;
        // The lambda reads _nowMs at every call, so a test that changes the field moves the clock
        // at once. It holds a pointer to the fixture and must be taken out again before the
        // fixture is destroyed.
        zelto::clock::setForTests([this] { return _nowMs; });
    }
    void TearDown() override {
        zelto::clock::setForTests({});
        ConfigKitSettings::reset();
        HostConfigTest::TearDown();
    }

    // The path is appended as it stands, so callers pass it without a leading slash and the base
    // URL has to end in one.
    static QString url(const char* path) { return _server->baseUrl() + QString::fromLatin1(path); }
    // Sets the document through the server's control address. The ASSERT leaves only this helper,
    // so after a refused document the test is marked as failed but still runs on.
    static void serve(const Json& document) {
        ASSERT_EQ(_server->call("POST", QStringLiteral("__control/configkit"), QByteArray::fromStdString(document.dump())).status, 200);
    }
    // Scripts the answer of one path, which the rotation test needs because there several URLs
    // must behave differently at the same time.
    static void answer(const char* path, const Json& document) {
        ASSERT_TRUE(_server->script({{"path", path}, {"raw_body", document.dump()}}));
    }
    // A 503 stands for a URL that is reachable but gives no document.
    static void fail(const char* path) { ASSERT_TRUE(_server->script({{"path", path}, {"http_status", 503}})); }
    // Lists the fetched paths in the order in which the server noted them. Only GET counts, so a
    // POST like the one serve() sends can't appear as a fetch. The paths come without a leading
    // slash and compare directly with the names given to url().
    static std::vector<std::string> fetchedPaths() {
        std::vector<std::string> paths;
        for (const Json& request : _server->requests())
            if (request["method"] == "GET") paths.push_back(request["path"]);
        return paths;
    }
    // Each call uses a new ConfigKit, so whatever one pull passes on to the next (interval,
    // current URL, showings of a notice) has to be kept outside the object. waitFor() runs the
    // event loop until the coroutine is done.
    static std::optional<ConfigKitData> pull() { return QCoro::waitFor(ConfigKit().pull()); }
    // Builds a valid notice whose window reaches one minute to either side of the fixed clock.
    // Keys in extra replace the defaults, so a row names only the field it is about.
    static Json notice(const Json& extra = Json::object()) {
        Json n = {{"noticeId", "n1"}, {"title", "Hello"}, {"content", "Body"},
                  {"startTime", kConfigKitNow - 60}, {"endTime", kConfigKitNow + 60}};
        n.update(extra);
        return n;
    }
    // Builds an offer that passes every rule: build 1400 is newer than the running 1345, and the
    // change logs are a list. As in notice(), extra replaces single keys.
    static Json offer(const Json& extra = Json::object()) {
        Json v = {{"versionName", "4.3.0"}, {"versionCode", 1400}, {"changeLogs", {"a", "b"}},
                  {"downloadUrl", "https://zeltoapp.com/dl"}};
        v.update(extra);
        return v;
    }

    qint64 _nowMs = kConfigKitNowMs;
};


// The interval comes from the document and is measured from the stored time of the last fetch. A
// skipped pull gives no data, just as a failed one does, so the number of requests is checked as
// well.
TEST_F(ConfigKitTest, FetchesAtMostOncePerInterval) {
    serve({{"upkitInterval", 86400000}});
    ASSERT_TRUE(pull());
    EXPECT_EQ(KV::getSysInt(QStringLiteral("configkit_request_interval")), 86400000);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("configkit_upgrade_time")), kConfigKitNowMs);
    // Ten hours are 36000000 ms, well inside the 86400000 ms of the interval.
    _nowMs += 10 * 3600 * 1000;
    EXPECT_FALSE(pull());
    EXPECT_EQ(fetchedPaths().size(), 1u);
    _nowMs = kConfigKitNowMs + 86400000;
    EXPECT_FALSE(pull()) << "exactly the interval is not yet expired";
    // Now 86400001 ms have passed, the first moment at which the strict comparison lets a fetch
    // through.
    _nowMs += 1;
    EXPECT_TRUE(pull());
    EXPECT_EQ(fetchedPaths().size(), 2u);
}

// A document with nothing but a resource host still counts as data. Since no interval is known,
// the second pull fetches again although the clock has not moved, and the interval reads as -1.
TEST_F(ConfigKitTest, WithoutIntervalEveryPullFetches) {
    serve({{"resHost", url("res/").toStdString()}});
    EXPECT_TRUE(pull());
    EXPECT_TRUE(pull());
    EXPECT_EQ(fetchedPaths().size(), 2u);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("configkit_request_interval")), -1);
}

TEST_F(ConfigKitTest, FailedFetchStoresNothingAndIsTriedAgain) {
    fail("zt.json");
    EXPECT_FALSE(pull());
    // A stored time would mark the fetch as done and could hold back the next attempt, so a
    // failure must leave the key absent.
    EXPECT_FALSE(KV::containsKey(QStringLiteral("configkit_upgrade_time")));
    EXPECT_EQ(fetchedPaths(), std::vector<std::string>{"zt.json"}) << "no URL list: one request";
}

// Each row stores a URL list and perhaps a current URL, lets some paths fail, and checks the exact
// order of requests. A pull begins with the current URL, or the default one when none is stored,
// then walks the list from the entry after it and wraps at the end. The URL that answered becomes
// the current one.
TEST_F(ConfigKitTest, RotatesOverTheStoredUrlsAtMostThreeTimes) {
    struct Row {
        const char* name;
        std::vector<const char*> list;
        const char* current;  // nullptr: none stored
        std::vector<const char*> failing;
        std::vector<std::string> fetched;
        bool data;
        const char* storedCurrent;  // nullptr: unchanged
    };
    // In the first row b fails, c fails, and the walk wraps to a, which answers and is stored. A
    // list of one has no other URL to turn to. A current URL outside the list is followed by the
    // first entry. In the last row the default URL, a and b use up the three requests, so c and d
    // are not asked.
    const Row rows[] = {
        {"B fails, then C, then A answers", {"a/zt.json", "b/zt.json", "c/zt.json"}, "b/zt.json",
         {"b/zt.json", "c/zt.json"}, {"b/zt.json", "c/zt.json", "a/zt.json"}, true, "a/zt.json"},
        {"a list of one", {"a/zt.json"}, "a/zt.json", {"a/zt.json"}, {"a/zt.json"}, false, nullptr},
        {"current not in the list", {"a/zt.json", "b/zt.json"}, "x/zt.json", {"x/zt.json"},
         {"x/zt.json", "a/zt.json"}, true, "a/zt.json"},
        {"every URL fails", {"a/zt.json", "b/zt.json", "c/zt.json", "d/zt.json"}, nullptr,
         {"zt.json", "a/zt.json", "b/zt.json", "c/zt.json", "d/zt.json"}, {"zt.json", "a/zt.json", "b/zt.json"}, false,
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // State left from the row before, such as its current URL or its requests, would change
        // the expected order, so both the client and the server start over.
        freshStart();
        ASSERT_TRUE(_server->reset());
        Json list = Json::array();
        for (const char* path : row.list) list.push_back(url(path).toStdString());
        KV::saveSysString(QStringLiteral("configkit_all_urls"), QString::fromStdString(list.dump()));
        if (row.current) KV::saveSysString(QStringLiteral("configkit_cur_url4"), url(row.current));
        // Every path that can occur is scripted, also those a row doesn't expect, so a wrong step
        // in the rotation shows up as a wrong path in the list.
        for (const char* path : {"zt.json", "a/zt.json", "b/zt.json", "c/zt.json", "d/zt.json", "x/zt.json"}) {
            const bool failing = std::find_if(row.failing.begin(), row.failing.end(),
                                              [&](const char* f) { return std::string(f) == path; }) != row.failing.end();
            if (failing) fail(path);
            else answer(path, Json{{"upkitInterval", 1000}});
        }
        EXPECT_EQ(pull().has_value(), row.data);
        EXPECT_EQ(fetchedPaths(), row.fetched);
        const QString stored = KV::getSysString(QStringLiteral("configkit_cur_url4")).value_or(QString());
        // After a success the answering URL is expected. Otherwise the current URL stays what the
        // row stored, and with none stored the missing key reads as an empty string: a round of
        // failures does not move it.
        EXPECT_EQ(stored, row.storedCurrent ? url(row.storedCurrent) : row.current ? url(row.current) : QString());
    }
}

// The address is chosen in this order: an accepted ZELTO_CONFIGKIT_URL, a default URL changed
// through the settings, zt.json on a local API host, and last the built-in address. A remote API
// host does not change the address.
TEST_F(ConfigKitTest, ALocalApiServerServesTheDocumentUnlessAnAddressIsGiven) {
    const QString local = url("zt.json");
    // Freshly built settings carry the built-in address. The active ones can't be asked for it,
    // because SetUp() has already put the local URL in their place.
    const QString builtIn = ConfigKitSettings().defaultUrl;
    struct Row {
        const char* name;
        QString apiHost;        // ZELTO_API_HOST, none when empty
        QString overriddenUrl;  // the settings' default URL, built-in when empty
        QString environmentUrl; // ZELTO_CONFIGKIT_URL, none when empty
        QString expected;
    };
    const std::vector<Row> rows = {
        {"the local server as API host", _server->baseUrl(), {}, {}, local},
        {"the built-in remote API host", {}, {}, {}, builtIn},
        {"a remote API host from the environment", QStringLiteral("https://api9.zeltoapp.com/"), {}, {}, builtIn},
        {"an address given by start-up or a test wins", _server->baseUrl(), url("a/zt.json"), {}, url("a/zt.json")},
        {"ZELTO_CONFIGKIT_URL wins", _server->baseUrl(), {}, url("b/zt.json"), url("b/zt.json")},
        {"a refused ZELTO_CONFIGKIT_URL is ignored", _server->baseUrl(), {}, QStringLiteral("http://evil.example/zt.json"), local},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Environment variables outlive a row, so each row either sets or removes both of them.
        if (row.apiHost.isEmpty()) qunsetenv("ZELTO_API_HOST");
        else qputenv("ZELTO_API_HOST", row.apiHost.toUtf8());
        if (row.environmentUrl.isEmpty()) qunsetenv("ZELTO_CONFIGKIT_URL");
        else qputenv("ZELTO_CONFIGKIT_URL", row.environmentUrl.toUtf8());
        // Starts from new settings in every row, so that an address overridden by an earlier row
        // doesn't win in a later one.
        ConfigKitSettings settings;
        if (!row.overriddenUrl.isEmpty()) settings.defaultUrl = row.overriddenUrl;
        ConfigKitSettings::override(settings);
        EXPECT_EQ(ConfigKit::_getRequestUrl(), row.expected);
    }
    qunsetenv("ZELTO_CONFIGKIT_URL");

    // The start's fetch then reaches the local server itself.
    qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
    // Drops the override of the last row. With it still in place the pull would use the given
    // address and prove nothing about the choice by API host.
    ConfigKitSettings::reset();
    serve({{"upkitInterval", 86400000}});
    ASSERT_TRUE(pull());
    EXPECT_EQ(fetchedPaths(), std::vector<std::string>{"zt.json"});
}

TEST_F(ConfigKitTest, FetchCarriesItsOwnUserAgent) {
    serve({{"upkitInterval", 5}});
    ASSERT_TRUE(pull());
    const Json requests = _server->requests();
    // With exactly one request noted, index 0 is surely the configuration fetch.
    ASSERT_EQ(requests.size(), 1u);
    const QString agent = QString::fromStdString(requests[0]["headers"]["user-agent"]);
    EXPECT_EQ(agent, ConfigKit::userAgent());
    // The text after "Qt/" depends on the library in use, so only the two ends are compared with
    // fixed text. The build number 1345 at the end is the one the version rules below are measured
    // against.
    EXPECT_TRUE(agent.startsWith(QLatin1String("Qt/")));
    EXPECT_TRUE(agent.endsWith(QLatin1String(";Zelto/4.2.2(1345);Platform/windows;"))) << agent.toStdString();
}

// Plain http passes only for the loopback address. The refused names show why a simple text
// comparison is not enough: evilzeltoapp.com ends in the allowed domain without a dot before it,
// and zeltoapp.com.evil.example merely begins with it. An address with user information is refused
// even on an allowed domain.
TEST_F(ConfigKitTest, AcceptsOnlyHttpsHostsOnAllowedDomains) {
    const std::pair<const char*, bool> rows[] = {
        {"https://api9.zeltoapp.com/", true},
        {"https://zeltoapp.com/", true},
        {"http://127.0.0.1:8080/", true},
        {"http://api.zeltoapp.com/", false},
        {"https://evil.example/", false},
        {"https://zeltoapp.com.evil.example/", false},
        {"https://evilzeltoapp.com/", false},
        {"https://user@api.zeltoapp.com/", false},
        {"ftp://api.zeltoapp.com/", false},
    };
    for (const auto& [address, accepted] : rows) {
        logger::captureForTests(true);
        EXPECT_EQ(ConfigKit::acceptHost(QString::fromLatin1(address), QStringLiteral("API host")), accepted) << address;
        // A refusal has to leave a line in the log, and an accepted host must not leave one.
        EXPECT_EQ(loggedRefusal(), !accepted) << address;
        logger::captureForTests(false);
    }
}

// Each host in the document is judged by itself, so one refused entry doesn't spoil the others. Of
// the two API hosts the first is stored, the refused overseas host leaves its key absent, and the
// URL list keeps only its accepted entry.
TEST_F(ConfigKitTest, DocumentHostsReachTheHostChoiceOnlyWhenAccepted) {
    serve({{"apiHost", {"https://api9.zeltoapp.com/", "https://unused.zeltoapp.com/"}},
           {"overseasHost", {"https://evil.example/"}},
           {"resHost", "http://res.zeltoapp.com/"},
           {"upkitUrls", {"https://conf2.zeltoapp.com/zt.json", "http://evil.example/zt.json"}}});
    // Stored beforehand so that keeping the old value can be told apart from storing nothing.
    KV::saveSysString(QStringLiteral("configkit_res_host"), QStringLiteral("https://res.zeltoapp.com/"));
    ASSERT_TRUE(pull());
    const LocationHostConfig& china = ServerHostConfig::_getChinaConfig();
    const LocationHostConfig& overseas = ServerHostConfig::_getOverseasConfig();
    EXPECT_EQ(KV::getSysString(china.configHostKey()), QStringLiteral("https://api9.zeltoapp.com/"));
    EXPECT_FALSE(KV::containsKey(overseas.configHostKey()));
    EXPECT_EQ(KV::getSysString(QStringLiteral("configkit_res_host")), QStringLiteral("https://res.zeltoapp.com/"))
        << "the current resource host stays";
    EXPECT_EQ(KV::getSysString(QStringLiteral("configkit_all_urls")), QStringLiteral(R"(["https://conf2.zeltoapp.com/zt.json"])"));
}

// The bounds are compared with the running build 1345, not with the offered one. Both ends are
// included, so 1345 to 1345 still matches, and a maximum of 0 means no upper limit. The offered
// build itself must be greater than 1345. The documents carry no interval, so every row fetches
// anew.
TEST_F(ConfigKitTest, UpgradeOfferFollowsTheVersionRules) {
    struct Row {
        const char* name;
        Json version;
        bool offered;
    };
    const Row rows[] = {
        {"same build", offer({{"versionCode", 1345}}), false},
        {"newer", offer(), true},
        {"above the maximum", offer({{"minVersionCode", -1}, {"maxVersionCode", 1300}}), false},
        {"no upper bound", offer({{"maxVersionCode", 0}}), true},
        {"below the minimum", offer({{"minVersionCode", 1346}}), false},
        {"within the range", offer({{"minVersionCode", 1345}, {"maxVersionCode", 1345}}), true},
        {"without changeLogs", Json{{"versionName", "x"}, {"versionCode", 1400}, {"downloadUrl", nullptr}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        serve({{"windows", {{"version", row.version}}}});
        const auto data = pull();
        ASSERT_TRUE(data);
        EXPECT_EQ(data->version.has_value(), row.offered);
    }
}

// The changeLogs key has to be present, but its value may be of another kind: a text gives an
// offer without change logs, while a missing key gives no offer, as the last row of the test above
// shows. A null title or download URL stays unset, and a null version name becomes an empty text.
TEST_F(ConfigKitTest, OfferReadsNullsAndTextChangeLogs) {
    serve({{"windows",
            {{"version",
              {{"title", nullptr}, {"versionName", nullptr}, {"versionCode", 1500}, {"changeLogs", "one line"},
               {"downloadUrl", nullptr}}}}}});
    const auto data = pull();
    ASSERT_TRUE(data && data->version);
    EXPECT_FALSE(data->version->title);
    EXPECT_EQ(data->version->versionName, QString());
    EXPECT_FALSE(data->version->changeLogs) << "a text is no change log";
    EXPECT_FALSE(data->version->downloadUrl);
    serve({{"windows", {{"version", offer({{"changeLogs", {"a", 2, true}}})}}}});
    const auto mixed = pull();
    ASSERT_TRUE(mixed && mixed->version && mixed->version->changeLogs);
    // List entries that are not text are turned into text instead of being dropped.
    EXPECT_EQ(*mixed->version->changeLogs, (QStringList{QStringLiteral("a"), QStringLiteral("2"), QStringLiteral("true")}));
}

// Each pull that returns the notice adds one to a count stored under the notice's id. Once it has
// reached 2, the third pull still gives data but no notice, and the count stays at 2.
TEST_F(ConfigKitTest, NoticeIsReturnedByAtMostMaxShowCountFetches) {
    serve({{"windows", {{"notice", notice({{"maxShowCount", 2}})}}}});
    EXPECT_TRUE(pull()->notice);
    EXPECT_TRUE(pull()->notice);
    const auto third = pull();
    ASSERT_TRUE(third);
    EXPECT_FALSE(third->notice);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("configkit_notice_count_n1")), 2);
}

// Both ends of the window belong to it: a notice that ends or starts in the current second is
// shown, one second further out it is not. Each row with a filled notice has its own id, because
// showings are counted per id and would otherwise carry over.
TEST_F(ConfigKitTest, NoticeFollowsItsWindowAndVersionRange) {
    struct Row {
        const char* name;
        Json notice;
        bool shown;
    };
    const Row rows[] = {
        {"ends now", notice({{"noticeId", "a"}, {"endTime", kConfigKitNow}}), true},
        {"starts now", notice({{"noticeId", "b"}, {"startTime", kConfigKitNow}}), true},
        {"ended", notice({{"noticeId", "c"}, {"endTime", kConfigKitNow - 1}}), false},
        {"not yet", notice({{"noticeId", "d"}, {"startTime", kConfigKitNow + 1}}), false},
        {"for newer builds", notice({{"noticeId", "e"}, {"minVersionCode", 1346}}), false},
        {"no showings", notice({{"noticeId", "f"}, {"maxShowCount", 0}}), false},
        {"missing its content", Json{{"noticeId", "g"}, {"title", "t"}, {"startTime", 0}, {"endTime", kConfigKitNow}}, false},
        {"empty", Json::object(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The offer beside the notice shows that a refused or incomplete notice takes nothing else
        // of the document with it.
        serve({{"windows", {{"notice", row.notice}, {"version", offer()}}}});
        const auto data = pull();
        ASSERT_TRUE(data) << "the rest of the document still applies";
        EXPECT_EQ(data->notice.has_value(), row.shown);
        EXPECT_TRUE(data->version);
    }
}

// A value of the wrong kind makes the whole document unusable, not just its own part. The row with
// interval 5 and windows 3 shows it: the interval is valid, yet it must not be stored, so nothing
// may be written before the document has been read completely.
TEST_F(ConfigKitTest, UnreadableDocumentsGiveNoData) {
    const std::pair<const char*, std::string> rows[] = {
        {"empty body", ""},
        {"empty object", "{}"},
        {"not JSON", "{broken"},
        {"a list", "[1]"},
        {"a host that is not text", R"({"apiHost":[1]})"},
        {"interval of the wrong kind", R"({"upkitInterval":"soon"})"},
        {"windows not an object", R"({"upkitInterval":5,"windows":3})"},
        {"notice id not text", R"({"windows":{"notice":{"noticeId":1,"title":"t","content":"c","startTime":0,"endTime":1}}})"},
    };
    for (const auto& [name, body] : rows) {
        SCOPED_TRACE(name);
        freshStart();
        ASSERT_TRUE(_server->reset());
        // The body is scripted as raw text, since serve() takes only a JSON value and could not
        // send a broken one.
        ASSERT_TRUE(_server->script({{"path", "zt.json"}, {"raw_body", body}}));
        EXPECT_FALSE(pull());
        EXPECT_FALSE(KV::containsKey(QStringLiteral("configkit_request_interval")));
    }
}

}  // namespace
