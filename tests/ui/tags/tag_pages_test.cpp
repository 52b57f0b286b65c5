// The tag controls and pages in the window, against zelto-server: the chip
// looks, the bill's tag picker by keyboard, the edit dialog, management,
// the archived page, the sort pages, and their screenshots.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "billentry/bill_entry_state.h"
#include "core/functions/functions.h"
#include "core/kv/expire_records.h"
#include "core/functions/toast_sink.h"
#include "core/network/api/tag_api.h"
#include "core/theme/theme_helper.h"
#include "database/tag_dao.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "tags/tag_manage_presenter_impl.h"
#include "tags/tag_refresh_counters.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigator.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/bill/widget/entry_chips.h"
#include "ui/widget/zt_widget_support.h"
#include "ui/tags/common/select_tags_list_tile.h"
#include "ui/tags/common/tag_group_sections.h"
#include "ui/tags/common/tag_widget.h"
#include "ui/tags/manage/archive_tag_page.h"
#include "ui/tags/manage/edit_tag_dialog.h"
#include "ui/tags/manage/tag_list_page.h"
#include "ui/tags/manage/tag_manage_page.h"
#include "ui/tags/select/bill_tags_select_widget.h"
#include "ui/tags/select/tag_search_widget.h"
#include "ui/tags/sort/tag_sort_pages.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/server_picker_fixture.h"
#include "ui/widget/zt_tap_surface.h"

namespace {

// Drives the tag widgets through a window whose navigator, server and local database are real
// enough to follow a change from key press to stored row. Most tests call seed(), which creates
// tags through the API and loads them into the local database, then open a page or dialog, fetch
// it with shown() and wait for its state to fill. What a test leaves open is closed by closeAll(),
// which must run while the window and navigator still exist. Toasts go to a recording sink owned
// by the fixture.
class TagPagesTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the rest would run on a half-built fixture.
        if (HasFatalFailure()) return;
        tag_refresh::resetForTests();
        ToastSink::install(&toasts);
    }
    // Routes and pages go first, while the navigator still stands. The sink is then uninstalled
    // because it points at a member that dies with the fixture.
    void TearDown() override {
        closeAll();
        ToastSink::install(nullptr);
        ServerPickerFixture::TearDown();
    }
    // Closes overlays from the top down, then pops pages until the root is left. The flush inside
    // the loop lets each close finish before topRoute() is asked again.
    void closeAll() {
        while (topRoute()) {
            topRoute()->close();
            flush();
        }
        while (nav()->pageCount() > 1) nav()->pop();
        flush();
    }
    // Blocks until the server has answered. A reply without a group gives a default TagGroup, so a
    // failure shows up later as missing data, not here.
    TagGroup group(const QString& name) {
        const APIResult r = QCoro::waitFor(TagAPI().submitGroup(QStringLiteral("u1"), std::nullopt, name));
        return r.dataAs<TagGroup>() ? *r.dataAs<TagGroup>() : TagGroup();
    }
    // No groupId makes an ungrouped tag, and no color a plain one. As with group(), a reply
    // without a tag gives a default Tag.
    Tag tag(const std::optional<QString>& groupId, const QString& name, const std::optional<QString>& color = std::nullopt) {
        const APIResult r = QCoro::waitFor(TagAPI().submitTag(QStringLiteral("u1"), groupId, std::nullopt, name, color));
        return r.dataAs<Tag>() ? *r.dataAs<Tag>() : Tag();
    }
    // A few groups and tags on the server, stored locally.
    void seed() {
        // The groups come first because their tags need the ids the server hands out. The result
        // is six tags in three sections: three in Trips, two in Work, and Tea ungrouped. Later
        // waits for 6 tags and 3 groups rest on these numbers.
        trips = group(QStringLiteral("Trips"));
        work = group(QStringLiteral("Work"));
        bus = tag(trips.id, QStringLiteral("Bus"), QStringLiteral("ff8000"));
        tag(trips.id, QStringLiteral("Train"), QStringLiteral("00a497"));
        tag(trips.id, QStringLiteral("Holiday 2024"), QStringLiteral("6d24da"));
        tag(work.id, QStringLiteral("Client"), QStringLiteral("3792fa"));
        tag(work.id, QStringLiteral("Expenses"));
        tea = tag(std::nullopt, QStringLiteral("Tea"), QStringLiteral("884a39"));
        TagManagePresenterImpl loader(-1, nullptr);
        QCoro::waitFor(loader.loadFromAPI(true));
    }
    // Runs the search debounce now.
    bool fireSearch(BillTagsSelectWidget* picker) {
        QTimer* timer = picker->search()->searchTimer();
        // Restarts the timer with no delay; this also sets its interval to 0, so a test that
        // checks the 200 ms must do so before. An inactive timer means that the search was
        // started, not that its result is in, so callers wait for the result separately.
        timer->start(0);
        return waitFor([timer] { return !timer->isActive(); });
    }
    template <typename T>
    T* shown() const {
        // Searches the whole tree under the window and gives the first match, or null. An earlier
        // dialog of the same type must be gone before a new one is looked up.
        return window->findChild<T*>();
    }
    // Declared in the fixture so that it outlives every widget that may report to it during a
    // test.
    RecordingToastSink toasts;
    TagGroup trips, work;
    Tag bus, tea;
};

// Checks the colours of each style with and without a tag colour, then the metrics of each size. A
// plain tag takes the theme's secondary colour where a coloured one takes its own.
TEST_F(TagPagesTest, ChipLooksFollowStyleAndSize) {
    const ThemeData& theme = base::theme();
    const QColor orange(0xFF, 0x80, 0x00);
    struct Case {
        int style;
        bool colored;
        QColor text, background;
        std::optional<QColor> border;
    };
    const QColor secondary = theme.colorScheme.secondary;
    // Style 1 tints the background with the hint colour, 2 with the tag's colour at 0.15, 3 fills
    // it, and 4 draws only a border at 0.6. The last row is an unknown style: even a coloured tag
    // then gets the main text colour, no fill and no border.
    const Case cases[] = {
        {1, true, orange, base::withOpacity(theme.hintColor, 0.12), std::nullopt},
        {1, false, secondary, base::withOpacity(theme.hintColor, 0.12), std::nullopt},
        {2, true, orange, base::withOpacity(orange, 0.15), std::nullopt},
        {2, false, secondary, base::withOpacity(secondary, 0.15), std::nullopt},
        {3, true, Qt::white, orange, std::nullopt},
        {3, false, theme.colorScheme.onSecondary, secondary, std::nullopt},
        {4, true, orange, Qt::transparent, base::withOpacity(orange, 0.6)},
        {4, false, secondary, Qt::transparent, base::withOpacity(secondary, 0.6)},
        {9, true, theme.textMain, Qt::transparent, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << (c.colored ? " coloured" : " plain"));
        Tag t;
        t.name = QStringLiteral("Bus");
        if (c.colored) t.color = QStringLiteral("ff8000");  // six digits: opaque
        TagWidget chip(t, 2, c.style);
        const tag_chip::Look look = chip.look();
        // Comparing packed values leaves out how each QColor stores its components, which its own
        // equality would take into account.
        EXPECT_EQ(look.text.rgba(), c.text.rgba());
        EXPECT_EQ(look.background.rgba(), c.background.rgba());
        // Must be fatal: the border is dereferenced below whenever the expected one exists.
        ASSERT_EQ(look.border.has_value(), c.border.has_value());
        if (c.border) {
            EXPECT_EQ(look.border->rgba(), c.border->rgba());
        }
    }
    struct SizeCase {
        int size;
        tag_chip::Metrics metrics;
    };
    // The numbers are horizontal inset, vertical inset, radius and font pixels. Sizes 0 and 7 are
    // outside 1 to 3 and get the metrics of size 2.
    for (const SizeCase& c : {SizeCase{1, {2, 1, 2, 10}}, SizeCase{2, {6, 2, 4, 13}}, SizeCase{3, {10, 4, 6, 14}},
                              SizeCase{0, {6, 2, 4, 13}}, SizeCase{7, {6, 2, 4, 13}}}) {
        const tag_chip::Metrics m = tag_chip::metricsFor(c.size);
        EXPECT_EQ(std::tie(m.insetH, m.insetV, m.radius, m.fontPx),
                  std::tie(c.metrics.insetH, c.metrics.insetV, c.metrics.radius, c.metrics.fontPx)) << c.size;
    }
    // No list and an empty list both take no room, so a row without tags keeps no gap for them.
    EXPECT_EQ(TagsLayoutTiny(std::nullopt).sizeHint(), QSize(0, 0));
    EXPECT_EQ(TagsLayoutTiny(QList<Tag>{}).sizeHint(), QSize(0, 0));
}

// Chip widths are kept per font: a name measured in one size is measured
// again in another, and a kept width is the width the font gives.
TEST_F(TagPagesTest, ChipWidthsAreTheFontsOwnPerFont) {
    QFont small;
    small.setPixelSize(11);
    QFont large;
    large.setPixelSize(20);
    const QString names[] = {QStringLiteral("Holiday 2024"), QStringLiteral("for work"), QStringLiteral("家"), QString()};
    // The second round asks for the same names through new objects, so a width kept from the first
    // round would be compared with the font as well.
    for (int round = 0; round < 2; ++round) {
        tag_chip::ChipWidths smallWidths(small);
        tag_chip::ChipWidths largeWidths(large);
        for (const QString& name : names) {
            EXPECT_EQ(smallWidths.advance(name), QFontMetrics(small).horizontalAdvance(name)) << name.toStdString();
            EXPECT_EQ(largeWidths.advance(name), QFontMetrics(large).horizontalAdvance(name)) << name.toStdString();
        }
        // Shows that the two fonts really give different widths; if they did not, the checks above
        // could not notice widths swapped between fonts.
        EXPECT_GT(largeWidths.advance(names[0]), smallWidths.advance(names[0]));
        EXPECT_EQ(largeWidths.height(), QFontMetrics(large).height());
    }
}

TEST_F(TagPagesTest, GroupCardsOfferOnlyTheirGivenActions) {
    TagGroup ungrouped;
    Tag t;
    t.id = QStringLiteral("1");
    t.name = QStringLiteral("Tea");
    ungrouped.tags = QList<Tag>{t};
    // Without callbacks the card has a single target, the chip itself.
    TagGroupWithListWidget bare(ungrouped, {});
    QList<TagGroupSections::Target> kinds = bare.sections().targets();
    ASSERT_EQ(kinds.size(), 1);
    EXPECT_EQ(kinds[0].kind, TagGroupSections::Target::Chip);
    // The ungrouped card's options square is inert; "+ Add" is offered.
    int adds = 0;
    TagGroupWithListWidget full(ungrouped, {}, [&](const TagGroup&) { ++adds; }, [](const TagGroup&) {});
    kinds = full.sections().targets();
    ASSERT_EQ(kinds.size(), 2);
    EXPECT_EQ(kinds[1].kind, TagGroupSections::Target::Add);
    // The card gets the height it asks for at this width, so that its targets are laid out before
    // one takes the focus.
    full.resize(400, full.heightForWidth(400));
    full.setFocus();
    // Space acts on the target that has the focus inside the card, so it is set to "+ Add" by
    // hand; the callback must then run once.
    full.setFocusTarget(kinds[1]);
    QTest::keyClick(&full, Qt::Key_Space);
    EXPECT_EQ(adds, 1);
}

TEST_F(TagPagesTest, ThePickerWorksByKeyboardAndPublishesEveryToggle) {
    seed();
    // Marks the tag list as just refreshed, so the picker fills from the local database.
    functions::recordExpire(TagManagePresenterImpl::kRefreshKey);
    QList<QList<Tag>> changes;
    // seed() has already asked for the list, so the check below compares with this count and not
    // with zero.
    const int lists = int(requestsTo("tag/list", 0).size());
    app_pages::openBillTagsSelect(nav(), {tea}, [&](const QList<Tag>& tags) { changes.append(tags); });
    auto* picker = shown<BillTagsSelectWidget>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(waitFor([&] { return picker->state().shownCount() == 6; }));
    EXPECT_EQ(int(requestsTo("tag/list", 0).size()), lists);  // fresh: no server call
    EXPECT_TRUE(picker->searchField()->hasFocus());

    // Typing searches once, 200 ms after the last key.
    QTest::keyClicks(picker->searchField(), QStringLiteral("tra"));
    EXPECT_TRUE(picker->search()->searchTimer()->isActive());
    EXPECT_EQ(picker->search()->searchTimer()->interval(), 200);
    // Typing alone filters nothing: all six tags stay until the timer fires.
    EXPECT_EQ(picker->state().shownCount(), 6);
    ASSERT_TRUE(fireSearch(picker));
    // Of the seeded names only Train contains "tra"; Trips is a group and does not match either.
    ASSERT_TRUE(waitFor([&] { return picker->state().shownCount() == 1; }));
    EXPECT_FALSE(picker->search()->quickAddShown());

    // Down goes to the chips; Space toggles; Right and Space again.
    QTest::keyClick(picker->searchField(), Qt::Key_Down);
    EXPECT_TRUE(picker->groupsView()->hasFocus());
    // Train is added behind the Tea given at the start, so the published list has two tags with
    // Train last.
    QTest::keyClick(picker->groupsView(), Qt::Key_Space);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.last().size(), 2);
    EXPECT_EQ(changes.last().last().name, QStringLiteral("Train"));
    // The focus has not moved, so Return toggles Train again and takes it off, leaving Tea. Each
    // toggle publishes the complete selection, not the difference.
    QTest::keyClick(picker->groupsView(), Qt::Key_Return);
    EXPECT_EQ(changes.last().size(), 1);

    // Escape closes the dialog; what was published stays.
    QTest::keyClick(picker->groupsView(), Qt::Key_Escape);
    flush();
    EXPECT_EQ(topRoute(), nullptr);
    // Still the two toggles: closing publishes nothing more.
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(TagPagesTest, QuickAddMakesATagFromTheSearchText) {
    seed();
    functions::recordExpire(TagManagePresenterImpl::kRefreshKey);
    BillTagsSelectWidget::show(nav(), {}, {});
    auto* picker = shown<BillTagsSelectWidget>();
    ASSERT_TRUE(waitFor([&] { return picker->state().shownCount() == 6; }));
    // The spaces around the name are dropped before it is saved; the lookup further down finds
    // "Gift".
    QTest::keyClicks(picker->searchField(), QStringLiteral(" Gift "));
    ASSERT_TRUE(fireSearch(picker));
    ASSERT_TRUE(waitFor([&] { return picker->search()->quickAddShown(); }));
    EXPECT_TRUE(picker->search()->quickAddRow()->isVisible());
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
    // Adding is asynchronous. An empty field together with submitting() being false shows that the
    // request is over and was accepted.
    ASSERT_TRUE(waitFor([&] { return picker->searchField()->text().isEmpty() && !picker->search()->submitting(); }));
    EXPECT_TRUE(TagDao().findByName(QStringLiteral("Gift"), std::nullopt));
    ASSERT_TRUE(fireSearch(picker));
    // With the search text gone the full list is back, now the six seeded tags plus Gift.
    ASSERT_TRUE(waitFor([&] { return picker->state().shownCount() == 7; }));
    EXPECT_TRUE(picker->state().selection().isEmpty());  // not selected by this
    // Twelve characters at most.
    QTest::keyClicks(picker->searchField(), QStringLiteral("abcdefghijklmno"));
    // Fifteen letters are typed and the field keeps the first twelve, a to l.
    EXPECT_EQ(picker->searchField()->text(), QStringLiteral("abcdefghijkl"));
}

TEST_F(TagPagesTest, TheEditDialogsPaletteNameAndSave) {
    QStringList confirmed;
    QList<quint32> colors;
    // Only records what it is given and leaves the route alone; closeAll() below clears up
    // whatever is still open.
    auto onConfirm = [&](OverlayRoute*, const QString& name, const QColor& color) {
        confirmed.append(name);
        colors.append(color.rgba());
    };
    EditTagDialog::show(nav(), std::nullopt, onConfirm);
    flush();
    auto* dialog = shown<EditTagDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->grid()->chosenIndex(), 8);  // 0xFF3792FA, first of the third row
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    QTest::keyClicks(dialog->nameField(), QStringLiteral("   "));
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    // Return must obey the same rule as the disabled button, or a name made of spaces would get
    // through.
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    EXPECT_TRUE(confirmed.isEmpty());
    dialog->nameField()->clear();
    // The limit counts the leading space: of fourteen characters typed twelve stay, a space and
    // eleven letters. The space is trimmed on saving, so the confirmed name is "abcdefghijk".
    QTest::keyClicks(dialog->nameField(), QStringLiteral(" abcdefghijklm"));
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral(" abcdefghijk"));
    // Clicks the middle of the third swatch, whose colour is the 0xFFFF8000 checked after saving.
    QTest::mouseClick(dialog->grid(), Qt::LeftButton, {}, dialog->grid()->cellRect(2).center());
    EXPECT_EQ(dialog->grid()->chosenIndex(), 2);
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    EXPECT_EQ(confirmed, QStringList{"abcdefghijk"});
    EXPECT_EQ(colors, QList<quint32>{0xFFFF8000});
    // The first dialog has to be gone, since shown() would otherwise find it in place of the next
    // one.
    closeAll();

    // A foreign colour marks no swatch and is kept when saved untouched.
    Tag odd;
    odd.id = QStringLiteral("9");
    odd.name = QStringLiteral("Odd");
    odd.color = QStringLiteral("123456");
    EditTagDialog::show(nav(), odd, onConfirm);
    flush();
    dialog = shown<EditTagDialog>();
    // -1 stands for no chosen swatch. Saving is still possible, as the tag brings its own name and
    // colour.
    EXPECT_EQ(dialog->grid()->chosenIndex(), -1);
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_EQ(base::colorToHex(QColor::fromRgba(colors.last())), QStringLiteral("123456"));
}

TEST_F(TagPagesTest, ManagementLoadsArchivesAndRestores) {
    seed();
    gotoPage(nav(), new TagManagePage);
    auto* page = shown<TagManagePage>();
    ASSERT_NE(page, nullptr);
    TagListPage* list = page->listPage();
    ASSERT_TRUE(waitFor([&] { return list->state().groups().size() == 3; }));
    EXPECT_TRUE(list->groupsView()->isVisible());
    // The archive page is made only when its tab is first opened, so it is null until then.
    EXPECT_EQ(page->archivePage(), nullptr);

    // Archive the bus (the "确定" dialog is answered by the state directly).
    EXPECT_TRUE(QCoro::waitFor(list->state()._doArchiveTag(bus)));
    page->tabBar()->setCurrentIndex(1);
    flush();
    ArchiveTagPage* archive = page->archivePage();
    ASSERT_NE(archive, nullptr);
    // The page loads after it is made, so its groups are read only once the state has something to
    // show.
    ASSERT_TRUE(waitFor([&] { return !archive->state().empty(); }));
    // Bus is the only archived tag, so just its own group is listed.
    EXPECT_EQ(archive->groupsView()->sections().groups().size(), 1);
    // Cancel archive: nothing asked, the page is empty again.
    EXPECT_TRUE(QCoro::waitFor(archive->state()._doCancelArchive(bus)));
    ASSERT_TRUE(waitFor([&] { return archive->state().empty(); }));
    EXPECT_TRUE(archive->emptyView()->isVisible());
    EXPECT_EQ(archive->emptyView()->hintLabel()->text(), S::current().common_no_data());
    // Changing the page from code must move the tab bar with it, or the two would disagree.
    page->setIndex(0);
    EXPECT_EQ(page->tabBar()->currentIndex(), 0);

    // The refresh button reloads from the server.
    const int lists = int(requestsTo("tag/list", 0).size());
    QCoro::waitFor(page->_refreshByPC());
    EXPECT_EQ(int(requestsTo("tag/list", 0).size()), lists + 1);
    EXPECT_FALSE(page->refreshButton()->refreshing());
}

TEST_F(TagPagesTest, DeletingATagNeedsTheConfirmationAndTheCode) {
    seed();
    // Fixes the confirmation code. A draw of 1234 below 9000 goes with the code 2234 typed further
    // down, which is 1000 + 1234; a bound of 9000 then gives four digits from 1000 to 9999. Draws
    // with another bound give 0.
    zelto::random::setForTests([](quint32 bound) { return bound == 9000 ? 1234u : 0u; });
    gotoPage(nav(), new TagManagePage);
    TagListPage* list = shown<TagManagePage>()->listPage();
    ASSERT_TRUE(waitFor([&] { return list->state().groups().size() == 3; }));
    list->_onDeleteTag(tea);
    flush();
    // Looks for the button by object name first and falls back to a visible button with the delete
    // text.
    auto* confirm = window->findChild<QPushButton*>(QStringLiteral("DialogReactConfirm"));
    if (!confirm) {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == S::current().asset_delete_confirm() && b->isVisible()) confirm = b;
    }
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    flush();
    TextFieldAlertDialog* code = window->findChild<TextFieldAlertDialog*>();
    ASSERT_NE(code, nullptr);
    // A wrong code must leave the tag in the database and the dialog open for another try.
    QTest::keyClicks(code->field()->editor(), QStringLiteral("9999"));
    QTest::mouseClick(code->confirmButton(), Qt::LeftButton);
    flush();
    EXPECT_TRUE(TagDao().findById(tea.id));
    // The field is not cleared here, so the dialog itself must have dropped the 9999; otherwise
    // the entry would not be the right code.
    QTest::keyClicks(code->field()->editor(), QStringLiteral("2234"));
    QTest::mouseClick(code->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !TagDao().findById(tea.id); }));
    // The generator override is global, so it is taken out again for later tests.
    zelto::random::setForTests({});
}

TEST_F(TagPagesTest, SortPagesSaveTheNewOrderOrStayOpenWhenRefused) {
    seed();
    // The refused pass comes first to show that a refused order does not stick. Had the swap been
    // kept, the second pass would swap it back and leave Trips first, and the check at the end
    // would fail.
    for (bool refuse : {true, false}) {
        SCOPED_TRACE(refuse ? "refused" : "saved");
        if (refuse) {
            // The scripted error is used up by one request, so the second pass gets the server's
            // normal answer.
            ASSERT_TRUE(_server->script({{"path", "tag/reordergroup"}, {"ec", 500}, {"em", "busy"}, {"times", 1}}));
        }
        gotoPage(nav(), new TagGroupSortPage(false));
        auto* page = shown<TagGroupSortPage>();
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->showsClose());
        EXPECT_EQ(page->actionState(), QStringLiteral("none"));
        page->list()->setFocus();
        // Makes the first row current, because Ctrl+Down moves the current row: Trips, Work
        // becomes Work, Trips. Only such a change turns the action from "none" to "save".
        page->list()->setCurrentIndex(page->model()->index(0, 0));
        QTest::keyClick(page->list(), Qt::Key_Down, Qt::ControlModifier);
        EXPECT_EQ(page->actionState(), QStringLiteral("save"));
        QCoro::waitFor(page->save());
        flush();
        if (refuse) {
            // After a refusal the page stays with the new order still unsaved, so the user can try
            // again.
            EXPECT_EQ(shown<TagGroupSortPage>(), page);
            EXPECT_EQ(page->actionState(), QStringLiteral("save"));
            closeAll();
        } else {
            EXPECT_EQ(shown<TagGroupSortPage>(), nullptr);
        }
    }
    const auto groups = TagDao().listAllTags(std::nullopt, -1, false);
    // Two, not three: this listing has no entry for the ungrouped tags. The positions are numbered
    // from 0 in the new order.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0]->name, QStringLiteral("Work"));
    EXPECT_EQ(groups[0]->sort, 0);
    EXPECT_EQ(groups[1]->sort, 1);
}

TEST_F(TagPagesTest, TheFormRowKeepsItsOwnTags) {
    seed();
    QList<QList<Tag>> changes;
    SelectTagsListTile::Options options;
    options.initialTags = QList<Tag>{bus};
    options.onChanged = [&](const QList<Tag>& tags) { changes.append(tags); };
    auto* tile = new SelectTagsListTile(options, nav());
    EXPECT_EQ(tile->tags().size(), 1);
    tile->_onClick();
    flush();
    auto* picker = shown<BillTagsSelectWidget>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->state().selection().size(), 1);
    // The tile follows the open picker: Bus from the start plus Tea makes two tags, with one
    // change reported and no confirmation needed.
    picker->state().toggle(tea);
    EXPECT_EQ(tile->tags().size(), 2);
    EXPECT_EQ(changes.size(), 1);
    // The picker reports to the tile, so it is closed before the tile is deleted.
    closeAll();
    delete tile;
}

TEST_F(TagPagesTest, TheEntryTagsChipOpensThePickerAndKeepsItsChoice) {
    seed();
    functions::recordExpire(TagManagePresenterImpl::kRefreshKey);
    // Declared before the chip, which is given the entry itself, and still alive when the chip is
    // deleted at the end.
    BillEntryState entry;
    auto* chip = new BillTagsChipWidget(entry, true, nav());
    chip->show();
    QTest::mouseClick(chip, Qt::LeftButton);
    flush();
    auto* picker = shown<BillTagsSelectWidget>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(waitFor([&] { return picker->state().shownCount() == 6; }));
    picker->state().toggle(bus);
    picker->state().toggle(tea);
    // Both toggles reach the entry while the picker is open, and the chip's label shows their
    // number.
    EXPECT_EQ(entry.billTags.value().size(), 2);
    EXPECT_EQ(chip->label(), QStringLiteral(" #(2) "));
    // Closed by tapping outside: the choice stays with the entry.
    closeAll();
    EXPECT_EQ(entry.billTags.value().size(), 2);
    delete chip;
}

TEST_F(TagPagesTest, Screenshots) {
    // Bus is archived halfway through, so the picker and management pictures, which wait for the
    // full set, are taken before that.
    seed();
    functions::recordExpire(TagManagePresenterImpl::kRefreshKey);
    const auto close = [this] { closeAll(); };
    renderLooks(QStringLiteral("tags_picker"), [this] {
        BillTagsSelectWidget::show(nav(), {bus, tea}, {});
        // Waits for all six tags, so that the picture does not show a list still loading.
        waitFor([this] { return shown<BillTagsSelectWidget>()->state().shownCount() == 6; });
    }, close);
    renderLooks(QStringLiteral("tags_manage"), [this] {
        gotoPage(nav(), new TagManagePage);
        waitFor([this] { return shown<TagManagePage>()->listPage()->state().groups().size() == 3; });
    }, close);
    // An archived tag for the archived page.
    ASSERT_TRUE(QCoro::waitFor(TagAPI().archiveTag(QStringLiteral("u1"), bus.id)).isSuccess());
    TagManagePresenterImpl loader(-1, nullptr);
    QCoro::waitFor(loader.loadFromAPI(true));
    renderLooks(QStringLiteral("tags_archive"), [this] {
        auto* page = new TagManagePage;
        gotoPage(nav(), page);
        page->setIndex(1);
        // The archive page is created by setIndex(1) and filled later, so the wait checks for the
        // page before it asks for its state.
        waitFor([page] { return page->archivePage() && !page->archivePage()->state().empty(); });
    }, close);
    // Uses the fixture's copy of Bus, which still has its name and colour although the tag is
    // archived by now.
    renderLooks(QStringLiteral("tags_edit_dialog"), [this] { EditTagDialog::show(nav(), bus, {}); }, close);
    renderLooks(QStringLiteral("tags_sort"), [this] { TagSortPage::open(nav(), trips.id); }, close);
    renderLooks(QStringLiteral("tags_group_sort"), [this] { TagGroupSortPage::open(nav()); }, close);
}

}  // namespace
