// The help centre's questions: copied from the questions file once per file
// marker, then read and searched in the local table.
#include <gtest/gtest.h>

#include <QFile>

#include "bean/common_question.h"
#include "home/guide_questions.h"
#include "core/kv/kv.h"
#include "database/common_question_dao.h"
#include "database/db_test_support.h"

namespace {

// Follows the help centre's questions from a JSON file into the database table and back out as a
// list. loadQuestions goes by the file's marker: one that differs from the marker stored in KV
// makes it read the file, refill the table and store the new marker, while a known one makes it
// answer from the table. Setup opens the database before KV and teardown closes them in reverse,
// and the tests write their own files, except the one that reads the shipped ones.
class GuideQuestionsTest : public dbtest::DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        KV::resetForTests();
        KV::init();
    }
    void TearDown() override {
        KV::resetForTests();
        DbFixture::TearDown();
    }

    // A questions file of the test's own with the given text.
    guide_questions::QuestionsFile writeFile(const QByteArray& text, const QString& marker = QStringLiteral("m1")) {
        // The counter gives each file a path of its own, so a test that writes several does not
        // overwrite an earlier one.
        const QString path = _home.file(QStringLiteral("questions-%1.json").arg(++_files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes are sure to be on disk once QFile's destructor closes the file on return,
        // before the caller uses the path.
        file.write(text);
        return {path, marker};
    }

    static QStringList titles(const guide_questions::QuestionList& list) {
        QStringList out;
        for (const auto& q : list) out.append(q->title);
        return out;
    }

    int _files = 0;
};

// In a raw string \n stays two characters, which the JSON parser turns into line breaks; the
// loader then splits the text into three steps.
const QByteArray kGuideSampleFile = R"([
 {"title": "Sync", "answer": "Log in.", "steps": "one\ntwo\nthree", "url": "ztgoto://zelto/open_export"},
 {"title": "Budgets at 100% use", "keywords": "limit"},
 {"answer": "no title: skipped"},
 {"title": "Tom's book_name", "keywords": "sharing"},
 {"title": "Refunds"}
])";

TEST_F(GuideQuestionsTest, FirstOpeningFillsTheTableAndStoresTheMarker) {
    const auto file = writeFile(kGuideSampleFile);
    const auto first = guide_questions::loadQuestions(QString(), file);
    EXPECT_EQ(titles(first), (QStringList{"Sync", "Budgets at 100% use", "Tom's book_name", "Refunds"}));
    EXPECT_EQ(first[0]->steps, (QStringList{"one", "two", "three"}));
    EXPECT_EQ(KV::getSysString(QString::fromLatin1(guide_questions::kMarkerKey)), QStringLiteral("m1"));
    EXPECT_EQ(dbtest::query(dbPath(), QStringLiteral("SELECT title, steps FROM common_question")).value(0),
              QStringLiteral("Sync|one\ntwo\nthree"));

    // The second opening reads the table: the file is not read again.
    QFile::remove(file.path);
    const auto second = guide_questions::loadQuestions(QString(), file);
    EXPECT_EQ(titles(second), titles(first));
    ASSERT_EQ(second[0]->url, QStringLiteral("ztgoto://zelto/open_export"));
    // A question without steps has no value at all, not an empty list, and that survives the trip
    // through the table.
    EXPECT_FALSE(second[1]->steps);
}

TEST_F(GuideQuestionsTest, AnotherFileMarkerRefillsTheTable) {
    guide_questions::loadQuestions(QString(), writeFile(kGuideSampleFile));
    const auto file = writeFile(R"([{"title": "Only one"}])", QStringLiteral("m2"));
    // The keyword matches nothing in the new file, yet its question is returned: the call that
    // refills the table gives the whole list, and a keyword narrows only an answer read from the
    // table.
    EXPECT_EQ(titles(guide_questions::loadQuestions(QStringLiteral("Sync"), file)), QStringList{"Only one"});
    EXPECT_EQ(dbtest::query(dbPath(), QStringLiteral("SELECT title FROM common_question")), QStringList{"Only one"});
}

TEST_F(GuideQuestionsTest, SearchMatchesWildcardsAndQuotesLiterally) {
    const auto file = writeFile(kGuideSampleFile);
    // Fills the table first, so that the searches below run against it and are really narrowed.
    guide_questions::loadQuestions(QString(), file);
    // % and _ are wildcards in SQL LIKE: unescaped, either would match all four titles instead of
    // the one that contains it. An apostrophe would end an SQL string literal.
    const struct {
        const char* keyword;
        QStringList expected;
    } cases[] = {
        {"%", {"Budgets at 100% use"}},
        {"_", {"Tom's book_name"}},
        {"'", {"Tom's book_name"}},
        {"LIMIT", {"Budgets at 100% use"}},  // keywords, any ASCII case
        {"s", {"Sync", "Budgets at 100% use", "Tom's book_name", "Refunds"}},
        {"nothing like it", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(titles(guide_questions::loadQuestions(QString::fromUtf8(c.keyword), file)), c.expected);
    }
    // The DAO finds nothing for an empty keyword, whereas loadQuestions lists all questions for
    // one, so the two must not be exchanged.
    EXPECT_TRUE(CommonQuestionDao().search(QString()).isEmpty());
}

TEST_F(GuideQuestionsTest, UnreadableFilesLeaveTableAndMarkerForTheNextTry) {
    guide_questions::loadQuestions(QString(), writeFile(R"([{"title": "Kept"}])"));
    // Empty, blank, broken, and valid JSON that is not an array. The marker m9 differs from the
    // stored m1, so the file is tried; since m1 stays stored, the next opening tries again.
    for (const QByteArray& text : {QByteArray(""), QByteArray("  \n"), QByteArray("{not json"), QByteArray(R"({"title":"x"})")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(guide_questions::loadQuestions(QString(), writeFile(text, QStringLiteral("m9"))).isEmpty());
        EXPECT_EQ(KV::getSysString(QString::fromLatin1(guide_questions::kMarkerKey)), QStringLiteral("m1"));
        EXPECT_EQ(dbtest::query(dbPath(), QStringLiteral("SELECT title FROM common_question")), QStringList{"Kept"});
    }
    EXPECT_TRUE(guide_questions::loadQuestions(QString(), {_home.file(QStringLiteral("missing.json")), QStringLiteral("m9")})
                    .isEmpty());
}

TEST_F(GuideQuestionsTest, AnUnreadableElementEndsTheReadingWithTheQuestionsBeforeIt) {
    const auto read = guide_questions::_loadJson(
        writeFile(R"([{"title": "A"}, {"title": "B"}, {"title": 7}, {"title": "D"}])").path);
    ASSERT_TRUE(read);
    EXPECT_EQ(titles(*read), (QStringList{"A", "B"}));
    const auto notObject = guide_questions::_loadJson(writeFile(R"([{"title": "A"}, 3, {"title": "C"}])").path);
    ASSERT_TRUE(notObject);
    EXPECT_EQ(titles(*notObject), QStringList{"A"});
}

TEST_F(GuideQuestionsTest, TheShippedFilesAreReadableInBothLanguages) {
    for (const char* language : {"zh", "en", "fr"}) {
        SCOPED_TRACE(language);
        const auto file = guide_questions::questionsFileForLanguage(QString::fromLatin1(language));
        const auto read = guide_questions::_loadJson(file.path);
        ASSERT_TRUE(read);
        EXPECT_GE(read->size(), 5);
        EXPECT_EQ(file.marker.size(), 32);
    }
    // With equal markers, switching the language would leave the other language's questions in the
    // table.
    EXPECT_NE(guide_questions::questionsFileForLanguage(QStringLiteral("zh")).marker,
              guide_questions::questionsFileForLanguage(QStringLiteral("en")).marker);
}

}  // namespace
