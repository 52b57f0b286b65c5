#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "bean/asset.h"
#include "bean/bill.h"
#include "billentry/bill_entry_state.h"

class CalculatePanelState;

// How the bill entry page is opened; every argument is optional.
struct SubmitBillArgs {
    std::optional<QDateTime> billTime;      // a new bill or a copy: its time (now when none)
    std::optional<Bill> editBill;           // the bill to edit, or the source of a copy
    std::optional<qint64> initAssetId;      // a new bill: the asset to start with (when > 0)
    int initType = Bill::kTypeSpend;        // a new bill: the type to start with
    bool isCopy = false;                    // with editBill: record a new bill starting from it
    std::optional<qint64> transferInAssetId;  // a new transfer: its target asset
};

// The image panel as the entry page sees it: the attachments it holds and
// whether every one of them has its storage key.
class IBillImagePanel {
public:
    virtual ~IBillImagePanel() = default;
    virtual QList<BillImageItem> items() const = 0;
    virtual bool isImagePrepared() const = 0;
    virtual void clearImages() = 0;
};

// The chips of the row the page scrolls into view.
enum class BillEntryChip { Image, Fee, Coupon, Flag };

class SubmitBillContract {
public:
    // What the presenter asks of the page's widgets.
    class View {
    public:
        virtual ~View() = default;
        // The tabs are set up (titles and initial index in the presenter).
        virtual void onTabsReady() {}
        // Something the chips row, the app bar or the fee layout show changed.
        virtual void refreshForm() {}
        // The save finished without "save again": the page leaves.
        virtual void closePage() {}
        // The fee or coupon line over the remark row.
        virtual void showTransfeeLayout(bool show) { static_cast<void>(show); }
        virtual void scrollChipIntoView(BillEntryChip chip, bool grows) {
            static_cast<void>(chip);
            static_cast<void>(grows);
        }
        // The asset sheet for the type, with its title; its choice comes
        // back through SubmitBillPresenterImpl::onAssetPicked.
        virtual void openAssetSheet(int billType, const QString& title) {
            static_cast<void>(billType);
            static_cast<void>(title);
        }
        // The conversion dialog for a bill whose asset has another currency.
        virtual void openCurrencyConvert(const std::optional<QString>& assetCurrency) {
            static_cast<void>(assetCurrency);
        }
        // The open image panel, or null while it is closed.
        virtual IBillImagePanel* imagePanel() { return nullptr; }
        // The remark gives the focus back to the keypad.
        virtual void hideSoftKeyboard() {}
    };
};

// The logic of the bill entry page: opening in every mode, the form state,
// type changes, the asset rules, the amount input and saving. No widgets: the
// page is a thin view over it, and tests drive it directly.
class SubmitBillPresenterImpl {
public:
    // Written in the bill table and every changed asset row within one
    // transaction; tests put a failure between the two.
    using WriteHook = std::function<void()>;

    SubmitBillPresenterImpl(SubmitBillContract::View* view, SubmitBillArgs args);
    ~SubmitBillPresenterImpl();
    SubmitBillPresenterImpl(const SubmitBillPresenterImpl&) = delete;
    SubmitBillPresenterImpl& operator=(const SubmitBillPresenterImpl&) = delete;

    BillEntryState& state() { return _state; }
    const BillEntryState& state() const { return _state; }

    // --- opening -------------------------------------------------------------
    // Everything but the delayed fill; the page runs that one turn later.
    void initState();
    // The amounts, fee, coupon, currency values and tags of the edited bill.
    void delayedFill();
    void setCalculator(CalculatePanelState* calculator);

    bool isEdit() const { return _isEdit; }
    bool isCopy() const { return _isCopy; }
    bool isNewBill() const { return !_editBill.has_value(); }
    const std::optional<Bill>& editBill() const { return _editBill; }
    const SubmitBillArgs& args() const { return _args; }
    bool showAsset() const;
    bool isLogin() const;
    bool imageSwitch() const { return _imageOn; }
    bool timeSwitch() const { return _timeOn; }
    bool flagSwitch() const { return _flagOn; }
    bool couponSwitch() const { return _couponOn; }
    void setFlagSwitch(bool on) { _flagOn = on; }

    // Tab titles (none until set up) and the tab the page starts on.
    const std::optional<QStringList>& tabTitles() const { return _tabTitles; }
    // Takes the tab titles again from the current catalog; the tabs and the
    // page shown stay.
    void retitleTabs();
    int initialTab() const { return _initialTab; }
    // The page behind a tab: a category chooser of that category type, or
    // the transfer page (-1).
    int pageCategoryType(int index) const;
    static constexpr int kTransferPage = -1;

    // The book whose categories the form shows and whose bill it writes.
    qint64 formBookId() const;
    const std::optional<Asset>& loadedAsset() const { return _loadedAsset; }
    bool assetChosen() const { return _assetChosen; }

    // --- type, assets, amounts -------------------------------------------------
    int _getBillType() const { return _state.billType.value(); }
    void _onBillTypeChanged(int type);
    void _onPageChange(int index);
    // The transfer page tells whether it records a repayment.
    void onTransferKindChanged(bool isCreditRepay) { _onBillTypeChanged(isCreditRepay ? 3 : 2); }
    void _onSetAsset(int type, const std::optional<Asset>& asset, bool isInit = false);
    // The target of a transfer or repayment.
    void setTransferTarget(const std::optional<Asset>& asset);
    std::optional<Asset> _getChooseAsset() const { return _state.outAsset.get(_getBillType()); }
    bool _canChangeAsset() const;
    void _showChooseAssetSheet();
    void onAssetPicked(const std::optional<Asset>& asset);
    // A category pick or the chooser's initial selection.
    void onCategorySelected(const std::optional<Category>& category);
    void _loadAssetByChooseCategory(const std::optional<Category>& category);
    // The keypad's change callback.
    void onCalculatorChange(double value, const QString& text);
    // The currency chip's values callback: the converted source amount into
    // the keypad's text (the chip has already written the form).
    void onCurrencyConverted(const CurrencyValues& values);
    void _updateCalculateValue(const QString& text);

    // --- inputs over the keypad ----------------------------------------------
    void _switchTransfee();  // after the fee chip toggled feeCheck
    void _switchCoupon();    // after the coupon chip toggled couponCheck
    void _closeFee();
    void _closeCoupon();
    void _hideTransfeeLayout();
    // Opens or closes the image panel; closing waits for every upload.
    void _switchImage();
    void _hideImagePanel();
    const QList<BillImageItem>& images() const { return _images; }
    void setImages(QList<BillImageItem> images) { _images = std::move(images); }

    // --- values read from the form -----------------------------------------------
    double getTotalMoney() const;
    double getFeeOrCoupon() const;
    std::optional<CurrencyExtra> getCurrencyExtra() const;
    std::optional<QStringList> getFinalImages() const;

    // --- saving ------------------------------------------------------------
    // The keypad's save callback; true when the bill was written.
    bool _onSave(bool again, double value = 0);
    bool isSaving() const { return _saving; }
    void setWriteHookForTests(WriteHook hook) { _writeHook = std::move(hook); }
    // Replaces the sync push that follows every saved bill.
    void setPushForTests(std::function<void()> push) { _push = std::move(push); }

    // The date chip's text of a time, by local time and the clock.
    static QString printDate(const QDateTime& date, bool withTime);

private:
    int _setupTabsAndPages();
    void _onConfigOpenAsset();
    void _loadInitAsset(qint64 assetId);
    void _loadInitBook();
    bool _onSaveSpendOrIncome(int type, bool again);
    bool _onSaveTransfer(bool again);
    bool _checkCurrency();
    bool _checkFeeBound(double fee, double total) const;
    void _handleBillData(Bill& bill, double feeOrCoupon, double total, const std::optional<CurrencyExtra>& curr);
    void _afterSaveBill(bool again, const Bill& bill, bool wasEdit);
    void _resetAllState();
    QString _loginUserId() const;

    SubmitBillContract::View* _view;
    SubmitBillArgs _args;
    BillEntryState _state;
    std::optional<Bill> _editBill;  // a copy: the caller's bill is never touched
    bool _isEdit = false;
    bool _isCopy = false;
    qint64 _bookId = -1;
    bool _keepOwnBook = false;  // the edited bill's book could not be loaded
    std::optional<Asset> _loadedAsset;
    bool _assetChosen = false;
    std::optional<QStringList> _tabTitles;
    int _initialTab = 0;
    QList<BillImageItem> _images;
    bool _assetOn = false;
    bool _imageOn = false;
    bool _timeOn = false;
    bool _flagOn = true;
    bool _couponOn = true;
    double _initFeeOrCoupon = 0;
    double _initTotal = 0;
    CalculatePanelState* _calculator = nullptr;
    bool _saving = false;
    bool _filled = false;           // the delayed fill has run
    bool _typedBeforeFill = false;  // the keypad changed the amount before it
    WriteHook _writeHook;
    std::function<void()> _push;
    int _bookListener = 0;
};
