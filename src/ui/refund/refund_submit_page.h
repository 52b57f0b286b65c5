#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/currency_values.h"
#include "bean/tag.h"
#include "refund/refund_submit_presenter_impl.h"

class BillListView;
class ImagePanelWidget;
class OptionEditItem;
class ProcessButton;
class QLabel;
class QScrollArea;
class ZTActivityIndicator;

// Records a refund against a spending or reimbursable bill, or edits one:
// the source bill's row, the account the money goes back to, the time (not
// before the source), the amount (empty: the rest of the bill), remark, tags
// and images. The server makes the refund; the page then stores it and
// moves the account.
class RefundSubmitPage : public QWidget {
    Q_OBJECT
public:
    // Opens the page for a new refund of the bill, after the checks.
    static void newRefund(QWidget* context, const Bill& bill);
    // Opens the page for editing the refund, after the checks.
    static void editRefund(QWidget* context, const Bill& bill);

    RefundSubmitPage(std::optional<Bill> sourceBill, std::optional<Bill> oldRefund, QWidget* parent = nullptr);
    ~RefundSubmitPage() override;

    double getRefundMoney() const;
    void _onSave();
    bool _checkSourceBill();
    // False, after opening the conversion, when one is needed first.
    bool _checkCurrency();
    void _onChangeAsset(const std::optional<Asset>& asset);

    const std::optional<Bill>& sourceBill() const { return _sourceBill; }
    const std::optional<Asset>& account() const { return _account; }
    const QDateTime& refundTime() const { return _time; }
    void setRefundTime(const QDateTime& time);
    const std::optional<CurrencyValues>& currencyValues() const { return _currencyValues; }
    void setCurrencyValues(const std::optional<CurrencyValues>& values);
    const QList<Tag>& tags() const { return _tags; }
    OptionEditItem* amountItem() const { return _amount; }
    OptionEditItem* remarkItem() const { return _remark; }
    ProcessButton* saveButton() const { return _save; }
    QLabel* accountLabel() const { return _accountLabel; }
    QString titleText() const;
    bool saving() const { return _presenter->saving(); }

private:
    void _updateSourceBill(const std::optional<Bill>& bill);
    void _loadInitSourceBill(qint64 id);
    void _loadInitAsset(qint64 id);
    void _showDatePicker();
    void _showSetCurrencyDialog();
    void refreshTexts();
    void hideKeyboard();

    std::optional<Bill> _sourceBill;
    std::optional<Bill> _oldRefund;
    // Shared with a running save, which may outlive the page.
    std::shared_ptr<RefundSubmitPresenterImpl> _presenter = std::make_shared<RefundSubmitPresenterImpl>();
    QDateTime _time;
    std::optional<Asset> _account;
    bool _showTime = false;
    std::optional<CurrencyValues> _currencyValues;
    QList<Tag> _tags;

    QScrollArea* _scroll = nullptr;
    BillListView* _sourceRow = nullptr;
    ZTActivityIndicator* _sourceLoading = nullptr;
    QLabel* _accountLabel = nullptr;
    QLabel* _timeLabel = nullptr;
    OptionEditItem* _amount = nullptr;
    OptionEditItem* _remark = nullptr;
    ImagePanelWidget* _images = nullptr;
    ProcessButton* _save = nullptr;
};
