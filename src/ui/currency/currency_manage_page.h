#pragma once

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "currency/currency_manage_contract.h"
#include "currency/currency_price_map.h"

class BaseCurrencyWidget;
class CurrencyListModel;
class CurrencyManagePresenterImpl;
class ListRowWidgets;
class QLineEdit;
class QListView;
class ZTRefreshAppBarButton;
class ZTRefreshIndicator;

// Currency management: the base currency, then every currency of type 1
// with its rate against the base currency and a switch that offers it when
// recording bills; a search field narrows the list. The refresh button, F5
// and a pull past the top fetch the rates from the server.
class CurrencyManagePage : public QWidget, public ICurrencyManageView {
    Q_OBJECT
public:
    explicit CurrencyManagePage(bool asSheet = false, QWidget* parent = nullptr);
    ~CurrencyManagePage() override;

    // A sheet (a centred dialog) on desktop-wide windows, a page otherwise.
    static void show(QWidget* context);

    void onGetCurrencyList(const std::optional<QList<Currency>>& list, bool stop) override;
    void onSearch(const QList<Currency>& list) override;

    // A pull or the refresh button: the first run may use a fresh local
    // list, every later one asks the server.
    QCoro::Task<> _startRefresh();
    void _doSearch();
    // The list in the interface's new language, the keyword kept.
    QCoro::Task<> _followLanguage();
    void _toggleSelected(int row);

    CurrencyManagePresenterImpl& presenter() { return *_presenter; }
    CurrencyListModel* model() const { return _model; }
    QListView* listView() const { return _list; }
    QLineEdit* searchField() const { return _search; }
    ZTRefreshAppBarButton* refreshButton() const { return _refresh; }
    BaseCurrencyWidget* baseCurrencyWidget() const { return _baseWidget; }
    const QList<Currency>& fullList() const { return _fullList; }
    bool firstLoad() const { return _firstLoad; }

    QSize sizeHint() const override;
    // The documentation page the help button opens.
    static QString helpUrl();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<CurrencyManagePresenterImpl> _presenter;
    CurrencyListModel* _model = nullptr;
    QListView* _list = nullptr;
    QLineEdit* _search = nullptr;
    ZTRefreshAppBarButton* _refresh = nullptr;
    ZTRefreshIndicator* _indicator = nullptr;
    ListRowWidgets* _rowWidgets = nullptr;
    BaseCurrencyWidget* _baseWidget = nullptr;
    QList<Currency> _fullList;
    CurrencyPriceMap _priceMap;
    bool _firstLoad = true;
    bool _routeWatched = false;
    int _baseListener = 0;
};
