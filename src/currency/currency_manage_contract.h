#pragma once

#include <QList>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/currency.h"

// The view of currency management.
class ICurrencyManageView {
public:
    virtual ~ICurrencyManageView() = default;
    // Shows a loaded list; none keeps what is shown. `stop`: no further list
    // of this load follows (the refresh spinner stops).
    virtual void onGetCurrencyList(const std::optional<QList<Currency>>& list, bool stop) = 0;
    // Shows the results of the current search keyword.
    virtual void onSearch(const QList<Currency>& list) = 0;
};

// The presenter of currency management.
class CurrencyManagePresenter {
public:
    virtual ~CurrencyManagePresenter() = default;
    virtual QCoro::Task<> startRefresh(bool force) = 0;
    virtual QCoro::Task<> search(QString keyword) = 0;
    virtual QCoro::Task<> setSelect(Currency currency) = 0;
};
