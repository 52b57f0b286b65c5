#pragma once

#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/asset.h"
#include "bean/currency.h"
#include "bean/currency_values.h"

// What the convert dialog shows of the presenter's state.
class ICurrencyConvertView {
public:
    virtual ~ICurrencyConvertView() = default;
    // The field texts, the formula line or the loading flag changed.
    virtual void refreshFields() = 0;
};

// The conversion of one amount: the source amount in the bill's currency,
// an optional fee or coupon in the same currency, the rate and the target
// amount, kept as the texts of the dialog's four fields. The formulas and
// checks live here; the dialog shows the texts and hands edits back.
class CurrencyConvertPresenterImpl {
public:
    enum class Field { Src, Fee, Price, Target };
    enum class StartAction { LoadRecords, AutoConvert };

    CurrencyConvertPresenterImpl(int billType, std::optional<Asset> asset, const CurrencyValues& values,
                                 ICurrencyConvertView* view = nullptr);
    ~CurrencyConvertPresenterImpl();

    void setView(ICurrencyConvertView* view) { _view = view; }

    // Fills the fields from the values; what runs after the first frame.
    StartAction start();

    QString text(Field field) const;
    const QString& formulaLine() const { return _formula; }
    bool loading() const { return _loading; }
    const CurrencyValues& values() const { return _values; }
    bool targetToSrc() const { return _targetToSrc; }
    const std::optional<Currency>& srcRecord() const { return _src; }
    const std::optional<Currency>& targetRecord() const { return _target; }
    const std::optional<Currency>& baseRecord() const { return _base; }

    // The user typed into a field: the dependent field follows.
    void _onSrcValueChanged(const QString& text);
    void _onFeeValueChanged(const QString& text);
    void _onPriceValueChanged(const QString& text);
    void _onTargetValueChange(const QString& text);

    // Reads the three records from the local table (complete values given).
    QCoro::Task<> _loadCurrency();
    // Loads the records (the server when the table lacks one) and sets the
    // rate from their prices.
    QCoro::Task<> _autoConvert();
    // A new source currency: the target follows, then the rate.
    QCoro::Task<> chooseSrcSymbol(QString code);

    struct ConfirmResult {
        std::optional<CurrencyValues> values;  // none: refused, the dialog stays
        bool offerRefresh = false;             // the rates are missing
    };
    // Checks the fields (toasting what is wrong) and completes the values.
    ConfirmResult _onConfirm();

    bool canChangeSrcSymbol() const;
    bool showFeeRow() const { return _values.srcFeeOrCoupon != 0; }
    bool srcEditable() const { return _values.srcEditable; }
    bool feeEditable() const { return _values.feeEditable; }
    QString getFromAmountName() const;
    QString getTargetTitle() const;
    // Empty when there is none.
    QString getTargetHint() const;
    QString getFeeOrCouponTitle() const;

    // The amount text of a field: 2 decimals, no grouping; empty for 0 or
    // less (or a value that is not finite).
    static QString amountText(double value, int decimals = 2);
    // A field's text read as a number (0 for an empty text).
    static double readValue(const QString& text);

private:
    void _ensureTarget();
    bool _targetIsBase() const;
    QString _assetCurrency() const;
    void _refreshValue(double value, Field field, int decimals = 2);
    void refreshPrice(double price);
    void _refreshTargetHint();
    void _recompute();
    void notify();

    int _billType;
    std::optional<Asset> _asset;
    CurrencyValues _values;
    bool _targetToSrc;
    QString _srcText;
    QString _feeText;
    QString _priceText;
    QString _targetText;
    QString _formula;
    bool _loading = false;
    std::optional<Currency> _src;
    std::optional<Currency> _target;
    std::optional<Currency> _base;
    ICurrencyConvertView* _view;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
