/*
 * Checks which category the chooser selects, when its row of subs opens or closes, and how it
 * reloads from the local table or a server reply. Trees are stored through the real CategoryDao;
 * `make` builds a presenter and runs its first load at once, and its callbacks are logged in
 * `selects` and `redraws`. The fake refresher holds the reply callback in `pending`, so a test
 * decides when an answer arrives and what it contains. The presenters of one test share `choice`,
 * which is blanked before another one is made.
 */
#include "billentry/choose_category_presenter_impl.h"

#include <gtest/gtest.h>

#include "billentry/bill_entry_fixture.h"
#include "billentry/bill_entry_state.h"
#include "support/qt_printers.h"

using namespace billentrytest;

namespace {

class FakeCategoryRefresher : public ICategoryRefresher {
public:
    // Book and type are ignored; the test alone decides through `due` whether a refresh is needed.
    bool needRefresh(qint64, int) override { return due; }
    void refresh(qint64 bookId, int type, Done done) override {
        asked.append(QStringLiteral("%1_%2").arg(bookId).arg(type));
        // The latest callback replaces an earlier one. It stays here after being called, so a test
        // can send several replies through it.
        pending = std::move(done);
    }
    bool due = false;
    QStringList asked;
    Done pending;
};

class ChooseCategoryPresenterTest : public BillEntryFixture {
protected:
    void SetUp() override {
        // The base comes first, since its wipe would undo the login.
        BillEntryFixture::SetUp();
        login();
    }
    // Spending: 1 (subs 101, 102), 2 (no subs), 3 (sub 301).
    static void storeTree(int type = 0, qint64 offset = 0) {
        // The offset shifts every id so that two types can be stored side by side: type 1 with
        // offset 1000 gives parents 1001 to 1003 and subs 1101, 1102 and 1301.
        CategoryDao::List rows;
        for (qint64 id : {1, 2, 3}) {
            Category parent = category(id + offset, type);
            QList<Category> subs;
            for (qint64 sub : {id * 100 + 1, id * 100 + 2})
                if (id == 1 || (id == 3 && sub == 301)) subs.append(category(sub + offset, type, id + offset));
            // A parent without subs keeps its subList unset instead of holding an empty list.
            if (!subs.isEmpty()) parent.subList = subs;
            rows.append(std::make_shared<Category>(parent));
        }
        CategoryDao().saveNewList(kUser, rows, type, true);
    }
    std::unique_ptr<ChooseCategoryPresenterImpl> make(qint64 first = -1, int type = 0) {
        ChooseCategoryPresenterImpl::Inputs inputs;
        inputs.type = type;
        inputs.firstCategoryId = first;
        // The book is read through a callback, so a test can change `bookId` after the presenter
        // exists.
        inputs.bookId = [this] { return bookId; };
        inputs.onSelect = [this](const std::optional<Category>& c) {
            selects.append(c && c->id ? QString::number(*c->id) : QStringLiteral("none"));
        };
        inputs.redraw = [this] { ++redraws; };
        auto presenter = std::make_unique<ChooseCategoryPresenterImpl>(choice, inputs, refresher);
        // Runs the first load here, so `selects` already holds the initial choice when `make`
        // returns; tests that count taps clear it first.
        presenter->_initCategoryList();
        return presenter;
    }
    QString chosen(const ChooseCategoryPresenterImpl& p) const {
        const std::optional<Category> c = p.choice();
        return c && c->id ? QString::number(*c->id) : QStringLiteral("none");
    }
    static QString node(const ChooseCategoryPresenterImpl& p) {
        // Three states are kept apart: no node was ever made, a node exists but shows no parent,
        // or it is open, as in "3@0,2" for parent 3 at row 0, column 2.
        if (!p.node()) return QStringLiteral("no node");
        if (!p.node()->category) return QStringLiteral("closed");
        return QStringLiteral("%1@%2,%3").arg(*p.node()->category->id).arg(p.node()->row).arg(p.node()->column);
    }
    const Category& parent(const ChooseCategoryPresenterImpl& p, int index) const { return p.tree().at(index); }

    ChooseCategoryNotifier choice;
    std::shared_ptr<FakeCategoryRefresher> refresher = std::make_shared<FakeCategoryRefresher>();
    qint64 bookId = -1;
    QStringList selects;
    int redraws = 0;
};

TEST_F(ChooseCategoryPresenterTest, InitialSelectionAndDefaultExpansion) {
    storeTree();
    auto fresh = make();
    EXPECT_EQ(chosen(*fresh), QStringLiteral("1"));
    EXPECT_EQ(node(*fresh), QStringLiteral("1@0,0"));
    EXPECT_EQ(selects, QStringList{QStringLiteral("1")});

    ChooseCategoryNotifier other;
    // Without blanking it, the new presenter would start with the choice left by the previous one.
    choice.update({}, true);
    // Opening with a stored sub selects it and finds its parent, 3, but does not open that
    // parent's subs.
    auto edited = make(301);
    EXPECT_EQ(chosen(*edited), QStringLiteral("301"));
    EXPECT_EQ(node(*edited), QStringLiteral("no node"));
    EXPECT_EQ(edited->chosenParentId(), 3);

    // With the setting off nothing opens by default, although category 1 has subs.
    UserApiConfigs::updateExpandSubList(false);
    choice.update({}, true);
    auto noExpand = make();
    EXPECT_EQ(node(*noExpand), QStringLiteral("no node"));
}

TEST_F(ChooseCategoryPresenterTest, TapRules) {
    storeTree();
    auto p = make();
    selects.clear();
    // Tapping the open parent closes it and chooses it, without telling the page.
    p->_onClickSub(parent(*p, 0).subList->at(1));
    EXPECT_EQ(chosen(*p), QStringLiteral("102"));
    // 102 gives way to its parent 1 as the choice, yet `selects` still ends with 102.
    p->_onClickParent(parent(*p, 0), 0, 0);
    EXPECT_EQ(node(*p), QStringLiteral("closed"));
    EXPECT_EQ(chosen(*p), QStringLiteral("1"));
    EXPECT_EQ(selects, QStringList{QStringLiteral("102")});
    // Tapping another parent moves the node and chooses that parent.
    p->_onClickParent(parent(*p, 2), 0, 2);
    EXPECT_EQ(node(*p), QStringLiteral("3@0,2"));
    EXPECT_EQ(chosen(*p), QStringLiteral("3"));
    p->_onClickSub(parent(*p, 2).subList->at(0));
    EXPECT_EQ(chosen(*p), QStringLiteral("301"));
    // A parent whose sub is chosen keeps the sub and opens.
    choice.update({}, true);
    auto edited = make(301);
    // The choice stays on 301 while the page is told about the tapped parent 3, so the two differ
    // here on purpose.
    edited->_onClickParent(parent(*edited, 2), 0, 2);
    EXPECT_EQ(chosen(*edited), QStringLiteral("301"));
    EXPECT_EQ(node(*edited), QStringLiteral("3@0,2"));
    EXPECT_EQ(selects.last(), QStringLiteral("3"));
    // A parent without subs closes the sub-list and is chosen.
    p->_onClickParent(parent(*p, 1), 0, 1);
    EXPECT_EQ(node(*p), QStringLiteral("closed"));
    EXPECT_EQ(chosen(*p), QStringLiteral("2"));
    EXPECT_EQ(selects.last(), QStringLiteral("2"));
}

TEST_F(ChooseCategoryPresenterTest, ServerRefreshAtMostOnceADayAndKeepsALaterPick) {
    // An empty local table always asks the server.
    auto empty = make();
    EXPECT_EQ(refresher->asked, QStringList{QStringLiteral("-1_0")});
    // The page is told "none" at once and does not wait for the reply.
    EXPECT_EQ(selects, QStringList{QStringLiteral("none")});
    QList<Category> fetched{category(8), category(9)};
    refresher->pending(fetched);
    EXPECT_EQ(chosen(*empty), QStringLiteral("8"));
    EXPECT_EQ(empty->tree().size(), 2);

    // A filled table with a fresh mark does not.
    storeTree();
    refresher->asked.clear();
    choice.update({}, true);
    auto p = make();
    EXPECT_TRUE(refresher->asked.isEmpty());

    // When due, a reply after the user's pick keeps the pick while it exists.
    refresher->due = true;
    choice.update({}, true);
    auto due = make();
    ASSERT_EQ(refresher->asked.size(), 1);
    // The pick is made while the request is still open, so the reply has to respect it.
    due->_onClickParent(parent(*due, 1), 0, 1);
    QList<Category> again{category(1), category(2), category(3)};
    refresher->pending(again);
    EXPECT_EQ(chosen(*due), QStringLiteral("2"));
    QList<Category> without{category(1), category(3)};
    // The second reply no longer contains 2, so the choice falls back to the first category, 1.
    refresher->pending(without);
    EXPECT_EQ(chosen(*due), QStringLiteral("1"));
    // A reply for a closed page is dropped.
    due.reset();
    // The refresher still holds the callback of the destroyed presenter. There is nothing to
    // compare; calling it must simply not touch the dead object.
    refresher->pending(again);
}

TEST_F(ChooseCategoryPresenterTest, EventsOfItsTypeAndBookChangesReload) {
    storeTree();
    auto p = make();
    storeTree(1, 1000);  // income: no effect on the spending page
    const int before = redraws;
    p->onCategoryEvent(1);
    EXPECT_EQ(redraws, before);
    // The spending list shrinks to category 5, so the open parent 1 is gone and its node has to
    // close.
    CategoryDao::List rows{std::make_shared<Category>(category(5))};
    CategoryDao().saveNewList(kUser, rows, 0, true);
    p->onCategoryEvent(0);
    ASSERT_EQ(p->tree().size(), 1);
    EXPECT_EQ(node(*p), QStringLiteral("closed"));
    // A book change closes the node and selects again; no default expansion.
    storeTree();
    // Category 1 is selected again but stays closed, unlike on the first load, where it opens by
    // default.
    p->onBookChanged();
    EXPECT_EQ(node(*p), QStringLiteral("closed"));
    EXPECT_EQ(chosen(*p), QStringLiteral("1"));
}

TEST_F(ChooseCategoryPresenterTest, GridShapeByWindow) {
    // Windows can share the first number and differ in the second: 1200x700 and 1100x1000 both
    // give 8, but with 2.0 and 1.0.
    struct {
        QSizeF window;
        CategoryGridShape shape;
    } const cases[] = {
        {{375, 700}, {5, 0.9}},  {{1200, 700}, {8, 2.0}}, {{1100, 1000}, {8, 1.0}},
        {{420, 800}, {5, 1.0}},  {{480, 300}, {5, 2.0}},  {{800, 420}, {6, 2.2}}, {{700, 900}, {6, 1.2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseCategoryPresenterImpl::gridShape(c.window), c.shape)
            << c.window.width() << "x" << c.window.height();
}

}  // namespace
