#pragma once

#include <QList>
#include <QString>
#include <memory>

#include <qcoro/qcorotask.h>

#include "bean/billlist/range_bill_lists.h"
#include "bean/installment.h"

// The bills of a plan in one group headed "Billing Record(3 txns)".
class InstallmentBillList : public RangeBillListSingleGroup {
public:
    std::shared_ptr<AbsBillGroup> buildNewGroup(const Bill& bill) override;
    // The number the title shows: the list's bills after a refresh.
    void updateCount() { *_count = int(billCount()); }

private:
    std::shared_ptr<int> _count = std::make_shared<int>(0);
};

// One installment plan with the bills booked for it: its texts, the debt
// settings and the deletion, which go to the server first and then to the
// local table.
class InstallmentDetailPresenterImpl {
public:
    explicit InstallmentDetailPresenterImpl(const Installment& plan);
    ~InstallmentDetailPresenterImpl();
    InstallmentDetailPresenterImpl(const InstallmentDetailPresenterImpl&) = delete;
    InstallmentDetailPresenterImpl& operator=(const InstallmentDetailPresenterImpl&) = delete;

    const Installment& plan() const { return _plan; }
    // The plan as the server now holds it (after a prepayment).
    void setPlan(const Installment& plan);

    // The plan's bills from the local table, newest first.
    void loadBills();
    const InstallmentBillList& bills() const { return _bills; }

    // The switches of the settings dialog, from the plan's values.
    bool inDebt() const { return _inDebt; }
    bool feeInDebt() const { return _feeInDebt; }
    void setInDebt(bool on) { _inDebt = on; }
    void setFeeInDebt(bool on) { _feeInDebt = on; }
    // Puts the switches back to the plan's values (after a cancel or a
    // refused change).
    void resetSwitches();

    // "installment/config" with the switches; on success the plan's row
    // holds them and "install_refresh_loc" goes out, also when the page went
    // meanwhile. False on a refusal, when the switches return to the plan's
    // values.
    QCoro::Task<bool> saveSettings();
    // "installment/delete"; on success the row goes (its bills stay) and
    // "install_refresh_loc" goes out.
    QCoro::Task<bool> deletePlan();

    // "Installment completed 3  periods, remaining 9  periods", the prepaid
    // or finished text, or the error text.
    static QString statusText(const Installment& plan);
    // The "3/12" after the status, none for a prepaid plan.
    static std::optional<QString> countText(const Installment& plan);
    static bool isPrepaid(const Installment& plan);

private:
    static QCoro::Task<bool> settingsWork(QString userId, qint64 id, bool inDebt, bool feeInDebt);

    Installment _plan;
    InstallmentBillList _bills;
    bool _inDebt = true;
    bool _feeInDebt = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
