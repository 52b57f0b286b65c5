#pragma once

#include <functional>
#include <memory>

#include "bean/currency.h"
#include "ui/widget/model_list_sheet.h"

class CurrencyListModel;
class CurrencyManagePresenterImpl;

// A sheet of currencies to pick one: a pick closes the sheet, then reports
// the currency. The feature sheet fills the model.
class CurrencyPickSheet : public ModelListSheet {
    Q_OBJECT
public:
    using OnPicked = std::function<void(const Currency&)>;

    ~CurrencyPickSheet() override;

    CurrencyListModel* model() const { return _model; }

protected:
    CurrencyPickSheet(ModelListSheetOptions options, OnPicked onPicked, QWidget* parent);

    void onRowActivated(int row) override;
    CurrencyManagePresenterImpl& presenter() const { return *_presenter; }

    CurrencyListModel* _model;

private:
    CurrencyPickSheet(ModelListSheetOptions options, CurrencyListModel* model, OnPicked onPicked, QWidget* parent);

    OnPicked _onPicked;
    std::unique_ptr<CurrencyManagePresenterImpl> _presenter;
};
