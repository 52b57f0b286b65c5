#pragma once

#include <QWidget>
#include <memory>

#include "ui/widget/zt_tap_surface.h"

class BalanceSheet;
class QLabel;
class QToolButton;

// The debt-ratio bar: a rounded track 8 high in the divider colour, filled
// from the left up to the ratio (at most all of it) in the colour of the
// ratio's debt level.
class BalanceSheetEntryPercentWidget : public QWidget {
    Q_OBJECT
public:
    explicit BalanceSheetEntryPercentWidget(QWidget* parent = nullptr);
    void setRatio(double ratio);
    double ratio() const { return _ratio; }
    QSize sizeHint() const override { return {200, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _ratio = 0;
};

// The asset list's balance-sheet card: "Asset Analysis", the debt-ratio bar,
// the numbers of asset and liability entries and the ratio. A tap opens the
// asset trend; the "more" button offers to hide the card. It takes no space
// while the asset-record switch is off.
class AssetBalanceSheetWidget : public ZTTapSurface {
    Q_OBJECT
public:
    explicit AssetBalanceSheetWidget(QWidget* parent = nullptr);
    ~AssetBalanceSheetWidget() override;

    void setSheet(std::shared_ptr<BalanceSheet> sheet);
    const std::shared_ptr<BalanceSheet>& sheet() const { return _sheet; }
    double debtRatio() const;
    QLabel* countLabel() const { return _count; }
    QLabel* ratioLabel() const { return _ratio; }
    BalanceSheetEntryPercentWidget* bar() const { return _bar; }
    QToolButton* moreButton() const { return _more; }

    void _showOptionDialog();
    void _onConfirmHide();

private:
    void _update();

    std::shared_ptr<BalanceSheet> _sheet;
    QLabel* _count = nullptr;
    QLabel* _ratio = nullptr;
    BalanceSheetEntryPercentWidget* _bar = nullptr;
    QToolButton* _more = nullptr;
    int _listener = 0;
};
