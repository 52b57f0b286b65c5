// The category pages in a window against zelto-server: the choose sheet's
// levels and exclusions, the sort page, the editor's limits, the delete
// check page and the management page, by keyboard, and their pictures.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "category/manage_presenter.h"
#include "core/eventbus/event_names.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "core/kv/expire_records.h"
#include "generated/l10n/s.h"
#include "support/bill_fixtures.h"
#include "support/recording_toasts.h"
#include "ui/base/app_pages.h"
#include "ui/base/zelto_dialog.h"
#include "ui/bill/choose_category_page.h"
#include "ui/bill/submit_bill_page.h"
#include "ui/category/category_item.h"
#include "ui/category/category_list_model.h"
#include "ui/category/choose/choose_category_sheet_widget.h"
#include "ui/category/manage/cate_sort_page.h"
#include "ui/category/manage/category_delete_check_page.h"
#include "ui/category/manage/category_manage_page.h"
#include "ui/category/manage/category_submit_page.h"
#include "ui/widget/process_button.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/server_picker_fixture.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_simple_dialog.h"

namespace {

// Shared ground of these tests. Before each one the spending tree (type 0) of the default book
// (-1) is fetched from the server into `tree`, and the expectations are then measured against that
// copy. `toasts` records what the pages say, and the choose sheet's callback leaves its result in
// `picked` and `pickedBook`. Pages are driven by fake delays: open, flush, advance, flush, then
// look.
class CategoryPagesTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        // An ASSERT that fails in the base only returns from the base's own SetUp, so without this
        // check the fetch below would run against a window or server that never came up.
        if (HasFatalFailure()) return;
        BookManager::instance().init();
        ToastSink::install(&toasts);
        // Blocks until the server has answered. The refresh also fills the local table, which is
        // why later tests can expect rows to be there without a request.
        tree = QCoro::waitFor(ManagePresenter().refresh(-1, 0)).value(0);
        // Tests index `tree` directly, at(0) and at(1), so a short answer must stop here instead
        // of failing at an index.
        ASSERT_GE(tree.size(), 3);
    }
    // gtest runs this after a failed SetUp as well. The sink is a raw pointer to a member of this
    // fixture, so it is taken out before the fixture goes away.
    void TearDown() override {
        ToastSink::install(nullptr);
        ServerPickerFixture::TearDown();
    }
    // Gives the first visible widget of the type in the order of the object tree, not the
    // uppermost on screen. It is dependable while a single T is visible; with two, the earlier
    // child wins. Null when there is none, so callers assert on it.
    template <typename T>
    T* top() const {
        for (T* w : window->findChildren<T*>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Overlays go first, then the pages beneath them. The first loop counts on close() taking the
    // route off the top at once, otherwise it would not end; the second stops as soon as pop()
    // refuses.
    void closeAll() {
        while (topRoute()) topRoute()->close();
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
    }
    // Opens the sheet on the default book and returns it once its rows are in. gtest's ASSERT
    // macros need a void function, so a failure is only noted here with EXPECT and the caller has
    // to assert on the returned pointer.
    ChooseCategorySheetWidget* openSheet(int level, std::optional<QList<qint64>> exclude, bool showBook = false) {
        ChooseCategorySheet sheet;
        sheet.title = QStringLiteral("Choose");
        sheet.bookId = -1;
        sheet.level = level;
        sheet.excludeIds = std::move(exclude);
        sheet.showBook = showBook;
        // The choice is copied into the fixture, so a test can read it after the sheet has closed.
        // The callback holds `this`, so the sheet must not outlive the fixture.
        sheet.callback = [this](const Category& category, const std::optional<Book>& book) {
            picked = category;
            pickedBook = book;
        };
        ChooseCategorySheet::show(window.get(), sheet);
        flush();
        ChooseCategorySheetWidget* widget = top<ChooseCategorySheetWidget>();
        EXPECT_TRUE(widget && waitFor([widget] { return !widget->loading(); }));
        flush();
        return widget;
    }
    // The pointer reaches into `tree`, which is filled once in SetUp and not changed by the tests,
    // so it stays good for a whole test. The first match wins.
    const Category* parentWithSubs(int atLeast) const {
        for (const Category& c : tree)
            if (c.getSubListCount() >= atLeast) return &c;
        return nullptr;
    }
    // Top-level ids of the list in their order, 0 for a missing one. Subcategories nested in
    // `subList` are not looked at, so comparing two results checks membership and order of one
    // level.
    static QList<qint64> ids(const QList<Category>& list) {
        QList<qint64> out;
        for (const Category& c : list) out.append(c.id.value_or(0));
        return out;
    }

    // Clicks the shown widget of the type whose text is `text`.
    template <typename T>
    bool click(const QString& text) {
        // findChildren also returns hidden widgets, so visibility is tested before the text. The
        // first match gets the click, and the flush lets its effects happen before the test goes
        // on.
        for (T* w : window->findChildren<T*>()) {
            if (!w->isVisible() || w->text() != text) continue;
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
            flush();
            return true;
        }
        // False means that nothing was clicked, so tests wrap the call in ASSERT_TRUE and stop at
        // the missing button instead of at a later symptom.
        return false;
    }
    // Clicks the named widget.
    template <typename T>
    bool clickNamed(const QString& name) {
        // The name is matched by findChildren itself; hidden bearers of the same name are passed
        // over as above.
        for (T* w : window->findChildren<T*>(name)) {
            if (!w->isVisible()) continue;
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
            flush();
            return true;
        }
        return false;
    }
    // Clicks the icons of the editor's shown group.
    static void clickIcons(CategorySubmitPage* editor, const QList<int>& rows) {
        // The ASSERT below leaves only this helper; the test that called it runs on and fails at
        // its next look at the chosen icons.
        auto* grid = editor->iconList()->findChild<QListView*>(QStringLiteral("IconListGrid"));
        ASSERT_TRUE(grid);
        for (int row : rows) {
            // visualRect is in viewport coordinates, hence the click on the viewport and not on
            // the view. It is read anew for each row, and nothing scrolls, so the rows asked for
            // must lie in the visible part.
            const QRect cell = grid->visualRect(grid->model()->index(row, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        }
        flush();
    }
    // The editor that opened, with its icons loaded.
    CategorySubmitPage* openedEditor() {
        flush();
        CategorySubmitPage* editor = top<CategorySubmitPage>();
        if (!editor) return nullptr;
        // The editor starts loading after a delay that runs on the fake clock; without this step
        // the wait for the icon groups would run out.
        delays.advance(250);
        // Both failures, no editor and no icons, come back as null, so one ASSERT_TRUE at the
        // caller covers them.
        if (!waitFor([editor] { return !editor->iconList()->groups().isEmpty(); })) return nullptr;
        flush();
        return editor;
    }
    // Names are optional, and an empty optional equals no string, so nameless categories are never
    // found. With equal names the first row wins; -1 means none.
    static int rowOf(const QList<Category>& list, const QString& name) {
        for (int i = 0; i < list.size(); ++i)
            if (list[i].name == name) return i;
        return -1;
    }
    // The pointer reaches into the list that was passed. If that list is a temporary, use the
    // pointer within the same expression or copy the category, as the callers do.
    static const Category* named(const QList<Category>& list, const QString& name) {
        const int row = rowOf(list, name);
        return row < 0 ? nullptr : &list[row];
    }
    // Accepts null, so it can be wrapped around named(): a category that is not there yet simply
    // yields no names, which suits polling in waitFor.
    static QStringList subNames(const Category* parent) {
        QStringList names;
        if (parent && parent->subList)
            for (const Category& sub : *parent->subList) names.append(sub.name.value_or(QString()));
        return names;
    }
    // Focuses the card of the category and one of its parts (0 the row).
    static void focusCard(CateManageSinglePage* tab, const QString& name, int part) {
        // Each Right goes one part further into the card. In an open card with subcategories part
        // 1 is the first of them and part 2 the second; in an open card without any, the first
        // Right lands on "Add Subcategory".
        CateManageListView* list = tab->listView();
        list->setFocus();
        list->setCurrentIndex(list->model()->index(rowOf(tab->list(), name), 0));
        for (int i = 0; i < part; ++i) QTest::keyClick(list, Qt::Key_Right);
    }

    RecordingToastSink toasts;
    // The server's answer as it stood at SetUp. It is not refreshed when a test changes
    // categories, which makes it the "old order" to compare with.
    QList<Category> tree;
    // Empty until a sheet's callback has run. It is not cleared between two sheets of the same
    // test, so a leftover from the first would satisfy a check after the second.
    std::optional<Category> picked;
    std::optional<Book> pickedBook;
};

TEST_F(CategoryPagesTest, TheChooseSheetFlattensByLevelAndLeavesOutExclusions) {
    const Category* parent = parentWithSubs(2);
    ASSERT_TRUE(parent);
    const qint64 pid = *parent->id;
    struct Case {
        const char* name;
        int level;
        std::optional<QList<qint64>> exclude;
        bool parentShown;
        int subsShown;
    };
    // With a parent of 3 subcategories the four rows expect 0, 3, 3 and 2 of them. The third row
    // is the telling one: leaving out the parent's id removes just its own row, while its
    // subcategories stay in the list.
    const Case cases[] = {
        {"level 1", 1, std::nullopt, true, 0},
        {"level 2", 2, std::nullopt, true, parent->getSubListCount()},
        {"parent left out", 2, QList<qint64>{pid}, false, parent->getSubListCount()},
        {"a sub left out", 2, QList<qint64>{parent->subList->first().id.value_or(0)}, true, parent->getSubListCount() - 1},
    };
    for (const Case& c : cases) {
        const QList<Category> flat = ChooseCategorySheetWidget::_filterList(tree, c.level, c.exclude);
        const QList<qint64> shown = ids(flat);
        EXPECT_EQ(shown.contains(pid), c.parentShown) << c.name;
        int subs = 0;
        // Counted by `parentId` and not by position, so the count also works in the case where the
        // parent's own row is missing.
        for (const Category& sub : flat) subs += sub.parentId == pid ? 1 : 0;
        EXPECT_EQ(subs, c.subsShown) << c.name;
        // Only the "level 2" case passes this condition. Order after the parent cannot be checked
        // by index when the parent or one of its subcategories is left out.
        if (c.level == 2 && c.parentShown && c.subsShown == parent->getSubListCount()) {
            // The subcategories follow their parent directly, in order.
            const int at = int(shown.indexOf(pid));
            for (int i = 0; i < parent->getSubListCount(); ++i) EXPECT_EQ(shown[at + 1 + i], parent->subList->at(i).id);
        }
    }
    // The indent comes from the category's level alone: 16 for a top-level one, 62 for a
    // subcategory, with no widget needed.
    EXPECT_EQ(category_item::chooseSheetIndent(tree.first()), 16);
    EXPECT_EQ(category_item::chooseSheetIndent(parent->subList->first()), 62);

    // In the window: the local rows at once, no server call; Down and Enter pick.
    const int listed = int(requestsTo("category/listv2", 0).size());
    // The parent is excluded, so its subcategories are still listed without it. `listed` was taken
    // before opening because SetUp's refresh may already have asked for this path; the check is
    // for no further request, not for zero.
    ChooseCategorySheetWidget* sheet = openSheet(2, QList<qint64>{pid}, true);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(int(requestsTo("category/listv2", 0).size()), listed);
    ASSERT_TRUE(sheet->bookInUse());
    EXPECT_EQ(sheet->bookInUse()->bookId, -1);
    sheet->listView()->setFocus();
    QTest::keyClick(sheet->listView(), Qt::Key_Down);
    // The sheet opens with its first row current, so one Down reaches row 1, and Enter must report
    // the item at index 1.
    QTest::keyClick(sheet->listView(), Qt::Key_Return);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->id, sheet->items().at(1).id);
    // The callback's book is optional; it is expected here because the sheet was opened with its
    // book shown.
    ASSERT_TRUE(pickedBook);
    EXPECT_EQ(pickedBook->bookId, -1);
    // Switching to the book in use reloads nothing.
    EXPECT_FALSE(sheet->_switchToBook(*pickedBook));
    closeAll();

    // An empty local list asks the server.
    CategoryDao().deleteAll();
    // Level 1 flattens to the parents alone, so the number of rows can be compared with the number
    // of top-level categories in `tree`.
    sheet = openSheet(1, std::nullopt);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->items().size(), tree.size());
    EXPECT_GT(int(requestsTo("category/listv2", 0).size()), listed);
    closeAll();
}

TEST_F(CategoryPagesTest, TheSortPageReordersByKeyboardAndSavesOnce) {
    CateSortPage::start(window.get(), -1, 0);
    flush();
    CateSortPage* page = top<CateSortPage>();
    ASSERT_TRUE(page);
    // Nothing is read before the delay has passed. The next two lines let 250 ms go by on the fake
    // clock, and the level is there.
    EXPECT_FALSE(page->loaded());
    delays.advance(250);
    flush();
    ASSERT_TRUE(page->loaded());
    EXPECT_EQ(ids(page->list()), ids(tree));
    EXPECT_EQ(page->title(), QStringLiteral("Sort Parent Categories"));
    page->listView()->setFocus();
    page->listView()->setCurrentIndex(page->listView()->model()->index(0, 0));
    // Ctrl+Down swaps the current row with the next: A, B, C becomes B, A, C, so the old first one
    // is found at index 1. The current row moves along, so the next Ctrl+Up takes A back.
    QTest::keyClick(page->listView(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_TRUE(page->changed());
    EXPECT_EQ(page->list().at(1).id, tree.at(0).id);
    // Moving it back keeps "Save" offered.
    QTest::keyClick(page->listView(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_TRUE(page->changed());
    // Third move, so that the order about to be saved differs from the stored one. After the Up
    // alone the final checks could not tell a save from no save.
    QTest::keyClick(page->listView(), Qt::Key_Down, Qt::ControlModifier);
    // A successful save closes the page, which may delete it at once or merely hide it. The guard
    // lets the check after the flush accept either without touching a dead widget.
    QPointer<CateSortPage> guard(page);
    EXPECT_TRUE(QCoro::waitFor(page->_saveOrders()));
    flush();
    EXPECT_FALSE(guard && guard->isVisible());
    // Read again through a presenter and not from the page, so this proves that the swap was
    // stored.
    const QList<Category> stored = BasePresenter().loadList(-1, 0);
    EXPECT_EQ(stored.at(1).id, tree.at(0).id);
    EXPECT_EQ(stored.at(0).id, tree.at(1).id);

    // A subcategory level is titled with its parent.
    const Category* parent = parentWithSubs(2);
    ASSERT_TRUE(parent);
    // Built on the stack and never shown: the title depends only on the parent passed in, so
    // neither a delay nor a load is needed.
    CateSortPage sub(-1, 0, *parent, false);
    EXPECT_EQ(sub.title(), QStringLiteral("[") + *parent->name + QStringLiteral("] Sort Subcategories"));
}

TEST_F(CategoryPagesTest, TheEditorLimitsTheNameAndAsksFromEightIcons) {
    const Category* parent = parentWithSubs(1);
    ASSERT_TRUE(parent);
    // With a parent given and no category to edit, the editor is in its "add subcategory" form,
    // which the title below confirms.
    CategorySubmitPage::start(window.get(), -1, 0, std::nullopt, *parent);
    flush();
    CategorySubmitPage* page = top<CategorySubmitPage>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), S::lookup(QStringLiteral("category_title_add_sub")));
    delays.advance(250);
    ASSERT_TRUE(waitFor([page] { return !page->iconList()->groups().isEmpty(); }));
    // At most 20 characters; spaces alone are refused.
    page->nameField()->setFocus();
    // 25 characters are typed and 20 remain. Real key presses are used so that the field's own
    // limit does the cutting.
    QTest::keyClicks(page->nameField(), QString(25, QLatin1Char('x')));
    EXPECT_EQ(page->nameField()->text().size(), CategorySubmitPage::kNameMaxLength);
    page->nameField()->setText(QStringLiteral("   "));
    // A refused name makes the submit return false and show the hint as a toast; the editor stays
    // open, as the following steps use it.
    EXPECT_FALSE(QCoro::waitFor(page->_onSubmit()));
    EXPECT_EQ(toasts.texts.last(), S::current().category_name_hint());
    // A chosen icon names the new category; a second tap changes nothing.
    const CategoryIcon first = page->iconList()->shownIcons().first();
    // The field still holds the three spaces from above, and the icon's name replaces them, cut to
    // the same 20 characters.
    page->_onClickItem(first);
    EXPECT_EQ(page->nameField()->text(), first.name.value_or(QString()).left(20));
    page->nameField()->setText(QStringLiteral("Tea time"));
    // The icon is already the chosen one, so the tap must not write its name over what the person
    // typed in between.
    page->_onClickItem(first);
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("Tea time"));
    EXPECT_TRUE(QCoro::waitFor(page->_onSubmit()));
    // A new subcategory is put at the end of its parent's list, hence last().
    EXPECT_EQ(ManagePresenter().loadSubList(*parent->id).last().name, QStringLiteral("Tea time"));
    closeAll();

    // Several at once: from eight a question comes first.
    CategorySubmitPage::start(window.get(), -1, 0);
    flush();
    page = top<CategorySubmitPage>();
    ASSERT_TRUE(page);
    delays.advance(250);
    ASSERT_TRUE(waitFor([page] { return !page->iconList()->groups().isEmpty(); }));
    // Marks the tips as already confirmed. Otherwise switching the mode on would open them, and
    // the overlay checked further down could be the tips instead of the question.
    KV::saveUserBool(CategorySubmitPage::kMultiShowKey, true);
    page->_setMultiple(true, true);
    // In this mode the categories are named after their icons, so there is no name to type.
    EXPECT_FALSE(page->nameField()->isVisible());
    QList<CategoryIcon> all;
    for (const CategoryIconGroup& group : page->iconList()->groups()) all += group.icons;
    ASSERT_GE(all.size(), 8);
    for (int i = 0; i < 7; ++i) page->_onClickItem(all[i]);
    // Remembered only to be compared, never used through the pointer: a different top route after
    // the submit means that something was opened.
    OverlayRoute* before = topRoute();
    page->_onClickItem(all[7]);
    EXPECT_EQ(page->chosenIcons().size(), 8);
    // Not waited for, since nobody answers the question here. Eight icons is the smallest number
    // that asks; that seven go straight through is checked in the test of the editor's tips.
    page->_onSubmitMultiple();
    flush();
    EXPECT_NE(topRoute(), before) << "the question is shown";
    closeAll();
}

TEST_F(CategoryPagesTest, TheDeleteCheckPageNeedsAReplacementAndMovesTheBills) {
    std::optional<Category> found;
    // There is no break, so `found` ends as the first subcategory of the last category that has
    // any. The replacement is taken from the front of the tree and is a top-level one, so the two
    // cannot be the same.
    for (const Category& c : tree)
        if (c.getSubListCount() > 0) found = c.subList->first();
    ASSERT_TRUE(found);
    // Copies, because both are still needed after the category has been deleted.
    const Category doomed = *found;
    const Category target = tree.at(0);
    Bill b;
    b.id = 501;
    b.userid = QStringLiteral("u1");
    b.cateid = *doomed.id;
    // The status of a bill still waiting for its push. It is written straight to the local table,
    // so the move checked at the end has to reach rows the server does not have.
    b.status = 2;
    ASSERT_TRUE(BillDao().insertOrReplace(b));
    // The check result is made by hand and handed to the page, so the test does not depend on the
    // server's count.
    DeleteCategoryCheckResult result;
    result.pending = 1;
    CategoryDeleteCheckPage::start(window.get(), doomed, result);
    flush();
    CategoryDeleteCheckPage* page = top<CategoryDeleteCheckPage>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->replacementLabel()->text(), QStringLiteral("Not selected"));
    // Without a replacement there is nowhere for the bills to go, so the delete button is hidden
    // rather than disabled.
    EXPECT_FALSE(page->deleteButton()->isVisible());
    shot(QStringLiteral("category_delete_check_unchosen"));
    // Stands in for a choice made in the sheet; the way through the real sheet is taken in the
    // test that starts at the entry form.
    page->_onChosen(target, Book::newDefaultBook());
    EXPECT_TRUE(page->deleteButton()->isVisible());
    EXPECT_TRUE(page->deleteButton()->isEnabled());
    EXPECT_TRUE(page->linesLabel()->text().contains(QStringLiteral("will be moved to")));
    // Called directly, which passes over the dialog asking for the code that a press on the
    // confirm button would bring up.
    EXPECT_TRUE(QCoro::waitFor(page->_doDelete()));
    flush();
    // Both halves must hold: the bill now carries the replacement's id, and the old category is
    // gone from the local table.
    EXPECT_EQ(BillDao().findById(501)->cateid, target.id);
    EXPECT_FALSE(CategoryDao().findById(*doomed.id));
}

TEST_F(CategoryPagesTest, TheManagementPageOpensCardsAndKeepsTheDeleteRules) {
    app_pages::openCategoryManage(window.get(), -1, 0);
    flush();
    CategoryManagePage* page = top<CategoryManagePage>();
    ASSERT_TRUE(page);
    delays.advance(250);
    flush();
    CateManageSinglePage* tab = page->tab(0);
    ASSERT_TRUE(tab->loaded());
    EXPECT_EQ(ids(tab->list()), ids(tree));
    // Enter opens the focused card, again closes it.
    CateManageListView* list = tab->listView();
    list->setFocus();
    const Category* parent = parentWithSubs(1);
    ASSERT_TRUE(parent);
    // The list has one row per top-level category whether cards are open or not, so a category's
    // place in `tree` is also its row.
    const int row = int(ids(tree).indexOf(*parent->id));
    list->setCurrentIndex(list->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(tab->isExpanded(*parent->id));
    // A parent with subcategories cannot be deleted.
    tab->_beforeDeleteCheck(*parent);
    // The refusal is a toast; the check on the parent's subcategories comes before any request or
    // question about bills.
    EXPECT_EQ(toasts.texts.last(), S::current().category_delete_has_sub());
    // Other type's events leave this tab; a delete reloads both.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(tab->isExpanded(*parent->id));
    // The segments switch the tab.
    page->_onPageChange(1);
    EXPECT_EQ(page->currentType(), 1);
    // The second tab has its own delayed load, so the clock has to be moved again after the
    // switch.
    delays.advance(250);
    flush();
    EXPECT_TRUE(waitFor([page] { return page->tab(1)->loaded(); }));
    closeAll();
}

TEST_F(CategoryPagesTest, ScreenshotsOfTheCategoryPages) {
    // Handed to renderLooks as the closing step, so one picture's page does not stay open beneath
    // the next.
    const auto close = [this] { closeAll(); };
    const Category* parent = parentWithSubs(2);
    ASSERT_TRUE(parent);
    renderLooks(QStringLiteral("category_manage"), [&] {
        app_pages::openCategoryManage(window.get(), -1, 0);
        flush();
        delays.advance(250);
        flush();
        if (CategoryManagePage* page = top<CategoryManagePage>()) {
            const int row = int(ids(page->tab(0)->list()).indexOf(*parent->id));
            // Opens one card so that the picture shows subcategory rows too, not only closed
            // cards.
            page->tab(0)->toggle(row);
        }
        flush();
    }, close);
    renderLooks(QStringLiteral("category_submit"), [&] {
        CategorySubmitPage::start(window.get(), -1, 0);
        flush();
        delays.advance(250);
        if (CategorySubmitPage* page = top<CategorySubmitPage>())
            waitFor([page] { return !page->iconList()->groups().isEmpty(); });
        flush();
    }, close);
    renderLooks(QStringLiteral("category_sort"), [&] {
        CateSortPage::start(window.get(), -1, 0);
        flush();
        delays.advance(250);
        flush();
    }, close);
    renderLooks(QStringLiteral("category_choose"), [&] {
        openSheet(2, std::nullopt, true);
    }, close);
    renderLooks(QStringLiteral("category_delete_check"), [&] {
        // Made-up counts, so the picture does not depend on the bills in the database or on a call
        // to the server.
        DeleteCategoryCheckResult result;
        result.count = 3;
        result.other = 2;
        CategoryDeleteCheckPage::start(window.get(), tree.at(1), result);
        flush();
        if (CategoryDeleteCheckPage* page = top<CategoryDeleteCheckPage>()) {
            // The replacement is chosen in another book than the default one, so the picture shows
            // a move that also names a book.
            Book other = Book::newDefaultBook();
            other.bookId = 42;
            other.name = QStringLiteral("Trip");
            page->_onChosen(tree.at(0), other);
        }
        flush();
    }, close);
}


// What a person does from the entry form's category options: open the
// management, add a category with an icon, give it three subcategories at
// once, rename one and move another, put the level in a new order and
// delete the third with a bill after choosing its replacement and typing
// the code; the entry form's grid follows every step.
TEST_F(CategoryPagesTest, APersonShapesTheTreeFromTheEntryFormAndTheGridFollows) {
    SubmitBillPage* entry = SubmitBillPage::open(window.get(), {});
    flush();
    ASSERT_TRUE(entry);
    ChooseCategoryPage* grid = entry->categoryPage(0);
    ASSERT_TRUE(grid && waitFor([grid] { return !grid->grid()->cells().isEmpty(); }));
    // Asks the presenter anew at each call, so every use below sees the grid's tree as it is at
    // that moment and not a copy from the start.
    const auto gridTree = [grid] { return grid->presenter().tree(); };
    // The options of a category (right click stands in for the long press).
    const QPoint at = grid->grid()->cells().first().rect.center();
    // The event carries the same point twice, in the grid's own and in global coordinates, because
    // the receiver may use either. sendEvent delivers it before returning.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, grid->grid()->mapToGlobal(at));
    QApplication::sendEvent(grid->grid(), &menu);
    flush();
    ASSERT_TRUE(click<QPushButton>(S::current().category_option_manage()));
    CategoryManagePage* manage = top<CategoryManagePage>();
    ASSERT_TRUE(manage);
    delays.advance(250);
    flush();
    CateManageSinglePage* tab = manage->tab(0);
    ASSERT_TRUE(tab->loaded());

    // A category with an icon: the icon names it, the person types over it.
    ASSERT_TRUE(clickNamed<QPushButton>(QStringLiteral("CateManageAdd")));
    CategorySubmitPage* editor = openedEditor();
    ASSERT_TRUE(editor);
    clickIcons(editor, {1});
    ASSERT_TRUE(editor->chosenIcon());
    // Copied out now, because the editor is gone by the time the saved category is compared with
    // it.
    const QString icon = *editor->chosenIcon();
    EXPECT_FALSE(editor->nameField()->text().isEmpty());
    editor->nameField()->setFocus();
    // Without the selection the typed text would be added to the name that the icon put in the
    // field, giving a different category name.
    editor->nameField()->selectAll();
    QTest::keyClicks(editor->nameField(), QStringLiteral("Pets"));
    // Saving ends in two separate things, the editor being deleted and the tab's list being
    // reloaded. The wait below asks for both, so the next step neither finds the old editor nor
    // reads the old list.
    QPointer<CategorySubmitPage> closing(editor);
    ASSERT_TRUE(clickNamed<QToolButton>(QStringLiteral("CategorySubmitSave")));
    ASSERT_TRUE(waitFor([&] { return !closing && named(tab->list(), QStringLiteral("Pets")); }));
    EXPECT_EQ(named(tab->list(), QStringLiteral("Pets"))->icon, icon);
    EXPECT_TRUE(named(gridTree(), QStringLiteral("Pets"))) << "the entry grid follows";

    // Three subcategories at once: open the card, its "Add Subcategory".
    focusCard(tab, QStringLiteral("Pets"), 0);
    QTest::keyClick(tab->listView(), Qt::Key_Return);
    EXPECT_TRUE(tab->isExpanded(*named(tab->list(), QStringLiteral("Pets"))->id));
    // Pets has no subcategories yet, so the first part inside its open card is "Add Subcategory",
    // and Enter on it opens the editor.
    QTest::keyClick(tab->listView(), Qt::Key_Right);
    QTest::keyClick(tab->listView(), Qt::Key_Return);
    editor = openedEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), S::lookup(QStringLiteral("category_title_add_sub")));
    // A tap on the row (not the switch) turns the mode on without the tips.
    ASSERT_TRUE(click<QLabel>(S::current().category_submit_multiple()));
    EXPECT_TRUE(editor->multipleMode());
    clickIcons(editor, {0, 2, 3});
    ASSERT_EQ(editor->chosenIcons().size(), 3);
    // Names are kept in the order in which the editor holds the icons. The new subcategories must
    // come out in that same order, and the editor cannot be asked any more after the save.
    const QStringList chosen{editor->chosenIcons()[0].name.value_or(QString()),
                             editor->chosenIcons()[1].name.value_or(QString()),
                             editor->chosenIcons()[2].name.value_or(QString())};
    closing = editor;
    ASSERT_TRUE(clickNamed<QToolButton>(QStringLiteral("CategorySubmitSave")));
    ASSERT_TRUE(waitFor([&] { return !closing && subNames(named(tab->list(), QStringLiteral("Pets"))).size() == 3; }));
    EXPECT_EQ(subNames(named(tab->list(), QStringLiteral("Pets"))), chosen);

    // Renaming the first: its options, "Edit".
    focusCard(tab, QStringLiteral("Pets"), 1);
    // On a subcategory Enter opens its options, unlike on the card's row, where it opens or closes
    // the card.
    QTest::keyClick(tab->listView(), Qt::Key_Return);
    ASSERT_TRUE(click<ZTSimpleDialogOption>(S::current().common_edit()));
    editor = openedEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->nameField()->text(), chosen[0]);
    editor->nameField()->selectAll();
    QTest::keyClicks(editor->nameField(), QStringLiteral("Kibble"));
    closing = editor;
    ASSERT_TRUE(clickNamed<QToolButton>(QStringLiteral("CategorySubmitSave")));
    ASSERT_TRUE(waitFor([&] { return !closing && subNames(named(tab->list(), QStringLiteral("Pets"))).first() == "Kibble"; }));

    // Moving the second under the first top-level category.
    const QString firstTop = tab->list().first().name.value_or(QString());
    // The id is kept because after the move the same index in Pets belongs to another subcategory.
    const qint64 movedId = named(tab->list(), QStringLiteral("Pets"))->subList->at(1).id.value_or(0);
    // Accepts null like subNames, so it can be polled with named() while the lists are being
    // reloaded.
    const auto holds = [](const Category* parent, qint64 id) {
        return parent && parent->subList && std::any_of(parent->subList->begin(), parent->subList->end(),
                                                        [id](const Category& sub) { return sub.id == id; });
    };
    focusCard(tab, QStringLiteral("Pets"), 2);
    QTest::keyClick(tab->listView(), Qt::Key_Return);
    ASSERT_TRUE(click<ZTSimpleDialogOption>(S::current().category_move_to_other_parent()));
    ChooseCategorySheetWidget* sheet = top<ChooseCategorySheetWidget>();
    ASSERT_TRUE(sheet && waitFor([sheet] { return !sheet->loading(); }));
    flush();
    EXPECT_EQ(rowOf(sheet->items(), QStringLiteral("Pets")), -1) << "its own parent is not offered";
    sheet->listView()->setFocus();
    // No Down this time: Enter takes the row that is current at opening, the first, which is the
    // category remembered in `firstTop`.
    QTest::keyClick(sheet->listView(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return holds(named(tab->list(), firstTop), movedId); }));
    // Pets had Kibble, the second and the third; the second has left, so the first and third
    // remain in their order.
    EXPECT_EQ(subNames(named(tab->list(), QStringLiteral("Pets"))), (QStringList{QStringLiteral("Kibble"), chosen[2]}));
    EXPECT_TRUE(holds(named(gridTree(), firstTop), movedId));

    // Sorting the top level: Pets goes first.
    focusCard(tab, QStringLiteral("Pets"), 0);
    // Plain Enter on the row would only open or close the card; with Shift it brings up the
    // category's options.
    QTest::keyClick(tab->listView(), Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_TRUE(click<ZTSimpleDialogOption>(S::current().common_sort()));
    CateSortPage* sort = top<CateSortPage>();
    ASSERT_TRUE(sort);
    delays.advance(250);
    flush();
    ASSERT_TRUE(sort->loaded());
    const int petsRow = rowOf(sort->list(), QStringLiteral("Pets"));
    // At row 0 the loop below would make no move and saving would not be offered, so the rest of
    // this step would prove nothing.
    ASSERT_GT(petsRow, 0);
    sort->listView()->setCurrentIndex(sort->listView()->model()->index(petsRow, 0));
    // One press moves the row up by one, and the current row goes with it. From row 8, for
    // instance, eight presses bring it to row 0.
    for (int i = 0; i < petsRow; ++i) QTest::keyClick(sort->listView(), Qt::Key_Up, Qt::ControlModifier);
    flush();
    EXPECT_EQ(sort->list().first().name, QStringLiteral("Pets"));
    EXPECT_EQ(sort->actionState(), QStringLiteral("save"));
    QPointer<CateSortPage> sorting(sort);
    ASSERT_TRUE(clickNamed<QWidget>(QStringLiteral("CateSortSave")));
    // Again two conditions: the sort page has gone, and the management list shows the new order.
    ASSERT_TRUE(waitFor([&] { return !sorting && tab->list().first().name == QStringLiteral("Pets"); }));
    EXPECT_EQ(gridTree().first().name, QStringLiteral("Pets"));

    // Deleting the third with a bill of it that waits for the push.
    const Category doomed = named(tab->list(), QStringLiteral("Pets"))->subList->at(1);
    // The doomed category is the second of the two left in Pets, copied before the list changes.
    // Its bill goes into the local table alone, with the status of one not yet pushed.
    Bill bill = fixtures::withCategory(fixtures::bill(7001, 0, 12), *doomed.id);
    bill.userid = QStringLiteral("u1");
    bill.status = 2;
    ASSERT_TRUE(BillDao().insertOrReplace(bill));
    focusCard(tab, QStringLiteral("Pets"), 2);
    QTest::keyClick(tab->listView(), Qt::Key_Return);
    ASSERT_TRUE(click<ZTSimpleDialogOption>(S::current().common_delete()));
    // A plain question comes first. The check page follows only because a bill was found; a
    // category without bills is deleted right after this question.
    ASSERT_TRUE(click<QPushButton>(S::current().common_confirm()));
    ASSERT_TRUE(waitFor([this] { return top<CategoryDeleteCheckPage>() != nullptr; }));
    CategoryDeleteCheckPage* check = top<CategoryDeleteCheckPage>();
    // The count of 1 is the bill written above into the local table, so bills that still wait for
    // the push are counted as well.
    EXPECT_TRUE(check->linesLabel()->text().contains(QStringLiteral("1  bills under this category")));
    ASSERT_TRUE(clickNamed<QWidget>(QStringLiteral("CategoryDeleteChooseRow")));
    sheet = top<ChooseCategorySheetWidget>();
    ASSERT_TRUE(sheet && waitFor([sheet] { return !sheet->loading(); }));
    flush();
    EXPECT_FALSE(ids(sheet->items()).contains(*doomed.id)) << "the doomed category is not offered";
    const int kibble = rowOf(sheet->items(), QStringLiteral("Kibble"));
    ASSERT_GE(kibble, 0);
    sheet->listView()->setFocus();
    sheet->listView()->setCurrentIndex(sheet->listView()->model()->index(kibble, 0));
    QTest::keyClick(sheet->listView(), Qt::Key_Return);
    flush();
    EXPECT_EQ(check->replacementLabel()->text(), QStringLiteral("Kibble"));
    ASSERT_TRUE(clickNamed<QWidget>(QStringLiteral("CategoryDeleteConfirm")));
    // Confirming on the page does not delete yet; it opens a dialog that asks for a code.
    TextFieldAlertDialog* code = nullptr;
    for (TextFieldAlertDialog* dialog : window->findChildren<TextFieldAlertDialog*>())
        if (dialog->isVisible()) code = dialog;
    ASSERT_TRUE(code);
    // The code is the last four characters of the message, so the test reads it the way a person
    // would.
    const QString message = code->findChild<QLabel*>(QStringLiteral("TextFieldAlertMessage"))->text();
    QPointer<CategoryDeleteCheckPage> deleting(check);
    // A wrong code deletes nothing; the right one does.
    code->field()->editor()->setFocus();
    QTest::keyClicks(code->field()->editor(), QStringLiteral("0000"));
    QTest::mouseClick(code->confirmButton(), Qt::LeftButton);
    flush();
    // The dialog has to stay open after the wrong code, as the next lines correct the entry in the
    // same field.
    EXPECT_TRUE(CategoryDao().findById(*doomed.id));
    code->field()->editor()->selectAll();
    QTest::keyClicks(code->field()->editor(), message.right(4));
    // Enter in the field does the same as the confirm button that was clicked for the wrong code.
    QTest::keyClick(code->field()->editor(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !deleting; }));
    EXPECT_FALSE(CategoryDao().findById(*doomed.id));
    // The bill followed the choice: Kibble is now the first and only subcategory of Pets, and the
    // bill carries its id.
    EXPECT_EQ(BillDao().findById(7001)->cateid, named(tab->list(), QStringLiteral("Pets"))->subList->first().id);
    EXPECT_EQ(subNames(named(tab->list(), QStringLiteral("Pets"))), QStringList{QStringLiteral("Kibble")});
    EXPECT_EQ(subNames(named(gridTree(), QStringLiteral("Pets"))), QStringList{QStringLiteral("Kibble")});

    // The server holds the same tree.
    const QList<Category> served = QCoro::waitFor(ManagePresenter().refresh(-1, 0)).value(0);
    // Comparing ids in order also shows that the new sorting, with Pets first, reached the server
    // and not just the local table.
    EXPECT_EQ(ids(served), ids(tab->list()));
    EXPECT_EQ(subNames(named(served, QStringLiteral("Pets"))), QStringList{QStringLiteral("Kibble")});
    closeAll();
}


// The drawing rules of a category wherever it is shown.
TEST_F(CategoryPagesTest, TheRowsIndentBadgeAndNameEachCategoryByItsPlace) {
    // This variable hides the fixture's top<T>() for the whole test, so widgets cannot be looked
    // up that way here. The categories are plain values and are stored nowhere.
    Category top(QStringLiteral("Food"), 0);
    top.id = 1;
    top.icon = QStringLiteral("assets/category/food.png");
    Category sub(QStringLiteral("Tea"), 0);
    sub.id = 2;
    sub.level = 2;
    sub.parentId = 1;
    sub.icon = QStringLiteral("assets/category/drinks.png");
    // Same name and parent as `sub` but an empty icon, so a difference between the two cases using
    // them can only come from the picture.
    Category bare = sub;
    bare.icon = QString();
    Category parent = top;
    parent.subList = QList<Category>{sub};
    Category subWithList = sub;  // a row that claims subcategories of its own
    subWithList.subList = QList<Category>{bare};
    struct Case {
        const char* name;
        Category category;
        // Points at one of the locals above, or is null when no subcategory has been chosen.
        const Category* subCate;
        int indent;
        bool badge;
        QString shownName;
        QString shownIcon;
    };
    // The two parts of a chosen pair are resolved separately: Food with Tea is named "Food-Tea"
    // and shows Tea's picture, drinks.png. When Tea has no picture the name stays the same but
    // Food's food.png is shown.
    const Case cases[] = {
        {"top-level without subcategories", top, nullptr, 16, false, "Food", "assets/category/food.png"},
        {"top-level with subcategories", parent, nullptr, 16, true, "Food", "assets/category/food.png"},
        {"subcategory", sub, nullptr, 62, false, "Tea", "assets/category/drinks.png"},
        {"subcategory with a list", subWithList, nullptr, 62, false, "Tea", "assets/category/drinks.png"},
        {"parent with its chosen sub", parent, &sub, 16, true, "Food-Tea", "assets/category/drinks.png"},
        {"a sub without picture takes the parent's", parent, &bare, 16, true, "Food-Tea", "assets/category/food.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(category_item::chooseSheetIndent(c.category), c.indent);
        // The badge hangs on getSubListCount(). For the "subcategory with a list" it is expected
        // to be 0 although the list holds one entry, since a subcategory cannot have its own.
        EXPECT_EQ(c.category.getSubListCount() > 0, c.badge);
        EXPECT_EQ(category_item::categoryItemForSelectName(c.category, c.subCate), c.shownName);
        EXPECT_EQ(category_item::categoryItemForSelectIcon(c.category, c.subCate), c.shownIcon);
    }
}

TEST_F(CategoryPagesTest, TheEditorsTipsQuestionRepeatsAndARefusedIconRefresh) {
    // The tips come at every switch-on until "Got it" was pressed once.
    CategorySubmitPage* editor = nullptr;
    for (int opening = 0; opening < 2; ++opening) {
        CategorySubmitPage::start(window.get(), -1, 0);
        editor = openedEditor();
        ASSERT_TRUE(editor);
        QTest::mouseClick(editor->multipleSwitch(), Qt::LeftButton, {}, editor->multipleSwitch()->rect().center());
        flush();
        // The mode is already on while the tips are still showing; they inform and do not ask for
        // consent.
        EXPECT_TRUE(editor->multipleMode());
        ASSERT_TRUE(topRoute()) << opening;
        // The first opening is closed without pressing "Got it", so the second has to show the
        // tips again. That one stays open for the steps below.
        if (opening == 0) closeAll();
    }
    tapBarrier();
    EXPECT_TRUE(topRoute()) << "a tap outside does not close the tips";
    ASSERT_TRUE(click<QPushButton>(S::current().common_i_see()));
    EXPECT_FALSE(topRoute());
    // Off and then on again: it is the switching on that would bring the tips back if the
    // confirmation had not been stored.
    for (bool on : {false, true}) {
        QTest::mouseClick(editor->multipleSwitch(), Qt::LeftButton, {}, editor->multipleSwitch()->rect().center());
        flush();
        EXPECT_EQ(editor->multipleMode(), on);
    }
    EXPECT_FALSE(topRoute()) << "confirmed once, never again";
    EXPECT_TRUE(KV::getUserBool(CategorySubmitPage::kMultiShowKey));

    // Seven icons no top-level category is named after go at once, and the
    // editor closes.
    editor->_setMultiple(true, false);
    QList<CategoryIcon> subsOnly;
    // Starts at 1 because the first icon of a group can carry the name of a top-level category, as
    // "Food" does, and would come back as a repeat.
    for (const CategoryIconGroup& group : editor->iconList()->groups())
        for (int i = 1; i < group.icons.size(); ++i) subsOnly.append(group.icons[i]);
    ASSERT_GE(subsOnly.size(), 7);
    // Seven is the largest choice that goes without a question, so a dialog here would leave the
    // editor open and the wait below would fail.
    for (int i = 0; i < 7; ++i) editor->_onClickItem(subsOnly[i]);
    const int sent = int(requestsTo("category/submitmultiple", 0).size());
    QPointer<CategorySubmitPage> closing(editor);
    editor->_onSubmitMultiple();
    ASSERT_TRUE(waitFor([&] { return !closing; })) << "no question, no repeats";
    // Exactly one more request than before: the seven icons travel together, not one by one.
    EXPECT_EQ(int(requestsTo("category/submitmultiple", sent + 1).size()), sent + 1);

    // Icons the book already has come back as repeats: the editor stays,
    // its choice empty, and shows them.
    CategorySubmitPage::start(window.get(), -1, 0);
    editor = openedEditor();
    ASSERT_TRUE(editor);
    editor->_setMultiple(true, false);
    // This icon was turned into a category by the submit just above, so by now both choices are
    // repeats. `subsOnly` holds copies and outlives the first editor.
    editor->_onClickItem(subsOnly[0]);
    editor->_onClickItem(editor->iconList()->groups().first().icons.first());  // "Food", a top-level one
    // True says that the server took the request, not that something was added. With repeats the
    // editor stays open, which is checked next.
    EXPECT_TRUE(QCoro::waitFor(editor->_submitMultipleCategory()));
    flush();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->chosenIcons().isEmpty());
    QPointer<QWidget> repeats;
    for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("CategoryRepeatsSheet")))
        if (w->isVisible()) repeats = w;
    ASSERT_TRUE(repeats);
    auto* gotIt = repeats->findChild<ProcessButton*>();
    ASSERT_TRUE(gotIt);
    QTest::mouseClick(gotIt, Qt::LeftButton, {}, gotIt->rect().center());
    flush();
    // The sheet may be deleted or just hidden when closed; the guard allows for both.
    EXPECT_FALSE(repeats && repeats->isVisible());
    EXPECT_TRUE(editor->isVisible());
    closeAll();

    // Two hours on the server refuses the catalogue: the shown groups stay
    // and the next opening asks again.
    advanceMs(IconListPage::kRefreshLifetimeMs + 1);
    // The refusal is set to happen once, so only the refresh of the next opening meets it.
    ASSERT_TRUE(_server->script({{"path", "category/iconlist"}, {"ec", 500}, {"em", "busy"}, {"times", 1}}));
    const int asked = int(requestsTo("category/iconlist", 0).size());
    // Toasts from earlier steps are still recorded, so the new one is recognised by the growing
    // count and not by the list being non-empty.
    const qsizetype toasted = toasts.texts.size();
    CategorySubmitPage::start(window.get(), -1, 0);
    editor = openedEditor();
    // The editor counts as opened once it has icon groups. These come from the catalogue kept
    // earlier, since the refresh under way is going to fail.
    ASSERT_TRUE(editor);
    requestsTo("category/iconlist", asked + 1);
    // The server has the request; its refusal reaches the page a little later.
    ASSERT_TRUE(waitFor([this, toasted] { return toasts.texts.size() > toasted; }));
    flush();
    EXPECT_FALSE(editor->iconList()->groups().isEmpty());
    // The time of the last refresh is written on success only. A refused one leaves the catalogue
    // expired, which is what makes the next opening ask again.
    EXPECT_TRUE(functions::isExpired(IconListPage::kRefreshKey, IconListPage::kRefreshLifetimeMs));
    EXPECT_EQ(toasts.texts.last(), QStringLiteral("busy"));
    closeAll();
}

TEST_F(CategoryPagesTest, TheSortPageKeepsTheOldOrderUnlessTheServerTakesTheNewOne) {
    struct Case {
        const char* name;
        bool leave;   // the page is left unsaved
        bool refuse;  // the server refuses the order
    };
    // Both cases make the same move and differ in how it fails to be stored, so they can share the
    // final check.
    for (const Case c : {Case{"left unsaved", true, false}, Case{"refused", false, true}}) {
        SCOPED_TRACE(c.name);
        CateSortPage::start(window.get(), -1, 0);
        flush();
        CateSortPage* page = top<CateSortPage>();
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->listView()->isVisible()) << "only the bar until the level is read";
        // Saving is not offered while there is no change; the move below turns the state to
        // "save".
        EXPECT_EQ(page->actionState(), QStringLiteral("none"));
        delays.advance(250);
        flush();
        ASSERT_TRUE(page->listView()->isVisible());
        page->listView()->setCurrentIndex(page->listView()->model()->index(0, 0));
        QTest::keyClick(page->listView(), Qt::Key_Down, Qt::ControlModifier);
        EXPECT_EQ(page->actionState(), QStringLiteral("save"));
        if (c.refuse) {
            // One refusal for the reorder call, so the save returns false while the page stays
            // open and usable.
            ASSERT_TRUE(_server->script({{"path", "category/reorder2"}, {"ec", 500}, {"em", "no"}, {"times", 1}}));
            EXPECT_FALSE(QCoro::waitFor(page->_saveOrders()));
            flush();
            EXPECT_TRUE(page->isVisible());
            EXPECT_EQ(page->actionState(), QStringLiteral("save")) << "offered again";
            EXPECT_EQ(page->list().at(1).id, tree.at(0).id) << "the new order stays shown";
        }
        closeAll();
        // The stored order must be the old one in both cases: the local table takes the new order
        // only after the server has accepted it, never before.
        EXPECT_EQ(ids(BasePresenter().loadList(-1, 0)), ids(tree));
    }
}

TEST_F(CategoryPagesTest, ManagementTabsReloadOnTheirEventsAndDeleteAnEmptyCategoryAtOnce) {
    app_pages::openCategoryManage(window.get(), -1, 0);
    flush();
    CategoryManagePage* page = top<CategoryManagePage>();
    ASSERT_TRUE(page);
    delays.advance(250);
    flush();
    // The second tab is shown once so that it has rows of its own; the counts taken below would
    // mean nothing for a tab that had not loaded.
    page->_onPageChange(1);
    delays.advance(250);
    ASSERT_TRUE(waitFor([page] { return page->tab(1)->loaded() && !page->tab(1)->list().isEmpty(); }));
    page->_onPageChange(0);
    CateManageSinglePage* spending = page->tab(0);
    CateManageSinglePage* income = page->tab(1);
    const int incomeRows = int(income->list().size());
    const int spendingRows = int(spending->list().size());
    // A row of each type written behind the pages' backs.
    for (int type : {0, 1}) {
        Category extra(QStringLiteral("Extra %1").arg(type), type);
        // Ids 880 and 881 exist only in the local table. Writing through the DAO sends no event,
        // so neither tab changes until the test sends one itself.
        extra.id = 880 + type;
        extra.userid = QStringLiteral("u1");
        extra.bookId = -1;
        extra.sort = 99;
        ASSERT_TRUE(CategoryDao().insertOrReplace(extra));
    }
    // The update event carries the type. With 0 the spending tab reads its row again, while the
    // income tab keeps its old count although its extra row is already stored.
    EventBus::instance().sendEvent(EventNames::categoryUpdate, 0);
    EXPECT_EQ(spending->list().size(), spendingRows + 1);
    EXPECT_EQ(income->list().size(), incomeRows) << "another type's event";
    EventBus::instance().sendEvent(EventNames::categoryDelete, QVariantList{1, 0});
    EXPECT_EQ(income->list().size(), incomeRows + 1) << "a delete reloads both";

    // A built-in category is refused before any question.
    const Category* builtIn = nullptr;
    // A missing `editable` counts as 1, an ordinary category that may be deleted; any other value
    // marks a built-in one. The last such row is taken.
    for (const Category& c : spending->list())
        if (c.editable.value_or(1) != 1) builtIn = &c;
    ASSERT_TRUE(builtIn);
    spending->_beforeDeleteCheck(*builtIn);
    EXPECT_EQ(toasts.texts.last(), S::current().category_delete_default());
    EXPECT_FALSE(topRoute());

    // One without bills goes right after the question, without the check page.
    const QList<Category> served = QCoro::waitFor(ManagePresenter().refresh(-1, 0)).value(0);
    // The refresh just before has replaced the local rows with the server's, so the extra row 880
    // is gone again. Solo is created without opening an editor, and the tab must pick it up by
    // itself.
    ASSERT_TRUE(QCoro::waitFor(ManagePresenter().submit(-1, -1, -1, QStringLiteral("Solo"), std::nullopt, 0)));
    // A copy, because the deletion reloads the list it comes from.
    const Category solo = *named(spending->list(), QStringLiteral("Solo"));
    spending->_beforeDeleteCheck(solo);
    flush();
    ASSERT_TRUE(click<QPushButton>(S::current().common_confirm()));
    ASSERT_TRUE(waitFor([&] { return !named(spending->list(), QStringLiteral("Solo")); }));
    EXPECT_FALSE(top<CategoryDeleteCheckPage>());
    // `served` was read before Solo was added, so equal sizes mean that Solo has gone and that the
    // extra row has not come back.
    EXPECT_EQ(spending->list().size(), served.size());

    // Scrolling down by more than 10 pixels slides the add button away, up
    // brings it back; Escape leaves the page.
    for (int row = 0; row < spending->list().size(); ++row) spending->toggle(row);
    flush();
    QScrollBar* bar = spending->listView()->verticalScrollBar();
    // With a shorter range setValue(40) would be cut to the maximum and might stay under the 10
    // pixels that hide the button. Opening all the cards above is what makes the list long enough.
    ASSERT_GT(bar->maximum(), 40);
    bar->setValue(40);
    flush();
    EXPECT_FALSE(page->addShown());
    bar->setValue(0);
    flush();
    EXPECT_TRUE(page->addShown());
    QPointer<CategoryManagePage> guard(page);
    QTest::keyClick(spending->listView(), Qt::Key_Escape);
    flush();
    EXPECT_FALSE(guard && guard->isVisible());
}

TEST_F(CategoryPagesTest, TheChooseSheetListsTheCategoriesOfTheBookItSwitchesTo) {
    ChooseCategorySheetWidget* sheet = openSheet(2, std::nullopt, true);
    ASSERT_TRUE(sheet);
    Book trip = Book::newDefaultBook();
    trip.bookId = 42;
    trip.name = QStringLiteral("Trip");
    // Counted after the sheet has opened, so that a request found later can only belong to the
    // switch.
    const int listed = int(requestsTo("category/listv2", 0).size());
    // True means that the book changed and its list is being read; the same call with the book
    // already in use returns false.
    EXPECT_TRUE(sheet->_switchToBook(trip));
    ASSERT_TRUE(waitFor([sheet] { return !sheet->loading() && !sheet->items().isEmpty(); }));
    EXPECT_GT(int(requestsTo("category/listv2", listed + 1).size()), listed) << "its local list was empty";
    // Checked row by row, so that nothing is left over from the default book that was shown
    // before.
    for (const Category& c : sheet->items()) EXPECT_EQ(c.bookId, 42);
    EXPECT_EQ(sheet->bookIdInUse(), 42);
    sheet->listView()->setFocus();
    QTest::keyClick(sheet->listView(), Qt::Key_Return);
    ASSERT_TRUE(pickedBook);
    // The pick has to carry the book the sheet was switched to, not the one it was opened with.
    EXPECT_EQ(pickedBook->name, QStringLiteral("Trip"));
    closeAll();
}

}  // namespace
