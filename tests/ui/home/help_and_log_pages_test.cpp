// The help centre and the user log page in a shown window: what they list,
// their search and tag chips, the copy on a click, and their pictures.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include "bean/common_question.h"
#include "bean/user_log.h"
#include "core/database/db_provider.h"
#include "home/guide_questions.h"
#include "core/kv/kv.h"
#include "core/locale/language_manager.h"
#include "database/user_log_dao.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "support/test_home.h"
#include "ui/base/language_applier.h"
#include "ui/base/language_choice_of.h"
#include "ui/base/shell_fixture.h"
#include "ui/home/guide_home_page.h"
#include "ui/home/user_log_page.h"
#include "ui/widget/search_widget_in_list.h"
#include "utils/session_test_support.h"

namespace {

// Drives the help centre and the user log page with real clicks and key presses, and reads the
// results from their models and widgets. SetUp gives each test fresh settings, English texts, a
// recording toast sink and the signed-in user u1, whose logs the log page lists. Log rows have to
// be saved before the page is pushed, as pushPage returns only after the first load. Searches wait
// for a typing delay, which the tests pass by advancing the delays by kSettleMs and then calling
// flush.
class HelpAndLogPagesTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // The database and the key-value store may still be open from an earlier test, so both are
        // dropped before KV is started again.
        DBProvider::db().close();
        KV::resetForTests();
        KV::init();
        LanguageManager::resetForTests();
        // Many expectations are English texts, so the language must not depend on the machine.
        LanguageManager::setCurrentLocale(AppLocale(QStringLiteral("en")));
        ToastSink::install(&toasts);
        session.userId = QStringLiteral("u1");
    }
    void TearDown() override {
        // The sink is a plain pointer to a member of this fixture, so it has to be taken out
        // before the fixture is destroyed.
        ToastSink::install(nullptr);
        ShellFixture::TearDown();
        LanguageManager::resetForTests();
        // Members are destroyed after TearDown, so the database is closed while the test home
        // still exists.
        DBProvider::db().close();
        KV::resetForTests();
    }

    // The page is handed to the navigator, and the returned pointer is only for looking at it
    // while it is there. Page needs a constructor without arguments.
    template <class Page>
    Page* pushPage() {
        auto* page = new Page;
        nav()->push(page);
        flush();
        return page;
    }

    // Writes entries 1 to count, each a minute later than the one before, so the highest number is
    // the newest. Tags repeat every four entries: 1 has none, 2 is ClearBook, 3 is
    // ImageUploadError and 4 is AssetDiff.
    static void saveLogs(int count, const char* user = "u1") {
        UserLogDao::List logs;
        const char* tags[] = {"AssetDiff", nullptr, "ClearBook", "ImageUploadError"};
        for (int i = 1; i <= count; ++i) {
            auto log = std::make_shared<UserLog>();
            // The digit in the user name keeps ids apart: u1 starts at 100001 and u2 at 200001.
            // The name therefore has to be one letter followed by a digit.
            log->logid = i + (user[1] - '0') * 100000;
            log->userid = QString::fromLatin1(user);
            log->time = 1733000000000LL + i * 60000LL;
            // For every fourth entry, starting with the first, the pointer is null and the tag
            // stays unset.
            if (const char* tag = tags[i % 4]) log->tag = QString::fromLatin1(tag);
            log->message = QStringLiteral("asset=Wallet,old=%1.00,new=%2.50").arg(i).arg(i + 1);
            logs.append(log);
        }
        UserLogDao().saveAll(logs);
    }

    // A star marks the checked chip, so one comparison covers the order, the texts and the
    // selection.
    static QStringList chipTexts(UserLogPage* page) {
        QStringList out;
        for (QAbstractButton* chip : page->chips()) out.append(chip->text() + (chip->isChecked() ? "*" : ""));
        return out;
    }

    TestHome home;
    RecordingToastSink toasts;
    FakeLoginSession session;
};

TEST_F(HelpAndLogPagesTest, HelpCentreListsAndSearchesTheShippedQuestions) {
    auto* page = pushPage<GuideHomePage>();
    const int all = page->model()->rowCount();
    ASSERT_GE(all, 5);
    EXPECT_FALSE(page->showsEmptyHint());
    EXPECT_EQ(page->searchWidget()->controller()->placeholderText(), S::current().guide_search());

    page->searchWidget()->controller()->setFocus();
    QTest::keyClicks(page->searchWidget()->controller(), QStringLiteral("transfer"));
    delays.advance(SearchWidgetInList::kSettleMs);
    flush();
    ASSERT_GE(page->model()->rowCount(), 1);
    // Fewer rows than at the start shows that the filter really ran.
    EXPECT_LT(page->model()->rowCount(), all);
    EXPECT_TRUE(page->model()->questionAt(0)->title.contains(QStringLiteral("transfer"), Qt::CaseInsensitive));

    // These keys follow the word already typed, so the search is for "transfer%_no such". The
    // percent sign and the underscore are wildcards in an SQL LIKE pattern, and here they must not
    // bring up any question.
    QTest::keyClicks(page->searchWidget()->controller(), QStringLiteral("%_no such"));
    delays.advance(SearchWidgetInList::kSettleMs);
    flush();
    EXPECT_EQ(page->model()->rowCount(), 0);
    EXPECT_TRUE(page->showsEmptyHint());
}

// After a language switch the help centre lists the new language's
// questions, where the list was scrolled to, and for the text still in its
// search box.
TEST_F(HelpAndLogPagesTest, HelpCentreSearchesTheNewLanguagesQuestionsAfterASwitch) {
    LanguageProvider::resetForTests();
    LanguageApplier applier;
    const LanguageChoice* chinese = languageChoiceOf(QStringLiteral("zh"), QStringLiteral("CN"));
    const LanguageChoice* english = languageChoiceOf(QStringLiteral("en"));
    ASSERT_TRUE(chinese && english);
    auto* page = pushPage<GuideHomePage>();
    const int all = page->model()->rowCount();
    QScrollBar* bar = page->listView()->verticalScrollBar();
    // A scroll bar clamps its value to the maximum, so with a shorter list the position 200 could
    // not be set and the checks below would mean nothing.
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(200);
    ASSERT_TRUE(chooseLanguage(*chinese));
    flush();
    EXPECT_EQ(page->model()->questionAt(0)->title, QString::fromUtf8("如何记一笔账？"));
    EXPECT_EQ(bar->value(), 200);
    ASSERT_TRUE(chooseLanguage(*english));
    flush();
    EXPECT_EQ(page->model()->questionAt(0)->title, QStringLiteral("How do I record a bill?"));
    EXPECT_EQ(bar->value(), 200);

    QTest::keyClicks(page->searchWidget()->controller(), QStringLiteral("Zelto"));
    delays.advance(SearchWidgetInList::kSettleMs);
    flush();
    // Reads the model anew on each call, so the same lambda serves before and after the switch.
    const auto titles = [page] {
        QStringList out;
        for (int row = 0; row < page->model()->rowCount(); ++row) out.append(page->model()->questionAt(row)->title);
        return out;
    };
    ASSERT_EQ(titles(), QStringList({QStringLiteral("Can I use Zelto without an account?"),
                                     QStringLiteral("When does Zelto sync?")}));
    // Makes sure that two hits are a narrowed list and not simply all the questions.
    ASSERT_GT(all, 2);

    ASSERT_TRUE(chooseLanguage(*chinese));
    // The delays are not advanced here: after a switch the search for the kept text has to run
    // again without waiting for the typing delay.
    flush();
    EXPECT_EQ(page->searchWidget()->controller()->text(), QStringLiteral("Zelto"));
    EXPECT_EQ(titles(), QStringList({QString::fromUtf8("不登录可以使用 Zelto 吗？"),
                                     QString::fromUtf8("Zelto 什么时候同步？")}));
    LanguageProvider::resetForTests();
}

// Compares the height of the first card in a normal and in a narrow window. The first rectangle is
// a copy, so it can still be used after the second window is opened.
TEST_F(HelpAndLogPagesTest, HelpCardsAreAsTallAsTheirText) {
    auto* page = pushPage<GuideHomePage>();
    QListView* list = page->listView();
    ASSERT_GE(page->model()->rowCount(), 2);
    // The first question has three steps; every card holds its title, so
    // none is shorter than the badge and the paddings.
    const QRect first = list->visualRect(page->model()->index(0));
    EXPECT_GT(first.height(), CommonQuestionWidget::kBadge + 2 * CommonQuestionWidget::kPadding);
    // A narrower window wraps the text onto more lines.
    openWindow(QSize(420, 800));
    auto* narrow = pushPage<GuideHomePage>();
    EXPECT_GT(narrow->listView()->visualRect(narrow->model()->index(0)).height(), first.height());
}

TEST_F(HelpAndLogPagesTest, UserLogChipsNarrowToOneTagAndBack) {
    saveLogs(8);
    saveLogs(3, "u2");
    auto* page = pushPage<UserLogPage>();
    // The three entries of u2 must not show, since the session belongs to u1.
    EXPECT_EQ(page->model()->rowCount(), 8);
    EXPECT_EQ(page->bodyState(), QStringLiteral("list"));
    // Newest first: entries 8, 7, ... with tags by i % 4.
    EXPECT_EQ(chipTexts(page), (QStringList{"#All*", "#AssetDiff", "#ImageUploadError", "#ClearBook"}));

    page->chips()[1]->click();
    flush();
    EXPECT_EQ(page->selectedTag(), QStringLiteral("AssetDiff"));
    // Entries 4 and 8 carry this tag. The chips of the other tags go away while it is selected,
    // which is why chips() is read again after each flush.
    EXPECT_EQ(page->model()->rowCount(), 2);
    EXPECT_EQ(chipTexts(page), (QStringList{"#All", "#AssetDiff*"}));
    page->chips()[1]->click();  // the selected chip again: nothing changes
    flush();
    EXPECT_EQ(page->selectedTag(), QStringLiteral("AssetDiff"));
    page->chips()[0]->click();
    flush();
    // Choosing all clears the tag, so there is no value rather than an empty one.
    EXPECT_FALSE(page->selectedTag());
    EXPECT_EQ(page->model()->rowCount(), 8);
}

TEST_F(HelpAndLogPagesTest, UserLogClickCopiesTheMessageOnly) {
    saveLogs(2);
    auto* page = pushPage<UserLogPage>();
    QListView* list = page->listView();
    // With the newest entry first, row 1 is entry 1, whose message has old=1.00 and new=2.50.
    const QRect row = list->visualRect(page->model()->index(1));
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the list
    // itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("asset=Wallet,old=1.00,new=2.50"));
    // Comparing the whole list also proves that just one toast appeared.
    EXPECT_EQ(toasts.texts, QStringList{S::current().common_copied()});
}

TEST_F(HelpAndLogPagesTest, UserLogWithoutEntriesOrTagsShowsTheHintAndNoChips) {
    auto* page = pushPage<UserLogPage>();
    EXPECT_EQ(page->bodyState(), QStringLiteral("empty"));
    EXPECT_TRUE(page->chips().isEmpty());
}

// The window and the theme are set before the pages are pushed, so each page is built for its
// look. The checks only ask that a picture was taken; what it shows is not compared.
TEST_F(HelpAndLogPagesTest, Pictures) {
    saveLogs(12);
    for (const ShellLook& look : kShellLooks) {
        SCOPED_TRACE(look.name);
        openWindow(look.size);
        setDark(look.dark);
        pushPage<GuideHomePage>();
        EXPECT_FALSE(shot(QStringLiteral("guide_home_%1").arg(QLatin1String(look.name))).isNull());
        pushPage<UserLogPage>();
        EXPECT_FALSE(shot(QStringLiteral("user_log_%1").arg(QLatin1String(look.name))).isNull());
    }
}

}  // namespace
