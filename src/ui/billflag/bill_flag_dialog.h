#pragma once

#include <QWidget>
#include <memory>

#include "billflag/bill_flag_presenter_impl.h"

class QLabel;
class QPushButton;
class ZTCheckBox;
class ZTSwitchWidget;

// The flag bits of a bill (not in the totals, not in budgets) and the
// switch of the whole feature, shown as a sheet.
class BillFlagDialog : public QWidget, public BillFlagContract::View {
    Q_OBJECT
public:
    // Opens the dialog as a sheet of the context's window.
    static void show(QWidget* context, int flag, int billType, BillFlagPresenterImpl::Callback callback);

    BillFlagDialog(int flag, int billType, BillFlagPresenterImpl::Callback callback, QWidget* parent = nullptr);
    ~BillFlagDialog() override;

    BillFlagPresenterImpl& presenter() { return *_presenter; }
    ZTSwitchWidget* featureSwitch() const { return _switch; }
    ZTCheckBox* notCountBox() const { return _notCount; }
    ZTCheckBox* notBudgetBox() const { return _notBudget; }
    QWidget* notBudgetRow() const { return _notBudgetRow; }
    QPushButton* confirmButton() const { return _confirm; }
    QLabel* guideLink() const { return _guide; }
    // The help page the guide text opens.
    static QString guideUrl();

    // Wide enough for the title row and both boxes on desktop dialogs.
    QSize sizeHint() const override;

    // BillFlagContract::View
    void refresh() override;
    void closeDialog() override;
    void showCloseAlert() override;

private:
    std::unique_ptr<BillFlagPresenterImpl> _presenter;
    ZTSwitchWidget* _switch = nullptr;
    ZTCheckBox* _notCount = nullptr;
    ZTCheckBox* _notBudget = nullptr;
    QWidget* _notBudgetRow = nullptr;
    QPushButton* _confirm = nullptr;
    QLabel* _guide = nullptr;
};
