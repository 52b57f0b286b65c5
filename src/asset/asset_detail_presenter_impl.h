#pragma once

#include <QDateTime>
#include <QString>
#include <qcoro/qcorotask.h>
#include <QVariant>
#include <memory>
#include <optional>

#include "bean/asset.h"
#include "bean/billlist/abs_range_bill_list.h"

// What the detail state asks its page to show.
class AbsAssetDetailView {
public:
    virtual ~AbsAssetDetailView() = default;
    // The cards on the credit limit that `card` shares or carries, under
    // `title`.
    virtual void showSharedLimitList(const Asset& card, const QString& title) = 0;
};

// What every asset detail page holds: its asset (replaced when a newer copy
// of the same asset arrives) and the grouped list of the bills that touch
// it, by month for ordinary assets, by statement period for credit cards,
// plain for debts and loans. Reads the local database only.
class AbsAssetDetailState {
public:
    enum class Kind { Common, Credit, Debt };
    static Kind kindOf(const Asset& asset);

    explicit AbsAssetDetailState(Asset asset, AbsAssetDetailView* view = nullptr);
    ~AbsAssetDetailState();

    void setView(AbsAssetDetailView* view) { _view = view; }

    Kind kind() const { return _kind; }
    const Asset& asset() const { return _asset; }
    qint64 getAssetId() const { return _asset.assetId; }
    const RangeBillListBase& billList() const { return *_billList; }
    RangeBillListBase& billList() { return *_billList; }

    // Takes a newer copy of the page's asset, keeping the installment plans
    // it already had when the copy carries none. False for none and for
    // another asset.
    bool _onChangeAsset(const std::optional<Asset>& asset);
    // Whether the event (by name, with its argument) calls for a reload;
    // an asset it carries is taken first.
    bool onEvent(const QString& name, const QVariant& argument);
    // The bills, newest first, into the grouped list.
    void doRefresh();
    QList<std::shared_ptr<Bill>> _loadFromDB() const;

    // A credit card's page: the list of the cards on its shared limit,
    // titled "Shared-Limit Credit Cards". False (nothing shown) for any
    // other asset and without a view.
    bool _showSharedLimitList();
    // The cards on the limit `card` shares or carries, from the local table:
    // the main card first, then the cards sharing its limit, each with the
    // combined balance. Empty when no card shares it.
    static QList<Asset> loadSharedLimitList(const Asset& card);

    // Finishes an active debt or loan on the date, or takes a finish back
    // (an already finished asset; the date is not read), server first
    // ("asset/finish"). On success the asset is stored with its new status
    // (a finish records the date as its finish time; taking it back keeps
    // the old one), "asset.refresh_local" and "asset.refresh_debt_local" go
    // out, and the stored asset comes back; none when the server refused,
    // and then nothing changed. Holds no presenter across the request.
    static QCoro::Task<std::optional<Asset>> _doFinish(Asset asset, std::optional<QDate> date);

private:
    // A card copy without the shared-limit figures (one read from the
    // table, one an event brought) takes them from the stored cards, so
    // the header shows the shared limit as the asset list does.
    void _takeSharedLimit();

    Kind _kind;
    Asset _asset;
    AbsAssetDetailView* _view = nullptr;
    std::unique_ptr<RangeBillListBase> _billList;
};

// The former name of the detail state.
using AssetDetailPresenterImpl = AbsAssetDetailState;
