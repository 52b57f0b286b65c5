/*
 * Turns amounts into the base currency using prices from the local currency table, and refreshes
 * those prices from the server when needed. loadCurrencyMap() collects one entry per currency of
 * the assets, getCurrencyPrice() and convertMoneyToBase() calculate from such a map, and
 * startConvert() exchanges it for a newer one. loadCurrency() is a separate path that fetches the
 * records for a single conversion. The static _converting flag is shared by all callers and lets
 * one startConvert() fetch run at a time.
 */
#include "currency/currency_convertor.h"

#include <chrono>
#include <cmath>

#include <qcoro/qcorotimer.h>

#include "account/account_manager.h"
#include "bean/asset.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_error.h"
#include "core/functions/functions.h"
#include "core/kv/expire_records.h"
#include "core/network/api/currency_api.h"
#include "currency/currency_manage_presenter_impl.h"
#include "database/currency_dao.h"
#include "utils/decimal.h"
#include "utils/logger.h"

namespace {

bool currencyConvertorPriced(double price) { return std::isfinite(price) && price > 0; }

std::optional<Currency> currencyConvertorFind(const QString& code) {
    try {
        if (const CurrencyDao::Ptr found = CurrencyDao().findById(code)) return *found;
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("CurrencyConvertor: cannot read ") + code + QStringLiteral(": ") +
                     QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

}  // namespace

bool CurrencyConvertor::_converting = false;

double CurrencyConvertor::getCurrencyPrice(const CurrencyPriceMap* priceMap, const QString& code) {
    const QString base = UserApiConfigs::getBaseCurrency();
    if (code == base) return 1.0;
    if (!priceMap) return 0;
    double basePrice = 1.0;
    // Two kinds of absence are tested: a null pointer when the map lacks the code, and an empty
    // optional when the code was looked up without finding a record.
    if (const std::optional<Currency>* baseRecord = priceMap->find(base); baseRecord && *baseRecord) {
        basePrice = (*baseRecord)->baseprice;
        // An unpriced base currency prices nothing: no rate can be formed.
        if (!currencyConvertorPriced(basePrice)) return 0;
    }
    const std::optional<Currency>* record = priceMap->find(code);
    if (!record || !*record || !currencyConvertorPriced((*record)->baseprice)) return 0;
    const double price = (*record)->baseprice / basePrice;
    return std::isfinite(price) ? price : 0;
}

double CurrencyConvertor::convertMoneyToBase(const CurrencyPriceMap* priceMap, const CurrencyMoneyMap& money) {
    const QString base = UserApiConfigs::getBaseCurrency();
    const bool noMap = !priceMap || priceMap->isEmpty();
    double total = 0;
    for (const QString& code : money.codes()) {
        const double amount = *money.find(code);
        // One NaN or infinite amount would spoil the whole sum, so it is left out.
        if (!std::isfinite(amount)) continue;
        double price = 1.0;
        if (code != base) price = noMap ? 0 : getCurrencyPrice(priceMap, code);
        total = Decimal::add(total, Decimal::multiple(amount, price));
    }
    return total;
}

QCoro::Task<CurrencyPriceMap> CurrencyConvertor::loadCurrencyMap(const QList<Asset>& assets) {
    const QString base = UserApiConfigs::getBaseCurrency();
    CurrencyPriceMap map;
    for (const Asset& asset : assets) {
        const QString code = asset.currency && !asset.currency->isEmpty() ? *asset.currency : base;
        if (map.contains(code)) continue;
        // A code without a record is still inserted, as an empty entry, so that needConvert() sees
        // the gap and startConvert() looks for it in the server's list.
        map.insert(code, currencyConvertorFind(code));
    }
    co_return map;
}

bool CurrencyConvertor::needConvert(const CurrencyPriceMap* priceMap) {
    if (!priceMap) return false;
    for (const QString& code : priceMap->codes()) {
        const std::optional<Currency>& record = *priceMap->find(code);
        if (!record) return true;
        // The base currency needs no rate of its own, but an unpriced base
        // record leaves every other rate unknown.
        if (!currencyConvertorPriced(record->baseprice)) return true;
    }
    return false;
}

QCoro::Task<std::optional<CurrencyPriceMap>> CurrencyConvertor::startConvert(CurrencyPriceMap priceMap) {
    if (_converting) co_return std::nullopt;
    const bool wanted = needConvert(&priceMap) || CurrencyManagePresenterImpl::needRefreshData();
    logger::logd(QStringLiteral("========是否需要刷新汇率 ") + (wanted ? QStringLiteral("true") : QStringLiteral("false")));
    if (!wanted) co_return std::nullopt;
    // Nothing suspends between the test of this flag and this line, so on the UI thread two calls
    // cannot both get through. A failed fetch clears it below, a successful one in
    // _doConvertInner().
    _converting = true;
    const APIResult result = co_await CurrencyAPI().list(AccountManager::instance().getLoginUserId());
    const QList<Currency>* list = result.isSuccess() ? result.dataAs<QList<Currency>>() : nullptr;
    if (!result.isSuccess()) {
        _converting = false;
        co_return std::nullopt;
    }
    // Reached only after a successful fetch, so a failed one does not count as a refresh.
    functions::recordExpireInLanguage(QString::fromLatin1(kRefreshKey));
    const QList<Currency> fetched = list ? *list : QList<Currency>();
    // The store is not waited for by the callers of this rule; the table is
    // local, so it is written before the new map is handed back.
    CurrencyManagePresenterImpl::storeList(fetched);
    co_return _doConvertInner(priceMap, fetched);
}

// Keeps the codes of the old map but takes the records from the list alone. A code the server does
// not list is reported and dropped, so the new map can be smaller and that currency then prices at
// 0 unless it is the base.
CurrencyPriceMap CurrencyConvertor::_doConvertInner(const CurrencyPriceMap& priceMap, const QList<Currency>& list) {
    CurrencyPriceMap next;
    for (const QString& code : priceMap.codes()) {
        const auto found = std::find_if(list.cbegin(), list.cend(), [&](const Currency& c) { return c.symbol == code; });
        if (found == list.cend()) {
            functions::toast(QStringLiteral("Not support this currency, symbol=") + code, 2000);
            continue;
        }
        next.insert(code, *found);
    }
    logger::logd(QStringLiteral("========CurrencyConvertor 完成转换 ") + currency_price_map::describe(next));
    _converting = false;
    return next;
}

QCoro::Task<> CurrencyConvertor::loadCurrency(std::optional<QString> src, std::optional<QString> target,
                                              std::optional<QString> base, LoadCallback callback) {
    if (!src || !target) {
        if (callback) callback(std::nullopt, std::nullopt, std::nullopt);
        co_return;
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(kLoadWaitMs));
    std::optional<Currency> srcRecord = currencyConvertorFind(*src);
    std::optional<Currency> targetRecord = currencyConvertorFind(*target);
    std::optional<Currency> baseRecord;
    if (base) baseRecord = *base == *target ? targetRecord : currencyConvertorFind(*base);
    // A missing base record alone does not start a fetch; the callback then receives none for it.
    if (!srcRecord || !targetRecord) {
        const std::optional<QList<Currency>> list = co_await CurrencyManagePresenterImpl().loadFromAPI();
        if (list) {
            for (const Currency& currency : *list) {
                // Separate tests rather than an else chain, because one code can be source, target
                // and base at once. A record the list lacks keeps its value from the table.
                if (currency.symbol == *target) targetRecord = currency;
                if (currency.symbol == *src) srcRecord = currency;
                if (base && currency.symbol == *base) baseRecord = currency;
            }
        }
    }
    if (callback) callback(srcRecord, targetRecord, baseRecord);
}

bool CurrencyConvertor::isConverting() { return _converting; }

void CurrencyConvertor::resetForTests() { _converting = false; }
