#pragma once

#include <QString>
#include <memory>

#include <qcoro/qcorotask.h>

#include "currency/currency_price_map.h"
#include "database/asset_dao.h"

class DebtLoanHomeView {
public:
    virtual ~DebtLoanHomeView() = default;
    virtual void _updateList(const AssetDao::List& list) = 0;
};

// The debt or loan list: the local rows first, the server when they are
// empty, two hours old or a refresh is forced; a server list replaces the
// local rows of its sub-type and status, also when the page is closed
// meanwhile. Each load hands its list to the view when it ends.
class DebtLoanHomePresenterImpl {
public:
    static constexpr qint64 kRefreshLifetimeMs = 7200000;

    DebtLoanHomePresenterImpl(DebtLoanHomeView* view, int stype, int status);
    ~DebtLoanHomePresenterImpl() { *_alive = false; }
    void detachView() { _view = nullptr; }

    int stype() const { return _stype; }
    int status() const { return _status; }

    QCoro::Task<> loadList(bool force, bool isDebt, int status);
    AssetDao::List _loadFromDB(bool isDebt, int status) const;
    void _saveList(const AssetDao::List& list) const;
    QString _getRefreshTimeKey() const;
    // The stored rates of the listed assets' currencies, so that a debt in
    // another currency counts in the summary at its value in the base one.
    static CurrencyPriceMap priceMapOf(const QList<Asset>& assets);

private:
    DebtLoanHomeView* _view;
    int _stype;
    int _status;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
