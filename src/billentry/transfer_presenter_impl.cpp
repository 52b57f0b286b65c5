/*
 * Holds the rules for the two sides of a transfer, decides whether it counts as a repayment, and
 * words the fee or coupon line. Starting assets, picks and swaps pass through _onSetAsset, which
 * refuses equal sides, hands the asset to the form and, for the target side, sets the two
 * repayment flags again. An accepted change ends in _report, whose callback gets true only while
 * both flags hold. The assets live in the form, held by reference, so the form must outlive this
 * presenter. The hint is computed from the typed expressions and changes no state.
 */
#include "billentry/transfer_presenter_impl.h"

#include "account/account_manager.h"
#include "billentry/calculate_panel_state.h"
#include "billentry/submit_bill_presenter_impl.h"
#include "book/book_manager.h"
#include "core/functions/functions.h"
#include "core/kv/kv.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"

namespace {

bool transferIsCredit(const std::optional<Asset>& asset) { return asset && asset->type == Asset::kTypeCredit; }

QString transferHintMoney(double value) { return date_utils::formatMoney(value, -1, QString(), 2, false); }

}  // namespace

const QString TransferPresenterImpl::kHuanKuanTipsKey = QStringLiteral("sys_credit_huankuan");

TransferPresenterImpl::TransferPresenterImpl(TransferContract::View* view, SubmitBillPresenterImpl& form, Inputs inputs)
    : _view(view), _form(form), _inputs(std::move(inputs)) {}

// Read under the transfer type even for a repayment, the same key that _onSetAsset and
// _switchAsset write.
std::optional<Asset> TransferPresenterImpl::outAsset() const { return _form.state().outAsset.get(Bill::kTypeTransfer); }

const std::optional<Asset>& TransferPresenterImpl::inAsset() const { return _form.state().inAsset.value(); }

std::optional<Asset> TransferPresenterImpl::_load(qint64 id) {
    if (id < 1) return std::nullopt;
    const AssetDao::Ptr asset = AssetDao().findById(id);
    return asset ? std::optional<Asset>(*asset) : std::nullopt;
}

// The first source present wins: the bill, the in asset, the out asset, then the last transfer of
// the current book. A given id whose asset can't be loaded leaves its side untouched and doesn't
// fall through to the next source.
void TransferPresenterImpl::start() {
    if (const std::optional<Bill>& bill = _inputs.bill) {
        if (const std::optional<Asset> from = _load(bill->fromid)) _onSetAsset(true, from);
        if (const std::optional<Asset> target = _load(bill->targetid)) _onSetAsset(false, target);
        return;
    }
    if (_inputs.initInAssetId && *_inputs.initInAssetId >= 1) {
        if (const std::optional<Asset> target = _load(*_inputs.initInAssetId)) _onSetAsset(false, target);
        return;
    }
    if (_inputs.initOutAssetId && *_inputs.initOutAssetId >= 1) {
        if (const std::optional<Asset> from = _load(*_inputs.initOutAssetId)) _onSetAsset(true, from);
        return;
    }
    const QString userId = AccountManager::instance().getLoginUserId();
    const qint64 lastFrom = BillDao().findLastBillOfTransfer(userId, BookManager::instance().getCurrentBookId());
    const std::optional<Asset> from = _load(lastFrom);
    // A hidden asset is not offered again; without an earlier transfer, an id below 1 makes _load
    // return none.
    if (from && from->status != Asset::kStatusHidden) _onSetAsset(true, from);
}

bool TransferPresenterImpl::_onSetAsset(bool outSide, const std::optional<Asset>& asset) {
    // The check runs before anything is written, so a refusal leaves both sides and the flags as
    // they were. Clearing a side passes, since none equals no asset.
    const std::optional<Asset> other = outSide ? inAsset() : outAsset();
    if (asset && other && other->assetId == asset->assetId) {
        functions::toast(S::current().transfer_asset_can_not_same());
        return false;
    }
    if (outSide) {
        _form._onSetAsset(Bill::kTypeTransfer, asset);
    } else {
        _form.setTransferTarget(asset);
        // On a new bill a credit target turns the repayment on, undoing an earlier toggle. An
        // existing repayment stays one whatever the target; an existing transfer stays a transfer
        // even to a credit asset, until toggled.
        if (!_inputs.bill) {
            _isTargetCredit = _isHuanKuan = transferIsCredit(asset);
        } else if (_inputs.bill->type == Bill::kTypeCreditRepay) {
            _isTargetCredit = _isHuanKuan = true;
        } else {
            _isTargetCredit = transferIsCredit(asset);
            _isHuanKuan = false;
        }
    }
    if (_view) _view->refresh();
    if (_isTargetCredit && _isHuanKuan) _showHuanKuanTips();
    _report();
    return true;
}

void TransferPresenterImpl::_switchAsset() {
    const std::optional<Asset> formerOut = outAsset();
    const std::optional<Asset> formerIn = inAsset();
    BillEntryState& state = _form.state();
    // Both sides are exchanged in the state first because _onSetAsset compares with the opposite
    // side. With A out and B in, setting B as out directly would be refused while B is still in;
    // the two calls below then redo the flags and the report.
    state.outAsset.change(Bill::kTypeTransfer, formerIn);
    state.inAsset.update(formerOut, true);
    _onSetAsset(true, formerIn);
    _onSetAsset(false, formerOut);
}

void TransferPresenterImpl::_toggleIsHuanKuan() {
    // Only the wish flips; with a target that isn't credit the report stays false.
    _isHuanKuan = !_isHuanKuan;
    if (_view) _view->refresh();
    _report();
}

QString TransferPresenterImpl::chooseTitle(bool outSide) {
    const S& s = S::current();
    return outSide ? s.transfer_choose_out_asset() : s.transfer_choose_in_asset();
}

void TransferPresenterImpl::_showHuanKuanTips() {
    if (_inputs.bill) return;
    if (KV::getSysBool(kHuanKuanTipsKey, false)) return;
    KV::saveSysBool(kHuanKuanTipsKey, true);
    if (_view) _view->showHuanKuanTips();
}

void TransferPresenterImpl::_report() {
    if (_inputs.callback) _inputs.callback(_isTargetCredit && _isHuanKuan);
}

// --- the fee and coupon line --------------------------------------------------

std::optional<SubmitTransFeeLine> SubmitTransFeeLine::of(const BillEntryState& state) {
    const int type = state.billType.value();
    if (type == Bill::kTypeIncome) return std::nullopt;
    const bool fee = state.feeCheck.value();
    if (!fee && !state.couponCheck.value()) return std::nullopt;
    const S& s = S::current();
    SubmitTransFeeLine line;
    // The fee wins when both inputs are on.
    line.isFee = fee;
    line.label = fee ? s.fee() : s.coupon();
    line.value = fee ? state.feeValue.value() : state.couponValue.value();
    line.hint = getFeeOrCouponHint(line.value, state.money.value(), fee, type);
    return line;
}

QString SubmitTransFeeLine::getFeeOrCouponHint(const QString& feeOrCoupon, const QString& money, bool isFee,
                                               int billType) {
    const S& s = S::current();
    const double v = CalculatePanelState::calculateValue(feeOrCoupon);
    const double m = CalculatePanelState::calculateValue(money);
    const double d = Decimal::sub(m, v);
    if (billType == Bill::kTypeTransfer || billType == Bill::kTypeCreditRepay) {
        // The fee is taken from what arrives, the coupon from what leaves: for 100 with a fee of
        // 2, 100 goes out and 98 comes in; with a coupon of 2, 98 goes out and 100 comes in.
        const double out = isFee ? m : d;
        const double in = isFee ? d : m;
        // A coupon above the amount would move less than nothing out; the
        // save refuses it with the same words.
        if (!isFee && d < 0) return s.bill_coupon_can_not_than_total_money();
        if (!(v > 0) || !(m > 0)) return isFee ? s.fee_for_transfer_hint() : s.coupon_hint_transfer();
        // Each label is set off from its amount by the catalog's blank
        // (none in Chinese).
        return s.transfer_out_real() + s.common_money_space() + transferHintMoney(out) + QStringLiteral(", ") +
               s.transfer_in() + s.common_money_space() + transferHintMoney(in);
    }
    // Here the missing amount is tested before the excess, so a coupon of 5 with no amount yet
    // shows the general hint, while a transfer shows the refusal. An amount of 50 with a coupon of
    // 8 gives 42.
    if (isFee || !(v > 0) || !(m > 0)) return s.coupon_hint_spend();
    if (d < 0) return s.bill_coupon_can_not_than_total_money();
    return s.spend_real() + s.common_money_space() + transferHintMoney(d);
}
