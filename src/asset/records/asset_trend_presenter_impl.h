#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "asset/records/asset_trend_contract.h"
#include "asset/records/asset_trend_data_loader.h"
#include "bean/filter/date_filter.h"
#include "core/eventbus/base_state.h"

// What the asset trend page loads: the sheets of its date range from the
// local database (with the real-time sheet of the current month appended
// when the range holds it), and the stored snapshots from the server when
// their expiry record has run out. Reloads on "asset_trend.refresh" while
// started (initState .. dispose).
class AssetTrendPresenterImpl : public BaseState {
public:
    static constexpr const char* kRefreshKey = "asset_snap_ref";
    static constexpr qint64 kRefreshLifetimeMs = 7200000;
    static constexpr qint64 kRefreshLifetimePeakMs = 21600000;

    // `currentSheet`: the real-time sheet of the asset list the page was
    // opened with, or none.
    explicit AssetTrendPresenterImpl(IAssetTrendView* view = nullptr, BalanceSheetPtr currentSheet = nullptr);
    ~AssetTrendPresenterImpl() override;

    // Forgets the view; loads finishing later change nothing it sees.
    void detachView() { _view = nullptr; }

    std::optional<EventMap> initEventBus() override;

    // The date filter: the year filter of the current year at first.
    const DateFilter& dateFilter() const { return _dateFilter; }
    void setDateFilter(const DateFilter& filter) { _dateFilter = filter; }
    bool isLoading() const { return _loading; }
    // The loaded sheets, newest month first.
    const QList<BalanceSheetPtr>& sheets() const { return _sheets; }
    BalanceSheetPtr currentSheet() const { return _currentSheet; }
    // Whether a finished debt or loan without finish date was seen; once set
    // it stays set.
    bool hasDebtLoanWithoutFinishDate() const { return _debtLoanWithoutFinishDate; }

    // The first and the last month of the date filter, as month filters.
    std::pair<DateFilter, DateFilter> ensureDateRange() const;
    // Reloads with the loading flag raised; `withServer` lets a due server
    // refresh follow.
    QCoro::Task<> refreshFromDB(bool withServer);
    QCoro::Task<> _loadFromDB(bool withServer);
    // Replaces the user's stored snapshots with the server's and reloads;
    // a refused call changes nothing.
    QCoro::Task<> refreshFromAPI();
    static QString _refreshKey() { return QString::fromLatin1(kRefreshKey); }
    // 6 hours in the network peak periods, else 2 hours.
    static qint64 refreshLifetimeMs();

private:
    void _setLoading(bool loading);
    void _showRefreshing(bool refreshing);

    IAssetTrendView* _view;
    DateFilter _dateFilter;
    bool _loading = false;
    QList<BalanceSheetPtr> _sheets;
    BalanceSheetPtr _currentSheet;
    bool _debtLoanWithoutFinishDate = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
