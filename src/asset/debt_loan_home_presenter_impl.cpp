/*
 * Shows a debt or loan list from local storage, then fetches it from the server when needed. The
 * fetch and the storing run in free functions that hold their own copies of the user, kind and
 * key, so they can finish after the presenter is gone. Only the final hand-over to the view
 * depends on the presenter still existing. A separate helper collects stored currency rates for
 * the listed assets.
 */
#include "asset/debt_loan_home_presenter_impl.h"

#include "account/account_manager.h"
#include "core/kv/expire_records.h"
#include "core/config/user_api_configs.h"
#include "core/network/api/asset_api.h"
#include "database/currency_dao.h"
#include "utils/logger.h"

DebtLoanHomePresenterImpl::DebtLoanHomePresenterImpl(DebtLoanHomeView* view, int stype, int status)
    : _view(view), _stype(stype), _status(status) {}

QString DebtLoanHomePresenterImpl::_getRefreshTimeKey() const {
    // Each pair of sub-type and status has its own age, so loading one list does not make another
    // look fresh: sub-type 1 with status 0 ends in "_1_0".
    return QStringLiteral("last_refresh_debtloan_home_%1_%2").arg(_stype).arg(_status);
}

AssetDao::List DebtLoanHomePresenterImpl::_loadFromDB(bool isDebt, int status) const {
    return AssetDao().listDebtLoan(AccountManager::instance().getLoginUserId(), isDebt, status == 1);
}

namespace {

void debtLoanHomeSave(const QString& userId, int stype, int status, const QString& refreshKey,
                      const AssetDao::List& list) {
    try {
        // The four columns name the slice being replaced; rows of other users, sub-types or
        // statuses lie outside it.
        AssetDao().replaceAll({QStringLiteral("userid"), QStringLiteral("type"), QStringLiteral("stype"), QStringLiteral("status")},
                              {userId, Asset::kTypeDebtLoan, stype, status}, list);
        // Comes after the write, so a failed write does not mark old rows as fresh.
        functions::recordExpire(refreshKey);
    } catch (const std::exception& error) {
        logger::loge(QStringLiteral("Saving the debt list failed: %1").arg(QString::fromUtf8(error.what())));
    }
}

// The server's list of one sub-type and status, stored over the local rows
// of that kind whether the page is still open or not; none when refused.
QCoro::Task<std::optional<AssetDao::List>> debtLoanHomeLoadWork(QString userId, int stype, int status,
                                                                QString refreshKey) {
    const APIResult result = co_await AssetAPI().listLoan(userId, stype, status);
    if (!result.isSuccess()) co_return std::nullopt;
    const auto* list = result.dataAs<QList<Asset>>();
    AssetDao::List rows;
    // A successful answer without list data is handled as an empty list, which differs from the
    // refusal above: it is stored and shown.
    for (const Asset& asset : list ? *list : QList<Asset>()) rows.append(std::make_shared<Asset>(asset));
    debtLoanHomeSave(userId, stype, status, refreshKey, rows);
    co_return rows;
}

}  // namespace

void DebtLoanHomePresenterImpl::_saveList(const AssetDao::List& list) const {
    debtLoanHomeSave(AccountManager::instance().getLoginUserId(), _stype, _status, _getRefreshTimeKey(), list);
}

QCoro::Task<> DebtLoanHomePresenterImpl::loadList(bool force, bool isDebt, int status) {
    // Taken before the wait, because afterwards the presenter may be destroyed and its members
    // must not be read. The weak pointer lives in the coroutine's frame and expires together with
    // the presenter.
    std::weak_ptr<bool> alive = _alive;
    if (!force) {
        const AssetDao::List local = _loadFromDB(isDebt, status);
        if (_view) _view->_updateList(local);
        // Local rows are shown even when stale; an empty local list goes on to the server whatever
        // its age.
        if (!local.isEmpty() && !functions::isExpired(_getRefreshTimeKey(), kRefreshLifetimeMs)) co_return;
    }
    const int stype = isDebt ? Asset::kSTypeDebt : Asset::kSTypeLoan;
    const std::optional<AssetDao::List> rows = co_await debtLoanHomeLoadWork(
        AccountManager::instance().getLoginUserId(), stype, status,
        QStringLiteral("last_refresh_debtloan_home_%1_%2").arg(stype).arg(status));
    // The life check must precede the use of _view below. A refused load ends here too and leaves
    // the list already on screen.
    if (alive.expired() || !rows) co_return;
    // Loads are not serialised: each shows its list when it ends, so the
    // one that ends last, which stored the newest list, is what stays shown.
    if (_view) _view->_updateList(*rows);
}

CurrencyPriceMap DebtLoanHomePresenterImpl::priceMapOf(const QList<Asset>& assets) {
    const QString base = UserApiConfigs::getBaseCurrency();
    CurrencyPriceMap map;
    for (const Asset& asset : assets) {
        const QString code = asset.currency && !asset.currency->isEmpty() ? *asset.currency : base;
        // One lookup per currency: two assets in USD and one without a currency, with CNY as base,
        // read only USD and CNY.
        if (map.contains(code)) continue;
        std::optional<Currency> found;
        // Caught inside the loop, so one unreadable rate does not cost the others theirs.
        try {
            if (const CurrencyDao::Ptr row = CurrencyDao().findById(code)) found = *row;
        } catch (const std::exception& error) {
            logger::loge(QStringLiteral("reading the rate of %1 failed: %2").arg(code, QString::fromUtf8(error.what())));
        }
        // A currency without a rate is entered too, with an empty value, so that the check above
        // does not look it up again.
        map.insert(code, found);
    }
    return map;
}
