#pragma once

#include <QList>
#include <QWidget>
#include <functional>

#include "basics/pair.h"
#include "cycle/bill_money_input_form.h"

class OptionEditItem;
class QPushButton;

// Asks for a bill's total with its coupon or handling fee and hands back
// (total, signed fee): a positive fee is a handling fee, a negative one
// minus a coupon.
class BillMoneyInputDialog : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(const Pair<double, double>& amounts)>;

    // Opens the dialog modally; a tap outside closes it without an answer.
    static BillMoneyInputDialog* show(QWidget* context, int type, const Pair<double, double>& amounts,
                                      Callback callback);

    BillMoneyInputDialog(int type, const Pair<double, double>& amounts, Callback callback,
                         QWidget* parent = nullptr);

    OptionEditItem* totalField() const { return _total; }
    OptionEditItem* couponField() const { return _coupon; }  // none for income
    OptionEditItem* feeField() const { return _fee; }        // only transfers and repayments
    QPushButton* confirmButton() const { return _confirmButton; }

    void _onConfirm();
    void showTipsSheet();

protected:
    // Enter moves on to the next field, and confirms on the last one.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OptionEditItem* _field(const QString& title, const QString& text);
    OptionEditItem* _fieldOf(BillMoneyInputForm::Field field) const;

    BillMoneyInputForm _form;
    Callback _callback;
    OptionEditItem* _total = nullptr;
    OptionEditItem* _coupon = nullptr;
    OptionEditItem* _fee = nullptr;
    QPushButton* _confirmButton = nullptr;
    QList<OptionEditItem*> _fields;
};
