// Debts and loans through their presenters, on a real database file and
// zelto-server: the asset and extra data a new debt sends and what its
// reply stores and moves; adding to and editing a debt's bills; repaying
// and collecting with interest; a failing write that leaves nothing; a push
// that cannot start; and the list's refresh rules with a stale load dropped.
#include <gtest/gtest.h>

#include <QVariant>
#include <memory>

#include "asset/append_debt_presenter_impl.h"
#include "asset/asset_detail_presenter_impl.h"
#include "asset/asset_detail_texts.h"
#include "asset/asset_list_texts.h"
#include "bean/stat/stat_set.h"
#include "generated/l10n/s.h"
#include "asset/debt_loan_home_presenter_impl.h"
#include "asset/pay_debt_presenter_impl.h"
#include "asset/submit_loan_presenter_impl.h"
#include "bean/asset_diff_params.h"
#include "core/database/db_error.h"
#include "core/eventbus/event_names.h"
#include "core/kv/expire_records.h"
#include "core/network/api/asset_api.h"
#include "currency/currency_test_support.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"

namespace {

using Json = nlohmann::ordered_json;
const QString kDebtLoanUser = currencytest::kCurrencyTestUser;

// One stub serves all three presenters. The submit presenter reports to submits; the append and
// pay presenters both end in onFinished, which this single override answers for both of their
// views. The lists keep each answer in order, so a test can also see how often it was told.
struct DebtStubView : public SubmitLoanView, public AppendDebtView, public PayDebtView {
    void onSubmit(bool success) override { submits.append(success); }
    void onFinished(bool saved) override { finished.append(saved); }
    QList<bool> submits, finished;
};

// Gives each test a CNY price, helpers that store accounts and debts, and a record of the events
// sent. The helpers write to the database at once, since the presenters work on the stored rows.
class DebtLoanPresentersTest : public currencytest::CurrencyServerTest {
protected:
    void SetUp() override {
        CurrencyServerTest::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so it has to be asked for
        // here before the set-up goes on.
        if (HasFatalFailure()) return;
        store({currencytest::currencyOf("CNY", 1)});
        // The three events share one list, so their order relative to each other can be checked
        // and not just that they were sent.
        for (const QLatin1String name : {EventNames::assetDetailChangeSingle, EventNames::assetSubmit, EventNames::billAdd}) {
            // The listener outlives the loop variable, so it captures a copy of the name.
            const QString event = name;
            _listeners.append(EventBus::makeListener([this, event](const QVariant&) { order.append(event); }));
            eventBus().addListener(event, _listeners.last());
        }
    }
    // Storing an id again overwrites its row. Tests use this to put the balance back before each
    // case.
    static Asset account(qint64 id, double money, std::optional<QString> currency = std::nullopt) {
        Asset a(kDebtLoanUser);
        a.assetId = id;
        a.name = QStringLiteral("Acc%1").arg(id);
        a.money = money;
        a.currency = currency;
        AssetDao().update(a);
        return a;
    }
    // The balance and the principal are signed, below zero for a debt, while totalpay is a
    // positive sum. A debt of 100 with 30 repaid is therefore -70, -100 and 30.
    static Asset debt(qint64 id, int stype, double money, double principal, double totalpay) {
        Asset a(kDebtLoanUser);
        a.assetId = id;
        a.name = stype == Asset::kSTypeDebt ? QStringLiteral("Bob") : QStringLiteral("Ann");
        a.type = Asset::kTypeDebtLoan;
        a.stype = stype;
        a.money = money;
        LoanInfo loan;
        loan.money = principal;
        loan.totalpay = totalpay;
        a.loanInfo = loan;
        AssetDao().update(a);
        return a;
    }
    // The row is dereferenced without a check, so the id must have been stored before.
    static double moneyOf(qint64 id) { return AssetDao().findById(id)->money; }
    static Book book() { return Book::newDefaultBook(); }
    // Stands for a push that did not start: it finishes at once with false, and the saved bill
    // keeps its changed status.
    static QCoro::Task<bool> noPush() { co_return false; }
    // Each match overwrites the one before, so the latest request to the path wins. With no such
    // request the result is a null JSON value.
    Json lastForm(const char* path) {
        Json last;
        for (const auto& r : _server->requests())
            if (r.value("path", std::string()) == path) last = r["form"];
        return last;
    }

    DebtStubView view;
    QStringList order;
    QList<EventBus::Listener> _listeners;
};

TEST_F(DebtLoanPresentersTest, NewDebtOrLoanSendsTheSignedPrincipalAndStoresTheOpeningBill) {
    struct Case {
        const char* name;
        int stype;
        double amount;
        bool withAccount;
        // These are the signed sum that is sent to the server and the account's balance after the
        // save.
        double money, account;
        int billType;
    };
    // The account starts at 500. A debt brings money in, 500 + 100 = 600, and is sent as -100; a
    // loan takes money out, 500 - 100 = 400, and is sent as 100. Without an account the balance
    // stays at 500.
    const Case cases[] = {
        {"debt of 100 into an account", Asset::kSTypeDebt, 100, true, -100, 600, Bill::kTypeDebtBorrow},
        {"loan of 100 from an account", Asset::kSTypeLoan, 100, true, 100, 400, Bill::kTypeDebtLend},
        {"debt without account", Asset::kSTypeDebt, 100, false, -100, 500, Bill::kTypeDebtBorrow},
        {"zero", Asset::kSTypeLoan, 0, false, 0, 500, Bill::kTypeDebtLend},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored anew in each round, or the second case would start from the 600 the first one
        // left.
        const Asset acc = account(10, 500);
        Asset asset = SubmitLoanPresenterImpl::buildNewAsset(kDebtLoanUser, QStringLiteral("Carl"), c.stype, c.amount);
        SubmitLoanPresenterImpl::applyDatesAndCount(asset, QDate(2024, 5, 2), std::nullopt, true);
        const std::optional<Asset> chosen = c.withAccount ? std::optional<Asset>(acc) : std::nullopt;
        // The remark is a single blank, which must not go out as an empty string.
        const Json extra = SubmitLoanPresenterImpl::buildExtra(true, -1, QStringLiteral(" "), chosen, std::nullopt);
        EXPECT_EQ(extra.contains("accountId"), c.withAccount);
        EXPECT_FALSE(extra.contains("remark") && extra["remark"] == "");
        // With no images the field holds the text "null" and not a JSON null.
        EXPECT_EQ(extra.value("images", std::string()), "null");
        SubmitLoanPresenterImpl presenter(&view);
        order.clear();
        ASSERT_TRUE(QCoro::waitFor(presenter.submit(book(), asset, extra, chosen)));
        // The asset travels as JSON text in the form field "v", so it needs a parse of its own.
        // The fallback "{}" lets the checks below fail one by one if the field is missing.
        const Json v = Json::parse(lastForm("asset/submit").value("v", std::string("{}")));
        // The default of 1.0 matches none of the expected sums, so a missing field fails even in
        // the case that expects 0.
        EXPECT_EQ(v.value("money", 1.0), c.money);
        // The loan part may be nested text or a plain object; both are accepted, since the checks
        // are about its values.
        const Json loan = v["loan"].is_string() ? Json::parse(v["loan"].get<std::string>()) : v["loan"];
        EXPECT_EQ(loan.value("money", 1.0), c.money);
        EXPECT_EQ(loan.value("startdate", std::string()), "2024-05-02");
        EXPECT_TRUE(loan["enddate"].is_null());
        EXPECT_DOUBLE_EQ(moneyOf(10), c.account);
        // The bill is announced before the asset events, and the submit event comes last.
        EXPECT_EQ(order.first(), QStringLiteral("bill.add"));
        EXPECT_EQ(order.mid(order.size() - 2), (QStringList{"asset.detail_change_single", "asset.submit"}));
        // Looks for the opening bill by its type and by the account it names, which is -1 when
        // none was chosen.
        bool found = false;
        for (const auto& bill : BillDao().listAll({QStringLiteral("userid")}, {kDebtLoanUser}))
            if (bill->type == c.billType && bill->getDebtAboutAssetId() == (c.withAccount ? 10 : -1)) found = true;
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(view.submits, (QList<bool>{true, true, true, true}));
}

TEST(SubmitLoanDateRangeTest, LoanDateEndsNextMonthRepaymentFiveYearsOn) {
    struct Case {
        QDate today;
        QDate startLast;
        QDate endLast;
    };
    // The loan date ends on the first of the next month, which carries December 2025 into January
    // 2026. The repayment date ends on the first of the current month five years on, so 29
    // February 2024 gives 1 February 2029 and needs no leap day there.
    const Case cases[] = {
        {QDate(2025, 12, 17), QDate(2026, 1, 1), QDate(2030, 12, 1)},
        {QDate(2024, 3, 31), QDate(2024, 4, 1), QDate(2029, 3, 1)},
        {QDate(2024, 2, 29), QDate(2024, 3, 1), QDate(2029, 2, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        const auto start = SubmitLoanPresenterImpl::startDateRange(c.today);
        const auto end = SubmitLoanPresenterImpl::endDateRange(c.today);
        // Both ranges open on 1 January eight years back, whatever the day and month of today.
        EXPECT_EQ(start.first, QDate(c.today.year() - 8, 1, 1));
        EXPECT_EQ(end.first, QDate(c.today.year() - 8, 1, 1));
        EXPECT_EQ(start.last, c.startLast);
        EXPECT_EQ(end.last, c.endLast);
    }
}

TEST_F(DebtLoanPresentersTest, EditSendsOnlyTheBookAndAFailedSubmitStoresNothing) {
    const Asset stored = debt(70, Asset::kSTypeDebt, -100, -100, 0);
    Asset edited = stored;
    edited.name = QStringLiteral("Robert");
    SubmitLoanPresenterImpl::applyDatesAndCount(edited, QDate(2024, 1, 1), QDate(2024, 12, 31), false);
    // The first argument says this is an edit, so the remark "x" and the image "k" are dropped and
    // the book id is all that is sent.
    const Json extra = SubmitLoanPresenterImpl::buildExtra(false, 5, QStringLiteral("x"), std::nullopt, QStringList{"k"});
    EXPECT_EQ(extra, Json::parse(R"({"bookid":5})"));
    failPath("asset/submit");
    SubmitLoanPresenterImpl presenter(&view);
    EXPECT_FALSE(QCoro::waitFor(presenter.submit(book(), edited, extra, std::nullopt)));
    // The new name lives in the edited copy alone. The stored row keeps the old one because the
    // server did not accept the change.
    EXPECT_EQ(AssetDao().findById(70)->name, QStringLiteral("Bob"));
    // No event goes out either, so no listener reloads for a change that did not happen. The view
    // is still told of the failure.
    EXPECT_TRUE(order.isEmpty());
    EXPECT_EQ(view.submits, QList<bool>{false});
}

TEST_F(DebtLoanPresentersTest, AppendAndEditMoveTheDebtAndTheAccounts) {
    AppendDebtPresenterImpl presenter(&view);
    // The push is replaced before anything is saved, so the test sees what the local write alone
    // leaves behind.
    presenter.writer().push = noPush;
    // Appending 50 to a debt of principal -100 with 30 repaid.
    const Asset bob = debt(50, Asset::kSTypeDebt, -70, -100, 30);
    ASSERT_TRUE(QCoro::waitFor(presenter.saveAppendBill(book(), bob, account(10, 500), 50, Bill::kTypeDebtBorrow,
                                                        QStringLiteral("more"), 1717000000, std::nullopt)));
    auto stored = AssetDao().findById(50);
    // The new 50 moves three sums: the principal goes from -100 to -150, the balance from -70 to
    // -120, and the account from 500 to 550. The 30 already repaid stays as the gap between the
    // first two.
    EXPECT_DOUBLE_EQ(stored->loanInfo->money.value_or(0), -150);
    EXPECT_DOUBLE_EQ(stored->money, -120);
    EXPECT_DOUBLE_EQ(moneyOf(10), 550);
    auto bills = BillDao().listByAsset(kDebtLoanUser, 50);
    ASSERT_EQ(bills.size(), 1);
    // Copied out because the edits below start from this bill and need its id.
    Bill bill = *bills[0];
    // The push did not run, so the bill is still marked as changed.
    EXPECT_EQ(bill.status, Bill::kStatusChanged);
    // The text follows the money, from the person who lends to the account that receives it.
    EXPECT_EQ(bill.descinfo.value_or(QString()), QStringLiteral("Bob->Acc10"));
    // The push could not start: the events still go and the page closes.
    EXPECT_EQ(view.finished, QList<bool>{true});
    EXPECT_EQ(order, QStringList{"asset.detail_change_single"});

    struct Case {
        const char* name;
        double amount;
        qint64 accountId;
        double principal, oldAccount, newAccount;
    };
    // The cases build on each other, so their order matters. Going from 50 to 80 adds 30 to the
    // debt and to account 10: -180 and 580. Moving the 80 to account 11 takes them back from
    // account 10, 580 - 80 = 500, and adds them there, 300 + 80 = 380, while the debt stays as it
    // is.
    const Case cases[] = {
        {"50 to 80, same account", 80, 10, -180, 580, 580},
        {"80 on another account", 80, 11, -180, 500, 380},
    };
    account(11, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppendDebtPresenterImpl edit(&view);
        edit.writer().push = noPush;
        const auto chosen = AssetDao().findById(c.accountId);
        // Read again in each round, since the edit before it has changed the stored bill and the
        // next one must undo what that bill says now.
        bill = *BillDao().findById(bill.id);
        ASSERT_TRUE(QCoro::waitFor(edit.saveEditBill(book(), bill, *AssetDao().findById(50), *chosen, c.amount,
                                                     QString(), bill.time, std::nullopt)));
        EXPECT_DOUBLE_EQ(AssetDao().findById(50)->loanInfo->money.value_or(0), c.principal);
        EXPECT_DOUBLE_EQ(moneyOf(10), c.oldAccount);
        EXPECT_DOUBLE_EQ(moneyOf(c.accountId), c.newAccount);
        // An edit replaces the bill and adds none.
        EXPECT_EQ(BillDao().listByAsset(kDebtLoanUser, 50).size(), 1);
    }
}

TEST_F(DebtLoanPresentersTest, RepayAndCollectWithInterest) {
    struct Case {
        const char* name;
        int stype;
        double balance, principal, interest;
        // The interest touches the account but neither the debt nor totalpay.
        double debtAfter, totalpayAfter, accountAfter;
        QList<int> types;
    };
    // Repaying 40 with 5 leaves -100 + 40 = -60 on the debt and 500 - 45 = 455 on the account;
    // collecting the same leaves 60 and 545. Interest alone writes a single bill. A typed minus
    // sign is ignored, so -40 acts as 40. Paying 150 on a debt of 100 is allowed and takes the
    // balance past zero to 50.
    const Case cases[] = {
        {"repay 40 with 5", Asset::kSTypeDebt, -100, 40, 5, -60, 40, 455, {Bill::kTypeDebtRepay, Bill::kTypeInterestPaid}},
        {"collect 40 with 5", Asset::kSTypeLoan, 100, 40, 5, 60, 40, 545, {Bill::kTypeDebtReceive, Bill::kTypeInterestReceived}},
        {"interest only", Asset::kSTypeDebt, -100, 0, 5, -100, 0, 495, {Bill::kTypeInterestPaid}},
        {"typed as -40", Asset::kSTypeDebt, -100, -40, 0, -60, 40, 460, {Bill::kTypeDebtRepay}},
        {"more than owed", Asset::kSTypeDebt, -100, 150, 0, 50, 150, 350, {Bill::kTypeDebtRepay}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the bills of earlier cases would show up in the list of types.
        BillDao().deleteAll();
        const Asset d = debt(60, c.stype, c.balance, c.balance, 0);
        PayDebtPresenterImpl presenter(&view);
        presenter.writer().push = noPush;
        const QStringList images{QStringLiteral("img/1")};
        ASSERT_TRUE(QCoro::waitFor(presenter.savePayBill(book(), d, account(10, 500), c.principal, c.interest,
                                                         c.stype == Asset::kSTypeDebt ? Bill::kTypeDebtRepay : Bill::kTypeDebtReceive,
                                                         QStringLiteral("r"), 1717000000, images)));
        const auto stored = AssetDao().findById(60);
        EXPECT_DOUBLE_EQ(stored->money, c.debtAfter);
        EXPECT_DOUBLE_EQ(stored->loanInfo->totalpay.value_or(0), c.totalpayAfter);
        EXPECT_DOUBLE_EQ(moneyOf(10), c.accountAfter);
        auto bills = BillDao().listAll({QStringLiteral("userid")}, {kDebtLoanUser});
        // Sorted by time, which puts the principal first and the interest second, as the expected
        // types are written.
        std::sort(bills.begin(), bills.end(), [](const auto& a, const auto& b) { return a->time < b->time; });
        QList<int> types;
        for (const auto& b : bills) types.append(b->type);
        EXPECT_EQ(types, c.types);
        // The images stay with the first bill; the interest comes a second later.
        EXPECT_EQ(bills.first()->images.value_or(QStringList()), images);
        if (bills.size() == 2) {
            EXPECT_EQ(bills[1]->time, bills[0]->time + 1);
            EXPECT_TRUE(bills[1]->images.value_or(QStringList()).isEmpty());
            // The interest bill is booked on the account and points back to the debt as its
            // source.
            EXPECT_EQ(bills[1]->assetid, 10);
            EXPECT_EQ(bills[1]->fromid, 60);
        }
    }
    // The last case left asset 60 at a balance of 50, so a payment of 60 is more than that.
    EXPECT_TRUE(PayDebtPresenterImpl::exceedsBalance(*AssetDao().findById(60), 60));
}

TEST_F(DebtLoanPresentersTest, FailedWriteOrOtherCurrencyLeavesNothing) {
    const Asset d = debt(60, Asset::kSTypeDebt, -100, -100, 0);
    {
        PayDebtPresenterImpl presenter(&view);
        presenter.writer().push = noPush;
        // The hook throws from within the write, as a full disk would. The debt, the account and
        // the bills must then all be as they were before.
        presenter.writer().writeHook = [] { throw DbError(1, 1, QStringLiteral("disk full")); };
        EXPECT_FALSE(QCoro::waitFor(presenter.savePayBill(book(), d, account(10, 500), 40, 5, Bill::kTypeDebtRepay,
                                                          QString(), 1717000000, std::nullopt)));
        // The saving flag has to be cleared on failure too, or the page would still count as busy.
        EXPECT_FALSE(presenter.saving());
    }
    EXPECT_DOUBLE_EQ(moneyOf(60), -100);
    EXPECT_DOUBLE_EQ(moneyOf(10), 500);
    EXPECT_TRUE(BillDao().listAll({QStringLiteral("userid")}, {kDebtLoanUser}).isEmpty());
    EXPECT_EQ(view.finished, QList<bool>{false});
    EXPECT_TRUE(order.isEmpty());

    // Cleared so that the count below belongs to the next attempt alone.
    toasts.texts.clear();
    AppendDebtPresenterImpl append(&view);
    append.writer().push = noPush;
    // The debt has no currency of its own and the account is in USD, so the save is refused: one
    // toast is shown, the account keeps its 500 and no bill is written.
    EXPECT_FALSE(QCoro::waitFor(append.saveAppendBill(book(), d, account(12, 500, QStringLiteral("USD")), 10,
                                                      Bill::kTypeDebtBorrow, QString(), 1717000000, std::nullopt)));
    EXPECT_EQ(toasts.texts.size(), 1);
    EXPECT_DOUBLE_EQ(moneyOf(12), 500);
    EXPECT_TRUE(BillDao().listAll({QStringLiteral("userid")}, {kDebtLoanUser}).isEmpty());
}

// Each update is kept as its own list of names. The number of lists tells how often the page was
// told, and the last one what it shows now.
class DebtListStubView : public DebtLoanHomeView {
public:
    void _updateList(const AssetDao::List& list) override {
        QStringList names;
        for (const auto& a : list) names << a->name;
        shown.append(names);
    }
    QList<QStringList> shown;
};

TEST_F(DebtLoanPresentersTest, SummaryCountsADebtInAnotherCurrencyAtItsRate) {
    store({currencytest::currencyOf("CNY", 1), currencytest::currencyOf("USD", 7)});
    Asset usd = debt(901, Asset::kSTypeDebt, -10, -20, 10);
    // The currency is set on this copy after the row was stored. That is enough, because the
    // totals are worked out from the list passed in and not from the database.
    usd.currency = QStringLiteral("USD");
    QList<Asset> list{debt(902, Asset::kSTypeDebt, -30, -60, 30), usd};
    AssetStat stat;
    stat.setAssetList(list, 0, true, false, DebtLoanHomePresenterImpl::priceMapOf(list), true, false);
    const DebtLoanSummary summary = DebtLoanSummary::of(stat, Asset::kSTypeDebt);
    // The stored amounts are negative; the summary gives them as positive sums in CNY.
    EXPECT_DOUBLE_EQ(summary.left, 100);   // 30 + 10 x 7
    EXPECT_DOUBLE_EQ(summary.total, 200);  // 60 + 20 x 7
    // 100 of 200 makes one half.
    EXPECT_EQ(summary.shareText(), QStringLiteral("50.00%"));
}

TEST_F(DebtLoanPresentersTest, ListRefreshRules) {
    for (const char* name : {"Bob", "Dan"}) {
        // These two debts are sent straight through the API, so the server has them while the
        // device has no row for them yet.
        Asset a = SubmitLoanPresenterImpl::buildNewAsset(kDebtLoanUser, QString::fromLatin1(name), Asset::kSTypeDebt, 10);
        ASSERT_TRUE(QCoro::waitFor(AssetAPI().submit(kDebtLoanUser, a, std::nullopt, std::nullopt)).isSuccess());
    }
    debt(900, Asset::kSTypeLoan, 5, 5, 0);  // a loan: another list's row, kept
    DebtListStubView list;
    DebtLoanHomePresenterImpl presenter(&list, Asset::kSTypeDebt, 0);
    // The key holds the sub-type and the status, so each list keeps its own refresh time and
    // loading one does not make another look fresh.
    EXPECT_EQ(presenter._getRefreshTimeKey(), QStringLiteral("last_refresh_debtloan_home_51_0"));
    // Empty locally: the local read shows nothing, then the server's list.
    QCoro::waitFor(presenter.loadList(false, true, 0));
    ASSERT_EQ(list.shown.size(), 2);
    EXPECT_TRUE(list.shown[0].isEmpty());
    EXPECT_EQ(list.shown[1].size(), 2);
    // Storing the server's debts must not clear away rows of the other sub-type.
    EXPECT_NE(AssetDao().findById(900), nullptr);
    EXPECT_FALSE(functions::isExpired(presenter._getRefreshTimeKey(), DebtLoanHomePresenterImpl::kRefreshLifetimeMs));
    // Within two hours only the local rows.
    const int asked = requestsOf("asset/listloan");
    QCoro::waitFor(presenter.loadList(false, true, 0));
    EXPECT_EQ(requestsOf("asset/listloan"), asked);
    // Forced: the server at once, without the local read.
    const int shown = int(list.shown.size());
    QCoro::waitFor(presenter.loadList(true, true, 0));
    EXPECT_EQ(requestsOf("asset/listloan"), asked + 1);
    EXPECT_EQ(list.shown.size(), shown + 1);
    // Two hours later the server again.
    setNow(currencytest::kCurrencyTestNow + DebtLoanHomePresenterImpl::kRefreshLifetimeMs + 1000);
    QCoro::waitFor(presenter.loadList(false, true, 0));
    EXPECT_EQ(requestsOf("asset/listloan"), asked + 2);

    // A refresh that starts during a pull ends first on the local rows; the
    // pull ends last and its newer list, the one stored, stays shown.
    const auto serverDebt = [](const char* name) {
        // A failed assertion in here leaves the lambda only; the checks on the number of rows
        // further down would then fail as well.
        const Asset a = SubmitLoanPresenterImpl::buildNewAsset(kDebtLoanUser, QString::fromLatin1(name), Asset::kSTypeDebt, 10);
        ASSERT_TRUE(QCoro::waitFor(AssetAPI().submit(kDebtLoanUser, a, std::nullopt, std::nullopt)).isSuccess());
    };
    serverDebt("Eve");
    list.shown.clear();
    // The server holds its reply back, which keeps the first load unfinished while the second one
    // runs.
    holdOpen("asset/listloan");
    // A QCoro task starts when it is called, so the request is already on its way before anything
    // waits for it.
    auto pull = presenter.loadList(true, true, 0);
    // The load two hours later has renewed the refresh time, so this one reads the local rows
    // alone. Eve is on the server but not stored yet, which leaves two names.
    QCoro::waitFor(presenter.loadList(false, true, 0));
    ASSERT_EQ(list.shown.size(), 1);
    EXPECT_EQ(list.shown.last().size(), 2) << "the local rows while the pull runs";
    QCoro::waitFor(std::move(pull));
    EXPECT_EQ(list.shown.last().size(), 3);
    EXPECT_EQ(AssetDao().listDebtLoan(kDebtLoanUser, true, false).size(), 3);

    // A page closed during its pull still stores the server's list.
    serverDebt("Fay");
    // Held by pointer so that the presenter can be destroyed while its task still runs.
    auto closing = std::make_unique<DebtLoanHomePresenterImpl>(&list, Asset::kSTypeDebt, 0);
    holdOpen("asset/listloan");
    auto task = closing->loadList(true, true, 0);
    // If the task were already done, closing the page would test nothing.
    ASSERT_FALSE(task.isReady());
    // From here the task must finish without its presenter or the view: it may store the list but
    // not report it.
    closing.reset();
    const qsizetype shownBefore = list.shown.size();
    QCoro::waitFor(std::move(task));
    EXPECT_EQ(list.shown.size(), shownBefore) << "the closed page is not told";
    // Bob, Dan, Eve and Fay; the loan stored at the start is not counted among the debts.
    EXPECT_EQ(AssetDao().listDebtLoan(kDebtLoanUser, true, false).size(), 4);
}

}  // namespace

TEST_F(DebtLoanPresentersTest, FinishGoesToTheServerFirstAndTakingItBackKeepsTheDate) {
    // The id of -1 marks a debt the server has not numbered yet. The test submits it, reads the
    // list back and stores the debt under the id it got, so that both sides speak of the same
    // asset.
    Asset bob = debt(-1, Asset::kSTypeDebt, -300, -500, 200);
    ASSERT_TRUE(QCoro::waitFor(AssetAPI().submit(kDebtLoanUser, bob, std::nullopt, std::nullopt)).isSuccess());
    const APIResult listed = QCoro::waitFor(AssetAPI().listLoan(kDebtLoanUser, Asset::kSTypeDebt, 0));
    // The pointer is null when the reply does not carry a list, so it is checked before it is
    // used.
    const auto* list = listed.dataAs<QList<Asset>>();
    ASSERT_TRUE(list && !list->isEmpty());
    bob.assetId = list->first().assetId;
    AssetDao().update(bob);
    QList<int> debtRefreshes;
    auto listener = EventBus::makeListener([&](const QVariant& v) { debtRefreshes.append(v.toInt()); });
    eventBus().addListener(QString(EventNames::assetRefreshDebtLocal), listener);

    // Refused: nothing changes.
    ASSERT_TRUE(_server->script({{"path", "asset/finish"}, {"times", 1}, {"ec", 500}, {"em", "busy"}}));
    EXPECT_FALSE(QCoro::waitFor(AbsAssetDetailState::_doFinish(bob, QDate(2025, 6, 1))));
    EXPECT_FALSE(AssetDao().findById(bob.assetId)->isFinished());
    EXPECT_TRUE(debtRefreshes.isEmpty());

    // The stored row changes after the server has agreed, which is why the refused try above left
    // it open.
    const std::optional<Asset> done = QCoro::waitFor(AbsAssetDetailState::_doFinish(bob, QDate(2025, 6, 1)));
    ASSERT_TRUE(done);
    EXPECT_EQ(lastForm("asset/finish")["v"], "2025-06-01");
    const Asset stored = *AssetDao().findById(bob.assetId);
    EXPECT_TRUE(stored.isFinished());
    // The finish time is midnight of the chosen day in local time, in seconds.
    const qint64 ftime = QDateTime(QDate(2025, 6, 1), QTime(0, 0)).toSecsSinceEpoch();
    EXPECT_EQ(stored.extra->ftime.value_or(0), ftime);
    // Refreshed once, and the event carries the sub-type, so a listener can tell which list has
    // changed.
    EXPECT_EQ(debtRefreshes, QList<int>{Asset::kSTypeDebt});

    // The header of a finished debt gains the finish date with its hint.
    const QList<DebtDetailHeaderCell> cells = DebtAssetDetailHeaderTexts::cells(stored, StatSet{});
    ASSERT_FALSE(cells.isEmpty());
    // The balance of -300 is shown without its sign.
    EXPECT_EQ(cells.first().value, QStringLiteral("300.00"));
    EXPECT_EQ(cells.last().title, S::current().debtloan_finish_date());
    EXPECT_EQ(cells.last().value, QStringLiteral("2025-06-01"));
    EXPECT_TRUE(cells.last().hint);

    // Taking it back sends no date and keeps the stored finish time.
    const std::optional<Asset> reopened = QCoro::waitFor(AbsAssetDetailState::_doFinish(stored, QDate(2030, 1, 1)));
    ASSERT_TRUE(reopened);
    EXPECT_FALSE(lastForm("asset/finish").contains("v"));
    const Asset after = *AssetDao().findById(bob.assetId);
    EXPECT_FALSE(after.isFinished());
    EXPECT_EQ(after.extra->ftime.value_or(0), ftime);
}

TEST_F(DebtLoanPresentersTest, SavesAndFinishingWorkOnTheStoredAssetsNotThePagesCopies) {
    // The pages took their copies when they opened: debt -100, account 500.
    const Asset pageDebt = debt(60, Asset::kSTypeDebt, -100, -100, 0);
    const Asset pageAccount = account(11, 500);
    // Another repayment of 40 is stored since.
    Asset later = pageDebt;
    // Repaying 40 takes the balance from -100 to -60, raises totalpay to 40 and leaves 460 of the
    // 500 on the account. The page's copies do not know of it.
    later.money = -60;
    later.loanInfo->totalpay = 40;
    AssetDao().update(later);
    account(11, 460);

    PayDebtPresenterImpl pay(&view);
    pay.writer().push = noPush;
    // The stale copies are passed on purpose. Worked from the stored rows, 10 more gives -50, 50
    // and 450; worked from the copies it would give -90, 10 and 490, and the repayment of 40 would
    // be lost.
    ASSERT_TRUE(QCoro::waitFor(pay.savePayBill(book(), pageDebt, pageAccount, 10, 0, Bill::kTypeDebtRepay,
                                               QString(), 1717000000, std::nullopt)));
    EXPECT_DOUBLE_EQ(moneyOf(60), -50);
    EXPECT_DOUBLE_EQ(AssetDao().findById(60)->loanInfo->totalpay.value_or(0), 50);
    EXPECT_DOUBLE_EQ(moneyOf(11), 450);

    AppendDebtPresenterImpl append(&view);
    append.writer().push = noPush;
    ASSERT_TRUE(QCoro::waitFor(append.saveAppendBill(book(), pageDebt, pageAccount, 20, Bill::kTypeDebtBorrow,
                                                     QString(), 1717000000, std::nullopt)));
    // Still with the old copies, 20 more borrowed takes the principal from -100 to -120, the
    // balance from -50 to -70 and the account from 450 to 470.
    EXPECT_DOUBLE_EQ(AssetDao().findById(60)->loanInfo->money.value_or(0), -120);
    EXPECT_DOUBLE_EQ(moneyOf(60), -70);
    EXPECT_DOUBLE_EQ(moneyOf(11), 470);
}

TEST_F(DebtLoanPresentersTest, FinishingKeepsABillRecordedWhileTheServerIsAsked) {
    Asset bob = debt(-1, Asset::kSTypeDebt, -300, -500, 200);
    ASSERT_TRUE(QCoro::waitFor(AssetAPI().submit(kDebtLoanUser, bob, std::nullopt, std::nullopt)).isSuccess());
    const APIResult listed = QCoro::waitFor(AssetAPI().listLoan(kDebtLoanUser, Asset::kSTypeDebt, 0));
    const auto* list = listed.dataAs<QList<Asset>>();
    ASSERT_TRUE(list && !list->isEmpty());
    bob.assetId = list->first().assetId;
    AssetDao().update(bob);
    // The call runs up to its wait for the server and then hands back the task. What follows until
    // the task is awaited happens while the request is open.
    QCoro::Task<std::optional<Asset>> finishing = AbsAssetDetailState::_doFinish(bob, QDate(2025, 6, 1));
    Asset repaid = *AssetDao().findById(bob.assetId);
    // Stands for a repayment of 50 saved in the meantime, -300 + 50 = -250.
    repaid.money = -250;
    AssetDao().update(repaid);
    ASSERT_TRUE(QCoro::waitFor(std::move(finishing)));
    const Asset stored = *AssetDao().findById(bob.assetId);
    EXPECT_TRUE(stored.isFinished());
    // Finishing has to read the row again once the reply is in. Writing back the asset it was
    // called with would restore -300.
    EXPECT_DOUBLE_EQ(stored.money, -250);
}

TEST(DebtDetailHeaderTest, CellsFollowTheSubTypeAndTheLoanTerms) {
    const S& s = S::current();
    Asset loan(QStringLiteral("u1"));
    loan.type = Asset::kTypeDebtLoan;
    loan.stype = Asset::kSTypeLoan;
    loan.money = 200;
    // A loan that does not count in the totals gets a last cell that says no.
    loan.incount = 0;
    LoanInfo info;
    info.money = 500;
    info.totalpay = 300;
    info.startdate = QStringLiteral("2025-01-01");
    loan.loanInfo = info;
    StatSet totals;
    // The two interest sums differ so that the cell shows which one was read: a loan takes the
    // income, 12, and a debt the spending, 99.
    totals.addZhaiwuLixiIncome(12);
    totals.addZhaiwuLixiSpend(99);
    QStringList texts;
    for (const DebtDetailHeaderCell& c : DebtAssetDetailHeaderTexts::cells(loan, totals)) texts << c.title + "=" + c.value;
    // The order is fixed: what is left, the total, what was paid, the interest and the start date.
    EXPECT_EQ(texts.mid(0, 5), (QStringList{s.title_debtloan_left_get_amount() + "=200.00",
                                            s.title_debtloan_total_amount() + "=500.00",
                                            s.title_loan_payed_amount() + "=300.00", s.title_debtloan_total_lixi() + "=12.00",
                                            s.title_debtloan_date() + "=2025-01-01"}));
    EXPECT_EQ(texts.last(), s.title_loan_incount() + "=" + s.common_no());
    EXPECT_EQ(texts.size(), 7) << "no repayment date, not finished";

    // A debt that was overpaid has nothing left to pay.
    Asset debt = loan;
    debt.stype = Asset::kSTypeDebt;
    // A debt is normally below zero, so 20 means that more was paid than owed. The amount left is
    // held at 0.00 and does not turn into a sum to pay.
    debt.money = 20;
    const auto cells = DebtAssetDetailHeaderTexts::cells(debt, totals);
    EXPECT_EQ(cells[0].title, s.title_debtloan_left_pay_amount());
    EXPECT_EQ(cells[0].value, QStringLiteral("0.00"));
    // Cell 3 is the interest again, now read from the spending side.
    EXPECT_EQ(cells[3].value, QStringLiteral("99.00"));
}
