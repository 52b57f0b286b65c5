/*
 * Guards the opening of a refund form, derives its amount and currency needs, builds the request
 * and applies the server's answer to the local database. The static helpers take all they need as
 * parameters; the one state an instance keeps is the _saving flag. The result of buildRefundData
 * goes to submit, which sends it, stores bills and account balances in one transaction and sends
 * events after the commit. Account, amount and conversion values reach submit a second time beside
 * the request data, because the balances are computed locally from them, so both must come from
 * the same form input.
 */
#include "refund/refund_submit_presenter_impl.h"

#include "account/account_manager.h"
#include "asset/asset_data_helper.h"
#include "core/config/user_api_configs.h"
#include "core/database/sqlite_transaction.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/network/api/bill_api.h"
#include "currency/currency_helper.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "utils/decimal.h"
#include "utils/logger.h"
#include "utils/zt_money_formatter.h"

namespace {

using Json = nlohmann::ordered_json;

// Logged in, and the bill is the user's own; else the toast.
bool refundMayTouch(const Bill& bill) {
    if (!AccountManager::instance().checkLogin()) return false;
    if (Bill::isOtherUserBill(&bill)) {
        functions::toast(S::current().error_can_not_option_other_bill());
        return false;
    }
    return true;
}

// A missing or empty currency on an account stands for the base currency, so the result follows
// the user's setting.
QString refundAssetCurrency(const Asset& asset) {
    return asset.currency && !asset.currency->isEmpty() ? *asset.currency : UserApiConfigs::getBaseCurrency();
}

}  // namespace

RefundSubmitPresenterImpl::Entry RefundSubmitPresenterImpl::checkNewRefund(const Bill& source) {
    if (!refundMayTouch(source)) return Entry::refused;
    if (!source.canRefund()) {
        functions::toast(S::current().refund_not_support_type());
        return Entry::refused;
    }
    return Entry::open;
}

RefundSubmitPresenterImpl::Entry RefundSubmitPresenterImpl::checkEditRefund(const Bill& refund) {
    if (!refundMayTouch(refund)) return Entry::refused;
    if (refund.type != Bill::kTypeRefund) {
        functions::toast(QStringLiteral("wrong refund bill type"));
        return Entry::refused;
    }
    return Entry::open;
}

double RefundSubmitPresenterImpl::restMoney(const std::optional<Bill>& source) {
    if (!source) return 0;
    // A bill of 100 with 30 refunded leaves 70; with 100 or 120 refunded it leaves 0, so the rest
    // never goes negative.
    const double refunded = source->getTotalRefundMoney();
    // The plain difference, as the bill's own amounts give it.
    return source->money > refunded ? source->money - refunded : 0;
}

double RefundSubmitPresenterImpl::getRefundMoney(const QString& text, const std::optional<Bill>& source) {
    // Blanks alone count as empty and give the rest of the source. A typed "0" is parsed as
    // entered and does not fall back to the rest.
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) return ZTMoneyFormatter::string2Double(trimmed);
    return restMoney(source);
}

bool RefundSubmitPresenterImpl::needsCurrency(const Bill& source, const std::optional<Asset>& account,
                                              const std::optional<CurrencyValues>& values) {
    // A source bill with currency data always goes through a conversion;
    // one without only when the money reaches an account outside the base
    // currency.
    if (values) return false;
    // The source's currency data alone is enough: even a refund into a base currency account, or
    // into none, then asks for a conversion.
    const bool carriesCurrency = source.extra && source.extra->curr;
    return carriesCurrency || (account && !account->isBaseCurrency());
}

CurrencyValues RefundSubmitPresenterImpl::currencyDialogValues(const Bill& source, const std::optional<Asset>& account,
                                                               double amount,
                                                               const std::optional<CurrencyValues>& values) {
    // Values entered earlier come back unchanged, and the amount passed in is then ignored.
    if (values) return *values;
    const QString base = UserApiConfigs::getBaseCurrency();
    const std::optional<QString> sourceSymbol = CurrencyHelper::getBillCurrencySymbol(source);
    std::optional<QString> target;
    if (account) target = account->currency && !account->currency->isEmpty() ? *account->currency : base;
    CurrencyValues out;
    out.srcSymbol = sourceSymbol;
    out.srcValue = amount;
    out.targetSymbol = target;
    out.baseSymbol = base;
    return out;
}

Json RefundSubmitPresenterImpl::buildRefundData(double money, qint64 time, const QString& remark,
                                                const std::optional<Bill>& editing,
                                                const std::optional<Asset>& account,
                                                const std::optional<QStringList>& images,
                                                const std::optional<CurrencyValues>& values, const QList<Tag>& tags) {
    Json v;
    v["money"] = money;
    v["time"] = time;
    if (!remark.trimmed().isEmpty()) v["remark"] = remark.trimmed().toStdString();
    // This key tells an edit from a new refund; it holds the id of the refund being edited, not of
    // the source bill.
    if (editing) v["billid"] = editing->id;
    if (account) v["assetid"] = account->assetId;
    if (images && !images->isEmpty()) {
        Json keys = Json::array();
        for (const QString& key : *images) keys.push_back(key.toStdString());
        v["images"] = keys;
    } else {
        // The images key is present in every request, null when there are none, while an empty
        // remark, account, currency or tag list leaves its key out.
        v["images"] = nullptr;
    }
    // The qualified call picks the base class's version, so just the CurrencyExtra part of the
    // values is sent.
    if (values) v["currency"] = values->CurrencyExtra::toJson();
    if (!tags.isEmpty()) {
        Json ids = Json::array();
        for (const Tag& tag : tags) ids.push_back(tag.id.toStdString());
        v["tags"] = ids;
    }
    return v;
}

// The parameters are taken by value because the coroutine goes on after co_await, when references
// to a caller's locals could dangle. The presenter itself must live until the task ends, since
// _saving is touched after the answer arrives.
QCoro::Task<bool> RefundSubmitPresenterImpl::submit(Bill source, std::optional<Bill> editing,
                                                    std::optional<Asset> account, Json data, double money,
                                                    std::optional<CurrencyValues> values) {
    // Set before the co_await, where control returns to the event loop, so a second tap during the
    // request ends here without sending anything.
    if (_saving) co_return false;
    _saving = true;
    const APIResult result =
        co_await BillAPI().refund(AccountManager::instance().getLoginUserId(), source.id, data);
    // A successful answer that holds no bill list is handled like a refusal: nothing is stored and
    // the flag is released for another try.
    const auto* bills = result.isSuccess() ? result.dataAs<QList<Bill>>() : nullptr;
    if (!bills) {
        _saving = false;
        co_return false;
    }
    // Declared outside the try block because the events below need the accounts after the commit.
    QList<Asset> written;
    try {
        // Bills and balances are stored together or not at all: an exception from either step
        // skips commit().
        SqliteTransaction transaction(BaseDaoCore::database());
        BillDao::List rows;
        for (const Bill& bill : *bills) rows.append(std::make_shared<Bill>(bill));
        BillDao().saveAll(rows);
        written = _processAsset(editing, account, money, values);
        transaction.commit();
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("storing a refund failed, nothing changed: ") + QString::fromUtf8(e.what()));
        _saving = false;
        co_return false;
    }
    // Listeners may read the database when notified, so the events wait for the commit. Each
    // changed account is announced first, then the account list once, and not at all if no account
    // was written.
    for (const Asset& asset : written)
        eventBus().sendEvent(EventNames::assetDetailChangeSingle, QVariant::fromValue(asset));
    if (!written.isEmpty()) eventBus().sendEvent(EventNames::assetRefreshLocal);
    // The event carries the second bill of the answer, so the size is checked before at(1). With a
    // shorter answer just the general refresh below goes out.
    if (bills->size() >= 2)
        eventBus().sendEvent(editing ? EventNames::billEdit : EventNames::billAdd, QVariant::fromValue(bills->at(1)));
    eventBus().sendEvent(EventNames::billMainRefreshLocal);
    // The page closes; the flag stays set so no second refund is sent.
    co_return true;
}

// Both changes go through one cache. Editing a refund from 30 to 50 on the same account with a
// balance of 200, without conversion, gives 250, then 220, and a single write. No transaction is
// opened here; submit provides it.
QList<Asset> RefundSubmitPresenterImpl::_processAsset(const std::optional<Bill>& oldRefund,
                                                      const std::optional<Asset>& account, double amount,
                                                      const std::optional<CurrencyValues>& values) {
    AssetCache cache;
    // The stored balance, not the one the page read when it opened. An
    // account no longer stored here (removed meanwhile) is neither written
    // back from the page's copy nor announced.
    if (account)
        _changeAssetMoney(cache, account->assetId, amount, CurrencyValues::toCurrencyExtra(values ? &*values : nullptr),
                          true);
    // The old refund is taken back with its own amount and currency data, not the newly entered
    // conversion, so that what it once added is what leaves.
    if (oldRefund)
        _changeAssetMoney(cache, oldRefund->assetid, oldRefund->money, oldRefund->getCurrencyExtra(), false);
    const AssetDao dao;
    for (const Asset& asset : cache.assets()) dao.update(asset);
    return cache.assets();
}

void RefundSubmitPresenterImpl::_changeAssetMoney(AssetCache& cache, qint64 assetId, double amount,
                                                  const std::optional<CurrencyExtra>& currency, bool add) {
    // An id of 0 or less means no account, as with an old refund that was not paid into one.
    if (assetId <= 0) return;
    // The cache comes before the database: a fresh read would give the balance without the first
    // change and lose it.
    Asset* asset = cache.find(assetId);
    if (!asset) {
        const AssetDao::Ptr found = AssetDao().findById(assetId);
        if (!found) return;
        // The pointer must refer to the cache's entry, as that is what gets written later; the row
        // just read goes out of scope here.
        asset = &cache.put(*found);
    }
    // The same conversion serves both directions; only the sign differs.
    const double moved = AssetDataHelper::getAssetMoneyFromSubBill(refundAssetCurrency(*asset), amount, currency);
    asset->addMoney(add ? moved : -moved);
}
