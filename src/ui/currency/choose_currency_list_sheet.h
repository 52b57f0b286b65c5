#pragma once

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "bean/currency.h"
#include "ui/currency/currency_pick_sheet.h"

// Every currency of type 1, selected ones first, to pick one (the choice of
// the base currency). The server's list replaces the local one when the
// stored list is stale; a failed fetch keeps the local list.
class ChooseCurrencyListSheet : public CurrencyPickSheet {
    Q_OBJECT
public:
    ChooseCurrencyListSheet(const QString& title, OnPicked onPicked, QWidget* parent = nullptr);
    ~ChooseCurrencyListSheet() override;

    // Opens the sheet; a pick closes it and then calls onPicked.
    static void show(QWidget* context, const QString& title, OnPicked onPicked);

    QCoro::Task<> loadData();

protected:
    void afterFirstFrame() override;

private:
    int _loadRun = 0;
};
