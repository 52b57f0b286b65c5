#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "asset/submit_asset_presenter_impl.h"
#include "ui/asset/debtloan/debt_form_page.h"

class SetCreditLimitWidget;
class OptionEditItem;
class ProcessButton;
class QLabel;
class QToolButton;
class QVBoxLayout;
class ZTSwitchWidget;
class ZTTapSurface;

// The asset editor: creates a cash, credit, recharge or investment account,
// or edits one. The logic is SubmitAssetPresenterImpl's; this view shows
// the rows (the credit rows only for a credit card) and opens the sheets.
class SubmitAssetCommonWidget : public DebtFormPage, public SubmitAssetView {
    Q_OBJECT
public:
    SubmitAssetCommonWidget(std::optional<AssetType> assetType, std::optional<Bank> bank,
                            std::optional<Asset> editAsset, bool asDialog = false, QWidget* parent = nullptr);
    ~SubmitAssetCommonWidget() override;

    // A dialog on desktop-wide windows, else a page.
    static void show(QWidget* context, std::optional<AssetType> assetType = std::nullopt,
                     std::optional<Bank> bank = std::nullopt, std::optional<Asset> editAsset = std::nullopt);

    SubmitAssetPresenterImpl& presenter() { return *_presenter; }
    OptionEditItem* nameItem() const { return _name; }
    OptionEditItem* balanceItem() const { return _balance; }
    ProcessButton* saveButton() const { return _save; }
    QWidget* creditPart() const { return _credit; }
    SetCreditLimitWidget* limitValue() const { return _limitValue; }

    void onStateChanged() override;
    void setSaving(bool saving) override;
    void focusName() override;
    void showUnsyncedDialog() override;
    void askDiff(double oldValue, double newValue, std::function<void(std::optional<AssetDiffParams>)> answer) override;
    void closePage() override;

    void _onSave();
    // The actions behind the credit fields.
    void _chooseLimit();
    void _inputLimit();
    void _chooseShareLimitAsset();
    void _chooseDate();
    void _choosePayDate();
    QSize sizeHint() const override { return QSize(520, 680); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _hideInputKeyboard();
    void _chooseAssetAddType();
    void _onClickCurrency();
    void _doChooseCurrency();
    void refreshRows();
    // The form in the interface's new language, what was typed kept.
    QCoro::Task<> _followLanguage();
    void _showTitle();

    std::unique_ptr<SubmitAssetPresenterImpl> _presenter;
    QLabel* _title = nullptr;
    QLabel* _typeName = nullptr;
    OptionEditItem* _name = nullptr;
    OptionEditItem* _remark = nullptr;
    OptionEditItem* _balance = nullptr;
    QLabel* _balanceTitle = nullptr;
    QLabel* _balanceHint = nullptr;
    QWidget* _credit = nullptr;
    QWidget* _creditTail = nullptr;
    QLabel* _limitTitle = nullptr;
    SetCreditLimitWidget* _limitValue = nullptr;
    QWidget* _installRow = nullptr;
    QLabel* _installValue = nullptr;
    QLabel* _stateValue = nullptr;
    QLabel* _payValue = nullptr;
    QToolButton* _stateClear = nullptr;
    QToolButton* _payClear = nullptr;
    ZTSwitchWidget* _stateIn = nullptr;
    QLabel* _currencyValue = nullptr;
    ZTSwitchWidget* _incount = nullptr;
    ProcessButton* _save = nullptr;
};
