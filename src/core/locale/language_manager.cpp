/*
 * Chooses the interface locale from the saved codes, the system or a fixed fallback, and writes a
 * new choice back to the preferences. LanguageManager keeps the current locale in a static slot,
 * while LanguageProvider holds its own observable copy and signals changes. The two are not
 * linked: setting one does not update the other, so a switch of language has to go through both.
 */
#include "core/locale/language_manager.h"

#include "core/kv/kv.h"
#include "core/platform/system_locale.h"
#include "generated/l10n/app_localization_delegate.h"
#include "generated/l10n/s.h"
#include "utils/device_utils.h"

const QString LanguageManager::kLanguageKey = QStringLiteral("app_language");
const QString LanguageManager::kScriptKey = QStringLiteral("app_intl_script_code");
const QString LanguageManager::kCountryKey = QStringLiteral("app_intl_country_code");

namespace {

// Empty until the first request for the locale; an explicit choice fills it without loading.
std::optional<AppLocale>& keptLanguageLocale() {
    static std::optional<AppLocale> locale;
    return locale;
}

std::unique_ptr<LanguageProvider>& languageProviderSlot() {
    static std::unique_ptr<LanguageProvider> provider;
    return provider;
}

// Outdated country codes and the ones that replace them.
QString currentCountryCode(const QString& code) {
    const QString upper = code.toUpper();
    if (upper == QLatin1String("UK")) return QStringLiteral("GB");
    if (upper == QLatin1String("BU")) return QStringLiteral("MM");
    if (upper == QLatin1String("ZR")) return QStringLiteral("CD");
    if (upper == QLatin1String("TP")) return QStringLiteral("TL");
    if (upper == QLatin1String("DD")) return QStringLiteral("DE");
    if (upper == QLatin1String("YD")) return QStringLiteral("YE");
    return upper;
}

// An empty code removes its key, so a script or country left over from the previous choice cannot
// mix with the new language.
void saveLanguageCode(const QString& key, const QString& code) {
    if (code.isEmpty()) KV::removeSys(key);
    else KV::saveSysString(key, code);
}

}  // namespace

AppLocale LanguageManager::loadAppLocale() {
    // Checked because reading a closed store throws; before KV::init() the system locale decides.
    if (KV::isOpen()) {
        const QString language = KV::getSysString(kLanguageKey).value_or(QString());
        if (!language.isEmpty()) {
            AppLocale saved(language, KV::getSysString(kCountryKey).value_or(QString()),
                            KV::getSysString(kScriptKey).value_or(QString()));
            // An empty stored code becomes a null text, the same form an absent key gives.
            if (saved.countryCode.isEmpty()) saved.countryCode = QString();
            if (saved.scriptCode.isEmpty()) saved.scriptCode = QString();
            if (AppLocalizationDelegate::_isSupported(saved)) return saved;
        }
    }
    // Also reached when the saved locale is not supported; the saved codes stay stored.
    const AppLocale system = SystemLocale::current().locale();
    if (AppLocalizationDelegate::_isSupported(system)) return system;
    return AppLocale(QStringLiteral("zh"), QStringLiteral("CN"));
}

AppLocale LanguageManager::getCurrentLocaleNoneNull() {
    auto& kept = keptLanguageLocale();
    if (!kept) kept = loadAppLocale();
    return *kept;
}

void LanguageManager::setCurrentLocale(const AppLocale& locale) {
    // Memory keeps the locale as passed in, while the saved codes are normalised: country "uk" is
    // stored as "GB". The store must be open, or the saving below throws.
    keptLanguageLocale() = locale;
    saveLanguageCode(kLanguageKey, AppLocalizationDelegate::currentLanguageCode(locale.languageCode.toLower()));
    saveLanguageCode(kCountryKey, currentCountryCode(locale.countryCode));
    saveLanguageCode(kScriptKey, locale.scriptCode);
}

void LanguageManager::resetForTests() { keptLanguageLocale().reset(); }

LanguageProvider::LanguageProvider() : _value(LanguageManager::loadAppLocale()) {}

LanguageProvider& LanguageProvider::instance() {
    auto& slot = languageProviderSlot();
    if (!slot) {
        // The constructor is private, so std::make_unique cannot call it.
        slot.reset(new LanguageProvider());
        // The source reads the locale kept by LanguageManager, not this provider's value, so
        // setValue() alone does not change what it returns.
        DeviceUtils::setAppLocaleSource([] { return LanguageManager::getCurrentLocaleNoneNull(); });
    }
    return *slot;
}

void LanguageProvider::resetForTests() {
    languageProviderSlot().reset();
    DeviceUtils::setAppLocaleSource({});
}

void LanguageProvider::setValue(const std::optional<AppLocale>& locale) {
    if (locale == _value) return;
    // Assigned before the signal, so slots that call value() already see the new locale.
    _value = locale;
    Q_EMIT changed();
}

void loadCatalogFor(const AppLocale& locale) {
    // Loading the catalog also sets the default locale of dates and numbers.
    S::load(AppLocalizationDelegate::resolve(locale));
}
