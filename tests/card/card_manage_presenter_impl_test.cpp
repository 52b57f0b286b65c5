// The card list without a window: when it asks the server, the type chips,
// deleting, and the texts a copy puts on the clipboard.
#include <gtest/gtest.h>

#include "card/card_manage_presenter_impl.h"
#include "card_test_support.h"
#include "core/kv/expire_records.h"
#include "support/qt_printers.h"

namespace {

using cardtest::cardOf;
using cardtest::CardServerTest;
using cardtest::kCardTestUser;

// Records the view calls as "list" or "list|server", and "delete".
class CardManageViewRecorder : public ICardManageView {
public:
    // A forced refresh and the second half of an automatic one both end in "list|server", so the
    // order and number of entries show which path the presenter took.
    void onGetList(bool fromServer) override { calls.append(fromServer ? QStringLiteral("list|server") : QStringLiteral("list")); }
    // Depends on the pointer below and answers false while it is not set.
    bool isEmptyList() override { return presenter && presenter->shownCards().isEmpty(); }
    void onDelete() override { calls.append(QStringLiteral("delete")); }
    // Not owned. The presenter needs the view to be built, so the link back is set afterwards,
    // anew for each presenter a test makes.
    CardManagePresenterImpl* presenter = nullptr;
    QStringList calls;
};

// The recorder lives as long as the test, so tests that run several cases or phases clear its
// calls in between.
class CardManagePresenterTest : public CardServerTest {
protected:
    CardManageViewRecorder view;
};

// Each case builds its state from nothing: stored cards, age of the last fetch, login. The server
// offers two cards and the table at most one of the user's, so the number shown also tells which
// source was used.
TEST_F(CardManagePresenterTest, RefreshRule) {
    struct Case {
        const char* name;
        bool storedCards;
        // Age of the last successful fetch in milliseconds; without a value there is no record at
        // all. The limit is inclusive: 7200000, two hours, is still fresh, and one millisecond
        // more is stale.
        std::optional<qint64> fetchedAgoMs;
        bool force;
        bool loggedIn;
        int fetches;
        QStringList calls;
        int shown;  // cards shown at the end
    };
    const Case cases[] = {
        {"empty table asks on every opening", false, 600000, false, true, 1, {"list", "list|server"}, 2},
        {"fresh list", true, 600000, false, true, 0, {"list"}, 1},
        {"exactly two hours is still fresh", true, 7200000, false, true, 0, {"list"}, 1},
        {"stale list", true, 7200001, false, true, 1, {"list", "list|server"}, 2},
        {"forced skips the table", true, 600000, true, true, 1, {"list|server"}, 2},
        {"logged out reads the table only", true, std::nullopt, false, false, 0, {"list"}, 0},
        {"logged out, forced, ends the spinner", true, std::nullopt, true, false, 0, {"list|server"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(_server->reset());
        // The connection is closed before its file is deleted, so the next access opens a new
        // database instead of going on with the removed one.
        DBProvider::db().close();
        QFile::remove(DBProvider::getDataBaseFile());
        KV::removeUser(QString::fromLatin1(CardManagePresenterImpl::kRefreshKey));
        view.calls.clear();
        // The case before may have logged out, and the cards set up below belong to the logged-in
        // user.
        if (!AccountManager::instance().isLogin()) login();
        serverCards({cardOf(0, 0, "6222020200112233445", "Bank A"), cardOf(0, 1, "4392250012345678", "Bank B")});
        // Another profile's card stays whatever the server answers.
        store({cardOf(900, 2, "1111", "Other bank", 0, QStringLiteral("someone"))});
        if (c.storedCards) store({cardOf(1, 0, "6222 0000")});
        // The record is written at the base time and the clock is then moved on by the wanted age,
        // which makes the record exactly that old when the presenter looks at it.
        setNow(cardtest::kCardTestNow);
        if (c.fetchedAgoMs) functions::recordExpire(QString::fromLatin1(CardManagePresenterImpl::kRefreshKey));
        setNow(cardtest::kCardTestNow + c.fetchedAgoMs.value_or(0));
        // Comes after the seeding, so the user's card is in the table but belongs to nobody who is
        // logged in, and 0 cards are shown.
        if (!c.loggedIn) AccountManager::instance().onLogout();
        CardManagePresenterImpl presenter(&view);
        view.presenter = &presenter;
        QCoro::waitFor(presenter.refreshAuto());
        // A page loads by itself before a user can pull to refresh. The calls of that first load
        // are dropped, so the expectation covers the forced refresh alone. Logged out, it still
        // reports "list|server" without a request, which lets the page end its spinner.
        if (c.force) {
            view.calls.clear();
            QCoro::waitFor(presenter.refreshByUser());
        }
        EXPECT_EQ(requestsOf("usercard/mycards").size(), c.fetches);
        EXPECT_EQ(view.calls, c.calls);
        EXPECT_EQ(presenter.shownCards().size(), c.shown);
        // Replacing the list must touch the current user's rows only.
        EXPECT_EQ(storedIds(QStringLiteral("someone")), QList<qint64>{900});
        if (c.fetches) {
            // The server's list replaced the user's rows and renewed the record.
            EXPECT_EQ(storedIds(), idsOf(presenter.allCards()));
            // A fetch renews the record, so opening the page again would not ask the server.
            EXPECT_FALSE(functions::isExpired(QString::fromLatin1(CardManagePresenterImpl::kRefreshKey),
                                              CardManagePresenterImpl::kRefreshLifetimeMs));
        }
    }
}

// The view is told about the end of a refresh even when the request failed, and neither the table
// nor the list loses a card.
TEST_F(CardManagePresenterTest, AFailedFetchKeepsTheListAndTheTable) {
    store({cardOf(1, 0, "6222"), cardOf(2, 1, "4392")});
    failPath("usercard/mycards");
    CardManagePresenterImpl presenter(&view);
    view.presenter = &presenter;
    QCoro::waitFor(presenter.refreshByUser());
    EXPECT_EQ(view.calls, QStringList{"list|server"});
    QCoro::waitFor(presenter.refreshAuto());
    // The same place: the newer card first.
    EXPECT_EQ(idsOf(presenter.allCards()), (QList<qint64>{2, 1}));
    EXPECT_EQ(storedIds(), (QList<qint64>{2, 1}));
}

TEST_F(CardManagePresenterTest, AReplyWithoutItsListChangesNothingAndSaysSo) {
    store({cardOf(1, 0, "6222"), cardOf(2, 1, "4392")});
    // A fresh record together with a table that is not empty keeps the automatic load below away
    // from the server.
    functions::recordExpire(QString::fromLatin1(CardManagePresenterImpl::kRefreshKey));
    CardManagePresenterImpl presenter(&view);
    view.presenter = &presenter;
    QCoro::waitFor(presenter.refreshAuto());  // the stored cards, no request
    ASSERT_EQ(idsOf(presenter.allCards()), (QList<qint64>{2, 1}));
    // Three replies with a success code but no usable list: none at all, a null one, and just a
    // count. Taking any of them for an empty list would wipe both stored cards.
    for (const char* data : {R"({})", R"({"list":null})", R"({"total":2})"}) {
        SCOPED_TRACE(data);
        ASSERT_TRUE(_server->script({{"path", "usercard/mycards"}, {"times", 1}, {"ec", 200},
                                     {"data", Json::parse(data)}}));
        // Cleared for each reply, so that an earlier toast cannot satisfy the check at the end.
        toasts.texts.clear();
        QCoro::waitFor(presenter.refreshByUser());
        EXPECT_EQ(storedIds(), (QList<qint64>{2, 1}));
        EXPECT_EQ(idsOf(presenter.allCards()), (QList<qint64>{2, 1}));
        EXPECT_FALSE(toasts.texts.isEmpty());  // the refresh failed, visibly
    }
}

// Chips appear from two different types on; two cards of one type give counts but no chips. The
// entry -1 counts all cards and comes first, except with no cards, where the list is empty.
TEST_F(CardManagePresenterTest, TypeChipsCountAllThenEachTypeInFirstSeenOrder) {
    struct Case {
        const char* name;
        QList<int> types;
        QList<QPair<int, int>> counts;
        bool chips;
    };
    const Case cases[] = {
        {"one type", {1, 1}, {{-1, 2}, {1, 2}}, false},
        {"two types", {2, 0, 2}, {{-1, 3}, {2, 2}, {0, 1}}, true},
        {"three types", {3, 0, 3, 9}, {{-1, 4}, {3, 2}, {0, 1}, {9, 1}}, true},
        {"no cards", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardDao().deleteAll();
        QList<Card> cards;
        // The last argument gives each card its place in the list. With equal places the newer
        // card would come first, and in the case 3, 0, 3, 9 the first type seen would be 9 instead
        // of 3.
        for (int i = 0; i < c.types.size(); ++i) cards.append(cardOf(i + 1, c.types[i], "1234", nullptr, i));
        store(cards);
        functions::recordExpire(QString::fromLatin1(CardManagePresenterImpl::kRefreshKey));
        CardManagePresenterImpl presenter;
        // Skipped without cards, since an empty table makes the automatic load ask the server even
        // with a fresh record.
        if (!cards.isEmpty()) QCoro::waitFor(presenter.refreshAuto());
        EXPECT_EQ(presenter.typeCounts(), c.counts);
        EXPECT_EQ(presenter.showTypeChips(), c.chips);
    }
}

TEST_F(CardManagePresenterTest, DeletingTheLastCardOfTheSelectedTypeShowsAllAgain) {
    // The ids come from the server, so the checks below use the returned cards instead of fixed
    // numbers.
    const QList<Card> made = serverCards({cardOf(0, 0, "6222", "A"), cardOf(0, 1, "4392", "B"), cardOf(0, 0, "6228", "C")});
    ASSERT_EQ(made.size(), 3);
    CardManagePresenterImpl presenter(&view);
    view.presenter = &presenter;
    QCoro::waitFor(presenter.refreshAuto());
    ASSERT_EQ(presenter.allCards().size(), 3);
    // B is the one card of type 1, so deleting it later leaves the selected type without cards.
    presenter.changeType(1);
    ASSERT_EQ(idsOf(presenter.shownCards()), QList<qint64>{made[1].id});

    // A refused delete changes nothing.
    ASSERT_TRUE(_server->script({{"path", "usercard/delete"}, {"times", 1}, {"ec", 500}, {"em", "busy"}}));
    // The scripted refusal holds for one request. The selection and the three stored cards must
    // survive it, and the next delete gets a real answer.
    EXPECT_FALSE(QCoro::waitFor(presenter.deleteCard(made[1])));
    EXPECT_EQ(presenter.selectedType(), 1);
    EXPECT_EQ(storedIds().size(), 3);

    view.calls.clear();
    EXPECT_TRUE(QCoro::waitFor(presenter.deleteCard(made[1])));
    EXPECT_EQ(view.calls.last(), QStringLiteral("delete"));
    // Keeping type 1 selected would leave an empty page although two cards remain. Both are of
    // type 0, so the chips go as well.
    EXPECT_EQ(presenter.selectedType(), CardManagePresenterImpl::kAllTypes);
    EXPECT_EQ(idsOf(presenter.shownCards()), (QList<qint64>{made[0].id, made[2].id}));
    EXPECT_EQ(presenter.typeCounts(), (QList<QPair<int, int>>{{-1, 2}, {0, 2}}));
    EXPECT_FALSE(presenter.showTypeChips());
    EXPECT_EQ(storedIds().size(), 2);
    const QList<Json> deletes = requestsOf("usercard/delete");
    ASSERT_FALSE(deletes.isEmpty());
    // Takes the last request, as the refused attempt is in the log too. Form fields are text,
    // hence the id as a string.
    EXPECT_EQ(deletes.last()["form"].value("did", std::string()), QString::number(made[1].id).toStdString());
}

// Lines are joined by a carriage return and line feed, with none at the end. A field that is
// absent and one that is empty are left out alike.
TEST_F(CardManagePresenterTest, CopiedTexts) {
    struct Case {
        const char* name;
        std::optional<QString> bank, owner, remark;
        bool onlyNumber;
        const char* text;
    };
    const Case cases[] = {
        {"number only", QStringLiteral("Bank A"), QStringLiteral("Li"), QStringLiteral("salary"), true, "6222020200112233445"},
        {"all", QStringLiteral("Bank A"), QStringLiteral("Li"), QStringLiteral("salary"), false,
         "Card Number: 6222020200112233445\r\nBank: Bank A\r\nCard Holder: Li\r\nRemark: salary"},
        {"no holder", QStringLiteral("Bank A"), std::nullopt, QStringLiteral("salary"), false,
         "Card Number: 6222020200112233445\r\nBank: Bank A\r\nRemark: salary"},
        {"empty holder and remark", QStringLiteral("Bank A"), QString(), QString(), false,
         "Card Number: 6222020200112233445\r\nBank: Bank A"},
        {"number alone", std::nullopt, std::nullopt, std::nullopt, false, "Card Number: 6222020200112233445"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number is stored with spaces between its groups, while the copied text has none, in
        // both forms.
        Card card = cardOf(1, 0, "6222 0202 0011 2233 445");
        card.bank = c.bank;
        card.owner = c.owner;
        card.remark = c.remark;
        clipboard.clear();
        toasts.texts.clear();
        // Static, so a card can be copied without a presenter or a loaded list.
        CardManagePresenterImpl::onShare(card, c.onlyNumber);
        EXPECT_EQ(clipboard, QStringList{QString::fromLatin1(c.text)});
        EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Copied")});
    }
}

// Sorting makes sense from two cards on, so a single card does not bring up the guide. Confirming
// it writes a flag to the user's settings, which keeps it away from then on.
TEST_F(CardManagePresenterTest, TheSortGuideShowsForTwoCardsUntilConfirmed) {
    EXPECT_FALSE(CardManagePresenterImpl::needSortGuide(1));
    EXPECT_TRUE(CardManagePresenterImpl::needSortGuide(2));
    CardManagePresenterImpl::confirmSortGuide();
    EXPECT_FALSE(CardManagePresenterImpl::needSortGuide(2));
    EXPECT_TRUE(KV::getUserBool(QStringLiteral("show_user_card_sort_guide2")));
}

}  // namespace
