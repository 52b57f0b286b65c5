#pragma once

#include <memory>

#include "ui/asset/debtloan/debt_form_page.h"
#include <optional>

#include "asset/append_debt_presenter_impl.h"

class OptionEditItem;

// Adds to a debt or loan (with its asset), or edits one of its borrowing or
// lending bills (with the bill). The writes are AppendDebtPresenterImpl's.
class AppendDebtPage : public DebtFormPage, public AppendDebtView {
    Q_OBJECT
public:
    AppendDebtPage(std::optional<Asset> debt, std::optional<Bill> bill, bool asDialog = false, QWidget* parent = nullptr);
    ~AppendDebtPage() override;

    static void show(QWidget* context, const Asset& debt);
    static void showEdit(QWidget* context, const Bill& bill);

    AppendDebtPresenterImpl& presenter() { return *_presenter; }
    OptionEditItem* moneyItem() const { return _money; }
    bool isDebt() const;
    void _onSave();
    void onFinished(bool saved) override;
    QSize sizeHint() const override { return QSize(520, 640); }

private:
    void _loadInitChoosedAsset();

    std::unique_ptr<AppendDebtPresenterImpl> _presenter;
    std::optional<Asset> _debt;
    std::optional<Bill> _bill;
    OptionEditItem* _name = nullptr;
    OptionEditItem* _money = nullptr;
    OptionEditItem* _remark = nullptr;
    int _date = 0;
};
