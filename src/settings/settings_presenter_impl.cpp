/*
 * Builds the settings list and carries out what its rows do. rows() derives the list afresh from
 * the login state, the fields filled by load() and the shared switch providers, so it has to be
 * called again after a change to show it. toggle() flips one switch by row id; the server-kept
 * ones pass through _onUpdateSwitch, which stores the value locally before it sends it. Rows that
 * open pages go through openTarget(), which checks the login and picks the desktop pane. Until
 * load() and loadVersion() have run, the cached switches show their field defaults and the version
 * row is absent.
 */
#include "settings/settings_presenter_impl.h"

#include <qcoro/qcorotask.h>

#include <nlohmann/json.hpp>

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/auth/local_auth_kit.h"
#include "core/config/api_configs.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "home/budget_helper.h"
#include "home/home_budget_data_provider.h"
#include "home/home_switch_providers.h"
#include "home/weekly_entry_helper.h"
#include "home/weekly_entry_stat_notifier.h"
#include "core/kv/kv.h"
#include "core/locale/language_manager.h"
#include "core/network/api/user_api.h"
#include "core/theme/theme_helper.h"
#include "currency/base_currency_notifier.h"
#include "generated/l10n/s.h"
#include "utils/client_settings.h"
#include "utils/date_utils.h"
#include "utils/device_utils.h"
#include "utils/logger.h"
#include "utils/package_utils.h"

namespace {

// The storage key of the quick-open flag. It has the same text as kRowQuickOpen but names saved
// data, so changing it would leave the choices already stored unread.
const QString kSettingsQuickOpenKey = QStringLiteral("isQuickOpen");

// Sends one changed switch; the reply only decides what is logged (the
// request frame shows its own failure toast).
QCoro::Task<> settingsSendSwitch(QString userId, QString key, int value) {
    // The parameters are taken by value because the caller does not await this task: the coroutine
    // frame needs its own copies once the caller's strings are gone.
    nlohmann::ordered_json config;
    // Only the changed key is sent, for example {"couponon": 0}, so other settings are not part of
    // the request.
    config[key.toStdString()] = value;
    const APIResult result = co_await UserAPI().updateConfig(userId, config);
    // A failure is logged and nothing more: the local value stays as the user set it, and nothing
    // is sent again from here.
    if (!result.isSuccess())
        logger::loge(QStringLiteral("Settings: the server did not take the switch %1=%2 (%3)")
                         .arg(key)
                         .arg(value)
                         .arg(result.ec));
}

bool settingsLoggedIn() { return AccountManager::instance().isLogin(); }

// rows() and toggle() both read the type here, so the switch drawn and the switch flipped start
// from the same state.
int settingsWeeklyType() { return weeklyEntryParamProvider().state().type; }

}  // namespace

// These ids tie the list to its actions: rows() writes them, and row(), toggle(), openTarget() and
// paneIndexOf() compare against them. The other switches use literal ids in rows() and toggle(),
// which double as their config keys, so a change to one of those must be made in both places.
const QString SettingsPresenterImpl::kRowCrossPlatform = QStringLiteral("cross_platform");
const QString SettingsPresenterImpl::kRowTheme = QStringLiteral("theme");
const QString SettingsPresenterImpl::kRowCurrency = QStringLiteral("currency");
const QString SettingsPresenterImpl::kRowBaseCurrency = QStringLiteral("base_currency");
const QString SettingsPresenterImpl::kRowCategory = QStringLiteral("category");
const QString SettingsPresenterImpl::kRowTagManage = QStringLiteral("tag_manage");
const QString SettingsPresenterImpl::kRowImport = QStringLiteral("import");
const QString SettingsPresenterImpl::kRowExport = QStringLiteral("export");
const QString SettingsPresenterImpl::kRowClearBook = QStringLiteral("clear_book");
const QString SettingsPresenterImpl::kRowQuickOpen = QStringLiteral("isQuickOpen");
const QString SettingsPresenterImpl::kRowExpandSubList = QStringLiteral("expandsublist");
const QString SettingsPresenterImpl::kRowBudgetEntry = QStringLiteral("budget_entry");
const QString SettingsPresenterImpl::kRowWeeklyEntry = QStringLiteral("weekly_entry");
const QString SettingsPresenterImpl::kRowSecurity = QStringLiteral("security");
const QString SettingsPresenterImpl::kRowMoneyColor = QStringLiteral("moneycolor");
const QString SettingsPresenterImpl::kRowGuide = QStringLiteral("guide");
const QString SettingsPresenterImpl::kRowVersion = QStringLiteral("version");
const QString SettingsPresenterImpl::kRowBeian = QStringLiteral("beian");
const QString SettingsPresenterImpl::kRowLab = QStringLiteral("lab");
const QString SettingsPresenterImpl::kRowLanguage = QStringLiteral("language");

// Copies the stored values into fields that rows() then reads. A change made to these settings
// elsewhere therefore shows only after another load(), while the provider-backed switches are read
// live each time.
void SettingsPresenterImpl::load() {
    _billTime = UserApiConfigs::isBillTimeOpen();
    _billImage = UserApiConfigs::isBillImageOpen();
    _billFlag = UserApiConfigs::isBillFlagOpen();
    _coupon = UserApiConfigs::isCouponOpen();
    _expandSubList = UserApiConfigs::isExpandSubList();
    _quickOpen = KV::getUserBool(kSettingsQuickOpenKey);
    // rows() asks LocalAuthKit for the security type, so the kit is initialised as part of the
    // load.
    LocalAuthKit::init();
    // Set last, so loaded() turns true only when the values above have been read.
    _loaded = true;
}

void SettingsPresenterImpl::loadVersion() {
    const PackageInfo info = PackageUtils::getPackageInfoCompat();
    // Version "1.2.0" with build "45" becomes "1.2.0-45".
    _version = info.version + QLatin1Char('-') + info.buildNumber;
}

// Appends the rows in display order with group numbers that never go down. Rows that do not apply
// now are left out rather than marked, so a position in the list is not a stable handle: use the
// id.
QList<SettingsRow> SettingsPresenterImpl::rows() const {
    const S& s = S::current();
    const bool login = settingsLoggedIn();
    QList<SettingsRow> out;
    // Returns a reference to the row just appended so that the caller can fill in its value or
    // label on the spot. The next append may move the list's storage, so the reference must not be
    // kept past it.
    const auto add = [&out](int group, const QString& id, SettingsRow::Kind kind, const QString& title,
                            const QString& icon, const QString& subTitle = QString()) -> SettingsRow& {
        SettingsRow row;
        row.group = group;
        row.id = id;
        row.kind = kind;
        row.title = title;
        row.icon = icon;
        row.subTitle = subTitle;
        out.append(row);
        return out.last();
    };
    // Joins the title, the on or off word and the double-tap hint with spaces, so a screen reader
    // hears the state and the action in one phrase.
    const auto spoken = [&s](const QString& title, bool on) {
        return title + QLatin1Char(' ') + (on ? s.a11y_switch_on() : s.a11y_switch_off()) + QLatin1Char(' ') +
               s.a11_double_click_to_toggle();
    };
    // The spoken label is built from the same `on` as the drawn switch, so the two cannot disagree
    // unless a caller replaces the label.
    const auto addSwitch = [&](int group, const QString& id, const QString& title, const QString& icon, bool on,
                               const QString& subTitle = QString()) {
        SettingsRow& row = add(group, id, SettingsRow::Kind::Switch, title, icon, subTitle);
        row.on = on;
        row.spokenLabel = spoken(title, on);
    };
    using K = SettingsRow::Kind;

    add(1, kRowCrossPlatform, K::CrossPlatform, s.cross_platform_title(), QString(), s.cross_platform_hint_windows());
    add(2, kRowTheme, K::Page, s.title_theme(), QStringLiteral("setting_theme")).value = getThemeName();

    // These rows belong to an account, so none of them is listed while logged out.
    if (login) {
        const bool asset = assetSwitchProvider().value();
        addSwitch(3, QStringLiteral("asseton2"), s.asset_title(), QStringLiteral("setting_asset"), asset,
                  s.asset_switch_hint());
        // The grace-period and balance-sheet switches depend on assets and disappear with them.
        // Hiding them does not change their own stored values, so they come back as they were.
        if (asset) {
            addSwitch(3, QStringLiteral("graceperiod"), s.grace_period(), QStringLiteral("setting_grace_period"),
                      gracePeriodSwitchProvider().value(), s.grace_period_switch_hint());
            const bool record = balanceSheetSwitchProvider().value();
            addSwitch(3, QStringLiteral("assetrecord"), s.balance_sheet() + QStringLiteral(" & ") + s.asset_line(),
                      QStringLiteral("setting_balance"), record);
            // The last row is the "assetrecord" switch added just above, so this line must follow
            // it directly. It replaces the label that addSwitch made from the longer joined title.
            out.last().spokenLabel = spoken(s.asset_title(), record);
        }
        const bool multi = multiCurrencyProvider().value();
        addSwitch(4, QStringLiteral("mcurrency"), s.multiple_currency_title(), QStringLiteral("setting_currency"), multi,
                  s.currency_switch_hint());
        // Exactly one of the two currency rows is listed: the management page with several
        // currencies, or the base-currency row with one. Both show the base currency as their
        // value.
        if (multi) {
            add(4, kRowCurrency, K::Page, s.currency_manage_title(), QStringLiteral("setting_currency_manage")).value =
                baseCurrencyProvider().value();
        } else {
            add(4, kRowBaseCurrency, K::BaseCurrency, s.currency_base(), QStringLiteral("setting_currency_base"))
                .value = baseCurrencyProvider().value();
        }
        addSwitch(5, QStringLiteral("baoxiaoon"), s.baoxiao(), QStringLiteral("setting_baoxiao"),
                  baoxiaoSwitchProvider().value(), s.baoxiao_switch_hint());
    }
    // From here group 5 is listed without a login too. These four switches come from the fields
    // set by load(), not from a provider.
    addSwitch(5, QStringLiteral("couponon"), s.coupon(), QStringLiteral("setting_coupon"), _coupon,
              s.coupon_hint_settings());
    addSwitch(5, QStringLiteral("billimageon"), s.bill_image_title(), QStringLiteral("setting_billimg"), _billImage,
              s.bill_image_hint());
    addSwitch(5, QStringLiteral("billflag"), s.bill_flag_title(), QStringLiteral("setting_billflag"), _billFlag,
              s.bill_flag_hint());
    addSwitch(5, QStringLiteral("billtimeon"), s.bill_time(), QStringLiteral("setting_billtime"), _billTime,
              s.bill_time_switch_hint());
    if (login) {
        add(6, kRowCategory, K::Page, s.category_manage(), QStringLiteral("setting_category"));
        const bool tags = billTagSwitchProvider().value();
        addSwitch(7, QStringLiteral("tagon"), s.tag(), QStringLiteral("setting_tag"), tags, s.bill_tag_hint());
        // The management page is offered only while tags are switched on.
        if (tags) {
            add(7, kRowTagManage, K::Page, s.tag_manage_title(), QStringLiteral("setting_tag_manage")).spokenLabel =
                spoken(s.tag_manage_title(), tags);
        }
    }
    add(8, kRowImport, K::Page, s.import_title(), QStringLiteral("setting_import"));
    add(8, kRowExport, K::Page, s.export_title(), QStringLiteral("setting_export"));
    if (login) add(8, kRowClearBook, K::Page, s.book_clear_title(), QStringLiteral("setting_clear_data"));

    addSwitch(9, kRowQuickOpen, s.quick_open_title(), QStringLiteral("setting_quick"), _quickOpen, s.quick_open_hint());
    // Read from the config at each call, not from a field. The hint ends with a sample amount,
    // formatted from 123456.78, so the user sees what grouping does.
    addSwitch(9, QStringLiteral("thousands"), s.thousands_switch(), QStringLiteral("setting_decimal_group"),
              UserApiConfigs::isThousandsEnabled(),
              s.thousands_switch_hint() + QLatin1Char(' ') +
                  date_utils::formatMoney(123456.78, -1, QString(), 2, false, true));
    if (login) {
        addSwitch(9, kRowExpandSubList, s.settings_expand_sub_list(), QStringLiteral("setting_expand_sub"),
                  _expandSubList, s.settings_expand_sub_list_hint());
    }
    addSwitch(9, kRowBudgetEntry, s.main_budget_entry(), QStringLiteral("setting_budget"),
              homeBudgetEnableProvider().value());
    // Several entry types count as on; only kHidden draws the switch as off.
    addSwitch(9, kRowWeeklyEntry, s.weekly_stat_title_setting(), QStringLiteral("setting_weekly"),
              settingsWeeklyType() != WeeklyEntryHelper::kHidden);
    // The value is the type's number as text, not wording meant for display.
    add(9, kRowSecurity, K::Page, s.security_protect_title(), QStringLiteral("setting_security")).value =
        QString::number(LocalAuthKit::securityType());
    add(9, kRowMoneyColor, K::Page, s.money_color_title(), QStringLiteral("setting_money_color")).value =
        moneyColorName();

    add(10, kRowGuide, K::Page, s.app_user_guide(), QStringLiteral("setting_guide"));
    // Left out until loadVersion() has run, so no empty version is shown.
    if (_version) add(10, kRowVersion, K::Page, s.app_version_history(), QStringLiteral("setting_changelog")).value = *_version;
    const std::optional<QString> beian = ApiConfigs::getAppBeiAn();
    // Three conditions must hold: a Chinese interface, a configured value, and a value that is not
    // empty.
    if (DeviceUtils::languageIsChinese() && beian && !beian->isEmpty())
        add(10, kRowBeian, K::Info, QStringLiteral("App备案号"), QStringLiteral("setting_beian")).value = *beian;

    add(11, kRowLab, K::Page, s.labs_title(), QStringLiteral("setting_labs"));
    add(11, kRowLanguage, K::Page, s.settings_i18n(), QStringLiteral("setting_i18n"));
    return out;
}

// Builds the full list and returns a copy of the first match. An id that exists but is hidden at
// present, such as "tag_manage" with tags off, gives none, just like an unknown id.
std::optional<SettingsRow> SettingsPresenterImpl::row(const QString& id) const {
    for (const SettingsRow& r : rows())
        if (r.id == id) return r;
    return std::nullopt;
}

// Each branch works out the opposite of the current value and writes it to every place that holds
// it: the config, and the provider or field that rows() reads. Leaving one out would make the list
// and the stored setting drift apart.
bool SettingsPresenterImpl::toggle(const QString& id) {
    AccountManager& account = AccountManager::instance();
    // Called before anything is written, so a refused toggle leaves the provider, the field and
    // the config untouched.
    const auto needLogin = [&account] { return account.checkLogin(); };
    if (id == QLatin1String("asseton2")) {
        if (!needLogin()) return false;
        const bool next = !assetSwitchProvider().value();
        _onUpdateSwitch(id, std::nullopt, next);
        assetSwitchProvider().set(next);
    } else if (id == QLatin1String("graceperiod")) {
        if (!needLogin()) return false;
        const bool next = !gracePeriodSwitchProvider().value();
        _onUpdateSwitch(id, std::nullopt, next);
        gracePeriodSwitchProvider().set(next);
    } else if (id == QLatin1String("assetrecord")) {
        if (!needLogin()) return false;
        const bool next = !balanceSheetSwitchProvider().value();
        balanceSheetSwitchProvider().set(next);
        _onUpdateSwitch(id, std::nullopt, next);
    } else if (id == QLatin1String("mcurrency")) {
        if (!needLogin()) return false;
        const bool next = !multiCurrencyProvider().value();
        multiCurrencyProvider().set(next);
        _onUpdateSwitch(id, std::nullopt, next);
        // Sent last, when the provider and the config both hold the new value, so whoever reloads
        // on it does not read the old one.
        eventBus().sendEvent(EventNames::billMainRefreshLocal);
    } else if (id == QLatin1String("baoxiaoon")) {
        if (!needLogin()) return false;
        const bool next = !baoxiaoSwitchProvider().value();
        baoxiaoSwitchProvider().set(next);
        _onUpdateSwitch(id, std::nullopt, next);
    } else if (id == QLatin1String("couponon")) {
        // Needs no login: when logged out the change is stored locally and _onUpdateSwitch skips
        // the server.
        _coupon = !_coupon;
        _onUpdateSwitch(id, std::nullopt, _coupon);
    } else if (id == QLatin1String("billimageon")) {
        // This row is also listed while logged out, so this check is what refuses the tap then.
        if (!needLogin()) return false;
        _billImage = !_billImage;
        _onUpdateSwitch(id, std::nullopt, _billImage);
    } else if (id == QLatin1String("billflag")) {
        _billFlag = !_billFlag;
        _onUpdateSwitch(id, std::nullopt, _billFlag);
    } else if (id == QLatin1String("billtimeon")) {
        _billTime = !_billTime;
        _onUpdateSwitch(id, std::nullopt, _billTime);
    } else if (id == QLatin1String("tagon")) {
        if (!needLogin()) return false;
        const bool next = !billTagSwitchProvider().value();
        billTagSwitchProvider().set(next);
        _onUpdateSwitch(id, std::nullopt, next);
    } else if (id == QLatin1String("thousands")) {
        const bool next = !UserApiConfigs::isThousandsEnabled();
        // The cached flag changes inside the update, before the event, so
        // the lists that rebuild on it already group their digits.
        UserApiConfigs::updateUserSwitch(id, next ? 1 : 0);
        eventBus().sendEvent(EventNames::billMainRefreshUi);
        // Stores the same value once more, which changes nothing, and sends it to the server when
        // logged in.
        _onUpdateSwitch(id, std::nullopt, next);
    } else if (id == kRowQuickOpen) {
        // Kept in the key-value store and not passed through _onUpdateSwitch, so this switch sends
        // no config request.
        _quickOpen = !_quickOpen;
        KV::saveUserBool(kSettingsQuickOpenKey, _quickOpen);
    } else if (id == kRowExpandSubList) {
        _expandSubList = !_expandSubList;
        UserApiConfigs::updateExpandSubList(_expandSubList);
    } else if (id == kRowBudgetEntry) {
        // Also listed while logged out, so the login is checked here before the entry is switched.
        if (!needLogin()) return false;
        const bool next = !homeBudgetEnableProvider().value();
        budget_helper::switchBudgetEntry(next, false);
        homeBudgetEnableProvider().set(next);
    } else if (id == kRowWeeklyEntry) {
        // Any visible type turns to hidden, and hidden turns to type 1. The earlier type is not
        // remembered: switching off and on again ends at 1 whatever was shown before.
        const int next = settingsWeeklyType() == WeeklyEntryHelper::kHidden ? 1 : WeeklyEntryHelper::kHidden;
        weeklyEntryParamProvider().setType(next);
        // The provider changes what is shown now; this call records the type under the current
        // book's id.
        WeeklyEntryHelper::setWeeklyEntry(BookManager::instance().getCurrentBookId(), next);
    } else {
        // Reached for page rows and unknown ids. The false returned here comes without a login
        // toast, so the log line is the only trace.
        logger::loge(QStringLiteral("Settings: no switch ") + id);
        return false;
    }
    return true;
}

std::optional<QString> SettingsPresenterImpl::paneIndexOf(const QString& id) {
    // Built on the first call and reused afterwards. A row that is to open in the right-hand pane
    // must be added here, or openTarget() will leave its pane index empty.
    static const QStringList panes = {kRowCurrency, kRowCategory, kRowImport,      kRowExport,
                                      kRowClearBook, kRowLab,     kRowCrossPlatform};
    if (panes.contains(id)) return id == kRowLab ? QStringLiteral("lab") : id;
    return std::nullopt;
}

// Starts from "allowed" and lets a login check withdraw it. An allowed target without a pane index
// means the page is pushed, which is the outcome for every allowed row when isPC is false.
SettingsPresenterImpl::OpenTarget SettingsPresenterImpl::openTarget(const QString& id, bool isPC) const {
    OpenTarget target;
    AccountManager& account = AccountManager::instance();
    // Only these two rows are checked on opening, and import passes its own message for the toast.
    // "clear_book" has no check here because rows() lists it only while logged in.
    if (id == kRowCategory) target.allowed = account.checkLogin();
    else if (id == kRowImport) target.allowed = account.checkLogin(S::current().import_not_login_tips());
    if (target.allowed && isPC) target.paneIndex = paneIndexOf(id);
    return target;
}

void SettingsPresenterImpl::_onUpdateSwitch(const QString& key, const std::optional<QString>& event, bool value) {
    const int number = value ? 1 : 0;
    // Stored before the event goes out, so a receiver that reads the config already finds the new
    // value.
    UserApiConfigs::updateUserSwitch(key, number);
    if (event) eventBus().sendEvent(*event, value);
    AccountManager& account = AccountManager::instance();
    // Without a login the change stays local and no request is made.
    if (!account.isLogin()) return;
    // A QCoro task starts running as soon as it is called, so dropping the returned object does
    // not cancel the request; the cast only marks the result as ignored on purpose.
    static_cast<void>(settingsSendSwitch(account.getLoginUserId(), key, number));
}

void SettingsPresenterImpl::_onSwitchColor(bool redSpend) {
    // Choosing red for spending when it is already in force stops here, with no store, event or
    // request.
    if (redSpend && UserApiConfigs::getMoneyColorFlag()) return;
    _onUpdateSwitch(QStringLiteral("moneycolor"), QString(EventNames::moneyColorSwitch), redSpend);
}

QString SettingsPresenterImpl::moneyColorName() {
    return UserApiConfigs::getMoneyColorFlag() ? S::current().money_color_red_spend()
                                               : S::current().money_color_green_spend();
}

QString SettingsPresenterImpl::getThemeName() {
    const QString id = ThemeProvider::instance().value();
    // Any id other than these two, including a missing one, is shown as the automatic theme.
    if (id == ThemeHelper::kThemeDark) return S::current().theme_id_dark();
    if (id == ThemeHelper::kThemeWhite) return S::current().theme_id_white();
    return S::current().theme_id_auto();
}

void SettingsPresenterImpl::setTheme(const std::optional<QString>& id) {
    ThemeHelper::setTheme(id);
    // getThemeName() reads this provider, so it has to follow the helper call; a missing id
    // becomes an empty string here.
    ThemeProvider::instance().setValue(id.value_or(QString()));
}

void SettingsPresenterImpl::_setLanguage(const QString& languageCode, const QString& countryCode) {
    // An empty country is passed as a null QString, so a locale without a country is built in one
    // form whichever way the caller left it out.
    const AppLocale locale(languageCode, countryCode.isEmpty() ? QString() : countryCode);
    LanguageManager::setCurrentLocale(locale);
    // The manager is given the locale before the provider, so the new locale is already current
    // when the provider changes.
    LanguageProvider::instance().setValue(locale);
}

// Each label is written in its own language and is not translated, so users can find theirs in any
// interface. The three Chinese entries share "zh" and differ only by country, so both codes must
// be passed to _setLanguage().
QList<SettingsPresenterImpl::LocaleOption> SettingsPresenterImpl::localeOptions() {
    return {
        {QStringLiteral("简体中文"), QStringLiteral("zh"), QStringLiteral("CN")},
        {QStringLiteral("繁體中文"), QStringLiteral("zh"), QStringLiteral("TW")},
        {QStringLiteral("繁體中文（香港[中國]）"), QStringLiteral("zh"), QStringLiteral("HK")},
        {QStringLiteral("English"), QStringLiteral("en"), QString()},
    };
}

// Pixels are computed from the unrounded size and truncated afterwards. For 1365.5 x 768 at a
// ratio of 1.5 the result is "logic=1365x768 pixel=2048x1152"; multiplying the truncated 1365
// would give 2047.
QString SettingsPresenterImpl::getDeviceInfo(const QSizeF& logical, double devicePixelRatio) {
    const auto whole = [](double v) { return QString::number(static_cast<qint64>(v)); };
    return QStringLiteral("logic=") + whole(logical.width()) + QLatin1Char('x') + whole(logical.height()) +
           QStringLiteral(" pixel=") + whole(logical.width() * devicePixelRatio) + QLatin1Char('x') +
           whole(logical.height() * devicePixelRatio);
}

QString SettingsPresenterImpl::userGuideUrl() {
    // The parts are joined as they are, so a base ending in a slash would produce a double slash.
    return ClientSettings::current().docsSiteBaseUrl + QStringLiteral("/guide/");
}

void SettingPageIndexProvider::set(const std::optional<QString>& index) {
    // Setting the same index again, or none over none, tells nobody. The value is assigned before
    // the notice, so listeners read the new one.
    if (index == _value) return;
    _value = index;
    notifyListeners();
}

SettingPageIndexProvider& settingPageIndexProvider() {
    // Created on first use and shared by all callers until the program ends.
    static SettingPageIndexProvider provider;
    return provider;
}

// The callback supplies the stored flag. toggle() sets this provider and the config side by side,
// and code that changes the setting elsewhere must do both as well.
HomeSwitchProvider& gracePeriodSwitchProvider() {
    static HomeSwitchProvider provider([] { return UserApiConfigs::isGracePeriodEnabled(); });
    return provider;
}

HomeSwitchProvider& multiCurrencyProvider() {
    static HomeSwitchProvider provider([] { return UserApiConfigs::isMultiCurrencyOpen(); });
    return provider;
}
