/*
 * Drives the settings presenter against a scripted test server and the process-wide state it works
 * on: stored settings, switch providers, theme, language and the logged-in account. Most tests
 * take one path: registerAccount logs a user in, the presenter loads, toggle changes a switch, and
 * the checks read the stored value, the rows and the requests the server recorded. Providers and
 * stored values outlive a single test, so SetUp resets them and TearDown waits for sends still in
 * flight. Sends are answered later than toggle returns, so a check on requests or log lines has to
 * run the event loop first.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include "account/account_flow_fixture.h"
#include "home/home_budget_data_provider.h"
#include "core/network/abs_request.h"
#include "home/home_switch_providers.h"
#include "home/weekly_entry_helper.h"
#include "home/weekly_entry_stat_notifier.h"
#include "core/locale/language_manager.h"
#include "core/theme/theme_helper.h"
#include "settings/settings_presenter_impl.h"

namespace {

using accountflowtest::AccountFlowFixture;

class SettingsPresenterTest : public AccountFlowFixture {
protected:
    // The base fixture comes first, so that the resets below act on the environment it has
    // prepared. A provider added to the page needs its reset here too, or a switch left on by one
    // test would become the starting value of the next.
    void SetUp() override {
        AccountFlowFixture::SetUp();
        resetHomeProvidersForTests();
        gracePeriodSwitchProvider().resetForTests();
        multiCurrencyProvider().resetForTests();
        homeBudgetEnableProvider().resetForTests();
        settingPageIndexProvider().resetForTests();
        ThemeProvider::resetForTests();
        LanguageProvider::resetForTests();
        // The lambda captures this, so the listener must not be used once the fixture is gone;
        // TearDown drops the handle before the base class tears down.
        _bus = EventBus::makeListener([this](const QVariant& v) { colorEvents.append(v.toBool()); });
        eventBus().addListener(EventNames::moneyColorSwitch, _bus);
    }
    void TearDown() override {
        // A toggle sends its switch without waiting: those sends are
        // answered before the next test's record of requests starts.
        QDeadlineTimer settled(30000);
        // Each pass handles events for up to 20 ms, which lets answers arrive and the count fall.
        // The 30 second deadline keeps a send that never gets its answer from hanging the whole
        // run.
        while (AbsRequest::requestsInFlight() > 0 && !settled.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        _bus.reset();
        ThemeProvider::resetForTests();
        LanguageProvider::resetForTests();
        AccountFlowFixture::TearDown();
    }

    // Keeps the order of rows(), with the ids alone. It is a snapshot: a list taken before a
    // toggle or a login does not change afterwards, so tests call it again after each step.
    static QStringList ids(const SettingsPresenterImpl& p) {
        QStringList out;
        for (const SettingsRow& row : p.rows()) out.append(row.id);
        return out;
    }
    // The "v" texts the server got from user/updateconfig, waiting until
    // there are `count` of them.
    static QStringList sentConfigs(int count) {
        QStringList out;
        QDeadlineTimer deadline(30000);
        // The body runs before the condition is tested, so even a count of 0 gets one round of
        // event processing before the list is returned.
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // requestsTo gives the whole record each time, so the list is rebuilt on every pass;
            // without the clear, earlier requests would be counted again and end the wait too
            // soon.
            out.clear();
            for (const Json& request : requestsTo("user/updateconfig")) out.append(field(request, "v"));
        } while (out.size() < count && !deadline.hasExpired());
        // After a timeout the list is shorter than count, and it can be longer if more was sent,
        // so callers compare the size themselves.
        return out;
    }

    // The payloads of the money colour event in the order they came, one entry per event, so a
    // repeated choice shows up as a repeated value.
    QList<bool> colorEvents;
    EventBus::Listener _bus;
};

TEST_F(SettingsPresenterTest, RowsFollowTheLogin) {
    SettingsPresenterImpl presenter;
    presenter.load();
    const QStringList out = ids(presenter);
    for (const char* loginOnly : {"asseton2", "graceperiod", "assetrecord", "mcurrency", "base_currency", "baoxiaoon",
                                  "category", "tagon", "clear_book", "expandsublist"})
        EXPECT_FALSE(out.contains(QLatin1String(loginOnly))) << loginOnly;
    // Group 5 starts with the coupon row, group 8 ends with export.
    const QList<SettingsRow> rows = presenter.rows();
    // Gives the id of the first row of the group in display order, or an empty string when the
    // group has no row, which then fails the comparison with a real id.
    auto firstOf = [&rows](int group) {
        for (const SettingsRow& r : rows)
            if (r.group == group) return r.id;
        return QString();
    };
    // Overwrites id on each match, so the last row of the group remains.
    auto lastOf = [&rows](int group) {
        QString id;
        for (const SettingsRow& r : rows)
            if (r.group == group) id = r.id;
        return id;
    };
    EXPECT_EQ(firstOf(5), QStringLiteral("couponon"));
    EXPECT_EQ(lastOf(8), QStringLiteral("export"));
    EXPECT_FALSE(out.contains(QStringLiteral("version")));
    // The version row joins the list only after this call. The list in out was taken earlier, so
    // the rows have to be read again for the next check.
    presenter.loadVersion();
    EXPECT_TRUE(ids(presenter).contains(QStringLiteral("version")));
    // English: no filing-number row whatever is configured.
    EXPECT_FALSE(out.contains(QStringLiteral("beian")));

    registerAccount(QStringLiteral("rows@example.com"), QStringLiteral("secret12"));
    // The presenter is not loaded again after the login: the rows asked for now must already
    // follow the account.
    const QStringList in = ids(presenter);
    for (const char* loginOnly : {"asseton2", "graceperiod", "assetrecord", "mcurrency", "base_currency", "baoxiaoon",
                                  "category", "tagon", "clear_book", "expandsublist"})
        EXPECT_TRUE(in.contains(QLatin1String(loginOnly))) << loginOnly;
    EXPECT_FALSE(in.contains(QStringLiteral("tag_manage")));  // tags start off
    EXPECT_FALSE(in.contains(QStringLiteral("currency")));    // multi-currency starts off

    // The asset switch off: its two dependants go at once, and come back
    // with their own values.
    ASSERT_TRUE(presenter.toggle(QStringLiteral("asseton2")));
    EXPECT_FALSE(ids(presenter).contains(QStringLiteral("graceperiod")));
    EXPECT_FALSE(ids(presenter).contains(QStringLiteral("assetrecord")));
    ASSERT_TRUE(presenter.toggle(QStringLiteral("asseton2")));
    // Switching the parent off only hides the dependants. After two toggles of asseton2 the grace
    // period is on and the asset record off, the values they start with, so neither was
    // overwritten on the way.
    EXPECT_TRUE(presenter.row(QStringLiteral("graceperiod"))->on);
    EXPECT_FALSE(presenter.row(QStringLiteral("assetrecord"))->on);
    // Multi-currency on: currency management with the base code takes the
    // base-currency row's place.
    ASSERT_TRUE(presenter.toggle(QStringLiteral("mcurrency")));
    EXPECT_FALSE(ids(presenter).contains(QStringLiteral("base_currency")));
    EXPECT_EQ(presenter.row(QStringLiteral("currency"))->value, QStringLiteral("CNY"));
    ASSERT_TRUE(presenter.toggle(QStringLiteral("tagon")));
    EXPECT_TRUE(ids(presenter).contains(QStringLiteral("tag_manage")));
}

TEST_F(SettingsPresenterTest, TheMultiCurrencySwitchBelongsToItsUser) {
    // The settings page listens to the switches while it is open.
    const int listening = multiCurrencyProvider().addListener([] {});
    // The empty listener added above stays registered through the logout and the second login, so
    // the provider is in use all that time, as with an open page. The same presenter also serves
    // both accounts.
    SettingsPresenterImpl presenter;
    registerAccount(QStringLiteral("first@example.com"), QStringLiteral("secret12"));
    presenter.load();
    ASSERT_TRUE(presenter.toggle(QStringLiteral("mcurrency")));
    ASSERT_TRUE(presenter.row(QStringLiteral("mcurrency"))->on);
    // The first account must really have the switch on; otherwise the checks for the second
    // account would pass without showing anything.
    ASSERT_TRUE(ids(presenter).contains(QStringLiteral("currency")));

    // Another account on the same program: its own switch, off.
    AccountManager::instance().onLogout();
    registerAccount(QStringLiteral("second@example.com"), QStringLiteral("secret12"));
    presenter.load();
    EXPECT_FALSE(presenter.row(QStringLiteral("mcurrency"))->on);
    EXPECT_FALSE(ids(presenter).contains(QStringLiteral("currency")));
    EXPECT_TRUE(ids(presenter).contains(QStringLiteral("base_currency")));
    // Asks the provider itself as well as the rows, since a value kept there from the first user
    // would reach whatever listens to it.
    EXPECT_FALSE(multiCurrencyProvider().value());
    // The provider is shared by the whole process, so the listener is taken off again before the
    // test ends.
    multiCurrencyProvider().removeListener(listening);
}

TEST_F(SettingsPresenterTest, SwitchesAreStoredAndSentOnlyWhileLoggedIn) {
    struct Case {
        const char* id;
        const char* sent;  // the "v" sent after one toggle from the default
    };
    // A switch that starts on sends 0 and one that starts off sends 1. The order matters as well:
    // asseton2 goes off first, which hides the graceperiod and assetrecord rows, and yet both must
    // still toggle and send.
    const Case cases[] = {
        {"asseton2", R"({"asseton2":0})"},   {"graceperiod", R"({"graceperiod":0})"},
        {"assetrecord", R"({"assetrecord":1})"}, {"mcurrency", R"({"mcurrency":1})"},
        {"baoxiaoon", R"({"baoxiaoon":1})"},   {"billimageon", R"({"billimageon":0})"},
        {"billflag", R"({"billflag":0})"},      {"billtimeon", R"({"billtimeon":1})"},
        {"tagon", R"({"tagon":1})"},            {"thousands", R"({"thousands":1})"},
        {"couponon", R"({"couponon":0})"},
    };
    // Logged out: the switches without a login check are stored under the
    // plain key and nothing is sent; the others are refused with the toast.
    {
        // This presenter lives in a block of its own, so the logged-in round below begins with a
        // fresh one.
        SettingsPresenterImpl presenter;
        presenter.load();
        EXPECT_TRUE(presenter.toggle(QStringLiteral("billtimeon")));
        EXPECT_TRUE(UserApiConfigs::isBillTimeOpen());
        EXPECT_TRUE(presenter.toggle(QStringLiteral("thousands")));
        EXPECT_TRUE(UserApiConfigs::isThousandsEnabled());
        // The second toggle puts thousands back to off, so that the logged-in round again starts
        // from the default and sends 1.
        EXPECT_TRUE(presenter.toggle(QStringLiteral("thousands")));
        EXPECT_FALSE(presenter.toggle(QStringLiteral("tagon")));
        EXPECT_FALSE(UserApiConfigs::isTagEnabled());
        EXPECT_FALSE(presenter.toggle(QStringLiteral("budget_entry")));
        // Two refusals, tagon and budget_entry, give two toasts.
        EXPECT_EQ(toasts.texts.count(QStringLiteral("Please log in first")), 2);
        EXPECT_TRUE(sentConfigs(0).isEmpty());
        // back to the default for the logged-in round
        EXPECT_TRUE(presenter.toggle(QStringLiteral("billtimeon")));
    }
    registerAccount(QStringLiteral("switches@example.com"), QStringLiteral("secret12"));
    // The user's coupon default depends on the registration time: it is
    // read from the page as the list opens.
    SettingsPresenterImpl presenter;
    presenter.load();
    // Has to be read before the loop toggles the switch: it decides whether the expected text is
    // couponon 0 or couponon 1.
    const bool couponBefore = UserApiConfigs::isCouponOpen();
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QString::fromLatin1(c.id);
        ASSERT_TRUE(presenter.toggle(id)) << c.id;
        ++n;
        QString expected = QString::fromLatin1(c.sent);
        if (id == QLatin1String("couponon")) expected = couponBefore ? expected : QStringLiteral(R"({"couponon":1})");
        // The server's record grows over the loop, so after the n-th toggle n requests are
        // expected, and the last of them belongs to this case.
        const QStringList sent = sentConfigs(n);
        ASSERT_EQ(sent.size(), n) << c.id;
        EXPECT_EQ(sent.last(), expected) << c.id;
        for (const Json& request : requestsTo("user/updateconfig"))
            EXPECT_EQ(field(request, "uid"), AccountManager::instance().getLoginUserId());
    }
    // The local store must agree with what was sent: asseton2 went out as 0, mcurrency and
    // thousands as 1.
    EXPECT_FALSE(UserApiConfigs::isAssetOpen());
    EXPECT_TRUE(UserApiConfigs::isMultiCurrencyOpen());
    EXPECT_TRUE(UserApiConfigs::isThousandsEnabled());
    // Quick open and expand subcategories stay on this device.
    ASSERT_TRUE(presenter.toggle(QStringLiteral("isQuickOpen")));
    ASSERT_TRUE(presenter.toggle(QStringLiteral("expandsublist")));
    EXPECT_TRUE(KV::getUserBool(QStringLiteral("isQuickOpen")));
    EXPECT_FALSE(UserApiConfigs::isExpandSubList());
    // Still n requests after two more toggles, so neither of them was sent.
    EXPECT_EQ(sentConfigs(n).size(), n);
}

TEST_F(SettingsPresenterTest, FailedUpdateKeepsTheLocalValueAndIsLogged) {
    registerAccount(QStringLiteral("fail@example.com"), QStringLiteral("secret12"));
    // The server is told beforehand to answer the update with error code 500. Capturing of the log
    // also starts before the toggle, so the line cannot be missed.
    ASSERT_TRUE(_server->script(Json{{"path", "user/updateconfig"}, {"ec", 500}, {"em", "busy"}}));
    logger::captureForTests(true);
    SettingsPresenterImpl presenter;
    presenter.load();
    ASSERT_TRUE(presenter.toggle(QStringLiteral("tagon")));
    QDeadlineTimer deadline(5000);
    // Searches all lines captured so far for the switch and its new value. The failure is logged
    // only once the answer is in, hence the polling below with a limit of 5 seconds.
    auto logged = [] {
        for (const QString& line : logger::capturedLines())
            if (line.contains(QLatin1String("tagon=1"))) return true;
        return false;
    };
    while (!logged() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(logged());
    // The refused update does not roll the switch back: toggle returned true and the stored value
    // stays on.
    EXPECT_TRUE(UserApiConfigs::isTagEnabled());
}

TEST_F(SettingsPresenterTest, PagesOpenInThePaneOnlyOnTheDesktopLayout) {
    struct Case {
        const char* id;
        const char* pane;
    };
    // A null pane stands for a target that may be opened but has no place in the pane, as with
    // tag_manage; the loop turns it into nullopt.
    const Case cases[] = {{"currency", "currency"}, {"category", "category"},   {"import", "import"},
                          {"export", "export"},     {"clear_book", "clear_book"}, {"lab", "lab"},
                          {"cross_platform", "cross_platform"}, {"tag_manage", nullptr}};
    SettingsPresenterImpl presenter;
    // Logged out: categories and import are refused with their toasts.
    EXPECT_FALSE(presenter.openTarget(QStringLiteral("import"), true).allowed);
    EXPECT_EQ(toasts.texts.last(),
              QStringLiteral("Unlogged-in users do not support import because the data source cannot be distinguished"));
    EXPECT_FALSE(presenter.openTarget(QStringLiteral("category"), false).allowed);
    EXPECT_EQ(toasts.texts.last(), QStringLiteral("Please log in first"));
    // Export is open to users without a login, unlike the two targets before it.
    EXPECT_TRUE(presenter.openTarget(QStringLiteral("export"), true).allowed);

    registerAccount(QStringLiteral("panes@example.com"), QStringLiteral("secret12"));
    for (const Case& c : cases) {
        const QString id = QString::fromLatin1(c.id);
        const auto pc = presenter.openTarget(id, true);
        EXPECT_TRUE(pc.allowed) << c.id;
        EXPECT_EQ(pc.paneIndex, c.pane ? std::optional<QString>(QString::fromLatin1(c.pane)) : std::nullopt) << c.id;
        // With false as the second argument no target gets a pane index, including those that have
        // one on the desktop layout.
        EXPECT_EQ(presenter.openTarget(id, false).paneIndex, std::nullopt) << c.id;
    }
}

TEST_F(SettingsPresenterTest, AmountColoursThemeAndLanguage) {
    registerAccount(QStringLiteral("colors@example.com"), QStringLiteral("secret12"));
    // "Red & Green" while it is the setting: nothing at all.
    ASSERT_TRUE(UserApiConfigs::getMoneyColorFlag());
    // The current value is chosen again, so there must be neither an event nor a request.
    SettingsPresenterImpl::_onSwitchColor(true);
    EXPECT_TRUE(colorEvents.isEmpty());
    EXPECT_TRUE(sentConfigs(0).isEmpty());
    // "Green & Red" is sent every time it is chosen.
    SettingsPresenterImpl::_onSwitchColor(false);
    // Chosen twice on purpose: the second call changes nothing in the store, but still raises its
    // event and sends its request, so two of each are expected.
    SettingsPresenterImpl::_onSwitchColor(false);
    EXPECT_FALSE(UserApiConfigs::getMoneyColorFlag());
    EXPECT_EQ(colorEvents, (QList<bool>{false, false}));
    EXPECT_EQ(sentConfigs(2), (QStringList{R"({"moneycolor":0})", R"({"moneycolor":0})"}));
    EXPECT_EQ(SettingsPresenterImpl::moneyColorName(), QStringLiteral("Green & Red"));

    struct ThemeCase {
        std::optional<QString> id;
        const char* name;
        std::optional<QString> stored;
    };
    // The system case comes last so that it has a stored "white" to remove; nullopt means that
    // theme_id has no value left.
    for (const ThemeCase& c : {ThemeCase{QStringLiteral("dblack"), "Dark", QStringLiteral("dblack")},
                               ThemeCase{QStringLiteral("white"), "Light", QStringLiteral("white")},
                               ThemeCase{std::nullopt, "System", std::nullopt}}) {
        SettingsPresenterImpl::setTheme(c.id);
        EXPECT_EQ(SettingsPresenterImpl::getThemeName(), QString::fromLatin1(c.name));
        EXPECT_EQ(KV::getSysString(QStringLiteral("theme_id")), c.stored) << c.name;
    }

    for (const auto& option : SettingsPresenterImpl::localeOptions()) {
        SettingsPresenterImpl::_setLanguage(option.language, option.country);
        EXPECT_EQ(KV::getSysString(QStringLiteral("app_language")), option.language);
        // An option without a country must leave no country code behind, not an empty one; a code
        // kept from an earlier option in this loop would show here.
        EXPECT_EQ(KV::getSysString(QStringLiteral("app_intl_country_code")),
                  option.country.isEmpty() ? std::nullopt : std::optional<QString>(option.country))
            << option.label.toStdString();
        ASSERT_TRUE(LanguageProvider::instance().value());
        EXPECT_EQ(LanguageProvider::instance().value()->languageCode, option.language);
    }
    EXPECT_EQ(SettingsPresenterImpl::localeOptions().last().label, QStringLiteral("English"));
}

TEST_F(SettingsPresenterTest, DeviceLineAndWeeklySwitch) {
    EXPECT_EQ(SettingsPresenterImpl::getDeviceInfo(QSizeF(1200, 700), 1.5), QStringLiteral("logic=1200x700 pixel=1800x1050"));
    // The logical size is cut to 401x500, while the pixels come from the uncut size: 401.7 * 1.25
    // = 502.125 and 500.9 * 1.25 = 626.125, cut to 502x626. Multiplying the cut values would give
    // 501x625.
    EXPECT_EQ(SettingsPresenterImpl::getDeviceInfo(QSizeF(401.7, 500.9), 1.25), QStringLiteral("logic=401x500 pixel=502x626"));

    SettingsPresenterImpl presenter;
    presenter.load();
    // The home shows a period without today: the weekly entry is hidden,
    // and the switch turns it on with type 1.
    weeklyEntryParamProvider().setType(-1);
    EXPECT_FALSE(presenter.row(QStringLiteral("weekly_entry"))->on);
    ASSERT_TRUE(presenter.toggle(QStringLiteral("weekly_entry")));
    EXPECT_EQ(weeklyEntryParamProvider().state().type, 1);
    EXPECT_TRUE(presenter.row(QStringLiteral("weekly_entry"))->on);
    ASSERT_TRUE(presenter.toggle(QStringLiteral("weekly_entry")));
    EXPECT_EQ(weeklyEntryParamProvider().state().type, -1);
    // Switching off is also stored for the current book, not just held in the provider.
    EXPECT_EQ(WeeklyEntryHelper::showWeeklyEntry(BookManager::instance().getCurrentBookId()), -1);
    // Spoken labels say the state and how to change it.
    EXPECT_EQ(presenter.row(QStringLiteral("weekly_entry"))->spokenLabel,
              QStringLiteral("Show Weekly Stats on homepage Closed Double Click to Toggle Settings"));
}

}  // namespace
