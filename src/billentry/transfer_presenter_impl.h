#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "bean/asset.h"
#include "bean/bill.h"
#include "billentry/bill_entry_state.h"

class SubmitBillPresenterImpl;

class TransferContract {
public:
    class View {
    public:
        virtual ~View() = default;
        // The cards or the repayment row changed.
        virtual void refresh() {}
        // The once-per-device tips on a repayment; the presenter has already
        // stored that they were shown.
        virtual void showHuanKuanTips() {}
    };
};

// The transfer and repayment page of the entry form: the out and in assets
// (held by the form), whether the target is a credit card and whether the
// bill is recorded as a repayment, which it reports to the form.
class TransferPresenterImpl {
public:
    // The device flag that the repayment tips were shown.
    static const QString kHuanKuanTipsKey;  // "sys_credit_huankuan"

    struct Inputs {
        std::optional<qint64> initOutAssetId;  // a new bill: the out asset to start with
        std::optional<qint64> initInAssetId;   // a new bill: the in asset to start with
        std::function<void(bool isCreditRepay)> callback;
        std::optional<Bill> bill;  // the edited or copied transfer or repayment
    };

    TransferPresenterImpl(TransferContract::View* view, SubmitBillPresenterImpl& form, Inputs inputs);

    // After the first frame: the starting assets.
    void start();

    std::optional<Asset> outAsset() const;
    const std::optional<Asset>& inAsset() const;
    bool isTargetCredit() const { return _isTargetCredit; }
    bool isHuanKuan() const { return _isHuanKuan; }
    bool isNewBill() const { return !_inputs.bill.has_value(); }

    // Sets one side (none allowed); refuses the asset of the other side.
    // Whether it was taken.
    bool _onSetAsset(bool outSide, const std::optional<Asset>& asset);
    void _switchAsset();
    void _toggleIsHuanKuan();
    // The title of the asset sheet of a side.
    static QString chooseTitle(bool outSide);

private:
    static std::optional<Asset> _load(qint64 id);
    void _showHuanKuanTips();
    void _report();

    TransferContract::View* _view;
    SubmitBillPresenterImpl& _form;
    Inputs _inputs;
    bool _isTargetCredit = false;
    bool _isHuanKuan = false;
};

// The line over the remark row while the fee or the coupon is typed.
struct SubmitTransFeeLine {
    bool isFee = false;
    QString label;  // "Fee" or "Coupon"
    QString value;  // the expression as typed
    QString hint;

    // None on income and while neither input is on.
    static std::optional<SubmitTransFeeLine> of(const BillEntryState& state);
    // What the bill's real amounts will be, from the fee or coupon and the
    // amount expressions.
    static QString getFeeOrCouponHint(const QString& feeOrCoupon, const QString& money, bool isFee, int billType);
};
