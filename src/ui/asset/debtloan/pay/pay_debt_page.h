#pragma once

#include <memory>

#include "ui/asset/debtloan/debt_form_page.h"

#include "asset/pay_debt_presenter_impl.h"

class OptionEditItem;

// Repays a debt or collects on a loan, with an optional interest. The
// writes are PayDebtPresenterImpl's; more than the balance asks first.
class PayDebtPage : public DebtFormPage, public PayDebtView {
    Q_OBJECT
public:
    PayDebtPage(Asset debt, bool asDialog = false, QWidget* parent = nullptr);
    ~PayDebtPage() override;

    static void show(QWidget* context, const Asset& debt);

    PayDebtPresenterImpl& presenter() { return *_presenter; }
    OptionEditItem* principalItem() const { return _principal; }
    OptionEditItem* interestItem() const { return _interest; }
    bool isDebt() const { return _debt.stype == Asset::kSTypeDebt; }
    void _onSave();
    void onFinished(bool saved) override;
    QSize sizeHint() const override { return QSize(520, 680); }

private:
    void _doSave(double principal, double interest);

    std::unique_ptr<PayDebtPresenterImpl> _presenter;
    Asset _debt;
    OptionEditItem* _principal = nullptr;
    OptionEditItem* _interest = nullptr;
    OptionEditItem* _remark = nullptr;
    int _date = 0;
};
