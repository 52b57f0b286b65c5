/*
 * Holds the entries of an early pay-off form and turns them into a request value and two preview
 * bills. The entries arrive through the setters; next() then checks them in a fixed order and
 * answers with a refusal, a question for a currency conversion, or the finished preview. A
 * conversion comes back through onCurrencyConfirmed(), after which next() has to be called again.
 * Saving is a separate class that sends the request value and stores the reply before it posts
 * events.
 */
#include "cycle/installment/installment_pre_pay_presenter_impl.h"

#include "account/account_manager.h"
#include "bean/bill_extra.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_error.h"
#include "core/functions/functions.h"
#include "core/network/api/installment_api.h"
#include "core/network/parser/installment_submit_bean.h"
#include "currency/currency_helper.h"
#include "cycle/installment/installment_reply_store.h"
#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"
#include "utils/logger.h"
#include "utils/zt_money_formatter.h"

namespace {

using Json = nlohmann::ordered_json;

QString prePayCurrency(const Asset& asset) {
    return asset.currency && !asset.currency->isEmpty() ? *asset.currency : UserApiConfigs::getBaseCurrency();
}

double prePayReadAmount(const QString& text) { return ZTMoneyFormatter::string2Double(text.trimmed(), 0); }

}  // namespace

// Whether the time of day shows is settled once, at construction: a later login or change of the
// setting does not reach this object.
InstallmentPrePayPresenterImpl::InstallmentPrePayPresenterImpl(const Installment& plan)
    : _plan(plan),
      _remark(S::current().installment_pre_pay_remark_default()),
      _time(QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs())),
      _withTime(AccountManager::instance().isLogin() && UserApiConfigs::isBillTimeOpen()) {}

// Only a found card is kept, so after a miss or a database error the next call looks again. An
// error is logged and gives false, the same answer as for a card that is not there.
bool InstallmentPrePayPresenterImpl::loadInstallmentAsset() {
    if (_installmentAsset) return true;
    if (!_plan.assetid || *_plan.assetid <= 0) return false;
    try {
        if (const AssetDao::Ptr found = AssetDao().findById(*_plan.assetid)) _installmentAsset = *found;
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("InstallmentPrePayPresenterImpl: the plan's asset cannot be read: ") +
                     QString::fromUtf8(error.what()));
    }
    return _installmentAsset.has_value();
}

void InstallmentPrePayPresenterImpl::setRepaymentAsset(const Asset& asset) {
    // Both conversions start from the old account: the transfer is in its currency, and the
    // spending's rate is taken from that transfer. Choosing the same asset again keeps them.
    if (_repaymentAsset && _repaymentAsset->assetId != asset.assetId) {
        _transferCurrency.reset();
        _spendCurrency.reset();
    }
    _repaymentAsset = asset;
}

double InstallmentPrePayPresenterImpl::getTransferMoney() const { return prePayReadAmount(_amountText); }

double InstallmentPrePayPresenterImpl::getTransferFee() const { return prePayReadAmount(_feeText); }

QString InstallmentPrePayPresenterImpl::principalText() const {
    const QString sign = CurrencyHelper::getAssetSign(_installmentAsset ? &*_installmentAsset : nullptr);
    QString text = date_utils::formatMoney(_plan.money, -1, sign);
    if (_plan.fee > 0) text += QLatin1Char('+') + date_utils::formatMoney(_plan.fee, -1, sign);
    return text;
}

QString InstallmentPrePayPresenterImpl::timeText() const {
    return _withTime ? date_utils::time2DateTimeNoSecond(_time.toSecsSinceEpoch()) : date_utils::format2Date(_time);
}

bool InstallmentPrePayPresenterImpl::isForeign(const Asset& asset) {
    return prePayCurrency(asset) != UserApiConfigs::getBaseCurrency();
}

// The result starts as refused, so an early return only has to fill in the toast. The two asset
// checks must stay ahead of the currency check, which dereferences both assets.
InstallmentPrePayPresenterImpl::Next InstallmentPrePayPresenterImpl::next(bool imagesReady, const QStringList& images) {
    const S& s = S::current();
    Next out;
    if (!_repaymentAsset) {
        out.toast = s.installment_pre_pay_wrong_from_asset();
        return out;
    }
    // The spending goes to the plan's card: without it there is nothing to
    // book it on (and no currency to check).
    if (!loadInstallmentAsset()) {
        out.toast = S::current().installment_asset_not_found();
        return out;
    }
    if (!(getTransferMoney() > 0)) {
        out.toast = s.alert_no_money();
        return out;
    }
    // A base-currency account paying a foreign card needs only the spending's conversion; a
    // foreign account paying a base-currency card needs only the transfer's. One confirmed dialog
    // sets whichever are needed, so the next call gets past this point.
    if ((isForeign(*_repaymentAsset) && !_transferCurrency) || (isForeign(*_installmentAsset) && !_spendCurrency)) {
        out.kind = Next::Kind::askCurrency;
        return out;
    }
    if (getTransferFee() < 0) {
        out.toast = s.installment_pre_pay_wrong_fee();
        return out;
    }
    if (!imagesReady) {
        out.toast = s.bill_image_is_uploading();
        return out;
    }
    out.kind = Next::Kind::preview;
    out.value = buildValue(images);
    out.bills = buildPreviewBills(images);
    return out;
}

CurrencyValues InstallmentPrePayPresenterImpl::currencyDialogValues() const {
    CurrencyValues values;
    if (_transferCurrency) {
        values = *_transferCurrency;
    } else {
        const QString base = UserApiConfigs::getBaseCurrency();
        const double fee = getTransferFee();
        values.srcSymbol = _repaymentAsset ? prePayCurrency(*_repaymentAsset) : base;
        // The source amount includes the fee: an amount of 1000 and a fee of 30 start the dialog
        // at 1030, with 30 also given as the fee.
        values.srcValue = Decimal::add(getTransferMoney(), fee);
        values.srcFeeOrCoupon = fee;
        values.targetSymbol = _installmentAsset ? prePayCurrency(*_installmentAsset) : base;
        values.baseSymbol = base;
    }
    // Set after both branches, so a conversion confirmed earlier also reopens with its source and
    // fee locked.
    values.srcEditable = false;
    values.feeEditable = false;
    return values;
}

void InstallmentPrePayPresenterImpl::onCurrencyConfirmed(const CurrencyValues& values) {
    // A rate needs a target value: from none the conversion is not made
    // and the next step asks again.
    if (!(values.targetValue > 0)) return;
    _transferCurrency = values;
    if (!_installmentAsset || !isForeign(*_installmentAsset)) return;
    const QString base = UserApiConfigs::getBaseCurrency();
    // The dialog's target is in the card's currency, so base over target is the card's rate. With
    // plan money of 1000, a target of 500 and a base value of 3500 the rate is 7, and the spending
    // is 7000 in the base currency. The division relies on the target check above.
    const double inBase = Decimal::multiple(_plan.money, Decimal::div(values.baseValue, values.targetValue));
    CurrencyValues spend;
    spend.srcSymbol = prePayCurrency(*_installmentAsset);
    spend.srcValue = _plan.money;
    spend.targetSymbol = base;
    spend.targetValue = inBase;
    spend.baseSymbol = base;
    spend.baseValue = inBase;
    _spendCurrency = spend;
}

std::optional<QString> InstallmentPrePayPresenterImpl::trimmedRemark() const {
    const QString trimmed = _remark.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

// Missing ids go out as -1, while a blank remark, an empty image list and an absent conversion
// leave their key out altogether. The ordered JSON keeps the keys in the order they are assigned.
Json InstallmentPrePayPresenterImpl::buildValue(const QStringList& images) const {
    Json v;
    v["dataid"] = _plan.dataId.value_or(-1);
    v["bookid"] = BookManager::instance().getCurrentBookId();
    v["time"] = _time.toSecsSinceEpoch();
    v["fee"] = getTransferFee();
    v["money"] = getTransferMoney();
    v["fromid"] = _repaymentAsset ? _repaymentAsset->assetId : -1;
    if (const auto remark = trimmedRemark()) v["remark"] = remark->toStdString();
    if (!images.isEmpty()) {
        Json keys = Json::array();
        for (const QString& key : images) keys.push_back(key.toStdString());
        v["images"] = keys;
    }
    // The qualified call runs CurrencyExtra's toJson, so what CurrencyValues adds to it stays out
    // of the request.
    if (_spendCurrency) v["spendCurrency"] = _spendCurrency->CurrencyExtra::toJson();
    if (_transferCurrency) v["transferCurrency"] = _transferCurrency->CurrencyExtra::toJson();
    return v;
}

// Without conversions, plan money of 1000, an amount of 1000 and a fee of 30 give a spending of
// 1000 on the card and a repayment of 1000 to it that carries 30 as transfee.
QList<Bill> InstallmentPrePayPresenterImpl::buildPreviewBills(const QStringList& images) const {
    const QString user = AccountManager::instance().getLoginUserId();
    const std::optional<QString> remark = trimmedRemark();
    const std::optional<QStringList> keys = images.isEmpty() ? std::nullopt : std::optional<QStringList>(images);
    const qint64 time = _time.toSecsSinceEpoch();
    const QString card = _installmentAsset ? _installmentAsset->name : QString();
    const QString from = _repaymentAsset ? _repaymentAsset->name : QString();

    Bill spend = Bill::newInstance(user, Bill::kTypeSpend, remark, _spendCurrency ? _spendCurrency->srcValue : _plan.money,
                                   time, keys);
    spend.status = Bill::kStatusSynced;
    BillExtra spendExtra;
    spendExtra.transfee = 0;
    if (_spendCurrency) spendExtra.curr = CurrencyExtra(*_spendCurrency);
    spend.extra = spendExtra;
    spend.descinfo = card;
    spend.assetid = _plan.assetid.value_or(-1);

    // The id is drawn again until it differs from the spending's, so the two preview bills can be
    // told apart by id.
    Bill repay = Bill::newInstance(user, Bill::kTypeCreditRepay, remark,
                                   _transferCurrency ? _transferCurrency->srcValue : getTransferMoney(), time, keys);
    while (repay.id == spend.id) repay.id = functions::generateId();
    repay.status = Bill::kStatusSynced;
    BillExtra repayExtra;
    repayExtra.transfee = getTransferFee();
    if (_transferCurrency) repayExtra.curr = CurrencyExtra(*_transferCurrency);
    repay.extra = repayExtra;
    repay.fromid = _repaymentAsset ? _repaymentAsset->assetId : -1;
    repay.fromact = from;
    repay.targetid = _plan.assetid.value_or(-1);
    repay.targetact = card;
    repay.descinfo = from + QStringLiteral("->") + card;
    repay.isLastInGroup = true;
    return {spend, repay};
}

// The flag is raised before the request is awaited, so a second call during the wait is turned
// away. The value is taken by copy because a reference could dangle once the coroutine suspends.
// The presenter has to outlive the task, which writes the flag again after a failure.
QCoro::Task<bool> InstallmentPrePayPreviewPresenterImpl::save(Json value) {
    if (_saving) co_return false;
    _saving = true;
    bool done = false;
    try {
        const APIResult result =
            co_await InstallmentAPI().prepayment(AccountManager::instance().getLoginUserId(), value);
        // The reply points into the result and must not be used after it is gone. A failed request
        // gives a null reply, which skips the storing and leaves done false.
        const InstallmentSubmitBean* reply = result.isSuccess() ? result.dataAs<InstallmentSubmitBean>() : nullptr;
        if (reply && installment_reply_store::store(*reply)) {
            installment_reply_store::postEvents(*reply, true);
            done = true;
        }
    } catch (const std::exception& error) {
        logger::loge(QStringLiteral("InstallmentPrePayPreviewPresenterImpl: the prepayment failed: ") +
                     QString::fromUtf8(error.what()));
    }
    // After a success the page closes; the flag stays so nothing is sent twice.
    if (!done) _saving = false;
    co_return done;
}
