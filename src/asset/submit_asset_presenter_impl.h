#pragma once

#include <QString>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/asset.h"
#include "bean/asset_diff_params.h"
#include "bean/asset_type.h"
#include "bean/bank.h"
#include "bean/user_log.h"

// What the asset editor shows and edits. The form works on a copy of the
// edited asset: the caller's asset changes only through "asset.submit".
struct SubmitAssetFormState {
    AssetType selectedType;
    std::optional<Bank> bank;
    QString name;
    QString balanceText;
    QString remark;
    QString currency;
    double oldBalance = 0;
    std::optional<double> installDebt;  // minus what the card's counted plans still hold
    bool incount = true;
    int stateDate = -1;
    bool stateIn = false;
    std::optional<QString> payDate;
    std::optional<double> limit;
    std::optional<Asset> shareLimitAsset;
    bool sharedByOthers = false;
};

// What the credit-limit row shows: the limit when one of 0 or more is set;
// else the shared card's name with "Total Limit: " and that card's limit
// (0 without one) under it; else "Not set".
struct SetCreditLimitTexts {
    QString value;
    QString second;
    bool notSet = false;

    static SetCreditLimitTexts of(const std::optional<double>& limit, const std::optional<Asset>& shareLimitAsset);
};

// The payment-day sheet's state: the mode (0 a fixed day of the month, 1 a
// number of days after the statement day) and the marked day (0 none, -1
// cleared by a switch of mode).
struct SetCreditPayDateState {
    static constexpr int kModeFixed = 0;
    static constexpr int kModeDays = 1;
    int mode = kModeFixed;
    int selected = 0;

    // "20d" opens in days mode with 20 marked, "5" in fixed mode with 5, no
    // text in fixed mode with nothing marked.
    static SetCreditPayDateState fromText(const std::optional<QString>& payDate);
    void switchMode(int next);
    // Marks the day; the payment-day text it stands for ("3" or "3d").
    QString choose(int day);
};

// What the editor's view does for its presenter.
class SubmitAssetView {
public:
    virtual ~SubmitAssetView() = default;
    // The state changed from a load; the view shows it again.
    virtual void onStateChanged() = 0;
    virtual void setSaving(bool saving) = 0;
    virtual void focusName() = 0;
    // Unsynced bills stop a balance change.
    virtual void showUnsyncedDialog() = 0;
    // Asks whether the difference is to be booked; `answer` gets the
    // parameters or none (no bill). Never called when the user closes the
    // page without answering: the save then does not go on.
    virtual void askDiff(double oldValue, double newValue,
                         std::function<void(std::optional<AssetDiffParams>)> answer) = 0;
    virtual void closePage() = 0;
};

// The asset editor's logic: cash, recharge, investment accounts and credit
// cards, new or edited. The save goes to the server first; only its answer
// is stored.
class SubmitAssetPresenterImpl {
public:
    static constexpr int kNameLimit = 30;
    static constexpr int kRemarkLimit = 64;

    SubmitAssetPresenterImpl(SubmitAssetView* view, std::optional<AssetType> assetType, std::optional<Bank> bank,
                             std::optional<Asset> editAsset);
    ~SubmitAssetPresenterImpl();
    void detachView() { _view = nullptr; }

    SubmitAssetFormState& state() { return _state; }
    const SubmitAssetFormState& state() const { return _state; }
    const std::optional<Asset>& editAsset() const { return _editAsset; }

    bool _isEdit() const { return _editAsset.has_value(); }
    bool _isCredit() const { return _state.selectedType.type.value_or(-1) == Asset::kTypeCredit; }
    static bool _needBankOrCoin(std::optional<int> stype);
    bool saving() const { return _saving; }

    // The loads of the start that run after the first frame: the type from
    // the local table, then for a card its plans and whether other cards
    // share its limit.
    void loadAfterFirstFrame();
    void _initAssetType(const AssetType& type, const std::optional<QString>& icon);
    void _loadShareLimitAsset(std::optional<qint64> shareId);
    void _loadTotalInstall(qint64 assetId);
    void _checkIsSharedLimitWithOthers();

    // The chosen type and bank named as the server's lists name them in the
    // interface's language now: the stored lists, asked for again when they
    // are of another language, as the type and bank sheets do. False when
    // the presenter went meanwhile.
    QCoro::Task<bool> followListLanguage();

    QString _getTitle() const;
    // The account-type row: its name and icon.
    QString typeDisplayName() const;
    std::optional<QString> typeDisplayIcon() const;
    // Whole numbers without decimals, no thousands separators.
    static QString balanceText(double money);

    // A type picked on the form (and its bank or none).
    void chooseType(const AssetType& type, const std::optional<Bank>& bank);
    // The limit is set: the shared-limit card goes.
    void setLimit(double limit);
    // The card whose limit this one shares: the limit goes.
    // The card whose limit the edited card shares: the picked card, or the
    // card whose limit the picked one shares itself (read from the local
    // table; none when it is gone), so a group always names its main card.
    void setShareLimitAsset(const Asset& card);

    // Runs the checks and, when they pass, the balance-difference gate and
    // the submit. The result tells the tests where it went.
    enum class SaveStep { Busy, Refused, Unsynced, AskedDiff, Submitting };
    SaveStep _onSave();
    // The running submit (none when none ran); awaited by tests.
    QCoro::Task<bool> _beforeSubmit(Asset asset, const QString& name, double balance,
                                    std::optional<AssetDiffParams> diffParams, const QString& remark);
    QCoro::Task<bool> _submitAsset(Asset asset, std::optional<AssetDiffParams> diffParams, bool nameChanged,
                                   QString oldName, UserLog log);
    // Finished submits (success or not); for tests.
    int finishedSubmits() const { return _finished; }

private:
    void _startSubmit(Asset asset, QString name, double balance, std::optional<AssetDiffParams> diffParams,
                      QString remark);

    SubmitAssetView* _view;
    std::optional<Asset> _editAsset;
    SubmitAssetFormState _state;
    bool _saving = false;
    int _finished = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
