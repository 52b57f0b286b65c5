#pragma once

#include <QWidget>
#include <memory>

#include "bean/asset.h"
#include "bean/installment.h"
#include "cycle/installment/installment_pre_pay_presenter_impl.h"

class ImagePanelWidget;
class OptionEditItem;
class QLabel;
class QPushButton;
class QScrollArea;

// Paying off a running plan early: the plan's card and what is left of it,
// the account the money comes from, the amount, the interest or charges,
// the date, a remark and images. "Next step" checks them and shows the
// bills the prepayment will make.
class InstallmentPrePaySubmitPage : public QWidget {
    Q_OBJECT
public:
    explicit InstallmentPrePaySubmitPage(const Installment& plan, QWidget* parent = nullptr);
    ~InstallmentPrePaySubmitPage() override;

    static void open(QWidget* context, const Installment& plan);

    InstallmentPrePayPresenterImpl& presenter() { return *_presenter; }
    QLabel* installmentAssetLabel() const { return _cardValue; }
    QLabel* principalLabel() const { return _principalValue; }
    QLabel* repaymentAssetLabel() const { return _fromValue; }
    QLabel* timeLabel() const { return _timeValue; }
    OptionEditItem* amountRow() const { return _amount; }
    OptionEditItem* feeRow() const { return _fee; }
    OptionEditItem* remarkRow() const { return _remark; }
    QPushButton* nextButton() const { return _next; }
    ImagePanelWidget* imagePanel() const { return _images; }

    void setRepaymentAsset(const Asset& asset);
    void setTime(const QDateTime& time);
    void _chooseFromAsset();
    void _showDatePicker();
    void _showSetCurrencyDialog();
    void _startPreview();

private:
    void syncEntries();
    void refreshTexts();
    void hideKeyboard();

    std::unique_ptr<InstallmentPrePayPresenterImpl> _presenter;
    QScrollArea* _scroll = nullptr;
    QLabel* _cardValue = nullptr;
    QLabel* _principalValue = nullptr;
    QLabel* _fromValue = nullptr;
    QLabel* _timeValue = nullptr;
    OptionEditItem* _amount = nullptr;
    OptionEditItem* _fee = nullptr;
    OptionEditItem* _remark = nullptr;
    ImagePanelWidget* _images = nullptr;
    QPushButton* _next = nullptr;
};
