/*
 * Carries the saving of debt and loan bills from the currency check to the push. Callers refresh
 * their copies of the assets, refuse an account in another currency, write everything in one
 * transaction and pass the result to the closing step. That step sends the events and calls the
 * callback before it awaits the push, so a slow network does not hold up the page.
 */
#include "asset/debt_bill_writer.h"

#include <QVariant>

#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_transaction.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger.h"

namespace {

// A missing and an empty currency both mean the base currency, so the two compare as equal.
QString debtBillWriterCurrencyOf(const Asset& asset) {
    return asset.currency && !asset.currency->isEmpty() ? *asset.currency : UserApiConfigs::getBaseCurrency();
}

}  // namespace

bool DebtBillWriter::refuseOtherCurrency(const Asset& debt, const std::optional<Asset>& account) {
    // Without an account there is no second currency to disagree with.
    if (!account) return false;
    const QString debtCurrency = debtBillWriterCurrencyOf(debt);
    const QString accountCurrency = debtBillWriterCurrencyOf(*account);
    if (debtCurrency == accountCurrency) return false;
    functions::toast(S::current().debt_currency_mismatch(accountCurrency, debtCurrency));
    return true;
}

void DebtBillWriter::reload(Asset& asset) {
    if (asset.assetId < 1) return;
    try {
        // The caller's copy is overwritten only when a row is found; a missing row or a failed
        // read leaves it as it was.
        if (const AssetDao::Ptr stored = AssetDao().findById(asset.assetId)) asset = *stored;
    } catch (const std::exception& error) {
        logger::loge(QStringLiteral("Reading the asset %1 failed: %2").arg(asset.assetId).arg(QString::fromUtf8(error.what())));
    }
}

void DebtBillWriter::reload(std::optional<Asset>& asset) {
    if (asset) reload(*asset);
}

void DebtBillWriter::applyBook(Bill& bill, const Book& book) {
    bill.bookId = book.bookId;
    // For the default book the bill keeps whatever book name it already had.
    if (book.bookId != Book::kDefaultBookId) bill.bookName = book.name;
}

bool DebtBillWriter::write(const QList<Bill>& bills, const std::optional<Asset>& debt,
                           const std::function<void()>& moveAssets) const {
    try {
        SqliteTransaction transaction(DBProvider::db().database());
        // Runs inside the transaction so that the account balances and the bills are stored
        // together. An exception from here or from a later write skips the commit.
        if (moveAssets) moveAssets();
        for (const Bill& bill : bills) BillDao().insertOrReplace(bill);
        if (writeHook) writeHook();
        if (debt) AssetDao().insertOrReplace(*debt);
        transaction.commit();
    } catch (const std::exception& error) {
        logger::loge(QStringLiteral("Saving the debt bills failed, nothing stored: %1").arg(QString::fromUtf8(error.what())));
        functions::toastError(S::current().bill_save_failed());
        return false;
    }
    return true;
}

void DebtBillWriter::announce(const std::optional<Asset>& debt) {
    eventBus().sendEvent(EventNames::assetRefreshLocal);
    // Without a debt the event still goes out, carrying an empty QVariant, so receivers must check
    // it before use.
    eventBus().sendEvent(EventNames::assetDetailChangeSingle, debt ? QVariant::fromValue(*debt) : QVariant());
}

QCoro::Task<bool> DebtBillWriter::startPush() const {
    const bool pushed = push ? co_await push() : co_await DataSyncerV2::instance().startPush();
    if (!pushed) logger::logd(QStringLiteral("The push did not start; the debt bills leave with the next one"));
    co_return pushed;
}

// The writer, the debt and the callback are taken by value: they live in the coroutine's frame and
// outlast the page that began the save, which the callback may close.
QCoro::Task<bool> DebtBillWriter::finish(DebtBillWriter writer, bool stored, std::optional<Asset> debt,
                                         std::function<void(bool)> done) {
    if (stored) announce(debt);
    if (done) done(stored);
    // The result of the push is dropped, since the bills are already stored locally; the returned
    // value tells only about the storing.
    if (stored) co_await writer.startPush();
    co_return stored;
}
