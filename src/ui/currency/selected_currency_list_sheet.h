#pragma once

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "bean/currency.h"
#include "ui/widget/model_list_sheet.h"

class CurrencyListModel;
class CurrencyManagePresenterImpl;

// The user's selected currencies with their rates, to pick one. It shows
// the local list at once, asks the server when the stored list is stale,
// and loads again when a selection changes ("currency.select_change"). Its
// "Manage" action opens currency management.
class SelectedCurrencyListSheet : public ModelListSheet {
    Q_OBJECT
public:
    using OnPicked = std::function<void(const Currency&)>;

    SelectedCurrencyListSheet(const QString& title, OnPicked onPicked, QWidget* parent = nullptr);
    ~SelectedCurrencyListSheet() override;

    // Opens the sheet; a pick closes it and then calls onPicked.
    static void show(QWidget* context, const QString& title, OnPicked onPicked);

    CurrencyListModel* model() const { return _model; }
    // The local list, then the server's when the stored one is stale.
    QCoro::Task<> loadData();

protected:
    std::optional<EventMap> initEventBus() override;
    void afterFirstFrame() override;
    void onRowActivated(int row) override;

private:
    void showList(const QList<Currency>& list);

    CurrencyListModel* _model = nullptr;
    OnPicked _onPicked;
    std::unique_ptr<CurrencyManagePresenterImpl> _presenter;
    int _baseListener = 0;
    quint64 _run = 0;
};
