#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "currency/currency_manage_contract.h"

// The currency list: fetched from the server and stored with the user's
// selection kept, read back from the local table, sorted, searched and
// selected; and the change of the base currency. Created without a view
// for the list operations alone (the currency sheets do so).
class CurrencyManagePresenterImpl : public CurrencyManagePresenter {
public:
    explicit CurrencyManagePresenterImpl(ICurrencyManageView* view = nullptr);
    ~CurrencyManagePresenterImpl() override;

    // Forgets the view; replies arriving later are dropped.
    void detachView();
    // The page closed: the view is forgotten and server replies arriving
    // later are neither shown nor stored.
    void stop();

    // True when the stored list was never fetched or is older than its
    // lifetime (exactly the lifetime is not yet stale).
    static bool needRefreshData();
    QCoro::Task<bool> needRefresh();
    // The server's list, stored (selection kept) and sorted; none on failure,
    // when the interface's language changed while it was asked for or when
    // the presenter was stopped or destroyed meanwhile, with the table and
    // the refresh record unchanged.
    QCoro::Task<std::optional<QList<Currency>>> loadFromAPI();
    // The local currencies of type 1, sorted.
    QCoro::Task<QList<Currency>> loadFromDB();
    // The local selected currencies, sorted.
    QCoro::Task<QList<Currency>> listSelected();
    // Selected first, then by code.
    static void sortList(QList<Currency>& list);
    // Stores a server list in one transaction, keeping the user's selection.
    static void storeList(const QList<Currency>& list);

    QCoro::Task<> startRefresh(bool force) override;
    QCoro::Task<> search(QString keyword) override;
    // Forgets the last keyword (the search field was emptied).
    void clearSearch() { _lastKeyword.reset(); }
    std::optional<QString> lastKeyword() const { return _lastKeyword; }
    QCoro::Task<> setSelect(Currency currency) override;

    // Tells the server the new base currency; on success stores it, sets the
    // base-currency value the views watch and posts "asset.refresh_local" and
    // "bill.main_refresh_local". False (nothing changed) on failure.
    static QCoro::Task<bool> changeBaseCurrency(QString code);

private:
    ICurrencyManageView* view() const;

    ICurrencyManageView* _view;
    // Tells running coroutines whether the presenter still exists.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::optional<QString> _lastKeyword;
};
