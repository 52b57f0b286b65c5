#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QWidget>
#include <memory>
#include <optional>

#include "bean/asset.h"
#include "billentry/transfer_presenter_impl.h"

class QLabel;
class QVariantAnimation;
class SubmitBillPresenterImpl;
class ZTSwitchWidget;

// One side of a transfer: the asset's icon, name and balance, or the side's
// placeholder text; a tap opens the asset chooser.
class TransferAssetCard : public QAbstractButton {
    Q_OBJECT
public:
    TransferAssetCard(bool outSide, QWidget* parent = nullptr);
    void setAsset(const std::optional<Asset>& asset);
    const std::optional<Asset>& asset() const { return _asset; }
    // The texts drawn: the name (or placeholder) and the balance.
    QString nameText() const;
    QString moneyText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _outSide;
    std::optional<Asset> _asset;
};

// The transfer and repayment page of the entry form.
class TransferPage : public QWidget, public TransferContract::View {
    Q_OBJECT
public:
    TransferPage(SubmitBillPresenterImpl& form, TransferPresenterImpl::Inputs inputs, QWidget* parent = nullptr);
    ~TransferPage() override;

    TransferPresenterImpl& presenter() { return *_presenter; }
    TransferAssetCard* outCard() const { return _out; }
    TransferAssetCard* inCard() const { return _in; }
    QAbstractButton* switchButton() const { return _switch; }
    QWidget* huanKuanRow() const { return _huanKuanRow; }
    ZTSwitchWidget* huanKuanSwitch() const { return _huanKuanSwitch; }
    // Opens the asset chooser of a side.
    void _chooseAsset(bool outSide);

    // TransferContract::View
    void refresh() override;
    void showHuanKuanTips() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<TransferPresenterImpl> _presenter;
    TransferAssetCard* _out;
    TransferAssetCard* _in;
    QAbstractButton* _switch;
    QWidget* _huanKuanRow;
    ZTSwitchWidget* _huanKuanSwitch;
};

// The slide of the fee line: 300 ms from two line-heights below its place.
class SubmitTransFeeLayoutState : public QObject {
    Q_OBJECT
public:
    explicit SubmitTransFeeLayoutState(QWidget* line);
    void show();
    void hide();
    // 0: out of sight below, 1: in place.
    double progress() const { return _progress; }
    bool isShowing() const { return _forward; }

private:
    void _slideTo(double end);
    QWidget* _line;
    QVariantAnimation* _animation;
    double _progress = 0;
    bool _forward = false;
};

// The line shown over the remark row while the fee or the coupon is typed:
// its name with the hint below, and its value in the bill colour.
class SubmitTransFeeLayout : public QWidget {
    Q_OBJECT
public:
    SubmitTransFeeLayout(const BillEntryState& state, QWidget* parent = nullptr);
    SubmitTransFeeLayoutState* state() const { return _slide; }
    void refresh();
    QLabel* labelText() const { return _label; }
    QLabel* hintText() const { return _hint; }
    QLabel* valueText() const { return _value; }
    // Places the content by the slide.
    void _place();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const BillEntryState& _entry;
    SubmitTransFeeLayoutState* _slide;
    QWidget* _content;
    QLabel* _label;
    QLabel* _hint;
    QLabel* _value;
};
