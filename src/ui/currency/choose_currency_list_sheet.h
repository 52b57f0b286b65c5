#pragma once

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "bean/currency.h"
#include "ui/widget/model_list_sheet.h"

class CurrencyListModel;
class CurrencyManagePresenterImpl;

// Every currency of type 1, selected ones first, to pick one (the choice of
// the base currency). The server's list replaces the local one when the
// stored list is stale; a failed fetch keeps the local list.
class ChooseCurrencyListSheet : public ModelListSheet {
    Q_OBJECT
public:
    using OnPicked = std::function<void(const Currency&)>;

    ChooseCurrencyListSheet(const QString& title, OnPicked onPicked, QWidget* parent = nullptr);
    ~ChooseCurrencyListSheet() override;

    // Opens the sheet; a pick closes it and then calls onPicked.
    static void show(QWidget* context, const QString& title, OnPicked onPicked);

    CurrencyListModel* model() const { return _model; }
    QCoro::Task<> loadData();

protected:
    void afterFirstFrame() override;
    void onRowActivated(int row) override;

private:
    CurrencyListModel* _model = nullptr;
    OnPicked _onPicked;
    std::unique_ptr<CurrencyManagePresenterImpl> _presenter;
};
