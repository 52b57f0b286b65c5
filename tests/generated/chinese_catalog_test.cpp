// The Chinese catalogs checked against the English one and against the texts
// that must stand exactly as written.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <nlohmann/json.hpp>

#include "generated/intl/catalog_data.h"
#include "support/json_text.h"
#include "generated/intl/message_lookup.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/qt_printers.h"

namespace {

using zelto::intl::MessageLookup;

// Compares the three Chinese catalogs with the English keys and with JSON files of expected texts.
// Checks on what a catalog holds fetch it by exact name and ask it directly, while checks on what
// the user sees go through S::load and S::lookup, where a gap is filled with the English text. The
// two traditional catalogs equal each other and form a subset of the simplified one, which is why
// some tests look at zh_TW alone and let it stand for zh_HK.
const QStringList kChineseLocales = {QStringLiteral("zh_CN"), QStringLiteral("zh_HK"), QStringLiteral("zh_TW")};
// Keys the simplified catalog holds although no English text exists for them.
const QSet<QString> kExtraKeys = {QStringLiteral("email_copied"), QStringLiteral("email_has_copied"),
                                  QStringLiteral("ios_goto_setting"), QStringLiteral("wechat_has_copied")};
// The order is part of the contract: the argument test pairs these keys by index with its list of
// argument counts.
const QStringList kParameterised = {QStringLiteral("budget_left_average"), QStringLiteral("budget_total_flag"),
                                    QStringLiteral("saving_plan_fixed_amount_hint"),
                                    QStringLiteral("saving_plan_increment_amount_hint")};

QSet<QString> englishKeys() {
    QSet<QString> keys;
    for (int i = 0; i < zelto::intl::data::kKeyCount; ++i) keys.insert(QString::fromLatin1(zelto::intl::data::keys()[i]));
    return keys;
}

class ChineseCatalogTest : public ::testing::Test {
protected:
    void SetUp() override { zelto::intl::resetForTests(); }
    void TearDown() override { zelto::intl::resetForTests(); }
    // Asks for the exact name instead of going through S, so no load is needed first and a key
    // missing from a catalog is not hidden by the English fallback.
    static MessageLookup* catalog(const QString& name) { return zelto::intl::_findExact(name); }
};

TEST_F(ChineseCatalogTest, KeysAreEnglishKeysOrTheNamedExtras) {
    const QSet<QString> english = englishKeys();
    for (const QString& loc : kChineseLocales) {
        MessageLookup* c = catalog(loc);
        ASSERT_NE(c, nullptr) << loc.toStdString();
        for (const QString& key : c->keys()) {
            SCOPED_TRACE((loc + QLatin1Char(' ') + key).toStdString());
            // Checked in one direction only: a Chinese catalog may lack an English key, which then
            // falls back, but it may not hold an unknown one.
            EXPECT_TRUE(english.contains(key) || kExtraKeys.contains(key));
        }
    }
    // Equal to the English count, yet not the same set: the four extra keys make up for four
    // English keys that zh_CN lacks, 1863 − 4 + 4 = 1863. The fallback test below names those
    // four.
    EXPECT_EQ(catalog(QStringLiteral("zh_CN"))->messageCount(), 1863);
    EXPECT_EQ(catalog(QStringLiteral("zh_TW"))->messageCount(), 1820);
}

TEST_F(ChineseCatalogTest, TraditionalCatalogsAreIdentical) {
    MessageLookup* hk = catalog(QStringLiteral("zh_HK"));
    MessageLookup* tw = catalog(QStringLiteral("zh_TW"));
    // Has to stop on a difference, because the loop below walks the keys of zh_TW only and would
    // miss a key found just in zh_HK.
    ASSERT_EQ(hk->keys(), tw->keys());
    // Six values are enough for the longest parameterised message, so the same list can be passed
    // with each key.
    const QStringList args = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                              QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};
    for (const QString& key : tw->keys()) EXPECT_EQ(hk->messageFor(key, args), tw->messageFor(key, args)) << key.toStdString();
    // The traditional set is a subset of the simplified one.
    const QStringList cn = catalog(QStringLiteral("zh_CN"))->keys();
    for (const QString& key : tw->keys()) EXPECT_TRUE(cn.contains(key)) << key.toStdString();
}

TEST_F(ChineseCatalogTest, ParameterisedMessagesTakeEveryArgumentOnce) {
    // Distinct markers show that each argument lands in the text exactly once.
    const QStringList args = {QStringLiteral("<a0>"), QStringLiteral("<a1>"), QStringLiteral("<a2>"),
                              QStringLiteral("<a3>"), QStringLiteral("<a4>"), QStringLiteral("<a5>")};
    // One argument for each budget message, three for the fixed amount hint and six for the
    // increment hint. With a count of 3, args.mid(0, 3) passes <a0> to <a2>.
    const int counts[] = {1, 1, 3, 6};
    for (const QString& loc : kChineseLocales) {
        MessageLookup* c = catalog(loc);
        for (int m = 0; m < kParameterised.size(); ++m) {
            SCOPED_TRACE((loc + QLatin1Char(' ') + kParameterised[m]).toStdString());
            const auto text = c->messageFor(kParameterised[m], args.mid(0, counts[m]));
            ASSERT_TRUE(text.has_value());
            // A count of 1 rules out a dropped argument as well as a repeated one, but leaves the
            // order open, since a translation may arrange them differently.
            for (int a = 0; a < counts[m]; ++a) EXPECT_EQ(text->count(args[a]), 1);
            // The markers contain no brace, so one found here would be a placeholder left
            // unfilled.
            EXPECT_FALSE(text->contains(QLatin1Char('{')));
        }
    }
}

TEST_F(ChineseCatalogTest, MissingKeysFallBackToEnglish) {
    // Read by index from the English data, so the expected text does not pass through the fallback
    // under test.
    const QString englishRepeatError = zelto::intl::englishText(zelto::intl::englishIndexOf(QStringLiteral("repeattask_repeat_error")));
    S::load(AppLocale(QStringLiteral("zh"), QStringLiteral("CN")));
    for (const char* key : {"repeattask_repeat_error", "repeattask_transefer_fee_hint", "search_page_count_prefix",
                            "invoice_get"}) {
        SCOPED_TRACE(key);
        const QString k = QString::fromLatin1(key);
        // Confirms that the key is really absent; otherwise an equal text would say nothing about
        // the fallback.
        EXPECT_FALSE(catalog(QStringLiteral("zh_CN"))->contains(k));
        EXPECT_EQ(S::lookup(k), zelto::intl::englishText(zelto::intl::englishIndexOf(k)));
    }
    EXPECT_EQ(S::current().repeattask_repeat_error(), englishRepeatError);

    // The keys the traditional set lacks (43 of the simplified ones) show
    // their English texts there.
    S::load(AppLocale(QStringLiteral("zh"), QStringLiteral("TW")));
    MessageLookup* tw = catalog(QStringLiteral("zh_TW"));
    int lacking = 0;
    for (const QString& key : catalog(QStringLiteral("zh_CN"))->keys()) {
        if (tw->contains(key)) continue;
        // Counted before the skip below, so the 43 covers skipped keys too. It matches the
        // difference of the two totals, 1863 − 1820.
        ++lacking;
        // A parameterised text needs its arguments, and an extra key has no English text to fall
        // back to, so neither can be compared here.
        if (kParameterised.contains(key) || kExtraKeys.contains(key)) continue;
        EXPECT_EQ(S::lookup(key), zelto::intl::englishText(zelto::intl::englishIndexOf(key))) << key.toStdString();
    }
    EXPECT_EQ(lacking, 43);
}

TEST_F(ChineseCatalogTest, QuotedTextsAreExact) {
    struct Source {
        const char* file;
        QStringList locales;
    };
    const Source sources[] = {
        {"zh_CN_quoted.json", {QStringLiteral("zh_CN")}},
        {"zh_TW_quoted.json", {QStringLiteral("zh_TW"), QStringLiteral("zh_HK")}},
    };
    for (const Source& s : sources) {
        const auto quoted = readJsonFile(QStringLiteral(ZELTO_SOURCE_DIR "/tests/generated/data/") + QLatin1String(s.file));
        ASSERT_TRUE(quoted.is_object()) << s.file;
        ASSERT_FALSE(quoted.empty()) << s.file;
        for (const QString& loc : s.locales) {
            MessageLookup* c = catalog(loc);
            for (auto it = quoted.begin(); it != quoted.end(); ++it) {
                SCOPED_TRACE(loc.toStdString() + " " + it.key());
                // messageFor returns an optional, and an empty optional equals no text, so a
                // missing key fails even where the expected text is empty.
                EXPECT_EQ(c->messageFor(QString::fromStdString(it.key())),
                          QString::fromStdString(it.value().get<std::string>()));
            }
        }
    }
}

// Texts that pages, toasts and dialogs write in Chinese: the simplified
// catalog holds each as written, and English and traditional Chinese hold a
// translation of their own, free of simplified Chinese in the English one.
TEST_F(ChineseCatalogTest, WrittenChineseTextsHaveTranslations) {
    const auto written = readJsonFile(QStringLiteral(ZELTO_SOURCE_DIR "/tests/generated/data/zh_CN_written.json"));
    ASSERT_TRUE(written.is_object());
    ASSERT_FALSE(written.empty());
    // Besides the ideographs, the ranges take in CJK punctuation and full-width forms, so a
    // full-width comma left in an English text is caught too.
    const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{303f}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    zelto::intl::MessageLookup* en = catalog(QStringLiteral("en"));
    for (auto it = written.begin(); it != written.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        SCOPED_TRACE(it.key());
        EXPECT_EQ(catalog(QStringLiteral("zh_CN"))->messageFor(key), QString::fromStdString(it.value().get<std::string>()));
        // A missing message becomes an empty string here, which the next check then reports.
        const QString english = en->messageFor(key).value_or(QString());
        EXPECT_FALSE(english.trimmed().isEmpty());
        EXPECT_FALSE(cjk.match(english).hasMatch()) << english.toStdString();
        // Only presence is checked for traditional Chinese: it shares its character ranges with
        // simplified Chinese, so the pattern above could not tell them apart.
        for (const QString& loc : {QStringLiteral("zh_TW"), QStringLiteral("zh_HK")})
            EXPECT_FALSE(catalog(loc)->messageFor(key).value_or(QString()).isEmpty()) << loc.toStdString();
    }
}

TEST_F(ChineseCatalogTest, NoTextIsEmptyUnlessGivenEmpty) {
    struct Source {
        QString locale;
        const char* quotedFile;
    };
    const Source sources[] = {{QStringLiteral("zh_CN"), "zh_CN_quoted.json"}, {QStringLiteral("zh_TW"), "zh_TW_quoted.json"}};
    for (const Source& s : sources) {
        const auto quoted = readJsonFile(QStringLiteral(ZELTO_SOURCE_DIR "/tests/generated/data/") + QLatin1String(s.quotedFile));
        MessageLookup* c = catalog(s.locale);
        for (const QString& key : c->keys()) {
            if (!c->messageFor(key)->isEmpty()) continue;
            const std::string k = key.toStdString();
            // contains has to come first: the JSON object is const, and its operator[] must not be
            // given an absent key.
            EXPECT_TRUE(quoted.contains(k) && quoted[k].get<std::string>().empty())
                << s.locale.toStdString() << " " << k << " is empty but no text says so";
        }
    }
}

TEST_F(ChineseCatalogTest, LoadedLocaleSpeaksChinese) {
    // The fixture has just reset the state, so this reads the English fallback and gives the text
    // that the loaded Chinese one must differ from.
    const QString english = S::current().common_cancel();
    S::load(AppLocale(QStringLiteral("zh"), QStringLiteral("CN")));
    EXPECT_NE(S::current().common_cancel(), english);
    // The product name is the same in both languages, so it must survive the switch.
    EXPECT_EQ(S::current().app_name(), QStringLiteral("Zelto"));
}

}  // namespace
