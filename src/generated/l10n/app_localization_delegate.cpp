/*
 * Matches a requested locale against a fixed list and hands the loading on to S. The support test
 * and resolve both turn the language code into its current form before comparing it with the list,
 * so a locale given with an old code is treated like its replacement. load does neither: it passes
 * the locale on as it came, so a caller that wants one of the listed locales calls resolve first.
 * installHost sets the property that S::maybeOf looks for while it climbs an object's parents.
 */
#include "generated/l10n/app_localization_delegate.h"

#include <QHash>
#include <QObject>
#include <QVariant>

#include "generated/l10n/s.h"

const QList<AppLocale>& AppLocalizationDelegate::supportedLocales() {
    // The order decides ties in resolve: the first entry is the last resort, and zh_CN stands
    // before the other Chinese entries, so a plain "zh" or a "zh_SG" gives zh_CN. The list is
    // built on the first call and the same one is returned afterwards.
    static const QList<AppLocale> locales = {
        AppLocale(QStringLiteral("en")),
        AppLocale(QStringLiteral("zh"), QStringLiteral("CN")),
        AppLocale(QStringLiteral("zh"), QStringLiteral("HK")),
        AppLocale(QStringLiteral("zh"), QStringLiteral("TW")),
    };
    return locales;
}

// The reference points at the shared current instance, which the next load replaces, so it must
// not be kept across loads.
const S& AppLocalizationDelegate::load(const AppLocale& locale) const { return S::load(locale); }

QString AppLocalizationDelegate::currentLanguageCode(const QString& code) {
    // Deprecated language subtags and the codes that replace them.
    static const QHash<QString, QString> replaced = {
        {QStringLiteral("iw"), QStringLiteral("he")},   {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")},   {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},   {QStringLiteral("tl"), QStringLiteral("fil")},
        {QStringLiteral("no"), QStringLiteral("nb")},   {QStringLiteral("sh"), QStringLiteral("sr")},
        {QStringLiteral("aam"), QStringLiteral("aas")}, {QStringLiteral("adp"), QStringLiteral("dz")},
        {QStringLiteral("aue"), QStringLiteral("ktz")}, {QStringLiteral("ayx"), QStringLiteral("nun")},
        {QStringLiteral("bgm"), QStringLiteral("bcg")}, {QStringLiteral("bjd"), QStringLiteral("drl")},
        {QStringLiteral("ccq"), QStringLiteral("rki")}, {QStringLiteral("cjr"), QStringLiteral("mom")},
        {QStringLiteral("cka"), QStringLiteral("cmr")}, {QStringLiteral("cmk"), QStringLiteral("xch")},
        {QStringLiteral("coy"), QStringLiteral("pij")}, {QStringLiteral("cqu"), QStringLiteral("quh")},
        {QStringLiteral("drh"), QStringLiteral("khk")}, {QStringLiteral("drw"), QStringLiteral("prs")},
        {QStringLiteral("gav"), QStringLiteral("dev")}, {QStringLiteral("gfx"), QStringLiteral("vaj")},
        {QStringLiteral("ggn"), QStringLiteral("gvr")}, {QStringLiteral("gti"), QStringLiteral("nyc")},
        {QStringLiteral("guv"), QStringLiteral("duz")}, {QStringLiteral("hrr"), QStringLiteral("jal")},
        {QStringLiteral("ibi"), QStringLiteral("opa")}, {QStringLiteral("ilw"), QStringLiteral("gal")},
        {QStringLiteral("jeg"), QStringLiteral("oyb")}, {QStringLiteral("kgc"), QStringLiteral("tdf")},
        {QStringLiteral("kgh"), QStringLiteral("kml")}, {QStringLiteral("koj"), QStringLiteral("kwv")},
        {QStringLiteral("krm"), QStringLiteral("bmf")}, {QStringLiteral("ktr"), QStringLiteral("dtp")},
        {QStringLiteral("kvs"), QStringLiteral("gdj")}, {QStringLiteral("kwq"), QStringLiteral("yam")},
        {QStringLiteral("kxe"), QStringLiteral("tvd")}, {QStringLiteral("kzj"), QStringLiteral("dtp")},
        {QStringLiteral("kzt"), QStringLiteral("dtp")}, {QStringLiteral("lii"), QStringLiteral("raq")},
        {QStringLiteral("lmm"), QStringLiteral("rmx")}, {QStringLiteral("meg"), QStringLiteral("cir")},
        {QStringLiteral("mst"), QStringLiteral("mry")}, {QStringLiteral("mwj"), QStringLiteral("vaj")},
        {QStringLiteral("myt"), QStringLiteral("mry")}, {QStringLiteral("nad"), QStringLiteral("xny")},
        {QStringLiteral("ncp"), QStringLiteral("kdz")}, {QStringLiteral("nnx"), QStringLiteral("ngv")},
        {QStringLiteral("nts"), QStringLiteral("pij")}, {QStringLiteral("oun"), QStringLiteral("vaj")},
        {QStringLiteral("pcr"), QStringLiteral("adx")}, {QStringLiteral("pmc"), QStringLiteral("huw")},
        {QStringLiteral("pmu"), QStringLiteral("phr")}, {QStringLiteral("ppa"), QStringLiteral("bfy")},
        {QStringLiteral("ppr"), QStringLiteral("lcq")}, {QStringLiteral("pry"), QStringLiteral("prt")},
        {QStringLiteral("puz"), QStringLiteral("pub")}, {QStringLiteral("sca"), QStringLiteral("hle")},
        {QStringLiteral("skk"), QStringLiteral("oyb")}, {QStringLiteral("tdu"), QStringLiteral("dtp")},
        {QStringLiteral("thc"), QStringLiteral("tpo")}, {QStringLiteral("thx"), QStringLiteral("oyb")},
        {QStringLiteral("tie"), QStringLiteral("ras")}, {QStringLiteral("tkk"), QStringLiteral("twm")},
        {QStringLiteral("tlw"), QStringLiteral("weo")}, {QStringLiteral("tmp"), QStringLiteral("tyj")},
        {QStringLiteral("tne"), QStringLiteral("kak")}, {QStringLiteral("tnf"), QStringLiteral("prs")},
        {QStringLiteral("tsf"), QStringLiteral("taj")}, {QStringLiteral("uok"), QStringLiteral("ema")},
        {QStringLiteral("xba"), QStringLiteral("cax")}, {QStringLiteral("xia"), QStringLiteral("acn")},
        {QStringLiteral("xkh"), QStringLiteral("waw")}, {QStringLiteral("xsj"), QStringLiteral("suj")},
        {QStringLiteral("ybd"), QStringLiteral("rki")}, {QStringLiteral("yma"), QStringLiteral("lrr")},
        {QStringLiteral("ymt"), QStringLiteral("mtm")}, {QStringLiteral("yos"), QStringLiteral("zom")},
        {QStringLiteral("yuu"), QStringLiteral("yug")},
    };
    // A code without an entry comes back unchanged. Keys are compared exactly and in lower case,
    // so "IW" stays "IW", and a replacement is not looked up a second time.
    return replaced.value(code, code);
}

bool AppLocalizationDelegate::_isSupported(const AppLocale& locale) {
    // Only the requested code is converted. The listed codes "en" and "zh" are not keys of the
    // replacement table, so they can be compared as they stand.
    const QString language = currentLanguageCode(locale.languageCode);
    for (const AppLocale& supported : supportedLocales())
        if (supported.languageCode == language) return true;
    return false;
}

AppLocale AppLocalizationDelegate::resolve(const AppLocale& locale) {
    const QList<AppLocale>& supported = supportedLocales();
    const QString language = currentLanguageCode(locale.languageCode);
    const QString country = locale.countryCode;
    // A null and an empty country both skip this pass. The script is not compared, so Chinese with
    // script Hant and country HK gives zh_HK here.
    if (!country.isEmpty()) {
        for (const AppLocale& s : supported)
            if (s.languageCode == language && s.countryCode == country) return s;
    }
    // Reached when the country is absent or not listed for this language: en_GB gives en, and
    // zh_Hant without a country gives zh_CN.
    for (const AppLocale& s : supported)
        if (s.languageCode == language) return s;
    // The language is not listed at this point, so the country decides: fr_HK gives zh_HK, while
    // en_HK has already returned en above.
    if (!country.isEmpty()) {
        for (const AppLocale& s : supported)
            if (s.countryCode == country) return s;
    }
    // fr_FR ends here. first() needs a non-empty list, so the list must keep at least one entry.
    return supported.first();
}

void AppLocalizationDelegate::installHost(QObject* host) {
    // A null host is ignored. The property name must stay the same as the one S::maybeOf reads, or
    // S::of finds no host and throws.
    if (host) host->setProperty("zeltoLocalizationHost", true);
}
