/*
 * Moves the currency list between the server, the local table and one view, and carries out a
 * change of the base currency. A refresh shows the table's rows first and asks the server when
 * forced, when there are no rows or when they are stale; the server's list gets the user's
 * selection merged in, is stored, sorted and shown. Searches and selections work on the table
 * alone. Member coroutines that wait keep their own copy of the shared alive flag and test it on
 * waking, before they touch members.
 */
#include "currency/currency_manage_presenter_impl.h"

#include <algorithm>
#include <chrono>

#include <qcoro/qcorotimer.h>

#include "account/account_manager.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_error.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/kv/expire_records.h"
#include "core/network/api/currency_api.h"
#include "core/network/api/user_api.h"
#include "currency/base_currency_notifier.h"
#include "currency/currency_convertor.h"
#include "currency/currency_helper.h"
#include "database/currency_dao.h"
#include "utils/device_utils.h"
#include "utils/logger.h"

namespace {

QList<Currency> currencyManageValues(const CurrencyDao::List& rows) {
    QList<Currency> out;
    out.reserve(rows.size());
    for (const CurrencyDao::Ptr& row : rows)
        if (row) out.append(*row);
    return out;
}

// Reads the table; a failing read is logged and shows as no rows.
template <typename Read>
QList<Currency> currencyManageRead(const char* what, Read read) {
    try {
        return currencyManageValues(read());
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("CurrencyManagePresenterImpl: ") + QString::fromLatin1(what) +
                     QStringLiteral(" failed: ") + QString::fromUtf8(error.what()));
        return {};
    }
}

}  // namespace

CurrencyManagePresenterImpl::CurrencyManagePresenterImpl(ICurrencyManageView* view) : _view(view) {}

// Coroutines still waiting hold the flag through their own shared pointer, so it outlives the
// presenter and tells them to leave its members alone.
CurrencyManagePresenterImpl::~CurrencyManagePresenterImpl() { *_alive = false; }

void CurrencyManagePresenterImpl::detachView() { _view = nullptr; }

// Unlike detachView, this also clears the flag, so a loadFromAPI still waiting gives up before it
// stores or records anything.
void CurrencyManagePresenterImpl::stop() {
    _view = nullptr;
    *_alive = false;
}

ICurrencyManageView* CurrencyManagePresenterImpl::view() const { return *_alive ? _view : nullptr; }

bool CurrencyManagePresenterImpl::needRefreshData() {
    return functions::isExpiredInLanguage(QString::fromLatin1(CurrencyConvertor::kRefreshKey), CurrencyConvertor::kRefreshLifetimeMs);
}

QCoro::Task<bool> CurrencyManagePresenterImpl::needRefresh() { co_return needRefreshData(); }

// An iscommon of 1 counts as selected, every other value, -1 included, as not. For example USD
// (0), EUR (1), CNY (-1) becomes EUR, CNY, USD. The stable sort leaves entries with equal codes in
// the order they came.
void CurrencyManagePresenterImpl::sortList(QList<Currency>& list) {
    std::stable_sort(list.begin(), list.end(), [](const Currency& a, const Currency& b) {
        const bool aSelected = a.iscommon == 1;
        const bool bSelected = b.iscommon == 1;
        if (aSelected != bSelected) return aSelected;
        return a.symbol < b.symbol;
    });
}

void CurrencyManagePresenterImpl::storeList(const QList<Currency>& list) {
    CurrencyDao::List rows;
    rows.reserve(list.size());
    for (const Currency& currency : list) rows.append(std::make_shared<Currency>(currency));
    try {
        CurrencyDao().saveAll(rows);
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("CurrencyManagePresenterImpl: the currency list cannot be stored: ") +
                     QString::fromUtf8(error.what()));
    }
}

QCoro::Task<std::optional<QList<Currency>>> CurrencyManagePresenterImpl::loadFromAPI() {
    // The names come in the language the request names: a reply to a request
    // of a language switched away from meanwhile is not stored, nor recorded
    // as of the language now. Nor is the reply of a page closed meanwhile
    // (stopped): the page opened next starts from the table as this one
    // found it and asks the server itself when that is stale.
    const std::shared_ptr<bool> alive = _alive;
    const AppLocale asked = DeviceUtils::currentAppLocale();
    const APIResult result = co_await CurrencyAPI().list(AccountManager::instance().getLoginUserId());
    if (!*alive || !result.isSuccess() || !(DeviceUtils::currentAppLocale() == asked)) co_return std::nullopt;
    const QList<Currency>* fetched = result.dataAs<QList<Currency>>();
    QList<Currency> list = fetched ? *fetched : QList<Currency>();
    // Recorded once the reply has passed the checks above, also when it carried no list, which
    // counts as an empty one.
    functions::recordExpireInLanguage(QString::fromLatin1(CurrencyConvertor::kRefreshKey));
    // The store keeps the user's selection; the list handed back shows it too.
    QueryOptions userChoice;
    userChoice.whereEquals = false;
    const QList<Currency> chosen = currencyManageRead("listAll", [&] {
        return CurrencyDao().listAll({QStringLiteral("(iscommon=1 OR iscommon=-1)")}, {}, userChoice);
    });
    QHash<QString, int> kept;
    for (const Currency& currency : chosen) kept.insert(currency.symbol, currency.iscommon);
    // A fetched code with a stored 1 or -1 takes that value over the server's: with EUR stored as
    // 1 and sent as 0, the list shows EUR as 1. Codes without such a row keep what the server
    // sent.
    for (Currency& currency : list)
        if (const auto found = kept.constFind(currency.symbol); found != kept.cend()) currency.iscommon = *found;
    storeList(list);
    sortList(list);
    co_return list;
}

QCoro::Task<QList<Currency>> CurrencyManagePresenterImpl::loadFromDB() {
    QList<Currency> list = currencyManageRead("listAll", [] {
        return CurrencyDao().listAll({QStringLiteral("type")}, {SqlValue(qint64(1))});
    });
    sortList(list);
    co_return list;
}

QCoro::Task<QList<Currency>> CurrencyManagePresenterImpl::listSelected() {
    QList<Currency> list = currencyManageRead("listSelected", [] { return CurrencyDao().listSelected(); });
    sortList(list);
    co_return list;
}

QCoro::Task<> CurrencyManagePresenterImpl::startRefresh(bool force) {
    const std::shared_ptr<bool> alive = _alive;
    std::optional<QList<Currency>> local;
    if (!force) local = co_await loadFromDB();
    if (!*alive) co_return;
    // Forcing skips the read above and leaves local without a value; force is tested first so that
    // local is not dereferenced then. needRefresh is asked last, when there are rows that may be
    // stale.
    const bool fetch = force || local->isEmpty() || co_await needRefresh();
    if (!*alive) co_return;
    // With force the view gets no list here, which keeps what it shows while the spinner runs on;
    // the second call below ends it, with none when the fetch failed.
    if (ICurrencyManageView* v = view()) v->onGetCurrencyList(local, !fetch);
    if (!fetch) co_return;
    const std::optional<QList<Currency>> remote = co_await loadFromAPI();
    if (!*alive) co_return;
    if (ICurrencyManageView* v = view()) v->onGetCurrencyList(remote, true);
}

QCoro::Task<> CurrencyManagePresenterImpl::search(QString keyword) {
    if (_lastKeyword && *_lastKeyword == keyword) co_return;
    // Set before the wait, because a later search overwrites it: if "us" is waiting when "usd"
    // arrives, "us" finds "usd" here on waking and drops its results. A clearSearch during the
    // wait drops them too.
    _lastKeyword = keyword;
    const std::shared_ptr<bool> alive = _alive;
    const QList<Currency> results = currencyManageRead("search", [&] { return CurrencyDao().search(keyword); });
    // The results are shown on the next turn of the event loop, so a keyword
    // typed meanwhile replaces them.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!*alive) co_return;
    if (!_lastKeyword || *_lastKeyword != keyword) {
        logger::logd(QStringLiteral("=======搜索丢弃 ") + keyword);
        co_return;
    }
    if (ICurrencyManageView* v = view()) v->onSearch(results);
}

QCoro::Task<> CurrencyManagePresenterImpl::setSelect(Currency currency) {
    try {
        CurrencyDao().update(currency);
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("CurrencyManagePresenterImpl: the selection of ") + currency.symbol +
                     QStringLiteral(" cannot be stored: ") + QString::fromUtf8(error.what()));
    }
    co_return;
}

QCoro::Task<bool> CurrencyManagePresenterImpl::changeBaseCurrency(QString code) {
    nlohmann::ordered_json config = nlohmann::ordered_json::object();
    config["basecur"] = code.toStdString();
    const APIResult result = co_await UserAPI().updateConfig(AccountManager::instance().getLoginUserId(), config);
    if (!result.isSuccess()) co_return false;
    UserApiConfigs::updateBaseCurrency(code);
    // The order matters: the new code is stored before the common sign is forgotten, so that the
    // next read computes it from the new code, and both are done before the watched value and the
    // two events set others redrawing.
    CurrencyHelper::resetBaseCurrency();
    baseCurrencyProvider().set(code);
    eventBus().sendEvent(EventNames::assetRefreshLocal);
    eventBus().sendEvent(EventNames::billMainRefreshLocal);
    co_return true;
}
