#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/currency_values.h"
#include "bean/installment.h"

// Paying off a running installment plan early and in full: the form's
// entries (the account the money comes from, the amount, the interest or
// charges, the date, the remark), the checks before the preview, the
// conversions for accounts in another currency, and the two bills the
// server will make, built here only to be shown.
class InstallmentPrePayPresenterImpl {
public:
    // What "Next step" leads to.
    struct Next {
        enum class Kind { refused, askCurrency, preview };
        Kind kind = Kind::refused;
        QString toast;                  // refused
        QList<Bill> bills;              // preview: the spending, then the repayment
        nlohmann::ordered_json value;   // preview: the request's "v"
    };

    explicit InstallmentPrePayPresenterImpl(const Installment& plan);

    const Installment& plan() const { return _plan; }

    // The plan's credit card from the local table, once; true when it is
    // there.
    bool loadInstallmentAsset();
    const std::optional<Asset>& installmentAsset() const { return _installmentAsset; }
    // The asset the picker leaves out: the plan's card, -1 without one.
    qint64 excludedAssetId() const { return _plan.assetid.value_or(-1); }

    const std::optional<Asset>& repaymentAsset() const { return _repaymentAsset; }
    // Another account than the one chosen drops both conversions.
    void setRepaymentAsset(const Asset& asset);

    void setAmountText(const QString& text) { _amountText = text; }
    void setFeeText(const QString& text) { _feeText = text; }
    void setRemark(const QString& text) { _remark = text; }
    const QString& remark() const { return _remark; }
    void setTime(const QDateTime& time) { _time = time; }
    const QDateTime& time() const { return _time; }
    // Whether the date shows and is picked with its time of day.
    bool withTime() const { return _withTime; }

    // The typed amount and fee, 0 for empty or unreadable text.
    double getTransferMoney() const;
    double getTransferFee() const;

    // "1,000.00+30.00": what is left of the plan, with the card's sign.
    QString principalText() const;
    // The time as the date row shows it.
    QString timeText() const;

    // The checks of "Next step" in order; with every one passed, the
    // request value and the preview bills. `imagesReady` is false while an
    // image still uploads; `images` are the storage keys of the images.
    Next next(bool imagesReady, const QStringList& images);

    // What the conversion dialog starts from.
    CurrencyValues currencyDialogValues() const;
    // The dialog's result becomes the repayment's conversion; for a card in
    // another currency the spending's conversion follows at the same rate.
    void onCurrencyConfirmed(const CurrencyValues& values);
    const std::optional<CurrencyValues>& transferCurrency() const { return _transferCurrency; }
    const std::optional<CurrencyValues>& spendCurrency() const { return _spendCurrency; }

    nlohmann::ordered_json buildValue(const QStringList& images) const;
    QList<Bill> buildPreviewBills(const QStringList& images) const;

    // Whether the account's currency (the base currency when it has none)
    // differs from the user's base currency.
    static bool isForeign(const Asset& asset);

private:
    std::optional<QString> trimmedRemark() const;

    Installment _plan;
    std::optional<Asset> _installmentAsset;
    std::optional<Asset> _repaymentAsset;
    QString _amountText;
    QString _feeText;
    QString _remark;
    QDateTime _time;
    bool _withTime = false;
    std::optional<CurrencyValues> _transferCurrency;
    std::optional<CurrencyValues> _spendCurrency;
};

// The preview's save: "installment/prepay" with the value built above,
// then the server's plan and bills stored in one transaction and the
// events sent after the commit.
class InstallmentPrePayPreviewPresenterImpl {
public:
    bool saving() const { return _saving; }
    // True when the server ended the plan and its answer is stored. A
    // second call while one runs does nothing and gives false.
    QCoro::Task<bool> save(nlohmann::ordered_json value);

private:
    bool _saving = false;
};
