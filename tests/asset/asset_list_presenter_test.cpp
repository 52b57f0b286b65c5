// The asset list and hidden-assets logic against zelto-server: the forced
// refresh, the resume rule, hiding with the wanted state (and its undoing
// when the server refuses), the deletion of an asset with its bills, and
// the order the sort page saves.
#include <gtest/gtest.h>

#include <QVariant>

#include "asset/asset_list_presenter_impl.h"
#include "bean/asset_diff_params.h"
#include "bean/bill.h"
#include "core/eventbus/event_names.h"
#include "core/kv/expire_records.h"
#include "core/network/api/asset_api.h"
#include "core/network/api/installment_api.h"
#include "currency/currency_test_support.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/user_log_dao.h"

namespace {

// Server calls, local assets and bills in these tests carry this same user, so a row made through
// the API can be looked up in the local database afterwards.
const QString kListUser = currencytest::kCurrencyTestUser;

// Counts redraws and logs the refresh flag in the order it was switched, so a test can demand
// exactly one "on" followed by one "off".
class AssetListStubView : public AssetListView {
public:
    void showList() override { ++shows; }
    void setRefreshing(bool on) override { refreshing.append(on); }
    int shows = 0;
    QList<bool> refreshing;
};

// Adds to the server fixture a log of three events in the order they fire, plus helpers that make
// an asset on the server or straight in the local database.
class AssetListPresenterTest : public currencytest::CurrencyServerTest {
protected:
    void SetUp() override {
        CurrencyServerTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone; without this check
        // the lines below would run on a fixture that is half set up.
        if (HasFatalFailure()) return;
        // CNY at rate 1 lets CNY amounts enter the totals unchanged, which is why two assets of
        // 100 can be expected to sum to 200.
        store({currencytest::currencyOf("CNY", 1)});
        functions::recordExpireInLanguage(QLatin1String(CurrencyConvertor::kRefreshKey));
        for (const QLatin1String name : {EventNames::assetDelete, EventNames::assetRefreshLocal, EventNames::billMainRefreshLocal}) {
            const QString event = name;
            // The listener captures its own copy of the name, because the loop variable is gone by
            // the time an event fires.
            _listeners.append(EventBus::makeListener([this, event](const QVariant&) { order.append(event); }));
            eventBus().addListener(event, _listeners.last());
        }
    }

    // An asset made on the server; its id.
    qint64 serverAsset(const QString& name, int type = Asset::kTypeMoney, int status = 0, double money = 100) {
        Asset a(kListUser);
        // An id of -1 marks an asset that is still to be created. The real id comes from the
        // server and is looked up by name below.
        a.assetId = -1;
        a.name = name;
        a.icon = QStringLiteral("assettype_11.png");
        a.type = type;
        // Debts get their fixed subtype, other types get a derived one: type 1 gives 11.
        a.stype = type == Asset::kTypeDebtLoan ? Asset::kSTypeDebt : type * 10 + 1;
        a.status = status;
        a.money = money;
        const APIResult result = QCoro::waitFor(AssetAPI().submit(kListUser, a, std::nullopt, std::nullopt));
        EXPECT_TRUE(result.isSuccess()) << result.em.value_or(QString()).toStdString();
        // The list is asked with the status that was just submitted, as a hidden asset would not
        // be in the list of shown ones. The first match by name wins, so a test must not reuse a
        // name within one status.
        const APIResult listReply = QCoro::waitFor(AssetAPI().list(kListUser, status));
        const auto* list = listReply.dataAs<QList<Asset>>();
        // A reply without a list counts as an empty one, so the helper ends in the reported
        // failure below and does not follow a null pointer.
        for (const Asset& stored : list ? *list : QList<Asset>())
            if (stored.name == name) return stored.assetId;
        // ASSERT macros can't be used in a function that returns a value, so the failure is
        // recorded here and -1 goes back to the caller; the test itself runs on.
        ADD_FAILURE() << "no asset " << name.toStdString();
        return -1;
    }
    // Writes the row directly to the local database without a server call, so it stands for an
    // asset the server does not know.
    static Asset localAsset(qint64 id, int status = 0) {
        Asset a(kListUser);
        a.assetId = id;
        a.name = QStringLiteral("Local %1").arg(id);
        a.status = status;
        AssetDao().update(a);
        return a;
    }
    // Sorted, so that comparisons check which assets are there and do not depend on the order of
    // the list.
    static QStringList names(const AssetStat& stat) {
        QStringList out;
        for (const Asset& a : stat.assetList) out << a.name;
        out.sort();
        return out;
    }

    AssetListStubView view;
    // Filled by the listeners from SetUp. Tests clear it right before the step they check, since
    // earlier refreshes may already have added events.
    QStringList order;
    QList<EventBus::Listener> _listeners;
};

TEST_F(AssetListPresenterTest, ForcedRefreshStoresTheServerListAndKeepsLocalHiddenAssets) {
    serverAsset(QStringLiteral("Wallet"));
    serverAsset(QStringLiteral("Bank"));
    localAsset(901);                          // a stale shown asset the server no longer has
    localAsset(902, Asset::kStatusHidden);    // a hidden asset: kept, no row, no total
    AssetListState presenter(&view, AssetListState::Kind::List);
    QCoro::waitFor(presenter.doRefresh(true));
    EXPECT_EQ(names(presenter.stat()), (QStringList{"Bank", "Wallet"}));
    EXPECT_DOUBLE_EQ(presenter.stat().getTotalMoney(), 200);
    // 901 has the status the list was fetched for, so its absence from the reply removes it. 902
    // has another status, about which that reply says nothing, and stays.
    EXPECT_EQ(AssetDao().findById(901), nullptr);
    EXPECT_NE(AssetDao().findById(902), nullptr);
    EXPECT_EQ(view.refreshing, (QList<bool>{true, false}));
    EXPECT_GE(view.shows, 2);  // the local list first, then the server's
    EXPECT_FALSE(functions::isExpired(QLatin1String(AssetListState::kRefreshKey), AssetListState::kRefreshLifetimeMs));

    // A refused list leaves what shows.
    failPath("asset/list");
    QCoro::waitFor(presenter.doRefresh(true));
    EXPECT_EQ(names(presenter.stat()), (QStringList{"Bank", "Wallet"}));
}

// The plan's open amount is not part of the card's own balance, so it has to be taken off the
// limit separately, both in the presenter's list and in the stored row.
TEST_F(AssetListPresenterTest, ACardsAvailableLimitTakesOffWhatItsInstallmentPlansStillOwe) {
    Asset card(kListUser);
    card.assetId = -1;
    card.name = QStringLiteral("Visa");
    card.icon = QStringLiteral("assettype_21.png");
    card.type = Asset::kTypeCredit;
    card.stype = 21;
    // What a card owes is a negative balance.
    card.money = -980;
    card.creditInfo = CreditInfo();
    card.creditInfo->limit = 20000;
    ASSERT_TRUE(QCoro::waitFor(AssetAPI().submit(kListUser, card, std::nullopt, std::nullopt)).isSuccess());
    const APIResult listed = QCoro::waitFor(AssetAPI().list(kListUser, 0));
    ASSERT_NE(listed.dataAs<QList<Asset>>(), nullptr);
    // The card is the one asset submitted in this test, so the first entry is taken without a
    // search by name.
    const qint64 cardId = listed.dataAs<QList<Asset>>()->first().assetId;
    // A plan whose periods start after the server's today: all of it still
    // to pay.
    setServerClock(QDateTime(QDate(2026, 12, 17), QTime(12, 0)).toMSecsSinceEpoch());
    Installment plan = Installment::newInstance();
    plan.name = QStringLiteral("Laptop");
    plan.userid = kListUser;
    plan.assetid = cardId;
    plan.startInSec = QDateTime(QDate(2027, 1, 5), QTime(0, 0)).toSecsSinceEpoch();
    plan.totalCount = 12;
    plan.totalMoney = 5830;
    const APIResult made = QCoro::waitFor(InstallmentAPI().submit(kListUser, plan));
    ASSERT_TRUE(made.isSuccess()) << made.em.value_or(QString()).toStdString();

    AssetListState presenter(&view, AssetListState::Kind::List);
    QCoro::waitFor(presenter.doRefresh(true));
    ASSERT_EQ(presenter.stat().assetList.size(), 1);
    // The limit of 20000 less the 980 owed and the 5830 of the plan leaves 13190.
    EXPECT_DOUBLE_EQ(presenter.stat().assetList.first().getAvailable(), 13190);
    // What the list stored keeps the plan for the next start.
    const AssetDao::Ptr stored = AssetDao().findById(cardId);
    ASSERT_NE(stored, nullptr);
    EXPECT_DOUBLE_EQ(stored->getAvailable(), 13190);
}

// The argument is the time spent away in milliseconds; 59 and 61 minutes lie on either side of the
// one-hour limit.
TEST_F(AssetListPresenterTest, ResumeRefreshesOnlyAfterAnHour) {
    AssetListState presenter(&view, AssetListState::Kind::List);
    const int before = requestsOf("asset/list");
    presenter.onResume(59 * 60 * 1000);
    // Gives a wrongly started request a chance to leave before the count is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsOf("asset/list"), before);
    presenter.onResume(61 * 60 * 1000);
    // onResume is not awaited here, so the test polls the server's request count.
    ASSERT_TRUE(waitUntil([&] { return requestsOf("asset/list") == before + 1; }));
}

TEST_F(AssetListPresenterTest, HiddenPageAsksTheServerOnlyWhenDue) {
    serverAsset(QStringLiteral("Old card"), Asset::kTypeCredit, Asset::kStatusHidden);
    AssetListState hidden(&view, AssetListState::Kind::Hidden);
    QCoro::waitFor(hidden.doRefreshHidden(false));  // empty: asks
    EXPECT_EQ(names(hidden.stat()), (QStringList{"Old card"}));
    const int asked = requestsOf("asset/list");
    QCoro::waitFor(hidden.doRefreshHidden(false));  // fresh record: local only
    EXPECT_EQ(requestsOf("asset/list"), asked);
    // One millisecond past the lifetime, counted from the test clock, makes the record of the
    // first fetch expire. The list is no longer empty by now, so age is what triggers this
    // request.
    setNow(currencytest::kCurrencyTestNow + AssetListState::kRefreshLifetimeMs + 1);
    QCoro::waitFor(hidden.doRefreshHidden(false));
    EXPECT_EQ(requestsOf("asset/list"), asked + 1);
}

TEST_F(AssetListPresenterTest, HideSendsTheWantedStateAndUndoesARefusal) {
    const qint64 id = serverAsset(QStringLiteral("Wallet"));
    // The temporary presenter lives until the end of the full expression, that is until waitFor
    // returns, so the coroutine can use it the whole time.
    QCoro::waitFor(AssetListState(&view, AssetListState::Kind::List).doRefresh(true));
    Asset asset = *AssetDao().findById(id);
    EXPECT_TRUE(QCoro::waitFor(AssetListState::toggleVisible(asset)));
    EXPECT_EQ(AssetDao().findById(id)->status, Asset::kStatusHidden);
    // Asks the server itself, since the local row alone would not prove that the change was
    // accepted there.
    const APIResult onServerReply = QCoro::waitFor(AssetAPI().list(kListUser, Asset::kStatusHidden));
    const auto* onServer = onServerReply.dataAs<QList<Asset>>();
    ASSERT_TRUE(onServer);
    EXPECT_EQ(onServer->size(), 1);
    // Showing it again sends 0 (not a toggle of whatever the server holds).
    order.clear();
    failPath("asset/visible");
    // Read afresh: the earlier copy still says visible from before the hiding, and this call has
    // to start from the hidden state.
    asset = *AssetDao().findById(id);
    EXPECT_FALSE(QCoro::waitFor(AssetListState::toggleVisible(asset)));
    EXPECT_EQ(AssetDao().findById(id)->status, Asset::kStatusHidden);
    // One refresh when the asset is shown again locally, and a second one after the refusal has
    // put the hidden state back.
    EXPECT_EQ(order, (QStringList{"asset.refresh_local", "asset.refresh_local"}));
    bool sentZero = false;
    // Form values are logged as strings, hence the comparison with "0". Finding it shows that the
    // wanted state was sent even though the request was refused.
    for (const auto& r : _server->requests())
        if (r.value("path", std::string()) == "asset/visible" && r["form"].value("status", std::string()) == "0")
            sentZero = true;
    EXPECT_TRUE(sentZero);
}

TEST_F(AssetListPresenterTest, ShowingAgainOutlivesAReloadThatStoresTheOldState) {
    const qint64 id = serverAsset(QStringLiteral("Old savings"), Asset::kTypeMoney, Asset::kStatusHidden);
    QCoro::waitFor(AssetListState(&view, AssetListState::Kind::Hidden).doRefreshHidden(true));
    ASSERT_EQ(AssetDao().findById(id)->status, Asset::kStatusHidden);
    // The hidden page hears the first refresh and reloads from the server
    // before the server has the change: it stores the asset as hidden again.
    bool reloaded = false;
    auto stale = EventBus::makeListener([&](const QVariant&) {
        // Overwrites the row once, at the first refresh. Doing so again at the second would undo
        // the final state this test checks for.
        if (reloaded) return;
        reloaded = true;
        Asset old = *AssetDao().findById(id);
        old.status = Asset::kStatusHidden;
        AssetDao().update(old);
    });
    eventBus().addListener(EventNames::assetRefreshLocal, stale);
    order.clear();
    // Passes only if the visible state is written again after the server has accepted it, because
    // the listener above has meanwhile stored the asset as hidden.
    EXPECT_TRUE(QCoro::waitFor(AssetListState::toggleVisible(*AssetDao().findById(id))));
    EXPECT_TRUE(reloaded);
    EXPECT_EQ(AssetDao().findById(id)->status, Asset::kStatusVisible);
    EXPECT_EQ(order, (QStringList{"asset.refresh_local", "asset.refresh_local"}));
    // The listener refers to local variables of this test, so it must leave the bus before they go
    // out of scope.
    eventBus().removeListener(EventNames::assetRefreshLocal, stale);
}

TEST_F(AssetListPresenterTest, HidingKeepsABillRecordedWhileTheServerIsAsked) {
    // The list's copy says 100; a bill of 30 is booked on the account while
    // "asset/visible" runs. Accepted or refused, the balance stays 70.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "accepted");
        // Each round starts on an emptied server: the failing path is lifted, and the lookup by
        // name can't find the previous round's "Wallet".
        ASSERT_TRUE(_server->reset());
        const qint64 id = serverAsset(QStringLiteral("Wallet"));
        QCoro::waitFor(AssetListState(&view, AssetListState::Kind::List).doRefresh(true));
        const Asset listCopy = *AssetDao().findById(id);
        ASSERT_DOUBLE_EQ(listCopy.money, 100);
        if (refused) failPath("asset/visible");
        // A QCoro task starts at once and runs to its first suspension, so the hidden state is
        // already stored when this line returns, while the answer is still pending.
        QCoro::Task<bool> hiding = AssetListState::toggleVisible(listCopy);
        Asset booked = *AssetDao().findById(id);
        EXPECT_EQ(booked.status, Asset::kStatusHidden);  // shown at once
        // From here the stored balance differs from listCopy. Writing that whole copy back, on
        // success or on undo, would bring back 100, so the toggle may touch nothing but the
        // status.
        booked.money = 70;
        AssetDao().update(booked);
        // A task can't be copied, so it is moved into waitFor; its result is false exactly in the
        // refused round.
        EXPECT_EQ(QCoro::waitFor(std::move(hiding)), !refused);
        const AssetDao::Ptr now = AssetDao().findById(id);
        ASSERT_TRUE(now);
        EXPECT_DOUBLE_EQ(now->money, 70);
        EXPECT_EQ(now->status, refused ? Asset::kStatusVisible : Asset::kStatusHidden);
    }
}

TEST_F(AssetListPresenterTest, DeletionRemovesTheAssetAndItsBillsThenTellsThePages) {
    const qint64 id = serverAsset(QStringLiteral("Wallet"));
    QCoro::waitFor(AssetListState(&view, AssetListState::Kind::List).doRefresh(true));
    Bill transfer;
    transfer.id = 1;
    transfer.userid = kListUser;
    transfer.type = Bill::kTypeTransfer;
    // The transfer is tied to the asset through fromid alone, so the deletion must look beyond
    // assetid to find it.
    transfer.fromid = id;
    transfer.targetid = 5;
    BillDao().insertOrReplace(transfer);
    Bill spend = transfer;
    spend.id = 2;
    spend.type = Bill::kTypeSpend;
    spend.assetid = id;
    // The copied transfer ids are cleared, which leaves assetid as the spending bill's single link
    // to the asset.
    spend.fromid = -1;
    spend.targetid = -1;
    BillDao().insertOrReplace(spend);
    const Asset asset = *AssetDao().findById(id);

    // The server refuses: nothing changes, nothing is told.
    failPath("asset/delete");
    order.clear();
    EXPECT_FALSE(QCoro::waitFor(AssetDeleteFlow::doDelete(asset)));
    EXPECT_NE(AssetDao().findById(id), nullptr);
    EXPECT_EQ(BillDao().findById(1)->fromid, id);
    EXPECT_TRUE(order.isEmpty());

    ASSERT_TRUE(_server->reset());
    // The reset server no longer has the first asset, so a new one is made, and the local copy
    // takes over its id before the second attempt.
    const qint64 again = serverAsset(QStringLiteral("Wallet"));
    Asset onServer = asset;
    onServer.assetId = again;
    AssetDao().update(onServer);
    // Bill 1 is stored again under the same id and replaces the old row, now pointing at the new
    // asset.
    BillDao().insertOrReplace([&] { Bill b = transfer; b.fromid = again; return b; }());
    order.clear();
    EXPECT_TRUE(QCoro::waitFor(AssetDeleteFlow::doDelete(onServer)));
    EXPECT_EQ(AssetDao().findById(again), nullptr);
    EXPECT_EQ(BillDao().findById(1), nullptr);
    // The sequence matters as well as the set: the bill pages hear first, then the asset list, and
    // the deletion itself is announced last.
    EXPECT_EQ(order, (QStringList{"bill.main_refresh_local", "asset.refresh_local", "asset.delete"}));
    bool logged = false;
    for (const UserLogDao::Ptr& log : UserLogDao().listAll()) logged |= log->toJson().dump().find("AssetDelete") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(AssetListPresenterTest, DeleteCheckMessageAndDebtsSkipTheCheck) {
    AssetDeleteCheck counts;
    // With just the installment count set, the message is made of parts 1, 2 and 4 around the
    // number; part 3 stays out.
    counts.installcount = 2;
    EXPECT_EQ(AssetDeleteFlow::deleteCheckMessage(counts),
              S::current().asset_delete_check_msg_1() + QStringLiteral(" 2 ") + S::current().asset_delete_check_msg_2() +
                  S::current().asset_delete_check_msg_4());
    Asset debt(kListUser);
    debt.type = Asset::kTypeDebtLoan;
    // Compared afterwards to show that a debt gets its Go without a request to the server.
    const int before = requestsOf("asset/deletecheck");
    EXPECT_EQ(QCoro::waitFor(AssetDeleteFlow::doDeleteCheck(debt, nullptr)), AssetDeleteFlow::Check::Go);
    EXPECT_EQ(requestsOf("asset/deletecheck"), before);
}

TEST_F(AssetListPresenterTest, SortSavesTheOrderOnlyWhenTheServerTakesIt) {
    const qint64 a = serverAsset(QStringLiteral("A"));
    const qint64 b = serverAsset(QStringLiteral("B"));
    const qint64 c = serverAsset(QStringLiteral("C"));
    QCoro::waitFor(AssetListState(&view, AssetListState::Kind::List).doRefresh(true));
    localAsset(904, Asset::kStatusHidden);  // another status: not on this page
    // Sort values are written by hand so that the starting order is a, b, c whatever order the
    // server delivered.
    for (auto [id, sort] : {std::pair{a, 0}, std::pair{b, 1}, std::pair{c, 2}}) {
        Asset stored = *AssetDao().findById(id);
        stored.sort = sort;
        AssetDao().update(stored);
    }
    AssetSortPresenterImpl sort(Asset::kTypeMoney, -1, Asset::kStatusVisible);
    sort.loadList();
    auto ids = [&] {
        QList<qint64> out;
        for (const Asset& asset : sort.assets()) out << asset.assetId;
        return out;
    };
    ASSERT_EQ(ids(), (QList<qint64>{a, b, c}));
    EXPECT_FALSE(QCoro::waitFor(sort.save()));  // nothing moved: nothing sent
    // Refused moves: a start before the list, a target past the last index 2, and a row moved onto
    // itself. None of them may mark the order as changed.
    for (auto [from, to] : {std::pair{-1, 0}, std::pair{0, 3}, std::pair{1, 1}}) EXPECT_FALSE(sort.move(from, to));
    // Takes c from index 2 to 0, so a, b, c becomes c, a, b and the sort values to be saved are 0,
    // 1 and 2 in that order.
    ASSERT_TRUE(sort.move(2, 0));
    EXPECT_TRUE(sort.changed());

    failPath("asset/reorder");
    order.clear();
    EXPECT_FALSE(QCoro::waitFor(sort.save()));
    // After a refusal the moved order stays pending in the presenter while the database keeps the
    // old values, so the same save can be tried again.
    EXPECT_TRUE(sort.changed());
    EXPECT_EQ(AssetDao().findById(c)->sort, 2);
    EXPECT_TRUE(order.isEmpty());

    ASSERT_TRUE(_server->reset());
    EXPECT_TRUE(QCoro::waitFor(sort.save()));
    EXPECT_FALSE(sort.changed());
    EXPECT_EQ(AssetDao().findById(c)->sort, 0);
    EXPECT_EQ(AssetDao().findById(a)->sort, 1);
    EXPECT_EQ(AssetDao().findById(b)->sort, 2);
    EXPECT_EQ(order, (QStringList{"asset.refresh_local"}));
    bool sent = false;
    // The new order travels as one JSON array of ids. Results are combined with "or", so one
    // matching request is enough.
    for (const auto& r : _server->requests())
        if (r.value("path", std::string()) == "asset/reorder")
            sent |= r["form"].value("v", std::string()) == QStringLiteral("[%1,%2,%3]").arg(c).arg(a).arg(b).toStdString();
    EXPECT_TRUE(sent);
}

}  // namespace
