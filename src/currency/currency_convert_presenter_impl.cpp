/*
 * Converts one amount between two currencies for a dialog, holding source, fee, rate and target as
 * texts that are parsed again when a calculation needs them. start() fills the texts from the
 * given values and returns which loading step fits. Edits come in through the _on handlers, which
 * store the typed text, adjust what depends on it, rebuild the formula line and call the view.
 * _onConfirm() parses the texts a last time, checks them and works out the base-currency amount,
 * using the loaded records where a price is needed.
 */
#include "currency/currency_convert_presenter_impl.h"

#include <QRegularExpression>
#include <cmath>

#include "core/config/user_api_configs.h"
#include "core/database/db_error.h"
#include "core/functions/functions.h"
#include "currency/currency_convertor.h"
#include "database/currency_dao.h"
#include "generated/l10n/s.h"
#include "utils/decimal.h"
#include "utils/logger.h"
#include "utils/zt_money_formatter.h"

namespace {

// NaN, infinity, zero and negative prices all count as no price, so a price that passes can be
// used as a divisor.
bool currencyConvertPriced(const std::optional<Currency>& record) {
    return record && std::isfinite(record->baseprice) && record->baseprice > 0;
}

// Gives none alike for a missing code, a code without a row and a failed read; the database error
// is logged here and does not reach the calling coroutines.
std::optional<Currency> currencyConvertFind(const std::optional<QString>& code) {
    if (!code) return std::nullopt;
    try {
        if (const CurrencyDao::Ptr found = CurrencyDao().findById(*code)) return *found;
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("CurrencyConvertPresenterImpl: cannot read ") + *code + QStringLiteral(": ") +
                     QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

QString currencyConvertDescribe(const std::optional<Currency>& record) {
    return record ? record->toString() : QStringLiteral("null");
}

QString currencyConvertNoBlanks(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

}  // namespace

// _targetToSrc is fixed here and later edits do not change it: a presenter created with a target
// above 0 keeps computing the source from the target when the rate changes. The view is a plain
// pointer that is not owned, so it must stay valid while it is set.
CurrencyConvertPresenterImpl::CurrencyConvertPresenterImpl(int billType, std::optional<Asset> asset,
                                                           const CurrencyValues& values, ICurrencyConvertView* view)
    : _billType(billType), _asset(std::move(asset)), _values(*CurrencyValues::copy(&values)),
      _targetToSrc(values.targetValue > 0), _view(view) {}

// A coroutine waiting in _autoConvert() holds its own copy of this shared pointer, so the flag
// outlives the presenter and can be read after the wait.
CurrencyConvertPresenterImpl::~CurrencyConvertPresenterImpl() { *_alive = false; }

QString CurrencyConvertPresenterImpl::amountText(double value, int decimals) {
    if (!std::isfinite(value) || value <= 0) return QString();
    return ZTMoneyFormatter::inputText(value, false, decimals);
}

double CurrencyConvertPresenterImpl::readValue(const QString& text) {
    const double value = ZTMoneyFormatter::string2Double(text.trimmed());
    return std::isfinite(value) ? value : 0;
}

QString CurrencyConvertPresenterImpl::_assetCurrency() const {
    if (_asset && _asset->currency && !_asset->currency->isEmpty()) return *_asset->currency;
    return UserApiConfigs::getBaseCurrency();
}

// With no asset, or an asset in the source currency, the amount goes to the base currency. With
// base CNY and a USD asset, a USD source targets CNY while a EUR source targets USD.
bool CurrencyConvertPresenterImpl::_targetIsBase() const {
    return !_asset || _assetCurrency() == _values.srcSymbol.value_or(QString());
}

void CurrencyConvertPresenterImpl::_ensureTarget() {
    // These two bill types keep the target they were given; for the others it is derived from the
    // source symbol.
    if (_billType == 2 || _billType == 3) return;
    _values.targetSymbol = _targetIsBase() ? UserApiConfigs::getBaseCurrency() : _assetCurrency();
}

bool CurrencyConvertPresenterImpl::canChangeSrcSymbol() const {
    return _billType != 2 && _billType != 3 && _billType != 20 && _billType != 21;
}

QString CurrencyConvertPresenterImpl::getFromAmountName() const {
    return _billType == 2 || _billType == 3 ? S::current().currency_from_money() : S::current().amount();
}

QString CurrencyConvertPresenterImpl::getTargetTitle() const {
    if (_billType == 2 || _billType == 3) return S::current().currency_target_money();
    if (_targetIsBase()) return S::current().currency_base();
    if (_billType == 20 || _billType == 21) return S::current().currency_target_money();
    return S::current().currency_out_money();
}

QString CurrencyConvertPresenterImpl::getTargetHint() const {
    if (_billType == 2 || _billType == 3) return QString();
    if (_targetIsBase()) return S::current().currency_convert_to_base();
    if (_billType == 20) return S::current().currency_refund_money_hint();
    if (_billType == 21)
        return _asset ? S::current().currency_ed_baoxiao_money_hint_with_asset()
                      : S::current().currency_ed_baoxiao_money_hint_no_asset();
    return S::current().currency_out_money_hint();
}

QString CurrencyConvertPresenterImpl::getFeeOrCouponTitle() const {
    if (_values.srcFeeOrCoupon > 0) return S::current().fee();
    if (_values.srcFeeOrCoupon < 0) return S::current().coupon();
    return QString();
}

QString CurrencyConvertPresenterImpl::text(Field field) const {
    switch (field) {
    case Field::Src: return _srcText;
    case Field::Fee: return _feeText;
    case Field::Price: return _priceText;
    case Field::Target: return _targetText;
    }
    return QString();
}

void CurrencyConvertPresenterImpl::_refreshValue(double value, Field field, int decimals) {
    const QString next = amountText(value, decimals);
    switch (field) {
    case Field::Src: _srcText = next; break;
    case Field::Fee: _feeText = next; break;
    case Field::Price: _priceText = next; break;
    case Field::Target: _targetText = next; break;
    }
}

// Asks for 8 decimals where amounts use 2, since a small rate such as 0.0045 would be lost at 2. A
// rate that is not finite leaves the old text standing.
void CurrencyConvertPresenterImpl::refreshPrice(double price) {
    if (!std::isfinite(price)) return;
    _priceText = ZTMoneyFormatter::inputText(price, false, 8);
}

void CurrencyConvertPresenterImpl::notify() {
    if (*_alive && _view) _view->refreshFields();
}

CurrencyConvertPresenterImpl::StartAction CurrencyConvertPresenterImpl::start() {
    if (!_values.baseSymbol || _values.baseSymbol->isEmpty()) _values.baseSymbol = UserApiConfigs::getBaseCurrency();
    _ensureTarget();
    _refreshValue(_values.srcValue, Field::Src);
    // A coupon is stored as a negative number, which amountText() would turn into an empty text,
    // so -5 is shown as 5.
    _refreshValue(std::abs(_values.srcFeeOrCoupon), Field::Fee);
    _refreshValue(_values.targetValue, Field::Target);
    StartAction action = StartAction::AutoConvert;
    // Given amounts fix the rate: a target of 720 for a source of 100 gives 7.2. The source is the
    // divisor, so it must not be 0.
    if (_values.targetValue > 0 && _values.srcValue != 0) {
        refreshPrice(_values.targetValue / _values.srcValue);
        // _loadCurrency() leaves the field texts alone, so this rate survives it; _autoConvert()
        // would replace it with one formed from the prices.
        action = StartAction::LoadRecords;
    } else if (_values.baseValue > 0 && _values.srcValue != 0) {
        refreshPrice(_values.baseValue / _values.srcValue);
        action = StartAction::LoadRecords;
    }
    _refreshTargetHint();
    notify();
    return action;
}

// Built from the texts, not the parsed numbers: source 100, fee 5 and rate 7.2 give ≈(100-5)*7.2.
// The line stays empty until source and rate are both above 0.
void CurrencyConvertPresenterImpl::_refreshTargetHint() {
    const QString s = currencyConvertNoBlanks(_srcText);
    const QString r = currencyConvertNoBlanks(_priceText);
    const QString f = currencyConvertNoBlanks(_feeText);
    if (readValue(s) <= 0 || readValue(r) <= 0) {
        _formula.clear();
    } else if (readValue(f) != 0) {
        _formula = QStringLiteral("≈(") + s + QLatin1Char('-') + f + QStringLiteral(")*") + r;
    } else {
        _formula = QStringLiteral("≈") + s + QLatin1Char('*') + r;
    }
}

void CurrencyConvertPresenterImpl::_onSrcValueChanged(const QString& text) {
    _srcText = text;
    _refreshValue(readValue(text) * readValue(_priceText), Field::Target);
    _refreshTargetHint();
    notify();
}

void CurrencyConvertPresenterImpl::_onFeeValueChanged(const QString& text) {
    _feeText = text;
    _refreshTargetHint();
    notify();
}

// Here the source stays and the rate gives way: 720 typed against a source of 100 sets the rate to
// 7.2.
void CurrencyConvertPresenterImpl::_onTargetValueChange(const QString& text) {
    _targetText = text;
    const double source = readValue(_srcText);
    // Without a source there is no rate to work out: the rate stays.
    if (source > 0) refreshPrice(Decimal::div(readValue(text), source));
    _refreshTargetHint();
    notify();
}

void CurrencyConvertPresenterImpl::_onPriceValueChanged(const QString& text) {
    _priceText = text;
    _recompute();
    notify();
}

// Chooses which amount follows the rate: the source when _targetToSrc is set, otherwise the target
// if there is a source, otherwise the source from the target. The rate is read from _priceText, so
// callers must set that text first.
void CurrencyConvertPresenterImpl::_recompute() {
    const double a = readValue(_srcText);
    const double b = readValue(_targetText);
    const double c = readValue(_priceText);
    const double f = std::abs(readValue(_feeText));
    logger::logd(QStringLiteral("=======_onPriceValueChanged targetToSrc=") +
                 (_targetToSrc ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" target=") +
                 QString::number(b));
    // A rate of 0 has no reciprocal: the source then keeps its value.
    if (_targetToSrc) {
        if (c > 0) _refreshValue(Decimal::add(b, f) * (1.0 / c), Field::Src);
    } else if (a > 0) {
        // The fee comes off before the conversion: (100 - 5) * 7.2 = 684. A fee above the source
        // gives a negative result, which leaves the target text empty.
        _refreshValue(Decimal::sub(a, f) * c, Field::Target);
    } else if (b > 0) {
        if (c > 0) _refreshValue(Decimal::add(b, f) * (1.0 / c), Field::Src);
    }
    _refreshTargetHint();
}

QCoro::Task<> CurrencyConvertPresenterImpl::_loadCurrency() {
    _loading = true;
    notify();
    _src = currencyConvertFind(_values.srcSymbol);
    _target = currencyConvertFind(_values.targetSymbol);
    _base = _values.baseSymbol == _values.targetSymbol ? _target : currencyConvertFind(_values.baseSymbol);
    _loading = false;
    notify();
    co_return;
}

QCoro::Task<> CurrencyConvertPresenterImpl::_autoConvert() {
    const std::shared_ptr<bool> alive = _alive;
    _loading = true;
    notify();
    std::optional<Currency> src, target, base;
    co_await CurrencyConvertor::loadCurrency(
        _values.srcSymbol, _values.targetSymbol, _values.baseSymbol,
        [&](const std::optional<Currency>& s, const std::optional<Currency>& t, const std::optional<Currency>& b) {
            src = s;
            target = t;
            base = b;
        });
    // The code after this touches members, so the test must stay directly behind the wait, ahead
    // of the first member access.
    if (!*alive) co_return;
    _loading = false;
    // A record without a price gives no rate either.
    if (!src || !target || !currencyConvertPriced(src) || !currencyConvertPriced(target)) {
        functions::toast(S::current().currency_rate_load_failed(), 2000);
        logger::logd(QStringLiteral("===== src=") + currencyConvertDescribe(src) + QStringLiteral(" target=") +
                     currencyConvertDescribe(target));
        notify();
        co_return;
    }
    _src = src;
    _target = target;
    _base = base;
    logger::logd(QStringLiteral("=======获得汇率 src=") + currencyConvertDescribe(src) + QStringLiteral(" target=") +
                 currencyConvertDescribe(target) + QStringLiteral(" base=") + currencyConvertDescribe(base));
    // Prices of 7.2 for the source and 0.9 for the target give a rate of 8. It is written before
    // _recompute(), which reads it back from the text.
    refreshPrice(src->baseprice / target->baseprice);
    _recompute();
    notify();
}

QCoro::Task<> CurrencyConvertPresenterImpl::chooseSrcSymbol(QString code) {
    if (!canChangeSrcSymbol()) co_return;
    _values.srcSymbol = code;
    _ensureTarget();
    notify();
    co_await _autoConvert();
}

CurrencyConvertPresenterImpl::ConfirmResult CurrencyConvertPresenterImpl::_onConfirm() {
    const double a = readValue(_srcText);
    const double b = readValue(_targetText);
    const double c = std::abs(readValue(_feeText));
    if (a <= 0 || b <= 0) {
        functions::toast(S::current().currency_convert_amount_empty(), 2000);
        return {};
    }
    CurrencyValues next = _values;
    next.srcValue = a;
    next.targetValue = b;
    // A source below the fee or coupon is refused below, with that one's
    // own message.
    if (_values.srcFeeOrCoupon > 0) {
        if (a < c) {
            functions::toast(S::current().bill_fee_can_not_than_total_money(), 2000);
            return {};
        }
        next.srcFeeOrCoupon = c;
    } else if (_values.srcFeeOrCoupon < 0) {
        if (a < c) {
            functions::toast(S::current().bill_coupon_can_not_than_total_money(), 2000);
            return {};
        }
        // The field holds the coupon without its sign, so the minus is put back to keep it a
        // coupon.
        next.srcFeeOrCoupon = -c;
    }
    // When the target is the base currency, its amount is taken over exactly, typed edits
    // included, and no price is needed.
    if (next.baseSymbol == next.targetSymbol) {
        next.baseValue = next.targetValue;
    } else {
        const std::optional<Currency> base =
            _base ? _base : (next.baseSymbol == next.srcSymbol ? _src : std::optional<Currency>());
        double rate = 0;
        // Source and base being the same needs no price either. Otherwise prices of 7.2 and 0.9
        // give 8, so a source of 100 becomes 800.
        if (next.baseSymbol == next.srcSymbol) rate = 1.0;
        else if (currencyConvertPriced(_src) && currencyConvertPriced(base)) rate = _src->baseprice / base->baseprice;
        // Catches the 0 left by a missing or unpriced record as well as a quotient that
        // overflowed. The true in the result tells the caller that rates are missing, unlike the
        // refusals above.
        if (!(rate > 0) || !std::isfinite(rate)) {
            functions::toast(S::current().currency_rate_load_failed(), 2000);
            return {std::nullopt, true};
        }
        next.baseValue = Decimal::multiple(a, rate);
    }
    _values = next;
    return {next, false};
}
