#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "savingplan/deposit/saving_plan_deposit_presenter_impl.h"

class DepositBillInfoWidget;
class QLabel;
class GrowingTextEdit;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Records one deposit into a plan: the time (a row that opens the date
// picker), the amount with the plan's currency sign, a remark and the
// optional transfer bill; "Save" (or Enter in the amount) sends it and
// closes the page once it is made.
// Opened from an open scheduled deposit, it starts with its day and amount.
class SavingPlanDepositPage : public QWidget {
    Q_OBJECT
public:
    SavingPlanDepositPage(SavingPlan plan, std::optional<SavingTransaction> scheduled, QWidget* parent = nullptr);
    ~SavingPlanDepositPage() override;

    static void open(QWidget* context, const SavingPlan& plan, const std::optional<SavingTransaction>& scheduled);

    QLineEdit* amountField() const { return _amount; }
    GrowingTextEdit* remarkField() const { return _remark; }
    DepositBillInfoWidget* billInfo() const { return _bill; }
    QDateTime depositTime() const { return _time; }
    void setDepositTime(const QDateTime& time);
    bool saving() const { return _presenter->isSaving(); }

    QCoro::Task<> _startSave();
    QCoro::Task<> _showDatePicker();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildAppBar();

    std::unique_ptr<SavingPlanDepositPresenterImpl> _presenter;
    QVBoxLayout* _column = nullptr;
    QWidget* _appBar = nullptr;
    QPushButton* _timeRow = nullptr;
    QLineEdit* _amount = nullptr;
    GrowingTextEdit* _remark = nullptr;
    DepositBillInfoWidget* _bill = nullptr;
    QDateTime _time;
    bool _withTimeOfDay = false;
};
