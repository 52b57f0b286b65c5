#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "bean/saving_plan.h"
#include "savingplan/deposit/saving_plan_deposit_bill_info.h"

// The bill part of the deposit page: whether a transfer bill is made with
// the deposit, and its book, accounts, tags, images and conversion. The
// credit account must be in the plan's currency; the two accounts must
// differ; a changed amount or account forgets a conversion that no longer
// fits.
class DepositBillInfoPresenterImpl {
public:
    static constexpr const char* kGuideKey = "SavingPlanAddBillGuide";

    explicit DepositBillInfoPresenterImpl(SavingPlan plan);

    const SavingPlan& plan() const { return _plan; }
    bool enabled() const { return _enabled; }
    const SavingPlanDepositBillInfo& info() const { return _info; }

    // Switches the part on; true when this is the user's first time, so the
    // guide shows (and is marked shown).
    bool _switchAddBill();
    // The close button: off, the choices kept.
    void switchOff() { _enabled = false; }

    void setBook(const Book& book) { _info.book = book; }
    void setTags(const QList<Tag>& tags) { _info.tags = tags; }
    // The debit account (none allowed). The same account as the credit one
    // clears the credit side with the toast "Transfer in and out accounts
    // cannot be the same"; a conversion from another currency is forgotten.
    void chooseOutAsset(const std::optional<Asset>& asset);
    // The credit account; false (nothing taken) when it is not in the plan's
    // currency. None clears the credit side. The same account as the debit
    // one clears the debit side with the toast; a conversion into another
    // currency is forgotten.
    bool _checkInAssetCurrency(const std::optional<Asset>& asset);

    // None while off; else the choices with the image keys given (none
    // without images).
    std::optional<SavingPlanDepositBillInfo> getBillInfo(const std::optional<QStringList>& imageKeys) const;

    enum class Check { pass, needConversion, refused };
    // pass while off, or with both accounts and no conversion to ask for;
    // needConversion when the accounts' currencies differ and no values are
    // held; refused (with the toast "Please select the account information
    // of the bill") when an account is missing.
    Check checkBillInfo() const;
    // A changed amount needs a new conversion.
    void onAmountChanged() { _info.currencyValues.reset(); }
    // The values the conversion dialog opens with for the amount: the held
    // ones, else debit to credit currency with the amount as the target.
    CurrencyValues conversionValues(double amount) const;
    void setCurrencyValues(const CurrencyValues& values) { _info.currencyValues = values; }

    // "Please select" for none; with multi-currency on, the name and the
    // currency sign in parentheses; else the name.
    static QString getAssetName(const std::optional<Asset>& asset);
    // The account's currency, the base currency when it has none.
    static QString assetCurrency(const Asset& asset);

private:
    SavingPlan _plan;
    SavingPlanDepositBillInfo _info;
    bool _enabled = false;
};
