#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "bean/asset.h"
#include "bean/currency_values.h"
#include "bean/tag.h"

class ImagePanelWidget;
class OptionEditItem;
class ProcessButton;
class QLabel;
class SelectBillNotifier;

// The form that completes a reimbursement of the page's selection: the
// receiving account (restored from the last one), the amount (the
// selection's open total, or one of the user's), the time, remark, tags and
// images. Shown inline in the action panel, or as a sheet for "Reimburse
// Again", which closes after a successful reimbursement.
class BoxiaoFinishSheet : public QWidget {
    Q_OBJECT
public:
    explicit BoxiaoFinishSheet(bool isSheet, QWidget* parent = nullptr);
    ~BoxiaoFinishSheet() override;

    // The custom amount when there is one, else the selection's open total.
    double finalMoney() const;
    // Checks, confirms and reimburses.
    void _onNext();
    // False (after telling why, or opening the conversion) when the
    // reimbursement cannot go on yet.
    bool _checkCurrency();
    // Takes the typed custom amount; false (with the toast) when too large.
    bool setCustomMoneyText(const QString& text);

    const std::optional<Asset>& asset() const { return _asset; }
    void setAsset(const std::optional<Asset>& asset);
    const std::optional<double>& customMoney() const { return _customMoney; }
    const std::optional<CurrencyValues>& currencyValues() const { return _currencyValues; }
    void setCurrencyValues(const std::optional<CurrencyValues>& values);
    const QDateTime& time() const { return _time; }
    OptionEditItem* remarkItem() const { return _remark; }
    QLabel* amountLabel() const { return _amountLabel; }
    QLabel* assetLabel() const { return _assetLabel; }
    QLabel* receiveLabel() const { return _receiveLabel; }
    ProcessButton* doneButton() const { return _done; }
    bool isAssetOpen() const { return _assetOpen; }
    QSize sizeHint() const override;
    // The sheet of the amount rules, with their pictures.
    void _showMoneyTipsSheet();

Q_SIGNALS:
    void reimbursed();

private:
    void _showInputMoney();
    void _showDatePicker();
    void _showChooseAssetSheet();
    void _showSetCurrencyDialog(const QString& sourceSymbol, const QString& targetSymbol);
    void _doBaoXiao(std::optional<Asset> asset, double money, QDateTime time);
    void _restoreLastAsset();
    void refreshTexts();
    QString selectionSign() const;
    void hideKeyboard();

    bool _isSheet;
    bool _assetOpen = true;
    bool _billTimeOpen = false;
    std::shared_ptr<SelectBillNotifier> _selection;
    int _selectionListener = 0;
    std::optional<double> _customMoney;
    QDateTime _time;
    std::optional<Asset> _asset;
    std::optional<CurrencyValues> _currencyValues;
    std::optional<QList<Tag>> _tags;
    bool _busy = false;

    QLabel* _assetLabel = nullptr;
    QLabel* _receiveLabel = nullptr;
    QLabel* _amountLabel = nullptr;
    QLabel* _totalLabel = nullptr;
    QLabel* _timeLabel = nullptr;
    OptionEditItem* _remark = nullptr;
    ImagePanelWidget* _images = nullptr;
    ProcessButton* _done = nullptr;
};
