// The icon list with its refresh rule against zelto-server, the icon
// picker, the icon tile and the colour row.
#include <QLineEdit>
#include <QListView>

#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/server_host_config.h"
#include "database/category_icon_dao.h"
#include "support/qt_printers.h"
#include "ui/base/navigation.h"
#include "ui/widget/color_picker_widget.h"
#include "ui/widget/icon_list_page.h"
#include "ui/widget/icon_picker_widget.h"
#include "ui/widget/icon_widget.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/server_picker_fixture.h"

namespace {

// Runs the icon list page against a scripted server, a local icon table and a stored refresh time,
// then checks the rows it shows, stores and reports. A test first sets what the server answers and
// what the table holds, then the age of the refresh record, and only then opens the page, because
// opening decides whether to ask the server. The picker tests put the same list together with a
// preview, a search field and a colour row. The icon tile and the colour row are also checked
// alone.
class IconPickersTest : public ServerPickerFixture {
protected:
    // A heading is an ordinary entry with a group and blank name and icon. The list is flat, so an
    // icon belongs to the last heading before it.
    static Json heading(const char* group) { return {{"group", group}, {"name", ""}, {"icon", ""}}; }
    static Json icon(const char* name, const char* value) { return {{"name", name}, {"icon", value}}; }

    // The server's icon list from now on, answered after `delayMs`.
    static void serve(const Json& list, int delayMs = 0) {
        // A fatal check only leaves this helper, which must return void for it; the calling test
        // carries on.
        ASSERT_TRUE(_server->script(
            {{"path", "category/iconlist"}, {"delay_ms", delayMs}, {"ec", 200}, {"data", {{"list", list}}}}));
    }
    // Tests that call this once per case expect the table to hold just the latest rows: the
    // failed-refresh test counts 2 on each pass.
    static void store(const QList<CategoryIcon>& icons) {
        CategoryIconDao::List rows;
        for (const CategoryIcon& i : icons) rows.append(std::make_shared<CategoryIcon>(i));
        CategoryIconDao().saveAll(rows, true);
        // The rows are of the interface's language; their age is the test's.
        functions::recordLanguage(IconListPage::kRefreshKey);
    }
    // A null group leaves the group name unset, which makes the row an icon; headings pass a group
    // with an empty name and value.
    static CategoryIcon row(const char* group, const char* name, const char* value) {
        CategoryIcon i;
        if (group) i.groupName = QString::fromUtf8(group);
        i.name = QString::fromUtf8(name);
        i.icon = QString::fromUtf8(value);
        return i;
    }
    // An unset name becomes an empty string instead of being skipped, so the result has one entry
    // for each icon.
    static QStringList names(const QList<CategoryIcon>& icons) {
        QStringList out;
        for (const CategoryIcon& i : icons) out.append(i.name.value_or(QString()));
        return out;
    }
    static QStringList headings(const IconListPage& page) {
        QStringList out;
        for (const CategoryIconGroup& g : page.groups()) out.append(g.group.groupName.value_or(QString()));
        return out;
    }

    // The callback keeps the pointer, so the caller's list must live as long as the page can
    // report. With null, choices are dropped. When this returns the local rows are already shown,
    // and the refresh test checks them straight away.
    IconListPage* openPage(QList<QString>* chosen = nullptr) {
        auto* page = new IconListPage([chosen](const QString& value) {
            if (chosen) chosen->append(value);
        });
        page->resize(600, 400);
        showPanelRoute(window.get(), page, true);
        flush();
        return page;
    }

    // Gives -1 when there is no record, which cannot be mistaken for a time.
    static qint64 storedRefreshMs() { return KV::getUserInt(IconListPage::kRefreshKey).value_or(-1); }
};

// The shape does not simply grow with the width: a window 1400 wide gets the same four columns as
// one 420 wide, while 800 and 1000 both get five.
TEST_F(IconPickersTest, GridFollowsTheWindowClass) {
    const struct {
        QSizeF window;
        IconListPage::GridShape shape;
    } cases[] = {
        {QSizeF(360, 700), {3, 1.3, 34}},
        {QSizeF(800, 1100), {5, 1.0, 42}},
        {QSizeF(1000, 700), {5, 1.5, 42}},
        {QSizeF(420, 800), {4, 1.2, 34}},
        {QSizeF(1400, 900), {4, 1.2, 34}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.width());
        EXPECT_EQ(IconListPage::gridFor(c.window), c.shape);
    }
}

TEST_F(IconPickersTest, EmptyTableFetchesAtOnceAndGroupsTheRows) {
    serve({icon("stray", "x"), heading("Food"), icon("Tea", "🍵"), icon("Rice", "🍚"), heading("Empty"), heading("Home"),
           icon("Lamp", "http://res/lamp.png")});
    IconListPage* page = openPage();
    // The answer arrives through the event loop, so the test waits for it, and stops here if it
    // never comes, as the later steps need groups.
    ASSERT_TRUE(waitFor([&] { return !page->groups().isEmpty(); }));
    // Rows before the first heading are dropped; a heading without icons stays.
    EXPECT_EQ(headings(*page), (QStringList{QStringLiteral("Food"), QStringLiteral("Empty"), QStringLiteral("Home")}));
    // The first group is open without anything being selected.
    EXPECT_EQ(names(page->shownIcons()), (QStringList{QStringLiteral("Tea"), QStringLiteral("Rice")}));
    page->selectGroup(1);
    EXPECT_TRUE(page->shownIcons().isEmpty());
    EXPECT_EQ(page->grid()->model()->rowCount(), 0);
    // Stored for the next opening, with the time of the refresh.
    EXPECT_EQ(CategoryIconDao().getAll().size(), 7);
    EXPECT_EQ(storedRefreshMs(), _nowMs);
}

// The record expires strictly after its lifetime: at exactly two hours the local list is still
// good, one millisecond later the server is asked. A missing record counts as expired.
TEST_F(IconPickersTest, RefreshRule) {
    const struct {
        const char* name;
        qint64 recordAgeMs;  // -1: no record
        bool asksServer;
    } cases[] = {
        {"no record", -1, true},
        {"two hours and a millisecond old", IconListPage::kRefreshLifetimeMs + 1, true},
        {"two hours old", IconListPage::kRefreshLifetimeMs, false},
        {"a minute old", 60000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the requests and answers of the previous case, which would otherwise be counted
        // in this one.
        ASSERT_TRUE(_server->reset());
        // Late enough that the local rows are seen first.
        serve({heading("Server"), icon("Fresh", "🆕")}, 1000);
        store({row("Local", "", ""), row(nullptr, "Old", "🕰")});
        // The age is set after store, which itself records something under this key.
        if (c.recordAgeMs < 0) KV::removeUser(IconListPage::kRefreshKey);
        else KV::saveUserInt(IconListPage::kRefreshKey, _nowMs - c.recordAgeMs);
        IconListPage* page = openPage();
        // The local rows show at once.
        EXPECT_EQ(headings(*page), QStringList{QStringLiteral("Local")});
        if (c.asksServer) {
            EXPECT_TRUE(waitFor([&] { return headings(*page) == QStringList{QStringLiteral("Server")}; }));
            EXPECT_EQ(storedRefreshMs(), _nowMs);
        } else {
            // Gives a request that should not happen up to 100 ms to show itself.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            // This is the telling check: the scripted answer takes 1000 ms, so the headings would
            // still be the local ones even if a request had gone out.
            EXPECT_TRUE(requestsTo("category/iconlist", 0).isEmpty());
            EXPECT_EQ(headings(*page), QStringList{QStringLiteral("Local")});
        }
        topRoute()->close();
        flush();
    }
}

TEST_F(IconPickersTest, AFailedRefreshKeepsTheLocalListAndAsksAgainNextTime) {
    // The two failures come at different levels: the first is an HTTP error, the second a reply
    // whose body carries an error code. Both must leave the same state.
    for (const Json& failure : {Json{{"path", "category/iconlist"}, {"http_status", 503}},
                                Json{{"path", "category/iconlist"}, {"ec", 500}, {"em", "busy"}}}) {
        SCOPED_TRACE(failure.dump());
        ASSERT_TRUE(_server->reset());
        ASSERT_TRUE(_server->script(failure));
        store({row("Local", "", ""), row(nullptr, "Old", "🕰")});
        KV::removeUser(IconListPage::kRefreshKey);
        IconListPage* page = openPage();
        ASSERT_EQ(requestsTo("category/iconlist", 1).size(), 1);
        // Lets the failed answer arrive and be handled before the list is checked, or the test
        // would pass too early.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        flush();
        EXPECT_EQ(headings(*page), QStringList{QStringLiteral("Local")});
        EXPECT_EQ(names(page->shownIcons()), QStringList{QStringLiteral("Old")});
        EXPECT_EQ(CategoryIconDao().getAll().size(), 2);
        // No refresh time is written on failure, so the next opening asks again instead of waiting
        // two hours.
        EXPECT_TRUE(functions::isExpired(IconListPage::kRefreshKey, IconListPage::kRefreshLifetimeMs));
        topRoute()->close();
        flush();
    }
}

// In SQL LIKE patterns a percent sign matches any text and an underscore any single character.
// Unescaped, each of these searches would return every named icon instead of one.
TEST_F(IconPickersTest, SearchTakesWildcardsLiterally) {
    store({row("Food", "", ""), row(nullptr, "Tea", "🍵"), row(nullptr, "100% juice", "🧃"), row(nullptr, "a_b", "🅰"),
           row("Home", "", ""), row(nullptr, "Lamp", "💡")});
    // A fresh record keeps the page from asking the server, so the rows stored above stay as they
    // are.
    KV::saveUserInt(IconListPage::kRefreshKey, _nowMs);
    IconListPage* page = openPage();
    // Leaves the first group on purpose, so that clearing the search can show that the open group
    // was remembered.
    page->selectGroup(1);
    page->search(QStringLiteral("%"));
    // While a search is on, the groups are empty and the heading list is hidden; shownIcons then
    // gives the search results.
    EXPECT_TRUE(page->groups().isEmpty());
    EXPECT_EQ(names(page->searchResults()), QStringList{QStringLiteral("100% juice")});
    EXPECT_FALSE(page->headingList()->isVisibleTo(page));
    page->search(QStringLiteral("_"));
    EXPECT_EQ(names(page->shownIcons()), QStringList{QStringLiteral("a_b")});
    page->search(QStringLiteral("a"));
    // The search covers all groups, not just the open one, and keeps the order of the table: Lamp
    // is from Home, the other two are from Food.
    EXPECT_EQ(names(page->shownIcons()), (QStringList{QStringLiteral("Tea"), QStringLiteral("a_b"), QStringLiteral("Lamp")}));
    // Cleared: the groups again, on the group that was open.
    page->search(QString());
    EXPECT_EQ(page->selectedGroup(), 1);
    EXPECT_EQ(names(page->shownIcons()), QStringList{QStringLiteral("Lamp")});
}

TEST_F(IconPickersTest, ChoosingIcons) {
    store({row("A", "", ""), row(nullptr, "a1", "1"), row(nullptr, "a2", "2"), row(nullptr, "a3", "3"), row("B", "", ""),
           row(nullptr, "b1", "4"), row(nullptr, "b2", "5"), row(nullptr, "b3", "6")});
    KV::saveUserInt(IconListPage::kRefreshKey, _nowMs);
    QList<QString> chosen;
    IconListPage* page = openPage(&chosen);
    page->clickItem(2);
    page->clickItem(2);
    // The second click on the same icon is not reported again.
    EXPECT_EQ(chosen, QList<QString>{QStringLiteral("3")});
    page->selectGroup(1);
    page->clickItem(2);
    // The same position in another group is a new choice, so a repeat cannot be recognised by the
    // row number alone.
    EXPECT_EQ(chosen, (QList<QString>{QStringLiteral("3"), QStringLiteral("6")}));
    // By keys: the grid's current icon with Enter.
    page->grid()->setCurrentIndex(page->grid()->model()->index(0, 0));
    QTest::keyClick(page->grid(), Qt::Key_Return);
    // Row 0 of the open group B is b1, whose value is 4.
    EXPECT_EQ(chosen.last(), QStringLiteral("4"));
}

TEST_F(IconPickersTest, PickerConfirmsTheChosenIconAndColour) {
    store({row("A", "", ""), row(nullptr, "a1", "☕")});
    KV::saveUserInt(IconListPage::kRefreshKey, _nowMs);
    // Stays empty until confirm is called, so the check below also shows that the callback ran.
    std::optional<std::pair<QString, QColor>> confirmed;
    auto* picker = new IconPickerWidget(QString(), QColor(), [&](const QString& i, const QColor& c) { confirmed = {i, c}; });
    picker->resize(700, 600);
    showPanelRoute(window.get(), picker, true);
    flush();
    // With an empty icon the preview falls back to the smiley.
    EXPECT_EQ(picker->preview()->shownText(), QStringLiteral("😊"));
    picker->iconList()->clickItem(0);
    picker->colorPicker()->tapDot(3);
    EXPECT_EQ(picker->preview()->shownText(), QStringLiteral("☕"));
    picker->confirm();
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->first, QStringLiteral("☕"));
    // Dot 3 of the palette, counted from 0.
    EXPECT_EQ(confirmed->second, QColor(0xDB2323));
    // A search with only blanks is trimmed to none: the groups stay.
    QTest::keyClicks(picker->searchField()->controller(), QStringLiteral("   "));
    // The search runs only after a delay, so the test moves the delays on by 200 ms instead of
    // waiting.
    delays.advance(200);
    EXPECT_EQ(picker->iconList()->groups().size(), 1);
    // Nothing clears the field in between, so blanks now stand on both sides of a1, and both must
    // be trimmed for the match.
    QTest::keyClicks(picker->searchField()->controller(), QStringLiteral("a1 "));
    delays.advance(200);
    EXPECT_EQ(names(picker->iconList()->searchResults()), QStringList{QStringLiteral("a1")});
}

// An unset icon and an empty one differ: the first shows the default image on the full colour, the
// second the smiley on the colour at 15 percent opacity.
TEST_F(IconPickersTest, IconTile) {
    const IconWidget defaulted(std::nullopt, QColor(0x3792FA));
    EXPECT_EQ(defaulted.iconValue(), ServerHostConfig::getResUrl(QStringLiteral("cate_phone.png")));
    EXPECT_EQ(defaulted.background(), QColor(0x3792FA));
    const IconWidget empty(QString(), QColor(0x3792FA));
    EXPECT_EQ(empty.shownText(), QStringLiteral("😊"));
    // QColor keeps alpha as an integer, so 0.15 comes back only approximately.
    EXPECT_NEAR(empty.background().alphaF(), 0.15, 0.01);
    const IconWidget uncoloured(QStringLiteral("🐷"), std::nullopt);
    // Compares the colour channels alone; rgb() leaves the alpha out.
    EXPECT_EQ(uncoloured.background().rgb(), base::theme().hintColor.rgb());
}

TEST_F(IconPickersTest, ColourRow) {
    // The order matters as well as the colours, since dots are addressed by position. Plain
    // integers become opaque colours here.
    const QList<QColor> expected = {0xF0A8D0, 0xDC0083, 0xFF8000, 0xDB2323, 0x00A497, 0x088395, 0x23771E, 0x005C78,
                                    0x3792FA, 0x326BEB, 0x6D24DA, 0x884A39, 0x708090, 0x824880, 0x6E7955, 0x494A41};
    EXPECT_EQ(ColorPickerWidget::palette16(), expected);
    QList<QColor> reported;
    ColorPickerWidget picker(QColor(0x3792FA), [&](const QColor& c) { reported.append(c); });
    // The picker is in no layout, so it gets its size by hand before its dots can be clicked by
    // position.
    picker.resize(picker.sizeHint());
    EXPECT_EQ(picker.selectedIndex(), 8);
    // The selected dot is drawn larger, 28 against 24; 0x3792FA is at position 8.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(picker.dotDiameter(i), i == 8 ? 28 : 24) << i;
    // The whole box takes the tap, its corner too.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.dotBox(2).topLeft() + QPoint(1, 1));
    EXPECT_EQ(reported, QList<QColor>{QColor(0xFF8000)});
    picker.tapDot(2);
    // Tapping the selected dot reports it again, unlike a second click on the same icon in the
    // list.
    EXPECT_EQ(reported.size(), 2);
    // Keys: Right moves the focus, Space takes it.
    QTest::keyClick(&picker, Qt::Key_Right);
    QTest::keyClick(&picker, Qt::Key_Space);
    // Dot 2 was tapped last, so Right moves on to dot 3.
    EXPECT_EQ(reported.last(), QColor(0xDB2323));
    // An invalid colour and one outside the palette both leave no dot selected.
    EXPECT_EQ(ColorPickerWidget(QColor(), {}).selectedIndex(), -1);
    EXPECT_EQ(ColorPickerWidget(QColor(0x123456), {}).selectedIndex(), -1);
}

TEST_F(IconPickersTest, Renders) {
    // Food has six icons, more than the five columns of the widest shape above, so a second row
    // exists for the measurement below.
    store({row("Food", "", ""), row(nullptr, "Tea", "🍵"), row(nullptr, "Rice", "🍚"), row(nullptr, "Noodles", "🍜"),
           row(nullptr, "Coffee", "☕"), row(nullptr, "Cake", "🍰"), row(nullptr, "Fruit", "🍎"), row("Home", "", ""),
           row(nullptr, "Lamp", "http://res/lamp.png"), row("Travel", "", ""), row(nullptr, "Train", "🚆")});
    KV::saveUserInt(IconListPage::kRefreshKey, _nowMs);
    renderLooks(QStringLiteral("icon_picker"),
                [&] {
                    openSheet(window.get(), [](QWidget*) {
                        return new IconPickerWidget(QStringLiteral("🍵"), QColor(0x3792FA), {});
                    }, {.isFullHeight = true});
                },
                [&] {
                    // A full row holds as many icons as the window class says.
                    auto* page = topRoute()->findChild<IconListPage*>();
                    const int columns = page->gridShape().columns;
                    const QRect first = page->grid()->visualRect(page->grid()->model()->index(0, 0));
                    const QRect last = page->grid()->visualRect(page->grid()->model()->index(columns - 1, 0));
                    // With four columns, for example, items 0 and 3 share the first row and item 4
                    // must start the second.
                    const QRect next = page->grid()->visualRect(page->grid()->model()->index(columns, 0));
                    EXPECT_EQ(first.top(), last.top());
                    EXPECT_GT(next.top(), first.top());
                    // The route is closed last, because the grid measured above belongs to it.
                    topRoute()->close();
                });
}

}  // namespace
