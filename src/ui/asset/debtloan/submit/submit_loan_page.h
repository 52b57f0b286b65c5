#pragma once

#include <memory>

#include "ui/asset/debtloan/debt_form_page.h"
#include <optional>

#include "asset/submit_loan_presenter_impl.h"

class OptionEditItem;

// Creates a debt or a loan, or edits the name, the dates and the counting
// switch of one. The server call and the writes are
// SubmitLoanPresenterImpl's; the form works on a copy of the asset.
class SubmitLoanPage : public DebtFormPage, public SubmitLoanView {
    Q_OBJECT
public:
    SubmitLoanPage(int assetSType, std::optional<Asset> editAsset, bool asDialog = false, QWidget* parent = nullptr);
    ~SubmitLoanPage() override;

    static void show(QWidget* context, int assetSType, std::optional<Asset> editAsset = std::nullopt);

    OptionEditItem* nameItem() const { return _name; }
    OptionEditItem* moneyItem() const { return _money; }
    bool isEdit() const { return _editAsset.has_value(); }
    bool isDebt() const;
    void _onSave();
    void onSubmit(bool success) override;
    QSize sizeHint() const override { return QSize(520, 700); }

private:
    std::unique_ptr<SubmitLoanPresenterImpl> _presenter;
    int _stype;
    std::optional<Asset> _editAsset;
    OptionEditItem* _name = nullptr;
    OptionEditItem* _money = nullptr;
    OptionEditItem* _remark = nullptr;
    int _start = 0;
    int _end = 0;
};
