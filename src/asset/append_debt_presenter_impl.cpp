/*
 * Stores a new or edited bill that changes the principal of a debt or loan. Both public saves feed
 * _processBill, which reloads the assets, works out the debt in memory and moves the account
 * inside the write callback. The flag _saving covers the whole run, including the wait in finish,
 * and turns a second call away.
 */
#include "asset/append_debt_presenter_impl.h"

#include "account/account_manager.h"
#include "asset/asset_data_helper.h"
#include "database/asset_dao.h"
#include "utils/clock.h"

QCoro::Task<bool> AppendDebtPresenterImpl::saveAppendBill(Book book, Asset debt, std::optional<Asset> account,
                                                          double amount, int type, QString remark, qint64 time,
                                                          std::optional<QStringList> images) {
    Bill bill = Bill::newInstance(AccountManager::instance().getLoginUserId(), type, remark, amount, time, images);
    bill.setDebtCurrentAsset(&debt);
    // An id of -1 means there is no earlier account, and an earlier amount of 0 makes the whole
    // amount count as the change.
    co_return co_await _processBill(std::move(book), std::move(bill), std::move(debt), std::move(account), amount,
                                    std::move(remark), time, -1, 0, std::move(images));
}

QCoro::Task<bool> AppendDebtPresenterImpl::saveEditBill(Book book, Bill bill, std::optional<Asset> debt,
                                                        std::optional<Asset> account, double amount, QString remark,
                                                        qint64 time, std::optional<QStringList> images) {
    // Both values are read before the bill is moved away and its money overwritten, since they are
    // what the edit has to take back.
    const qint64 earlierAccount = bill.getDebtAboutAssetId();
    const double earlierAmount = bill.money;
    co_return co_await _processBill(std::move(book), std::move(bill), std::move(debt), std::move(account), amount,
                                    std::move(remark), time, earlierAccount, earlierAmount, std::move(images));
}

QCoro::Task<bool> AppendDebtPresenterImpl::_processBill(Book book, Bill bill, std::optional<Asset> debt,
                                                        std::optional<Asset> account, double amount, QString remark,
                                                        qint64 time, qint64 earlierAccountId, double earlierAmount,
                                                        std::optional<QStringList> images) {
    if (_saving) co_return false;
    // Checked before the flag is set, so a refusal leaves the presenter ready for another try;
    // onFinished is not called on this path.
    if (debt && DebtBillWriter::refuseOtherCurrency(*debt, account)) co_return false;
    _saving = true;
    DebtBillWriter::reload(debt);
    DebtBillWriter::reload(account);
    bill.setDebtAboutAsset(account ? &*account : nullptr);
    AssetDataHelper::handleDebtCurrentAssetData(bill.type, amount, debt ? &*debt : nullptr, earlierAmount);
    AssetDataHelper::handleDebtBillDesc(bill, debt ? &*debt : nullptr, account ? &*account : nullptr);
    std::optional<Asset> earlier;
    if (earlierAccountId >= 1) {
        // With the account unchanged, its reloaded copy serves as the earlier one. An earlier
        // account that is not found stays empty and is not corrected.
        if (account && account->assetId == earlierAccountId) earlier = account;
        else if (const auto found = AssetDao().findById(earlierAccountId)) earlier = *found;
    }
    DebtBillWriter::applyBook(bill, book);
    bill.time = time;
    bill.remark = remark;
    bill.status = Bill::kStatusChanged;
    bill.money = amount;
    bill.updatetime = zelto::clock::nowSeconds();
    bill.images = images;
    const bool stored = _writer.write({bill}, debt, [&] {
        AssetDataHelper::handleDebtAboutAssetData(bill.type, amount, 0, account ? &*account : nullptr,
                                                  earlier ? &*earlier : nullptr, earlierAmount);
    });
    co_return co_await DebtBillWriter::finish(_writer, stored, debt, [this](bool saved) {
        // After a success the flag stays set, so this presenter accepts no further save.
        if (!saved) _saving = false;
        if (_view) _view->onFinished(saved);
    });
}
