// The card form's rules, what it sends and stores, and the sort order's
// save, against zelto-server.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "card/card_sort_presenter_impl.h"
#include "card/card_submit_rules.h"
#include "card/submit_card_presenter_impl.h"
#include "card_test_support.h"
#include "core/kv/expire_records.h"
#include "support/qt_printers.h"

namespace {

using cardtest::cardOf;
using cardtest::CardServerTest;
using cardtest::kCardTestUser;

// Stands in for the form page. It keeps each result in call order, so a test sees how often the
// presenter reported as well as what it reported.
class SubmitViewRecorder : public SubmitCardView {
public:
    void onSubmitFinished(bool success) override { results.append(success); }
    QList<bool> results;
};

class CardSubmitTest : public CardServerTest {};

// Each row runs the way a typed number goes: formatCardNo for display, validateCardNo on the
// displayed text, and buildCard for what is sent.
TEST_F(CardSubmitTest, TheNumberIsGroupedByFourAndChecked) {
    struct Case {
        const char* name;
        const char* typed;
        int type;
        const char* shown;
        const char* message;  // nullptr: accepted
        const char* sent;
    };
    // The limit of 30 counts the blanks that grouping adds. 24 digits show as 24 + 5 = 29
    // characters and pass, while 25 digits show as 25 + 6 = 31 and are refused. Type 4 loses only
    // its blanks and is not grouped, so " AB-12 34 cd " becomes "AB-1234cd".
    const Case cases[] = {
        {"19 digits", "6222020200112233445", 0, "6222 0202 0011 2233 445", nullptr, "6222020200112233445"},
        {"24 digits pass", "622202020011223344556677", 0, "6222 0202 0011 2233 4455 6677", nullptr,
         "622202020011223344556677"},
        {"25 digits are too long", "6222020200112233445566778", 1, "6222 0202 0011 2233 4455 6677 8",
         "Card No. cannot exceed 30 characters", nullptr},
        {"letters and dashes leave a bank card", "62-22 ab 0202x", 2, "6222 0202", nullptr, "62220202"},
        {"others keep letters and dashes", " AB-12 34 cd ", 4, "AB-1234cd", nullptr, "AB-1234cd"},
        {"empty", "   ", 0, "", "Card No. cannot be empty", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = card_submit_rules::formatCardNo(QString::fromLatin1(c.typed), c.type);
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        const std::optional<QString> message = card_submit_rules::validateCardNo(shown);
        // Comparing optionals checks both ways: an accepted number must give no message at all,
        // and a refused one exactly this text.
        EXPECT_EQ(message, c.message ? std::optional<QString>(QString::fromLatin1(c.message)) : std::nullopt);
        // Refused rows have nothing to send. For the others buildCard takes the grouped text and
        // removes the blanks again, so "6222 0202" is sent as "62220202".
        if (c.sent) {
            const Card card = card_submit_rules::buildCard(std::nullopt, c.type, QStringLiteral("Bank"), shown, QString(),
                                                           QString(), kCardTestUser);
            EXPECT_EQ(card.cardno, QString::fromLatin1(c.sent));
        }
    }
    // Others to a bank type: the digits alone, regrouped.
    const QString other = card_submit_rules::formatCardNo(QStringLiteral("AB-12 34-5678 9"), 4);
    // As type 4 the text became "AB-1234-56789". Changing to type 0 drops the letters and dashes
    // before grouping, which leaves "1234 5678 9".
    EXPECT_EQ(card_submit_rules::formatCardNo(other, 0), QStringLiteral("1234 5678 9"));
    // The cursor stays after the same digit once regrouped.
    EXPECT_EQ(card_submit_rules::positionAfter(QStringLiteral("1234 5678 9"), 5), 6);
    // After five digits the cursor is at 6, because the blank at index 4 is stepped over. After
    // four it stays at 4, in front of that blank.
    EXPECT_EQ(card_submit_rules::positionAfter(QStringLiteral("1234 5678 9"), 4), 4);
    // The first six characters are "1234 5". The blank is not counted, so five remain. This count
    // is what positionAfter takes to find the place again in the regrouped text.
    EXPECT_EQ(card_submit_rules::countBefore(QStringLiteral("1234 56"), 6), 5);
}

TEST_F(CardSubmitTest, TheFieldMessages) {
    // One character over the limit of 64. The owner and remark checks below also use one past
    // their limits, 33 and 129.
    const QString name65(65, QLatin1Char('n'));
    EXPECT_EQ(card_submit_rules::validateBank(QStringLiteral("   ")), QStringLiteral("Name cannot be empty"));
    EXPECT_EQ(card_submit_rules::validateBank(name65), QStringLiteral("Name cannot exceed 64 characters"));
    // 64 letters with two blanks on either side make 68 characters and still pass, so the length
    // is taken after trimming.
    EXPECT_EQ(card_submit_rules::validateBank(QStringLiteral("  ") + name65.left(64) + QStringLiteral("  ")), std::nullopt);
    // An empty owner or remark is accepted; the bank name and the card number are the fields that
    // must be filled.
    EXPECT_EQ(card_submit_rules::validateOwner(QString()), std::nullopt);
    EXPECT_EQ(card_submit_rules::validateOwner(QString(33, QLatin1Char('o'))),
              QStringLiteral("Holder's name cannot exceed 32 characters"));
    EXPECT_EQ(card_submit_rules::validateRemark(QString()), std::nullopt);
    EXPECT_EQ(card_submit_rules::validateRemark(QString(129, QLatin1Char('r'))),
              QStringLiteral("Remark cannot exceed 128 characters"));
}

TEST_F(CardSubmitTest, ANewCardIsSentStoredAndAnnounced) {
    SubmitViewRecorder view;
    SubmitCardPresenterImpl presenter(&view);
    // Without a card to edit, buildCard gives the id -1. The blanks around the bank name go, and
    // an owner of one blank becomes the empty string.
    const Card card = card_submit_rules::buildCard(std::nullopt, 0, QStringLiteral(" Bank A "),
                                                   QStringLiteral("6222 0202 0011 2233 445"), QStringLiteral(" "),
                                                   QString(), kCardTestUser);
    // waitFor runs the event loop until the coroutine ends, so the view's result and the event can
    // be checked straight after it.
    EXPECT_TRUE(QCoro::waitFor(presenter.startSubmit(card)));
    EXPECT_EQ(view.results, QList<bool>{true});
    EXPECT_EQ(events, QStringList{"card.submit"});
    const QList<Json> sent = requestsOf("usercard/submit");
    ASSERT_EQ(sent.size(), 1);
    const Json v = Json::parse(sent[0]["form"].value("v", std::string()));
    // The whole text is compared, which fixes the field names, their order, the id of -1 for a new
    // card and a null creation time. A new field in Card::toJson shows up here.
    EXPECT_EQ(v.dump(), R"({"id":-1,"userid":"u54","type":0,"cardno":"6222020200112233445","bank":"Bank A","owner":"","remark":"","createtime":null,"sort":0})");
    const QList<qint64> stored = storedIds();
    ASSERT_EQ(stored.size(), 1);
    // The row is stored under the id the server gave, not under the -1 that was sent.
    EXPECT_GT(stored[0], 0);
    const auto row = CardDao().findById(SqlValue(stored[0]));
    ASSERT_TRUE(row);
    // The form sent null here, so the stored row cannot be a plain copy of the card that was
    // submitted.
    EXPECT_TRUE(row->createtime.has_value());

    // An edit keeps the id, and the server keeps its creation time and its
    // place (second, after another card moved first).
    const QList<Card> other = serverCards({cardOf(0, 2, "9999", "Other")});
    ASSERT_EQ(other.size(), 1);
    // This goes straight to the server through CardAPI, without a presenter. Afterwards the other
    // card has place 0 and the stored one place 1.
    ASSERT_TRUE(QCoro::waitFor(CardAPI().reorder(kCardTestUser, {other[0].id, stored[0]})).isSuccess());
    // Passing the stored row as the card to edit carries its id over, which makes the submit an
    // edit and not a second card.
    const Card edit = card_submit_rules::buildCard(*row, 1, QStringLiteral("Bank B"), QStringLiteral("4392"),
                                                   QStringLiteral("Li"), QStringLiteral("travel"), kCardTestUser);
    EXPECT_TRUE(QCoro::waitFor(presenter.startSubmit(edit)));
    const auto edited = CardDao().findById(SqlValue(stored[0]));
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->bank, QStringLiteral("Bank B"));
    EXPECT_EQ(edited->type, 1);
    EXPECT_EQ(edited->createtime, row->createtime);
    // Places count from 0, so second is 1.
    EXPECT_EQ(edited->sort, 1);
    // The edit replaced its row. The other card was made on the server alone and has no local row
    // to count.
    EXPECT_EQ(storedIds().size(), 1);
}

TEST_F(CardSubmitTest, ARefusedSubmitKeepsTheFormAndAReplyWithoutACardRefetches) {
    SubmitViewRecorder view;
    SubmitCardPresenterImpl presenter(&view);
    const Card card = card_submit_rules::buildCard(std::nullopt, 0, QStringLiteral("Bank"), QStringLiteral("6222"),
                                                   QString(), QString(), kCardTestUser);
    // With times 1 the scripted answer serves one request; later calls need a script of their own
    // or reach the server's normal handling.
    ASSERT_TRUE(_server->script({{"path", "usercard/submit"}, {"times", 1}, {"ec", 500}, {"em", "busy"}}));
    EXPECT_FALSE(QCoro::waitFor(presenter.startSubmit(card)));
    EXPECT_EQ(view.results, QList<bool>{false});
    EXPECT_TRUE(events.isEmpty());

    // The server took the card but answered none: the form closes, nothing
    // is announced, and the list asks the server when it loads next.
    functions::recordExpire(QString::fromLatin1(CardManagePresenterImpl::kRefreshKey));
    // Success with null data is a case of its own: submit returns true, but there is no card to
    // store or announce. The refresh mark, recorded just above, must then count as expired.
    ASSERT_TRUE(_server->script({{"path", "usercard/submit"}, {"times", 1}, {"ec", 200}, {"data", nullptr}}));
    EXPECT_TRUE(QCoro::waitFor(presenter.startSubmit(card)));
    // The second submit adds its own result after the first. The extra parentheses keep the macro
    // from splitting the list at its comma.
    EXPECT_EQ(view.results, (QList<bool>{false, true}));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(functions::isExpired(QString::fromLatin1(CardManagePresenterImpl::kRefreshKey),
                                     CardManagePresenterImpl::kRefreshLifetimeMs));
}

TEST_F(CardSubmitTest, MovingTheThirdCardToTheTopAndARefusedOrder) {
    const QList<Card> made = serverCards({cardOf(0, 0, "1111", "A"), cardOf(0, 0, "2222", "B"), cardOf(0, 0, "3333", "C")});
    ASSERT_EQ(made.size(), 3);
    // The local table starts empty and is filled by hand below, so the order does not depend on
    // what the server numbered.
    CardDao().deleteAll();
    for (int i = 0; i < 3; ++i) {
        Card card = made[i];
        card.sort = i;
        store({card});
    }
    CardSortPresenterImpl sort;
    sort.loadList();
    ASSERT_EQ(idsOf(sort.cards()), (QList<qint64>{made[0].id, made[1].id, made[2].id}));
    // Three cards have the indexes 0 to 2, so 3 is out of range. The move is refused and must not
    // mark the list as changed.
    EXPECT_FALSE(sort.move(0, 3));
    EXPECT_FALSE(sort.changed());
    // Moving index 2 to 0 turns A, B, C into C, A, B: the others keep their order and shift down
    // by one.
    EXPECT_TRUE(sort.move(2, 0));
    EXPECT_TRUE(sort.changed());

    // Refused: stored and announced all the same (the page closes); only
    // the server has not taken it.
    const QList<qint64> order{made[2].id, made[0].id, made[1].id};
    ASSERT_TRUE(_server->script({{"path", "usercard/reorder"}, {"times", 1}, {"ec", 500}, {"em", "busy"}}));
    EXPECT_TRUE(QCoro::waitFor(sort.save()));
    // The list still counts as changed after the refusal, while saving() is false again, so the
    // same presenter can send the order once more.
    EXPECT_TRUE(sort.changed());
    EXPECT_FALSE(sort.saving());
    EXPECT_EQ(storedIds(), order);
    EXPECT_EQ(events, QStringList{"card.submit"});
    // Emptied so that the check further down sees only the second save's event.
    events.clear();

    // The scripted refusal is used up, so this save is accepted, and only now is the change flag
    // cleared.
    EXPECT_TRUE(QCoro::waitFor(sort.save()));
    EXPECT_FALSE(sort.changed());
    const QList<Json> sent = requestsOf("usercard/reorder");
    // The refused request was recorded too, so the accepted one is at index 1.
    ASSERT_EQ(sent.size(), 2);
    const Json v = Json::parse(sent[1]["form"].value("v", std::string()));
    ASSERT_EQ(v.size(), 3u);
    // An id may arrive as a JSON string or as a number; both are turned into text before
    // comparing.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(QString::fromStdString(v[i].is_string() ? v[i].get<std::string>() : v[i].dump()), QString::number(order[i]));
    EXPECT_EQ(storedIds(), order);
    // The rows get new sort values by position, 0, 1 and 2, and not just the moved card.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CardDao().findById(SqlValue(order[i]))->sort, i);
    EXPECT_EQ(events, QStringList{"card.submit"});
    // The server's list comes back in the new order.
    const APIResult listed = QCoro::waitFor(CardAPI().list(kCardTestUser));
    ASSERT_TRUE(listed.dataAs<QList<Card>>());
    EXPECT_EQ(idsOf(*listed.dataAs<QList<Card>>()), order);
}

}  // namespace
