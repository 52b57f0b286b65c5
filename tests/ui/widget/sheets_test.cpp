/*
 * Opens list, option and tips sheets in a test window and checks their rows, loading states and
 * buttons, along with the small widgets used around them. A scripted list sheet answers its load
 * hooks after waits on the fake clock, so a test steps time by exact milliseconds and looks at the
 * items in between. Its answers and waits are set after construction but before the sheet opens,
 * because opening it starts the load. The fixture opens sheets through the navigation, flushes
 * pending events, and gives the tests a preference store that is reset around each one.
 */
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QLineEdit>

#include "core/kv/kv.h"
#include "core/platform/url_launcher.h"
#include "support/test_home.h"
#include "utils/session_test_support.h"
#include "core/kv/expire_records.h"
#include "ui/widget/bottom_sheet_close_button.h"
#include "ui/currency/currency_guide_sheet.h"
#include "ui/settings/settings_page.h"
#include "support/window_click.h"
#include "ui/base/navigation.h"
#include "ui/base/shell_fixture.h"
#include "ui/widget/abs_list_sheet.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/rich_text_builder.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/tips_sheets.h"
#include "ui/widget/upgrade_info_dialog.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_page_guide_widget.h"

namespace {

// A list sheet whose hooks answer after scripted waits on the fake clock.
class ScriptedSheet : public AbsListSheetState<QString> {
public:
    // With no initial items the sheet loads through the hooks below; a given list, even an empty
    // one, keeps them from running. The base takes the options before the items, the reverse of
    // the order here.
    ScriptedSheet(FakeDelays& delays, std::optional<Items> initial = std::nullopt, ListSheetOptions options = {})
        : AbsListSheetState<QString>(std::move(options), std::move(initial), {}, nullptr), _delays(delays) {}

    // For both answers nullopt means there is nothing to show, which differs from an empty list.
    // In `remote` it plays a failed server call.
    std::optional<Items> local;
    std::optional<Items> remote;
    // False only holds back the server call when there are local items; see needRefresh.
    bool refresh = true;
    // Zero skips the wait altogether, so local items arrive without moving the clock.
    int dbWaitMs = 0;
    int apiWaitMs = 100;
    // The counters go up on entry, before any wait, so they count calls started, not calls
    // answered.
    int dbCalls = 0;
    int needCalls = 0;
    int apiCalls = 0;

protected:
    // The answer is copied before the wait, so a test may change `local` while a call is out
    // without altering that call's result.
    QCoro::Task<std::optional<Items>> loadFromDB() override {
        ++dbCalls;
        const std::optional<Items> answer = local;
        if (dbWaitMs > 0) co_await Delays::sleep(dbWaitMs);
        co_return answer;
    }
    // Missing or empty local data asks for the server even when `refresh` is false: {"kept"} with
    // refresh false gives false, while nullopt or {} gives true. The null check must stay ahead of
    // isEmpty().
    QCoro::Task<bool> needRefresh(const std::optional<Items>& data) override {
        ++needCalls;
        co_return refresh || !data || data->isEmpty();
    }
    // Both the answer and the length of the wait are fixed when the call starts. That lets two
    // overlapping calls carry different replies and end in reverse order.
    QCoro::Task<std::optional<Items>> loadFromAPI() override {
        ++apiCalls;
        const std::optional<Items> answer = remote;  // what the server says when the call is made
        co_await Delays::sleep(apiWaitMs);
        co_return answer;
    }
    QWidget* buildItem(const QString& item, int) override { return new QLabel(item); }

private:
    FakeDelays& _delays;
};

// Each test gets an initialized preference store, which the guide card and the refresh times rely
// on.
class SheetsTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // Resetting before init drops whatever an earlier test in the same process left behind.
        KV::resetForTests();
        KV::init();
    }
    void TearDown() override {
        // The shell goes down first, so the store is still up while the window and its sheets are
        // taken apart.
        ShellFixture::TearDown();
        KV::resetForTests();
    }

    // The sheet is built before its route, so the builder just hands it over and the caller keeps
    // the typed pointer. After the flush a load with no database wait has already passed its local
    // step. The pointer is good only while the route stays open.
    template <typename W>
    W* show(W* sheet) {
        openSheet(nav(), [sheet](QWidget*) { return sheet; });
        flush();
        return sheet;
    }

    // Visibility is judged relative to the sheet, so a label counts unless it, or a parent below
    // the sheet, is hidden. Labels without text are left out.
    static QStringList labels(QWidget* sheet) {
        QStringList texts;
        for (QLabel* label : sheet->findChildren<QLabel*>()) {
            if (label->isVisibleTo(sheet) && !label->text().isEmpty()) texts << label->text();
        }
        return texts;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it covers the whole
    // life of the preference store.
    TestHome home;
};

TEST_F(SheetsTest, ListSheetWithInitialItemsNeverLoads) {
    auto* sheet = show(new ScriptedSheet(delays, QStringList{"a", "b"}));
    EXPECT_EQ(sheet->items(), (QStringList{"a", "b"}));
    // The counters only ever rise, so a sum of zero proves that each of them is zero.
    EXPECT_EQ(sheet->dbCalls + sheet->needCalls + sheet->apiCalls, 0);
    EXPECT_FALSE(sheet->loadingView()->isVisible());
    EXPECT_FALSE(sheet->emptyView()->isVisible());
    EXPECT_EQ(sheet->rowCount(), 3);  // two rows and the closing spacer

    // An empty list counts as given data: the sheet goes straight to the empty view and asks
    // neither the database nor the server.
    auto* empty = show(new ScriptedSheet(delays, QStringList{}));
    EXPECT_TRUE(empty->emptyView()->isVisible());
    EXPECT_EQ(empty->emptyView()->hintLabel()->text(), QStringLiteral("No data"));
    EXPECT_FALSE(empty->loadingView()->isVisible());
    EXPECT_EQ(empty->dbCalls, 0);
}

TEST_F(SheetsTest, ListSheetShowsLocalThenServerItems) {
    auto* sheet = new ScriptedSheet(delays);
    sheet->local = QStringList{"local"};
    sheet->remote = QStringList{"server 1", "server 2"};
    sheet->dbWaitMs = 10;
    // Opened by hand instead of with show(), whose full flush is left out so that the first frame
    // can be checked before any answer arrives.
    openSheet(nav(), [sheet](QWidget*) { return sheet; });
    QCoreApplication::sendPostedEvents();
    // First frame: the empty view and the indicator.
    EXPECT_TRUE(sheet->emptyView()->isVisibleTo(sheet));
    EXPECT_TRUE(sheet->loadingView()->isVisibleTo(sheet));
    // The database wait ends at 10 ms and the server call starts only then, so its reply is due at
    // 110 ms, not 100.
    delays.advance(10);
    EXPECT_EQ(sheet->items(), QStringList{"local"});
    EXPECT_TRUE(sheet->loading());
    delays.advance(100);
    EXPECT_EQ(sheet->items(), (QStringList{"server 1", "server 2"}));
    EXPECT_FALSE(sheet->loading());
    EXPECT_FALSE(sheet->loadingView()->isVisibleTo(sheet));
    flush();
    // The two server items replaced the local one instead of joining it; the third row is the
    // closing spacer.
    EXPECT_EQ(sheet->rowCount(), 3);
}

TEST_F(SheetsTest, ListSheetWithoutRefreshOrWithAFailedServerKeepsLocalItems) {
    auto* fresh = new ScriptedSheet(delays);
    fresh->local = QStringList{"kept"};
    fresh->refresh = false;
    show(fresh);
    // Local items exist and `refresh` is false, so the load ends after the local step and the
    // loading state is already off.
    EXPECT_EQ(fresh->apiCalls, 0);
    EXPECT_FALSE(fresh->loading());
    EXPECT_EQ(fresh->items(), QStringList{"kept"});

    auto* failing = new ScriptedSheet(delays);
    failing->local = QStringList{"kept"};
    failing->remote = std::nullopt;  // the server call failed
    show(failing);
    // The default server wait is 100 ms. A nullopt reply must end the loading state and leave the
    // local items in place.
    delays.advance(100);
    EXPECT_EQ(failing->apiCalls, 1);
    EXPECT_EQ(failing->items(), QStringList{"kept"});
    EXPECT_FALSE(failing->loadingView()->isVisibleTo(failing));
}

TEST_F(SheetsTest, OverlappingLoadsApplyOnlyTheNewestRun) {
    auto* sheet = new ScriptedSheet(delays);
    sheet->local = QStringList{"local"};
    sheet->remote = QStringList{"old server"};
    // The first server call starts at 0 ms and is due at 300 ms. The shorter wait set further down
    // affects only the second call, since the first is already waiting.
    sheet->apiWaitMs = 300;
    show(sheet);
    delays.advance(100);
    // An event reloads while the first server call is still out.
    sheet->remote = QStringList{"new server"};
    sheet->apiWaitMs = 50;
    // The second run starts at 100 ms and is due at 150 ms, well before the first.
    sheet->loadData();
    delays.advance(50);
    EXPECT_EQ(sheet->items(), QStringList{"new server"});
    // The clock goes from 150 to 350 ms and so passes the first reply's 300 ms.
    delays.advance(200);  // the first, older reply arrives last
    EXPECT_EQ(sheet->items(), QStringList{"new server"});
    // Two calls show that the old reply did arrive and was dropped, not that it was never asked
    // for.
    EXPECT_EQ(sheet->apiCalls, 2);
    EXPECT_FALSE(sheet->loading());
}

TEST_F(SheetsTest, LoadFinishingAfterCloseChangesNothing) {
    auto* sheet = new ScriptedSheet(delays);
    sheet->local = QStringList{"local"};
    sheet->remote = QStringList{"server"};
    // On return the local items are in and the server call is out, so the close below happens in
    // the middle of a load.
    show(sheet);
    topRoute()->close();
    // The flush lets the closed sheet be deleted before the reply comes, so `sheet` must not be
    // touched from here on.
    flush();
    delays.advance(100);  // the server reply finds the sheet gone
    EXPECT_EQ(topRoute(), nullptr);
}

TEST_F(SheetsTest, ServerRefreshTimeIsRecordedOnlyForResultCode200) {
    const QString key = QStringLiteral("time_last_refresh_test_list");
    EXPECT_FALSE(list_sheet::acceptServerReply(500, key));
    EXPECT_FALSE(list_sheet::acceptServerReply(0, key));
    // A key that was never recorded counts as expired, so this shows that the refused codes 500
    // and 0 stored no time. After the 200 below, the same key is fresh for the 60,000 ms asked
    // about.
    EXPECT_TRUE(functions::isExpired(key, 60'000));
    EXPECT_TRUE(list_sheet::acceptServerReply(200, key));
    EXPECT_FALSE(functions::isExpired(key, 60'000));
}

TEST_F(SheetsTest, TitleRowAndOptionSheet) {
    QList<int> clicked;
    auto* sheet = show(new SimpleOptionListSheet({"Cash", "Bank", "Card"}, [&](int i, const QString&) { clicked << i; },
                                                 {.title = QStringLiteral("Account type"), .subTitle = QStringLiteral("Pick one")},
                                                 {.hints = {QStringLiteral("Notes and coins")}}));
    ASSERT_NE(sheet->titleWidget(), nullptr);
    EXPECT_EQ(sheet->titleWidget()->titleLabel()->text(), QStringLiteral("Account type"));
    EXPECT_EQ(sheet->titleWidget()->subTitleLabel()->text(), QStringLiteral("Pick one"));
    EXPECT_EQ(sheet->titleWidget()->trailing(), nullptr);
    // One hint is given for three options, so only the first tile gets a hint label; a shorter
    // hint list is allowed.
    EXPECT_EQ(sheet->findChildren<QLabel*>(QStringLiteral("SimpleOptionHint")).size(), 1);
    // Three options and the closing spacer.
    EXPECT_EQ(sheet->rowCount(), 4);
    auto tiles = sheet->findChildren<ZTTapSurface*>(QStringLiteral("SimpleOptionTile"));
    ASSERT_EQ(tiles.size(), 3);
    tiles[1]->tap();
    EXPECT_EQ(clicked, QList<int>{1});

    // A builder replaces the standard tiles and receives the row index. Without title options no
    // title row is made at all.
    auto* built = show(new SimpleOptionListSheet({"x", "y"}, {}, {}, {.itemBuilder = [](QWidget*, int i) {
        return new QLabel(QStringLiteral("built %1").arg(i));
    }}));
    EXPECT_TRUE(labels(built).contains(QStringLiteral("built 1")));
    EXPECT_EQ(built->titleWidget(), nullptr);
}

TEST_F(SheetsTest, HeaderCloseClosesTheSheetAndActionButtonsKeepTheirSizes) {
    show(new SimpleTipsSheet(QStringLiteral("About budgets"), QStringLiteral("Budgets <b>reset</b> monthly.")));
    auto* close = topRoute()->findChild<BottomSheetCloseButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), QStringLiteral("Close"));
    auto* tips = topRoute()->findChild<SimpleTipsSheet*>();
    ASSERT_NE(tips, nullptr);
    // No confirm text was passed, so the sheet has no button and closes through its header.
    EXPECT_EQ(tips->confirmButton(), nullptr);
    // The message is plain text to the sheet: its <b> is escaped and shows as typed characters.
    EXPECT_TRUE(tips->messageLabel()->text().contains(QStringLiteral("&lt;b&gt;reset")));
    close->tap();
    flush();
    EXPECT_EQ(topRoute(), nullptr);

    ActionItem text{.text = QStringLiteral("Edit"), .icon = base::Glyph::Search, .onTap = [] {}};
    ActionItem icon{.icon = base::Glyph::Search};
    ListSheetActionButton withText(text);
    ListSheetActionButton iconOnly(icon);
    EXPECT_GE(withText.minimumSize().width(), 64);
    EXPECT_GE(withText.minimumSize().height(), 32);
    // With a text the size is only a lower bound, since the text may widen the button; with an
    // icon alone it is exact.
    EXPECT_EQ(iconOnly.minimumSize(), QSize(48, 36));
    EXPECT_FALSE(iconOnly.isEnabled());  // no action
    ActionItem custom{.text = QStringLiteral("ignored"), .customView = [] { return new QLabel(QStringLiteral("mine")); }};
    // A custom view wins over the text, and make() returns that very widget. It has no parent
    // here, so the unique_ptr has to delete it.
    std::unique_ptr<QWidget> view(ListSheetActionButton::make(custom));
    EXPECT_EQ(qobject_cast<QLabel*>(view.get())->text(), QStringLiteral("mine"));
}

TEST_F(SheetsTest, TipsListSheetsNumberLinesAndShowTheirButtons) {
    int confirms = 0;
    QWidget* confirmedWith = nullptr;
    auto* ready = new QLabel(QStringLiteral("a ready view"));
    auto* sheet = show(new IndexTipsListSheet(QStringLiteral("How to"), {QStringLiteral("first"), ready, QStringLiteral("third")},
                                              {.confirmText = QString(), .cancelText = QString(),
                                               .onConfirm = [&](QWidget* s) { ++confirms; confirmedWith = s; }}));
    QStringList numbers;
    // Numbers start at 1 and cover strings and ready views alike, so the ready label in the middle
    // takes 2.
    for (ListItemWidget* line : sheet->findChildren<ListItemWidget*>()) numbers << line->number();
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3"}));
    // The ready view is moved into its own line, so from here it is deleted with the sheet and not
    // by the test.
    EXPECT_EQ(ready->parentWidget(), sheet->lineViews().at(1));
    EXPECT_EQ(sheet->cancelButton(), nullptr);  // empty cancel text
    ASSERT_NE(sheet->confirmButton(), nullptr);  // given, even empty
    sheet->confirmButton()->button()->click();
    EXPECT_EQ(confirms, 1);
    // The callback receives the sheet itself, so a handler can act on it without capturing it.
    EXPECT_EQ(confirmedWith, sheet);

    auto* tiles = show(new TileTipsListSheet(QStringLiteral("Features"), {{QStringLiteral("Only a title")}, {QStringLiteral("Full"), QStringLiteral("sub"), QStringLiteral("assets/icons/ic_empty_list.svg")}},
                                             {.confirmText = QStringLiteral("OK"), .cancelText = QStringLiteral("Later")}));
    auto lines = tiles->findChildren<TileTipsItemWidget*>();
    ASSERT_EQ(lines.size(), 2);
    // The first entry has only a title: its picture and subtitle widgets are not created, rather
    // than created empty.
    EXPECT_EQ(lines[0]->picture(), nullptr);
    EXPECT_EQ(lines[0]->subtitleLabel(), nullptr);
    EXPECT_NE(lines[1]->picture(), nullptr);
    EXPECT_NE(tiles->cancelButton(), nullptr);
}

TEST_F(SheetsTest, MultiCurrencyTipsCancelClosesTheSheetAndOpensNothing) {
    // Taken before the guide opens, so the comparison at the end would notice a page pushed by
    // Cancel.
    const int pages = nav()->pageCount();
    showMultiCurrencyGuide(nav());
    flush();
    auto* tips = window->findChild<IndexTipsListSheet*>();
    ASSERT_NE(tips, nullptr);
    ASSERT_NE(tips->cancelButton(), nullptr);
    EXPECT_EQ(tips->cancelButton()->button()->text(), QStringLiteral("Cancel"));
    // The guard turns null when the widget is deleted, which proves the sheet is gone and not
    // merely hidden.
    QPointer<IndexTipsListSheet> guard(tips);
    clickInWindow(tips->cancelButton()->button());
    flush();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(topRoute(), nullptr);
    EXPECT_EQ(nav()->pageCount(), pages);
    EXPECT_EQ(window->findChild<SettingsPage*>(), nullptr);
}

// An empty expected title or hint also stands for a label that was never made, because the loop
// reads a missing label as an empty string.
struct EmptyHintCase {
    const char* name;
    EmptyListHintOptions options;
    bool image;
    QString title;
    QString hint;
};

TEST_F(SheetsTest, EmptyListHintTextsAndPicture) {
    // The "No data" hint appears only when neither text is given: a title alone leaves the hint
    // empty.
    const EmptyHintCase cases[] = {
        {"defaults", {}, true, QString(), QStringLiteral("No data")},
        {"title and hint", {.title = QStringLiteral("No bills"), .hint = QStringLiteral("Tap +")}, true, QStringLiteral("No bills"), QStringLiteral("Tap +")},
        {"no picture", {.hint = QStringLiteral("Nothing"), .showImage = false}, false, QString(), QStringLiteral("Nothing")},
        {"title only", {.title = QStringLiteral("No tags")}, true, QStringLiteral("No tags"), QString()},
    };
    for (const EmptyHintCase& c : cases) {
        EmptyListHintWidget widget(c.options);
        EXPECT_EQ(widget.imageLabel() != nullptr, c.image) << c.name;
        EXPECT_EQ(widget.titleLabel() ? widget.titleLabel()->text() : QString(), c.title) << c.name;
        EXPECT_EQ(widget.hintLabel() ? widget.hintLabel()->text() : QString(), c.hint) << c.name;
    }
    EmptyListHintWidget both({.title = QStringLiteral("t"), .hint = QStringLiteral("h")});
    // Under a title the hint takes the small body size of the theme.
    EXPECT_EQ(both.hintLabel()->font().pixelSize(), base::theme().bodySmall.size);
    EXPECT_EQ(LazyLoadEmptyPage().appBar(), nullptr);
    EXPECT_EQ(SortTipsWidget().text(), QStringLiteral("Hold the right button to drag and sort"));
}

TEST_F(SheetsTest, RichTextPartsEscapeAndRunOnlyTheirOwnAction) {
    using Part = RichTextBuilder::Part;
    const QHash<QString, QString> texts{{"a", "Terms"}, {"b", "<Privacy>"}};
    // Each part pairs the shown text with its mark's key; plain stretches have an empty key. An
    // unknown key gives an empty text but keeps the key, and $[] without a key stays in the text
    // as written.
    EXPECT_EQ(RichTextBuilder::parts(QStringLiteral("Read $[a] and $[b] now"), texts),
              (QList<Part>{{"Read ", ""}, {"Terms", "a"}, {" and ", ""}, {"<Privacy>", "b"}, {" now", ""}}));
    EXPECT_EQ(RichTextBuilder::parts(QStringLiteral("$[missing]!"), texts), (QList<Part>{{"", "missing"}, {"!", ""}}));
    EXPECT_EQ(RichTextBuilder::parts(QStringLiteral("cost $[] here"), texts), (QList<Part>{{"cost $[] here", ""}}));

    int taps = 0;
    std::unique_ptr<QLabel> label(RichTextBuilder::build(QStringLiteral("Read $[a] and $[b] <script>"), texts, {},
                                                         {{"b", [&] { ++taps; }}}));
    EXPECT_TRUE(label->text().contains(QStringLiteral("&lt;Privacy&gt;")));
    EXPECT_TRUE(label->text().contains(QStringLiteral("&lt;script&gt;")));
    EXPECT_FALSE(label->text().contains(QStringLiteral("http")));
    // A link's number is the index of its part: "Read " is 0, "Terms" 1, " and " 2 and "<Privacy>"
    // 3. So mark 3 runs the action of "b", mark 1 has none, and the web address is no mark, which
    // leaves one tap.
    Q_EMIT label->linkActivated(QStringLiteral("#zt-mark-3"));
    Q_EMIT label->linkActivated(QStringLiteral("#zt-mark-1"));  // a mark without action
    Q_EMIT label->linkActivated(QStringLiteral("https://example.com"));
    EXPECT_EQ(taps, 1);
}

TEST_F(SheetsTest, GuideCardStaysHiddenPerUser) {
    FakeLoginSession session;
    // The source reads `session` by reference, so switching the user below takes effect at once.
    // It must be cleared before `session` goes out of scope.
    KV::setLoginUserIdSource([&] { return session.userId; });
    session.userId = QStringLiteral("1001");
    const QString key = QStringLiteral("show_budget_guide2");
    {
        ZTPageGuideWidget one(QStringLiteral("Budget rules"), key, {QStringLiteral("Only one")});
        EXPECT_TRUE(one.shown());
        // A single line gets no dot; with two or more, every line has one.
        EXPECT_FALSE(one.findChild<GuideItemDotWidget*>()->withDot());
        ZTPageGuideWidget two(QStringLiteral("Budget rules"), key, {QStringLiteral("a"), QStringLiteral("b")});
        for (GuideItemDotWidget* line : two.findChildren<GuideItemDotWidget*>()) EXPECT_TRUE(line->withDot());
        two.close();
        EXPECT_FALSE(two.shown());
        EXPECT_TRUE(two.card()->isHidden());
    }
    // A new widget with the same key starts hidden, so closing was remembered in the store and not
    // in the closed widget. User 2002 has closed nothing and still sees the card.
    EXPECT_FALSE(ZTPageGuideWidget(QStringLiteral("t"), key, {}).shown());
    session.userId = QStringLiteral("2002");
    EXPECT_TRUE(ZTPageGuideWidget(QStringLiteral("t"), key, {}).shown());
    KV::setLoginUserIdSource({});
}

TEST_F(SheetsTest, SearchFieldReportsSettledTextAndClearsAtOnce) {
    QStringList reports;
    auto* field = new SearchWidgetInList(QStringLiteral("Search"), [&](const QString& t) { reports << t; });
    gotoPage(nav(), field);
    flush();
    field->controller()->setFocus();
    // Each key restarts a 200 ms wait. The keys fall at 0, 100 and 200 ms, so the single report is
    // due at 400 ms: nothing at 399, "abc" one millisecond later.
    QTest::keyClick(field->controller(), Qt::Key_A);
    delays.advance(100);
    QTest::keyClick(field->controller(), Qt::Key_B);
    delays.advance(100);
    QTest::keyClick(field->controller(), Qt::Key_C);
    EXPECT_TRUE(field->clearButton()->isVisible());
    delays.advance(199);
    EXPECT_TRUE(reports.isEmpty());
    delays.advance(1);
    EXPECT_EQ(reports, QStringList{"abc"});

    // Typed and deleted within the wait: only the final text.
    QTest::keyClick(field->controller(), Qt::Key_D);
    QTest::keyClick(field->controller(), Qt::Key_Backspace);
    delays.advance(200);
    // The same text is reported again: a settled wait reports even when the text ended up
    // unchanged.
    EXPECT_EQ(reports, (QStringList{"abc", "abc"}));

    // Clearing reports at once, and the waiting text is dropped.
    QTest::keyClick(field->controller(), Qt::Key_E);
    field->clearButton()->tap();
    EXPECT_EQ(reports.last(), QString());
    EXPECT_FALSE(field->clearButton()->isVisible());
    delays.advance(200);
    // Two settled reports and the empty one from clearing; the "e" typed before it never arrives.
    EXPECT_EQ(reports.size(), 3);

    SearchWidgetInList padded(QStringLiteral("s"), {}, std::nullopt, QStringLiteral("  word "));
    // An initial text is trimmed, and one made of blanks counts as empty, so no clear button is
    // offered. These fields are never shown, hence isHidden() in place of isVisible().
    EXPECT_EQ(padded.currentText(), QStringLiteral("word"));
    EXPECT_FALSE(padded.clearButton()->isHidden());
    SearchWidgetInList blank(QStringLiteral("s"), {}, std::nullopt, QStringLiteral("   "));
    EXPECT_TRUE(blank.clearButton()->isHidden());
}

TEST_F(SheetsTest, ChangeLogListsItsGroupsInOrder) {
    const QList<UpgradeInfoDialog::Entry> entries = UpgradeInfoDialog::entries();
    QStringList headings;
    int articles = 0, improved = 0, fixed = 0;
    for (const auto& e : entries) {
        // The kind is checked before the group, so headings and articles stay out of the counts of
        // improved and fixed lines.
        if (e.kind == UpgradeInfoDialog::Entry::Kind::Group) headings << e.text;
        else if (e.kind == UpgradeInfoDialog::Entry::Kind::Article) ++articles;
        else if (e.group == ChangeLogGroup::improvedlog) ++improved;
        else if (e.group == ChangeLogGroup::fixlog) ++fixed;
    }
    EXPECT_EQ(headings, (QStringList{QStringLiteral("\U0001F4DDArticles"), QStringLiteral("\U0001F33BImproved"),
                                     QStringLiteral("\U0001F41EFixed")}));
    EXPECT_EQ(UpgradeInfoDialog::heading(ChangeLogGroup::newlog), QStringLiteral("\U0001F389 New"));
    EXPECT_EQ(articles, 2);
    EXPECT_EQ(improved, 5);
    EXPECT_EQ(fixed, 7);
    // Entry 0 is the articles heading, so entry 1 is the first article.
    EXPECT_TRUE(entries.at(1).link.contains(QStringLiteral("clientweb/versionintro")));
    EXPECT_EQ(UpgradeInfoDialog::groupColor(ChangeLogGroup::improvedlog), QColor(0x3792FA));
    EXPECT_EQ(UpgradeInfoDialog::groupColor(ChangeLogGroup::fixlog), QColor(0xEB595E));
}

// The change log is one list: its rows are the entries, long lines wrap to
// the sheet's width, and the articles open by mouse and by keyboard while
// the other rows open nothing.
TEST_F(SheetsTest, ChangeLogRowsWrapAndItsArticlesOpen) {
    FakeUrlLauncher launcher;
    // The fake records addresses instead of opening them. It lives on this test's stack, so it has
    // to be uninstalled before the test returns.
    UrlLauncher::install(&launcher);
    const QList<UpgradeInfoDialog::Entry> entries = UpgradeInfoDialog::entries();
    auto* sheet = show(new UpgradeInfoDialog());
    auto* list = sheet->findChild<QListView*>(QStringLiteral("ChangeLogList"));
    ASSERT_NE(list, nullptr);
    // Headings are rows of the list, not label widgets of their own.
    EXPECT_TRUE(sheet->findChildren<QLabel*>(QStringLiteral("ChangeLogHeading")).isEmpty());
    // Equal counts let the loop use one number both as list row and as entry index; `longest` and
    // `articleRows` depend on that.
    ASSERT_EQ(list->model()->rowCount(), entries.size());
    QList<int> articleRows;
    int longest = -1;
    for (int row = 0; row < entries.size(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        EXPECT_EQ(index.data().toString(), entries[row].text) << row;
        EXPECT_GT(list->visualRect(index).height(), 0) << row;
        if (entries[row].kind == UpgradeInfoDialog::Entry::Kind::Article) articleRows << row;
        // Only plain lines compete, and -1 marks that none has been found yet, which keeps
        // entries[longest] from being read too early.
        if (entries[row].kind == UpgradeInfoDialog::Entry::Kind::Line &&
            (longest < 0 || entries[row].text.size() > entries[longest].text.size()))
            longest = row;
    }
    ASSERT_EQ(articleRows.size(), 2);
    ASSERT_GE(longest, 0);

    // Keyboard: the focus lands on the first article, Down goes to the next
    // link (over no heading or line), Enter and Space open.
    list->setFocus();
    flush();
    EXPECT_EQ(list->currentIndex().row(), articleRows[0]);
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), articleRows[1]);
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_Down);
    // The second article is the last link, so Down stays there and does not wrap round or move on
    // to a line.
    EXPECT_EQ(list->currentIndex().row(), articleRows[1]);
    ASSERT_EQ(launcher.launched.size(), 2);
    EXPECT_TRUE(launcher.launched[0].toString().contains(QStringLiteral("clientweb/versionintro")));
    EXPECT_EQ(launcher.launched[1].toString(), UpgradeInfoDialog::kNextArticleUrl);

    // Mouse: a click on an article's title opens it, a click on a line or a
    // heading opens nothing.
    const QRect article = list->visualRect(list->model()->index(articleRows[1], 0));
    // The click falls 40 pixels from the left edge, at the middle height of the row, to land on
    // the title.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(40, article.center().y()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(longest, 0)).center());
    // Three clicks add just one launch to the two from the keyboard, so the heading and the line
    // opened nothing.
    ASSERT_EQ(launcher.launched.size(), 3);
    EXPECT_EQ(launcher.launched[2].toString(), UpgradeInfoDialog::kNextArticleUrl);

    // The longest line wraps to more lines in a narrower list; a heading's
    // row keeps its height.
    const int wideLine = list->visualRect(list->model()->index(longest, 0)).height();
    const int wideHeading = list->visualRect(list->model()->index(0, 0)).height();
    list->resize(200, list->height());
    // The list lays its rows out again shortly after a resize.
    QElapsedTimer waited;
    waited.start();
    // This waits in real time, not on the fake clock, and stops as soon as the row changes height.
    // The 2000 ms limit only matters when the test is about to fail.
    while (list->visualRect(list->model()->index(longest, 0)).height() == wideLine && waited.elapsed() < 2000) {
        QTest::qWait(20);
        flush();
    }
    EXPECT_GT(list->visualRect(list->model()->index(longest, 0)).height(), wideLine);
    EXPECT_EQ(list->visualRect(list->model()->index(0, 0)).height(), wideHeading);
    UrlLauncher::install(nullptr);
}

}  // namespace
