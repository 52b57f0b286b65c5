#pragma once

#include "bean/asset.h"
#include "ui/bill/list/abs_bill_list_by_filter_state.h"

class QLabel;

// The initial amount of an asset as a row: a plain dot, "Initial Amount"
// over the creation day, the amount at the end.
class AssetInitValueWidget : public QWidget {
    Q_OBJECT
public:
    explicit AssetInitValueWidget(const Asset& asset, QWidget* parent = nullptr);
    QString amountText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Asset _asset;
    QLabel* _amount;
};

// The bills of one asset in the period, with the inflow and outflow under
// the title; a period that holds the asset's creation counts its initial
// amount and shows it first.
class BillListByAsset : public AbsBillListByFilterState {
    Q_OBJECT
public:
    BillListByAsset(BillListFilterArgs args, Asset asset, bool countInitValue, QWidget* parent = nullptr);

    QString titleText() const override { return countedTitle(5); }
    // The money in and out of the asset of the bills held (outflow as a
    // positive amount), with the initial amount when counted.
    std::pair<double, double> flows() const;
    QString subtitleText() const;
    AssetInitValueWidget* initValueRow() const { return _initRow; }

protected:
    std::optional<QList<Bill>> loadFromDB() override;
    QWidget* buildTitle() override;

private:
    Asset _asset;
    bool _countInitValue;
    AssetInitValueWidget* _initRow = nullptr;
};
