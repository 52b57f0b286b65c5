/*
 * Declares the form that finishes a plan and keeps the input the plan does not hold yet: the
 * switches, the start date and the texts in the rows. The setters store a value and, apart from
 * setFeeInDebt(), call refresh() to redraw what depends on it. The getters expose the widgets and
 * flags without changing them.
 */
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/installment.h"
#include "cycle/installment/installment_submit_presenter_impl.h"

class OptionEditItem;
class OptionItem;
class ProcessButton;
class QLabel;
class QPushButton;
class ZTSwitchWidget;

// Step 3 of the add wizard: whether the plan counts in the card's debt,
// the start, principal, periods and interest with the split tips, the fee
// and remainder rules, the planned bills, and the save (shown one second
// after the first valid preview). Works on the wizard's plan.
class InstallmentSubmitPage2 : public QWidget {
    Q_OBJECT
public:
    // The wait between the first valid preview and the appearance of the save button.
    static constexpr int kSaveDelayMs = 1000;

    // The plan is borrowed and written to, so it must outlive the use of this page.
    explicit InstallmentSubmitPage2(Installment* plan, QWidget* parent = nullptr);

    OptionEditItem* principalRow() const { return _principal; }
    OptionEditItem* periodsRow() const { return _periods; }
    OptionEditItem* interestRow() const { return _interest; }
    OptionEditItem* executedRow() const { return _executed; }
    QLabel* moneyTips() const { return _moneyTips; }
    QLabel* feeTips() const { return _feeTips; }
    QPushButton* planButton() const { return _planButton; }
    ProcessButton* saveButton() const { return _save; }
    ZTSwitchWidget* debtSwitch() const { return _debtSwitch; }
    QWidget* feeRow() const { return _feeRow; }
    bool needPreview() const { return _needPreview; }
    bool saving() const { return _saving; }
    int executedCount() const { return _executedCount; }

    void setStart(const QDateTime& start);
    void setInDebt(bool on);
    void setFeeInDebt(bool on);
    void setFeeType(const QString& code);
    void setLeftType(const QString& code);

    InstallmentSubmitPresenterImpl::Amounts amounts() const;
    bool _preCheck();
    void _showPlan();
    void _onSave();
    QCoro::Task<> _doSave();
    void _showDatePicker();
    void _showInitCountTips();
    void showFeeTypePicker();
    void showLeftTypePicker();

private:
    void refresh();

    Installment* _plan;
    bool _inDebt = true;
    bool _feeInDebt = false;
    // Starts true and turns false once, when the delay after a valid preview ends.
    bool _needPreview = true;
    bool _previewScheduled = false;
    // Set while a save runs and left set after it succeeds; only a failure resets it.
    bool _saving = false;
    // Settled in the constructor; decides whether the start is picked and shown with its time.
    bool _withTime = false;
    std::optional<QDateTime> _startDate;
    // Written by refresh(), so it matches the start and periods last seen there.
    int _executedCount = 0;

    ZTSwitchWidget* _debtSwitch = nullptr;
    ZTSwitchWidget* _feeSwitch = nullptr;
    QWidget* _feeRow = nullptr;
    QLabel* _startValue = nullptr;
    OptionEditItem* _principal = nullptr;
    OptionEditItem* _periods = nullptr;
    OptionEditItem* _executed = nullptr;
    OptionEditItem* _interest = nullptr;
    QLabel* _moneyTips = nullptr;
    QLabel* _feeTips = nullptr;
    QLabel* _feeTypeValue = nullptr;
    QLabel* _leftTypeValue = nullptr;
    QPushButton* _planButton = nullptr;
    ProcessButton* _save = nullptr;
};
