#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "bean/bill.h"
#include "cycle/installment/installment_pre_pay_presenter_impl.h"

class BillListView;
class ProcessButton;

// The two bills a prepayment will make, shown before it is sent; "Save"
// sends it. `onDone` hears true after a successful save.
class InstallmentPrePayPreviewPage : public QWidget {
    Q_OBJECT
public:
    using OnDone = std::function<void(bool)>;
    InstallmentPrePayPreviewPage(QList<Bill> bills, nlohmann::ordered_json value, OnDone onDone,
                                 QWidget* parent = nullptr);
    ~InstallmentPrePayPreviewPage() override;

    const QList<Bill>& bills() const { return _billsShown; }
    const nlohmann::ordered_json& value() const { return _value; }
    BillListView* billList() const { return _list; }
    ProcessButton* saveButton() const { return _save; }
    bool saving() const { return _presenter->saving(); }

    void _onSave();

private:
    QList<Bill> _billsShown;
    nlohmann::ordered_json _value;
    OnDone _onDone;
    // Shared with a running save, which may outlive the page.
    std::shared_ptr<InstallmentPrePayPreviewPresenterImpl> _presenter =
        std::make_shared<InstallmentPrePayPreviewPresenterImpl>();
    BillListView* _list = nullptr;
    ProcessButton* _save = nullptr;
};

// Closes the page when it is the one on top of its navigator.
void installmentPrePayClosePage(QWidget* page);
