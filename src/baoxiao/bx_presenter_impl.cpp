/*
 * Shares a reimbursed sum out over the selected bills, sends the result to the server and brings
 * the local database into line with its answer. Loading is a plain local query. Reimbursing and
 * cancelling run in the same order: check the selection, wait for the server, write in one
 * transaction, commit, then post the refresh events. A refused request or a failed write ends the
 * coroutine with false before the events are posted. Reimbursing stores the asset and bills from
 * the answer, while cancelling works out the local changes itself from the "bxs" entries of the
 * stored bills.
 */
#include "baoxiao/bx_presenter_impl.h"

#include <algorithm>

#include "account/account_manager.h"
#include "asset/asset_data_helper.h"
#include "core/database/sqlite_transaction.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/network/api/baoxiao_api.h"
#include "core/network/parser/baoxiao_result.h"
#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger.h"

namespace {

using Json = nlohmann::ordered_json;

// Rounded to cents by writing two fraction digits and reading them back.
double bxRounded(double value) { return QString::number(value, 'f', 2).toDouble(); }

// Used on open amounts so that a negative one cannot give a negative share, which would raise the
// rest for the later bills.
double bxNotBelowZero(double value) { return value < 0 ? 0 : value; }

// A missing symbol becomes a JSON null, so its key still appears in the request.
Json bxSymbol(const std::optional<QString>& symbol) {
    return symbol ? Json(symbol->toStdString()) : Json();
}

}  // namespace

BillDao::List BxPresenterImpl::refresh(BXFilterType type, const BookFilter& book,
                                       const std::optional<KeywordFilter>& keyword) {
    return _doLoad(type, book, keyword);
}

BillDao::List BxPresenterImpl::_doLoad(BXFilterType type, const BookFilter& book,
                                       const std::optional<KeywordFilter>& keyword) {
    const QString userId = AccountManager::instance().getLoginUserId();
    // firstId() is read only when the filter holds a book; an empty filter queries with -404
    // instead.
    const qint64 bookId = book.isEmpty() ? -404 : book.firstId();
    return BillDao().loadBaoxiao(userId, bookId, type, keyword ? keyword->keyword : std::nullopt);
}

// This order decides which bills are filled first. The two id comparisons settle equal times, so
// the shares do not depend on the order in which the bills came in.
void BxPresenterImpl::_sortByTimAsc(QList<Bill>& bills) {
    std::stable_sort(bills.begin(), bills.end(), [](const Bill& a, const Bill& b) {
        if (a.time != b.time) return a.time < b.time;
        if (a.packId != b.packId) return a.packId < b.packId;
        return a.id < b.id;
    });
}

// Takes the list by value because it sorts its own copy. The result maps each bill id, as text, to
// its share, and stays an empty object for an empty list. Open amounts of 30, 50 and 20 with an
// amount of 60 give 30, 30 and 0; with an amount of 120 they give 30, 50 and 40, since the last
// bill takes the rest whatever is open on it.
Json BxPresenterImpl::buildAmounts(QList<Bill> bills, double amount, const std::optional<CurrencyValues>& values) {
    _sortByTimAsc(bills);
    Json out = Json::object();
    const qsizetype last = bills.size() - 1;
    if (!values) {
        double rest = amount;
        for (qsizetype i = 0; i < bills.size(); ++i) {
            double share;
            if (i < last) {
                share = bxNotBelowZero(std::min(bxNotBelowZero(bills[i].getRealMoney()), rest));
                // Rounding after each subtraction keeps binary drift out of the later shares: 0.3
                // - 0.1 would otherwise leave 0.19999999999999998.
                rest = bxRounded(rest - share);
            } else {
                share = bxNotBelowZero(rest);
            }
            out[std::to_string(bills[i].id)] = Json{{"money", share}};
        }
        return out;
    }
    const double source = values->srcValue;
    // A source of 0 gives ratios of 0 instead of a division by zero.
    const double rb = source != 0 ? values->baseValue / source : 0;
    const double rt = source != 0 ? values->targetValue / source : 0;
    double restSource = source, restTarget = values->targetValue, restBase = values->baseValue;
    for (qsizetype i = 0; i < bills.size(); ++i) {
        // h is the share in the source currency, f in the target and g in the base currency.
        double h, f, g;
        if (i < last) {
            h = bxNotBelowZero(std::min(bxNotBelowZero(bills[i].getRealMoney()), restSource));
            g = bxRounded(h * rb);
            f = bxRounded(h * rt);
            restSource = bxRounded(restSource - h);
            restBase = bxRounded(restBase - g);
            restTarget = bxRounded(restTarget - f);
        } else {
            h = bxNotBelowZero(restSource);
            // The last bill takes what is left instead of a converted share, so the rounded parts
            // still add up to the totals. A source of 30 worth 10 in the target, over three bills
            // of 10, gives 3.33, 3.33 and 3.34.
            f = restTarget;
            g = restBase;
        }
        // A share with a part below 0 (a target or base rest that rounding
        // took under 0 before the last bill) is left out of the request.
        if (h < 0 || f < 0 || g < 0) continue;
        Json curr;
        curr["ss"] = bxSymbol(values->srcSymbol);
        curr["sv"] = h;
        curr["ts"] = bxSymbol(values->targetSymbol);
        curr["tv"] = f;
        curr["bs"] = bxSymbol(values->baseSymbol);
        curr["bv"] = g;
        out[std::to_string(bills[i].id)] = Json{{"curr", curr}};
    }
    return out;
}

QCoro::Task<bool> BxPresenterImpl::doBaoxiao(std::optional<Asset> asset, SelectBillNotifier::Selection selection,
                                             double amount, QDateTime time, std::optional<CurrencyValues> values,
                                             std::optional<QStringList> images, QString remark,
                                             std::optional<QStringList> tagIds) {
    if (selection.isEmpty()) co_return false;
    // With a conversion its source value is what gets shared out, and amount is not used.
    const double reimbursed = values ? values->srcValue : amount;
    // Written as !(x > 0) so that NaN is refused as well as 0 and negative values.
    if (!(reimbursed > 0) || (values && !(values->targetValue > 0))) {
        functions::toast(S::current().alert_no_money());
        co_return false;
    }
    const Json amounts = buildAmounts(selection.values(), amount, values);
    const QString userId = AccountManager::instance().getLoginUserId();
    // Without an asset the request carries -1 as its id.
    const qint64 assetId = asset ? asset->assetId : -1;
    // The coroutine is suspended here. Its parameters are its own copies, and nothing after this
    // point reads a member of the presenter.
    const APIResult result = co_await BaoxiaoAPI().baoxiao(userId, assetId, time.toSecsSinceEpoch(),
                                                          images.value_or(QStringList()), amounts, remark, tagIds);
    if (!result.isSuccess()) co_return false;
    const BaoxiaoResult* data = result.dataAs<BaoxiaoResult>();
    // An answer without data stores nothing; the form stays open.
    if (!data) co_return false;
    try {
        // Asset and bills share one transaction, so the account balance is not stored without the
        // bills that explain it.
        SqliteTransaction transaction(BaseDaoCore::database());
        if (data->asset) AssetDao().update(*data->asset);
        if (!data->bills.isEmpty()) {
            BillDao::List bills;
            for (const Bill& bill : data->bills) bills.append(std::make_shared<Bill>(bill));
            BillDao().saveAll(bills);
        }
        transaction.commit();
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("storing a reimbursement failed, nothing changed: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
    _postChanged();
    co_return true;
}

QCoro::Task<bool> BxPresenterImpl::cancelBaoXiao(SelectBillNotifier::Selection selection) {
    if (selection.isEmpty()) co_return false;
    Json ids = Json::array();
    // The ids travel as JSON text in ascending order, such as "[3,8]".
    for (qint64 id : selection.keys()) ids.push_back(id);
    const QString userId = AccountManager::instance().getLoginUserId();
    const APIResult result = co_await BaoxiaoAPI().cancelBaoXiao(userId, QString::fromStdString(ids.dump()));
    if (!result.isSuccess()) co_return false;
    try {
        SqliteTransaction transaction(BaseDaoCore::database());
        // Runs only after the server has agreed; an exception from it skips both the commit and
        // the events.
        _processUnBaoxiaoAssets(selection);
        transaction.commit();
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("cancelling a reimbursement locally failed, nothing changed: ") +
                     QString::fromUtf8(e.what()));
        co_return false;
    }
    _postChanged();
    co_return true;
}

// Asset changes from the whole selection gather in one cache and are saved once after the loop,
// followed by the deletion of the received bills.
void BxPresenterImpl::_processUnBaoxiaoAssets(const SelectBillNotifier::Selection& selection) {
    AssetCache cache;
    const BillDao bills;
    BillDao::List cancelled;
    for (Bill bill : selection) {
        // The bill as it is stored now, not the copy the selection took.
        if (const BillDao::Ptr stored = bills.findById(bill.id)) bill = *stored;
        // The "bxs" entries must be read before markUnBaoxiao() clears them, as they name the
        // received bills and the money to take back.
        if (bill.extra && bill.extra->bxs) {
            for (const auto& [id, amount] : *bill.extra->bxs)
                AssetDataHelper::handleDeleteSingleSubBillByDeleteSource(cache, id, amount);
        }
        bill.markUnBaoxiao();
        bills.update(bill);
        cancelled.append(std::make_shared<Bill>(bill));
    }
    if (!cache.isEmpty()) {
        AssetDao::List assets;
        for (const Asset& asset : cache.assets()) assets.append(std::make_shared<Asset>(asset));
        AssetDao().saveAll(assets);
    }
    bills.deleteBaoxiaoEdBills(AccountManager::instance().getLoginUserId(), cancelled);
}

// Call this after the commit, so that listeners reloading from the database find the new state.
void BxPresenterImpl::_postChanged() {
    eventBus().sendEvent(EventNames::assetRefreshLocal);
    eventBus().sendEvent(EventNames::billMainRefreshLocal);
    eventBus().sendEvent(EventNames::billBaoxiaoChange);
}
