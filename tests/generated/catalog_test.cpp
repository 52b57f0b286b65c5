// The message catalog: locale resolution and loading, English fallback, the
// parameterised messages, and the English texts that the product relies on.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <nlohmann/json.hpp>

#include "generated/intl/catalog_data.h"
#include "support/json_text.h"
#include "generated/intl/message_lookup.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/app_localization_delegate.h"
#include "generated/l10n/s.h"
#include "support/qt_printers.h"

namespace {

using zelto::intl::canonicalizedLocale;
using zelto::intl::shortLocale;

// Exercises the message catalog from raw locale names up to the texts that S hands out. The name
// and support checks need nothing loaded; the others mostly go through S::load, which sets the
// current locale name, and then read texts from an S accessor, from S::lookup or from a catalog's
// own messageFor. The loaded locale is state shared by the whole process, so the fixture resets it
// on both sides of a test. Key counts, key order and quoted texts are held against fixed
// expectations, so adding a message means updating the numbers here as well.
class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override { zelto::intl::resetForTests(); }
    void TearDown() override {
        zelto::intl::resetForTests();
        // S::load also changes Qt's default locale, which a later test that formats numbers or
        // dates would otherwise inherit.
        QLocale::setDefault(QLocale::c());
    }
};

TEST_F(CatalogTest, NameCanonicalAndShortForms) {
    struct Case {
        const char* name;
        const char* canonical;
        const char* shortForm;
    };
    // The rows pin the edge cases: zh-tw gains an underscore and an upper-case region, fil keeps
    // all three letters in its short form, and the script in zh_Hant_TW survives in the canonical
    // name but not in the short one. "invalid" shortens to "in" while "english" stays whole, so
    // the short form is not simply the first two letters.
    const Case cases[] = {
        {"C", "en_ISO", "C"},
        {"en", "en", "en"},
        {"zh_CN", "zh_CN", "zh"},
        {"zh-tw", "zh_TW", "zh"},
        {"zh_Hant_TW", "zh_Hant_TW", "zh"},
        {"fil_ph", "fil_PH", "fil"},
        {"invalid", "invalid", "in"},
        {"english", "english", "english"},
        {"x", "x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canonicalizedLocale(QString::fromLatin1(c.name)), QString::fromLatin1(c.canonical));
        EXPECT_EQ(shortLocale(QString::fromLatin1(c.name)), QString::fromLatin1(c.shortForm));
    }
}

TEST_F(CatalogTest, SupportTestComparesTheLanguageOnly) {
    struct Case {
        AppLocale locale;
        bool supported;
    };
    // Region and script play no part: zh_SG counts as supported although no catalog bears that
    // name, because resolving picks one for it later.
    const Case cases[] = {
        {AppLocale(QStringLiteral("en"), QStringLiteral("GB")), true},
        {AppLocale(QStringLiteral("zh"), QStringLiteral("SG")), true},
        {AppLocale(QStringLiteral("zh"), QString(), QStringLiteral("Hans")), true},
        {AppLocale(QStringLiteral("fr"), QStringLiteral("FR")), false},
        {AppLocale(QStringLiteral("iw")), false},  // its current form is "he"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.toString().toStdString());
        EXPECT_EQ(AppLocalizationDelegate::_isSupported(c.locale), c.supported);
        EXPECT_EQ(AppLocalizationDelegate().isSupported(c.locale), c.supported);
    }
    EXPECT_EQ(AppLocalizationDelegate::currentLanguageCode(QStringLiteral("iw")), QStringLiteral("he"));
    // Two delegates count as interchangeable, so replacing one by another asks for no reload.
    EXPECT_FALSE(AppLocalizationDelegate().shouldReload(AppLocalizationDelegate()));
}

TEST_F(CatalogTest, LocalesResolveAndLoadTheirCatalogs) {
    struct Case {
        AppLocale locale;
        const char* loadedName;
    };
    // A script alone does not select traditional Chinese: zh with Hant and no region loads zh_CN,
    // while Hant together with TW or HK loads the catalog of that region. The unsupported fr_FR
    // resolves to en.
    const Case cases[] = {
        {AppLocale(QStringLiteral("en"), QStringLiteral("US")), "en"},
        {AppLocale(QStringLiteral("zh"), QStringLiteral("SG")), "zh_CN"},
        {AppLocale(QStringLiteral("zh"), QStringLiteral("MO")), "zh_CN"},
        {AppLocale(QStringLiteral("zh")), "zh_CN"},
        {AppLocale(QStringLiteral("zh"), QString(), QStringLiteral("Hant")), "zh_CN"},
        {AppLocale(QStringLiteral("zh"), QStringLiteral("TW"), QStringLiteral("Hant")), "zh_TW"},
        {AppLocale(QStringLiteral("zh"), QStringLiteral("HK"), QStringLiteral("Hant")), "zh_HK"},
        {AppLocale(QStringLiteral("fr"), QStringLiteral("FR")), "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.toString().toStdString());
        // Resolving is what turns en_US into en. S::load given en_US directly keeps en_US as the
        // current name, as a later test shows.
        const AppLocale resolved = AppLocalizationDelegate::resolve(c.locale);
        S::load(resolved);
        EXPECT_EQ(zelto::intl::currentLocaleName(), QString::fromLatin1(c.loadedName));
        zelto::intl::MessageLookup* catalog = zelto::intl::registeredCatalog(zelto::intl::currentLocaleName());
        // Must stop the test on null, since the next line dereferences the pointer.
        ASSERT_NE(catalog, nullptr);
        EXPECT_EQ(catalog->localeName(), QString::fromLatin1(c.loadedName));
    }
}

TEST_F(CatalogTest, LoadSetsTheDefaultFormattingLocale) {
    S::load(AppLocale(QStringLiteral("zh"), QStringLiteral("CN")));
    // A QLocale built without arguments copies the default one, so its name reveals what the load
    // has set.
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
}

TEST_F(CatalogTest, UnmatchedNameLoadsButSpeaksEnglish) {
    // Skips resolve on purpose, so the name fr reaches the load as it is. The name is kept
    // although no catalog matches it, and the texts come from the English fallback.
    const S& s = S::load(AppLocale(QStringLiteral("fr")));
    EXPECT_EQ(zelto::intl::currentLocaleName(), QStringLiteral("fr"));
    EXPECT_FALSE(zelto::intl::initializeMessages(QStringLiteral("fr")));
    EXPECT_EQ(s.common_cancel(), QStringLiteral("Cancel"));
    EXPECT_EQ(&S::current(), &s);
}

TEST_F(CatalogTest, UnmatchedEnglishNameIsVerifiedThroughItsShortForm) {
    // en_US reaching the load directly is verified to "en".
    EXPECT_TRUE(zelto::intl::initializeMessages(QStringLiteral("en_US")));
    S::load(AppLocale(QStringLiteral("en"), QStringLiteral("US")));
    // The region stays in the current name; the short form serves only to find the catalog.
    EXPECT_EQ(zelto::intl::currentLocaleName(), QStringLiteral("en_US"));
    EXPECT_EQ(S::current().app_name(), QStringLiteral("Zelto"));
}

TEST_F(CatalogTest, TextsBeforeAnyLoadAreEnglish) {
    // Passes when either of the two is absent: what counts is that an instance and a registry do
    // not stand ready together before the first load.
    EXPECT_FALSE(S::hasCurrent() && zelto::intl::hasRegistry());
    EXPECT_EQ(S::current().common_cancel(), QStringLiteral("Cancel"));
}

TEST_F(CatalogTest, LoadingTheSameLocaleAgainMakesANewInstanceWithTheSameTexts) {
    const S* first = &S::load(AppLocale(QStringLiteral("en")));
    // The text is copied while the first instance is current, and the old pointer is not
    // dereferenced after the second load, so nothing here depends on how long a replaced instance
    // lives.
    const QString text = first->common_cancel();
    const S* second = &S::load(AppLocale(QStringLiteral("en")));
    EXPECT_EQ(second, &S::current());
    EXPECT_EQ(second->common_cancel(), text);
}

TEST_F(CatalogTest, ParameterisedMessagesInEnglish) {
    const S& s = S::load(AppLocale(QStringLiteral("en")));
    EXPECT_EQ(s.budget_left_average(QStringLiteral("12.50")), QStringLiteral("Avg. Daily Left:12.50"));
    EXPECT_EQ(s.budget_total_flag(QStringLiteral("30.00")), QStringLiteral("30.00 expenses not included in budget"));
    // Arguments are ready-formatted strings that the message inserts without calculating. The
    // values agree only because the caller chose them so: 12 times 100.00 is 1,200.00.
    EXPECT_EQ(s.saving_plan_fixed_amount_hint(QStringLiteral("100.00"), QStringLiteral("12"), QStringLiteral("1,200.00")),
              QStringLiteral("Each period you save 100.00, for a total of 12 times, accumulating to 1,200.00."));
    // The repeated 10.00 fills two roles: first the step between periods, then the amount of the
    // first period. The total fits 52 such periods: 10 × (52 × 53 / 2) = 13,780.
    EXPECT_EQ(s.saving_plan_increment_amount_hint(QStringLiteral("Increase"), QStringLiteral("10.00"),
                                                  QStringLiteral("10.00"), QStringLiteral("20.00"),
                                                  QStringLiteral("30.00"), QStringLiteral("13,780.00")),
              QStringLiteral("Increase 10.00 each time, starting with 10.00 for the first period, 20.00 for the "
                             "second period, 30.00 for the third period, totaling 13,780.00 in total"));
    // An argument that looks like a placeholder is inserted as it stands.
    EXPECT_EQ(s.budget_left_average(QStringLiteral("{0}")), QStringLiteral("Avg. Daily Left:{0}"));
}

TEST_F(CatalogTest, KeyAndAccessorCounts) {
    // Among them "sqlite_file_malformed_kept", which tells that a damaged
    // database file is kept aside, the search's "search_failed" and
    // "search_keyword_too_long", the 100 texts that pages, toasts and
    // dialogs write directly in Chinese (the Chinese interface shows them
    // as written, the others their translations), the import's
    // "import_file_empty", the code button's countdown
    // "login_get_verify_code_again_in", the singular pieces of the
    // balance sheet's count line, the typed amounts' messages, the
    // installment bills' principal and interest, the statistics'
    // "stat_uncategorised" and the charts' bar and line mode names, and the
    // lock's "auth_wait_seconds".
    EXPECT_EQ(zelto::intl::data::kKeyCount, 1863);
    EXPECT_EQ(S::kKeyCount, 1863);
    EXPECT_EQ(S::kAccessorCount, 1625);
    // Counting the flags ties both totals together: 1863 keys less 1625 accessors leaves 238. A
    // new key with an accessor raises the first two and leaves 238 alone; one without raises 1863
    // and 238.
    int without = 0;
    for (int i = 0; i < zelto::intl::data::kKeyCount; ++i)
        if (!zelto::intl::data::hasAccessor()[i]) ++without;
    EXPECT_EQ(without, 238);
}

TEST_F(CatalogTest, EnglishKeysAreSortedAndWellFormed) {
    const char* const* keys = zelto::intl::data::keys();
    for (int i = 0; i < zelto::intl::data::kKeyCount; ++i) {
        const QString key = QString::fromLatin1(keys[i]);
        SCOPED_TRACE(key.toStdString());
        EXPECT_GE(key.size(), 3);
        EXPECT_LE(key.size(), 47);
        EXPECT_TRUE(key.at(0).isLower());
        if (i > 0) {
            // Strictly less in byte order, so a duplicate fails as well as a misplaced key. An
            // underscore sorts before lower-case letters, which puts "a_b" ahead of "ab".
            EXPECT_LT(std::strcmp(keys[i - 1], keys[i]), 0);
        }
    }
}

TEST_F(CatalogTest, EveryQuotedEnglishTextIsTheCatalogText) {
    // ZELTO_SOURCE_DIR has to be a string literal supplied by the build, because it is joined with
    // the path at compile time.
    const auto quoted = readJsonFile(QStringLiteral(ZELTO_SOURCE_DIR "/tests/generated/data/en_quoted.json"));
    ASSERT_TRUE(quoted.is_object());
    // An empty object would let the loop below pass without comparing anything.
    ASSERT_FALSE(quoted.empty());
    S::load(AppLocale(QStringLiteral("en")));
    zelto::intl::MessageLookup* en = zelto::intl::_findExact(QStringLiteral("en"));
    ASSERT_NE(en, nullptr);
    for (auto it = quoted.begin(); it != quoted.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        SCOPED_TRACE(it.key());
        ASSERT_TRUE(en->contains(key));
        const QString expected = QString::fromStdString(it.value().get<std::string>());
        EXPECT_EQ(en->messageFor(key), expected);
        // A text with a brace holds placeholders. messageFor without arguments returns it raw, as
        // compared above, so only plain texts are also checked through S::lookup.
        if (!expected.contains(QLatin1Char('{'))) {
            EXPECT_EQ(S::lookup(key), expected);
        }
    }
}

TEST_F(CatalogTest, AccessorsCarryTheirKeysText) {
    S::load(AppLocale(QStringLiteral("en")));
    const S& s = S::current();
    EXPECT_EQ(s.app_name(), S::lookup(QStringLiteral("app_name")));
    EXPECT_EQ(s.common_cancel(), QStringLiteral("Cancel"));
    // An unknown key gives an empty text, not the key's name. QString treats null and empty as
    // equal, so this does not tell the two apart.
    EXPECT_EQ(S::lookup(QStringLiteral("no_such_key_anywhere")), QString());
}

TEST_F(CatalogTest, OfFindsTheHostAboveTheContext) {
    QObject host;
    // Declared after its parent so that it is destroyed first and detaches itself; in the reverse
    // order the parent would delete an object on the stack.
    QObject child(&host);
    EXPECT_EQ(S::maybeOf(&child), nullptr);
    EXPECT_THROW(S::of(&child), std::logic_error);
    // Installed on the parent only, so the lookup from the child shows that the search climbs the
    // QObject parents.
    AppLocalizationDelegate::installHost(&host);
    EXPECT_EQ(S::maybeOf(&child), &S::current());
}

}  // namespace
