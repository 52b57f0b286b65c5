#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "bean/asset.h"
#include "bean/currency_values.h"
#include "currency/currency_convert_presenter_impl.h"

class CurrencyChooseWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class ZTActivityIndicator;

// How an amount in one currency becomes an amount in another: the source
// amount, an optional fee or coupon, the rate and the target amount, with
// the formula line below. The rate comes from the currency prices on
// opening (unless the values are complete) and from the refresh icon; typing
// in one field fills the dependent one. Confirm hands the completed values
// to the caller and closes. Shown inside the standard dialog frame.
class CurrencyConvertDialog : public QWidget, public ICurrencyConvertView {
    Q_OBJECT
public:
    using OnConfirmed = std::function<void(const CurrencyValues&)>;

    CurrencyConvertDialog(int billType, std::optional<Asset> asset, const CurrencyValues& values,
                          OnConfirmed onConfirmed, QWidget* parent = nullptr);
    ~CurrencyConvertDialog() override;

    // Opens the dialog in the standard frame over the context's window.
    static void show(QWidget* context, int billType, const std::optional<Asset>& asset, const CurrencyValues& values,
                     OnConfirmed onConfirmed);

    CurrencyConvertPresenterImpl& presenter() { return *_presenter; }
    QLineEdit* srcField() const { return _src; }
    QLineEdit* feeField() const { return _fee; }
    QLineEdit* priceField() const { return _price; }
    QLineEdit* targetField() const { return _target; }
    QLabel* formulaLabel() const { return _formula; }
    QLabel* targetTitleLabel() const { return _targetTitle; }
    CurrencyChooseWidget* srcCodeWidget() const { return _srcCode; }
    QToolButton* refreshButton() const { return _refresh; }
    QPushButton* confirmButton() const { return _confirmButton; }

    void refreshFields() override;
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* makeField(bool editable, int decimals, int length);
    void _chooseSrcSymbol();
    void _onConfirm();
    void afterFirstFrame(CurrencyConvertPresenterImpl::StartAction action);

    std::unique_ptr<CurrencyConvertPresenterImpl> _presenter;
    OnConfirmed _onConfirmed;
    QLineEdit* _src = nullptr;
    QLineEdit* _fee = nullptr;
    QLineEdit* _price = nullptr;
    QLineEdit* _target = nullptr;
    QLabel* _feeTitle = nullptr;
    QLabel* _targetTitle = nullptr;
    QLabel* _targetHint = nullptr;
    QLabel* _formula = nullptr;
    CurrencyChooseWidget* _srcCode = nullptr;
    CurrencyChooseWidget* _feeCode = nullptr;
    CurrencyChooseWidget* _targetCode = nullptr;
    QToolButton* _refresh = nullptr;
    ZTActivityIndicator* _spinner = nullptr;
    QPushButton* _confirmButton = nullptr;
};
