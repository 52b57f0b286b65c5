#pragma once

#include <QWidget>

class AssetStat;
class QLabel;
class ZTTapSurface;

// The asset list's debt and loan card: "Total Debt" and "Total Loan" with
// what is still owed either way; each half opens its management page. It
// takes no space while nobody is logged in.
class DebtLoanEntryWidget : public QWidget {
    Q_OBJECT
public:
    explicit DebtLoanEntryWidget(QWidget* parent = nullptr);

    void setStat(const AssetStat& stat);
    QLabel* debtValue() const { return _debtValue; }
    QLabel* loanValue() const { return _loanValue; }
    ZTTapSurface* debtHalf() const { return _debtHalf; }
    ZTTapSurface* loanHalf() const { return _loanHalf; }
    // Opens the debts (51) or loans (52) after checking the login.
    void open(int stype);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZTTapSurface* _buildDebtLoanHeadItem(const QString& icon, const QString& title, QLabel** value, bool isDebt);
    QWidget* _buildIcon(const QString& icon);

    ZTTapSurface* _debtHalf = nullptr;
    ZTTapSurface* _loanHalf = nullptr;
    QLabel* _debtValue = nullptr;
    QLabel* _loanValue = nullptr;
};
