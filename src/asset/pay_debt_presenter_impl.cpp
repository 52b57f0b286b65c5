/*
 * Splits one payment into a principal bill, an interest bill or both, and hands them with the
 * moved debt to the writer in one call. savePayBill works on its own copies of the debt and the
 * account: it changes the debt itself and leaves the account to a callback. The _saving flag keeps
 * a second save out while one runs.
 */
#include "asset/pay_debt_presenter_impl.h"

#include <cmath>

#include "account/account_manager.h"
#include "asset/asset_data_helper.h"

bool PayDebtPresenterImpl::exceedsBalance(const Asset& debt, double principal) {
    // Signs are ignored and the slack absorbs rounding: with 100 owed, 100.0005 passes and 100.01
    // exceeds.
    return std::abs(principal) > std::abs(debt.money) + 0.001;
}

Bill PayDebtPresenterImpl::_buildLiXiBill(const Book& book, const Asset& debt, const std::optional<Asset>& account,
                                          double interest, qint64 time, const QString& remark) {
    const bool isDebt = debt.stype == Asset::kSTypeDebt;
    Bill bill = Bill::newInstance(AccountManager::instance().getLoginUserId(),
                                  isDebt ? Bill::kTypeInterestPaid : Bill::kTypeInterestReceived, remark, interest,
                                  time, std::nullopt);
    DebtBillWriter::applyBook(bill, book);
    bill.setDebtAboutAsset(account ? &*account : nullptr);
    bill.setDebtCurrentAsset(&debt);
    AssetDataHelper::handleDebtBillDesc(bill, &debt, account ? &*account : nullptr);
    return bill;
}

QCoro::Task<bool> PayDebtPresenterImpl::savePayBill(Book book, Asset debt, std::optional<Asset> account,
                                                    double principal, double interest, int type, QString remark,
                                                    qint64 time, std::optional<QStringList> images) {
    if (_saving) co_return false;
    // Checked before the flag is set, so a refusal leaves the presenter ready for another try.
    if (DebtBillWriter::refuseOtherCurrency(debt, account)) co_return false;
    _saving = true;
    DebtBillWriter::reload(debt);
    DebtBillWriter::reload(account);
    principal = std::abs(principal);
    interest = std::abs(interest);
    QList<Bill> bills;
    if (principal > 0) {
        Bill bill = Bill::newInstance(AccountManager::instance().getLoginUserId(), type, remark, principal, time, images);
        DebtBillWriter::applyBook(bill, book);
        bill.setDebtCurrentAsset(&debt);
        bill.setDebtAboutAsset(account ? &*account : nullptr);
        AssetDataHelper::handleDebtBillDesc(bill, &debt, account ? &*account : nullptr);
        bills.append(bill);
        // Only the principal moves the debt: 500 with 20 interest makes two bills, but the debt
        // changes by 500.
        AssetDataHelper::handleDebtCurrentAssetData(type, principal, &debt, 0);
    }
    if (interest > 0) {
        // One later than the principal's bill, so the two never tie when sorted by time.
        Bill lixi = _buildLiXiBill(book, debt, account, interest, time + 1, remark);
        // The images stay on the principal's bill when there is one.
        if (principal <= 0) lixi.images = images;
        bills.append(lixi);
    }
    const bool stored = _writer.write(bills, debt, [&] {
        AssetDataHelper::handleDebtAboutAssetData(type, principal, interest, account ? &*account : nullptr, nullptr, 0);
    });
    co_return co_await DebtBillWriter::finish(_writer, stored, debt, [this](bool saved) {
        // After a stored payment the flag stays set, so this presenter takes no second one.
        if (!saved) _saving = false;
        if (_view) _view->onFinished(saved);
    });
}
