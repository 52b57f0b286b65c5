/*
 * Builds debt and loan assets and sends them to the server. buildNewAsset, applyDatesAndCount and
 * buildExtra prepare the parts; submit sends them, stores the asset and bill that come back, and
 * then moves the linked account's balance locally. Nothing is stored on failure, and the view
 * hears the result either way.
 */
#include "asset/submit_loan_presenter_impl.h"

#include <QVariant>
#include <cmath>

#include "account/account_manager.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/network/api/asset_api.h"
#include "core/network/parser/submit_asset_wrapper.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "utils/decimal.h"
#include "utils/logger.h"

// A debt is held as negative money: 500 becomes -500 in both the asset and its loan info, while
// other subtypes keep the sign given. The test for 0 avoids a negative zero.
Asset SubmitLoanPresenterImpl::buildNewAsset(const QString& userId, const QString& name, int stype, double amount) {
    Asset asset(userId);
    asset.assetId = -1;
    asset.name = name;
    asset.type = Asset::kTypeDebtLoan;
    asset.stype = stype;
    const double signedAmount = stype == Asset::kSTypeDebt && amount != 0 ? -amount : amount;
    asset.money = signedAmount;
    LoanInfo loan;
    loan.money = signedAmount;
    asset.loanInfo = loan;
    return asset;
}

// On 2024-05-20 this gives 2016-01-01 to 2024-06-01. addMonths carries December into the next
// year.
SubmitLoanPresenterImpl::DateRange SubmitLoanPresenterImpl::startDateRange(const QDate& today) {
    return {QDate(today.year() - 8, 1, 1), QDate(today.year(), today.month(), 1).addMonths(1)};
}

// On 2024-05-20 this gives 2016-01-01 to 2029-05-01. Using day 1 keeps the date valid when today
// is 29 February.
SubmitLoanPresenterImpl::DateRange SubmitLoanPresenterImpl::endDateRange(const QDate& today) {
    return {QDate(today.year() - 8, 1, 1), QDate(today.year() + 5, today.month(), 1)};
}

// The rest of the loan info is kept; passing no end date clears an earlier one.
void SubmitLoanPresenterImpl::applyDatesAndCount(Asset& asset, const QDate& start, const std::optional<QDate>& end,
                                                 bool incount) {
    LoanInfo loan = asset.loanInfo.value_or(LoanInfo());
    loan.startdate = start.toString(QStringLiteral("yyyy-MM-dd"));
    loan.enddate = end ? std::optional<QString>(end->toString(QStringLiteral("yyyy-MM-dd"))) : std::nullopt;
    asset.loanInfo = loan;
    asset.incount = incount ? 1 : 0;
}

// An edit sends the book id alone; remark, account and images go only with a new asset.
nlohmann::ordered_json SubmitLoanPresenterImpl::buildExtra(bool create, qint64 bookId, const QString& remark,
                                                           const std::optional<Asset>& account,
                                                           const std::optional<QStringList>& images) {
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();
    extra["bookid"] = bookId;
    if (!create) return extra;
    if (!remark.isEmpty()) extra["remark"] = remark.toStdString();
    if (account) extra["accountId"] = account->assetId;
    nlohmann::ordered_json keys = nullptr;
    if (images && !images->isEmpty()) {
        keys = nlohmann::ordered_json::array();
        for (const QString& key : *images) keys.push_back(key.toStdString());
    }
    // The list travels as JSON text inside the JSON: two keys give the string ["a","b"], and no
    // images give the string null.
    extra["images"] = keys.dump();
    return extra;
}

QCoro::Task<bool> SubmitLoanPresenterImpl::submit(Book book, Asset asset, nlohmann::ordered_json extra,
                                                  std::optional<Asset> account) {
    std::weak_ptr<bool> alive = _alive;
    const QString userId = AccountManager::instance().getLoginUserId();
    const APIResult result = co_await AssetAPI().submit(userId, asset, extra, std::nullopt);
    const auto* reply = result.isSuccess() ? result.dataAs<SubmitAssetWrapper>() : nullptr;
    const bool ok = reply && reply->asset;
    if (ok) {
        const SubmitAssetWrapper saved = *reply;
        AssetDao().insertOrReplace(*saved.asset);
        if (saved.bindBill) {
            Bill bill = *saved.bindBill;
            if (book.bookId != Book::kDefaultBookId) bill.bookName = book.name;
            BillDao().insertOrReplace(bill);
            eventBus().sendEvent(EventNames::billAdd, QVariant::fromValue(bill));
            // Without a bill the account has nothing to move it by.
            if (account) {
                // The stored account is preferred because the caller's copy may hold an older
                // balance.
                const auto stored = AssetDao().findById(account->assetId);
                Asset moved = stored ? *stored : *account;
                // The bill's type gives the direction, so its sign is dropped. From 1000,
                // borrowing 200 makes 1200 and lending 200 makes 800; other types leave the
                // account alone.
                const double money = std::abs(bill.money);
                if (bill.type == Bill::kTypeDebtBorrow) moved.money = Decimal::add(moved.money, money);
                else if (bill.type == Bill::kTypeDebtLend) moved.money = Decimal::sub(moved.money, money);
                if (bill.type == Bill::kTypeDebtBorrow || bill.type == Bill::kTypeDebtLend) {
                    AssetDao().update(moved);
                    eventBus().sendEvent(EventNames::assetDetailChangeSingle, QVariant::fromValue(moved));
                }
            }
        }
        eventBus().sendEvent(EventNames::assetDetailChangeSingle, QVariant::fromValue(*saved.asset));
        eventBus().sendEvent(EventNames::assetSubmit, QVariant::fromValue(*saved.asset));
    }
    // Storing and events above do not need the presenter; only this call does.
    if (!alive.expired() && _view) _view->onSubmit(ok);
    co_return ok;
}
