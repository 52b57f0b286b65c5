#pragma once

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "bean/currency.h"
#include "ui/currency/currency_pick_sheet.h"

// The user's selected currencies with their rates, to pick one. It shows
// the local list at once, asks the server when the stored list is stale,
// and loads again when a selection changes ("currency.select_change"). Its
// "Manage" action opens currency management.
class SelectedCurrencyListSheet : public CurrencyPickSheet {
    Q_OBJECT
public:
    SelectedCurrencyListSheet(const QString& title, OnPicked onPicked, QWidget* parent = nullptr);
    ~SelectedCurrencyListSheet() override;

    // Opens the sheet; a pick closes it and then calls onPicked.
    static void show(QWidget* context, const QString& title, OnPicked onPicked);

    // The local list, then the server's when the stored one is stale.
    QCoro::Task<> loadData();

protected:
    std::optional<EventMap> initEventBus() override;
    void afterFirstFrame() override;

private:
    void showList(const QList<Currency>& list);

    int _baseListener = 0;
    quint64 _run = 0;
};
