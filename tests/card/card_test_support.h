/*
 * Sets up card tests in which the server and the local table are filled separately. serverCards
 * sends cards through the API and leaves the local table alone, while store writes rows without a
 * request, so a test decides what each side knows. storedIds then reads the local rows back in
 * display order, and idsOf gives the same form for a list already in hand. SetUp logs the user in
 * before it starts recording card events, and TearDown takes the clipboard hook away before the
 * base class cleans up.
 */
#pragma once

// A temporary home with the database and the preference store, user "u54"
// logged in, a fake clock, recorded toasts, clipboard and "card.submit"
// events, and zelto-server behind ZELTO_API_HOST.
#include <gtest/gtest.h>

#include <QStringList>

#include <qcoro/qcorotask.h>

#include "bean/card.h"
#include "card/card_manage_presenter_impl.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/kv/kv.h"
#include "core/network/api/card_api.h"
#include "database/card_dao.h"
#include "support/logged_in_server_test.h"

namespace cardtest {

inline const QString kCardTestUser = QStringLiteral("u54");
// 1 June 2024, noon UTC.
inline constexpr qint64 kCardTestNow = 1717243200000;

// The creation time grows with the id, so cards with different ids never tie: id 2 gives
// 1700000002.
inline Card cardOf(qint64 id, int type, const char* number, const char* bank = nullptr, int sort = 0,
                   const QString& user = kCardTestUser) {
    Card card;
    card.id = id;
    card.userid = user;
    card.type = type;
    card.cardno = QString::fromLatin1(number);
    if (bank) card.bank = QString::fromUtf8(bank);
    card.createtime = 1700000000 + id;
    card.sort = sort;
    return card;
}

class CardServerTest : public LoggedInServerTest {
protected:
    void SetUp() override {
        LoggedInServerTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function; without this check
        // the rest would run on a half-built fixture.
        if (HasFatalFailure()) return;
        setNow(kCardTestNow);
        // The hook holds this fixture's address, so TearDown has to clear it before the object
        // goes.
        CardManagePresenterImpl::setClipboardForTests([this](const QString& text) { clipboard.append(text); });
        login();
        eventBus().addListener(QString(EventNames::cardSubmit),
                               EventBus::makeListener([this](const QVariant&) { events.append(QStringLiteral("card.submit")); }));
    }
    void TearDown() override {
        CardManagePresenterImpl::setClipboardForTests({});
        LoggedInServerTest::TearDown();
    }
    static void login() { loginAs(kCardTestUser); }

    // Cards on the server for the user, as the submit page sends them;
    // answers the cards the server stored.
    QList<Card> serverCards(const QList<Card>& cards) {
        QList<Card> out;
        for (Card card : cards) {
            // Whatever id the caller gave, the card is sent as a new one; the server's id is in
            // the answer.
            card.id = -1;
            const APIResult made = QCoro::waitFor(CardAPI().submit(kCardTestUser, card.toJson()));
            // A missing card fails the test but the loop goes on, so the result can be shorter
            // than the input. Check its size before indexing.
            EXPECT_TRUE(made.dataAs<Card>());
            if (made.dataAs<Card>()) out.append(*made.dataAs<Card>());
        }
        return out;
    }
    static void store(const QList<Card>& cards) {
        for (const Card& card : cards) CardDao().insertOrReplace(card);
    }
    static QList<qint64> storedIds(const QString& user = kCardTestUser) {
        QList<qint64> ids;
        QueryOptions order;
        // Lowest sort first; among equal sort values the newest creation time comes first.
        order.orderCols = {OrderByCol{QStringLiteral("sort"), true}, OrderByCol{QStringLiteral("createtime"), false}};
        for (const auto& row : CardDao().listAll({QStringLiteral("userid")}, {SqlValue(user)}, order)) ids.append(row->id);
        return ids;
    }
    static QList<qint64> idsOf(const QList<Card>& cards) {
        QList<qint64> ids;
        for (const Card& card : cards) ids.append(card.id);
        return ids;
    }

    QStringList clipboard;
};

}  // namespace cardtest
