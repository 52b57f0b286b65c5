#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "savingplan/deposit/deposit_bill_info_presenter_impl.h"

class ImagePanelWidget;
class OptionItem;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SelectTagsListTile;

// The optional transfer bill of a deposit: off, one "Add Bill Record"
// button; on, the book, the debit and credit accounts, the tags and the
// images (each as the user's switches allow), with a help button for the
// guide and a close button. A conversion confirmed in its dialog goes to
// `onCurrencyValues`.
class DepositBillInfoWidget : public QWidget {
    Q_OBJECT
public:
    DepositBillInfoWidget(const SavingPlan& plan, std::function<void(const CurrencyValues&)> onCurrencyValues,
                          QWidget* parent = nullptr);

    DepositBillInfoPresenterImpl& presenter() { return _presenter; }
    // None while off; else the choices with the images' keys.
    std::optional<SavingPlanDepositBillInfo> getBillInfo() const;
    // Whether the deposit may go: the accounts are chosen (else the toast),
    // and a needed conversion is set (else its dialog opens for the amount).
    bool checkBillInfo(double amount);
    void onAmountChanged() { _presenter.onAmountChanged(); }
    // Whether every image has uploaded.
    bool imagesReady() const;

    QPushButton* addButton() const { return _add; }
    QWidget* group() const { return _group; }
    OptionItem* bookRow() const { return _bookRow; }
    OptionItem* outRow() const { return _outRow; }
    OptionItem* inRow() const { return _inRow; }
    QLabel* bookValue() const { return _bookValue; }
    QLabel* outValue() const { return _outValue; }
    QLabel* inValue() const { return _inValue; }
    SelectTagsListTile* tagsRow() const { return _tags; }
    OptionItem* imagesRow() const { return _imagesRow; }
    ImagePanelWidget* imagePanel() const { return _images; }
    QToolButton* closeButton() const { return _close; }

    void _switchAddBill();
    void _showAddBillGuide();
    void _showBookPicker();
    void _chooseAsset(bool debit);
    // Takes the chosen account of a side, as the account sheet does.
    void chooseAsset(bool debit, const std::optional<Asset>& asset);
    void _showSetCurrencyDialog(double amount);
    void _toggleImagePanel();

private:
    void refresh();
    void hideKeyboard();

    DepositBillInfoPresenterImpl _presenter;
    std::function<void(const CurrencyValues&)> _onCurrencyValues;
    QPushButton* _add = nullptr;
    QWidget* _group = nullptr;
    OptionItem* _bookRow = nullptr;
    OptionItem* _outRow = nullptr;
    OptionItem* _inRow = nullptr;
    QLabel* _bookValue = nullptr;
    QLabel* _outValue = nullptr;
    QLabel* _inValue = nullptr;
    SelectTagsListTile* _tags = nullptr;
    OptionItem* _imagesRow = nullptr;
    ImagePanelWidget* _images = nullptr;
    QToolButton* _help = nullptr;
    QToolButton* _close = nullptr;
};
