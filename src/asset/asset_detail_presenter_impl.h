#pragma once

#include <QDateTime>
#include <QString>
#include <qcoro/qcorotask.h>
#include <QVariant>
#include <memory>
#include <optional>

#include "bean/asset.h"
#include "bean/billlist/abs_range_bill_list.h"

// What every asset detail page holds: its asset (replaced when a newer copy
// of the same asset arrives) and the grouped list of the bills that touch
// it, by month for ordinary assets, by statement period for credit cards,
// plain for debts and loans. Reads the local database only.
class AssetDetailPresenterImpl {
public:
    enum class Kind { Common, Credit, Debt };
    static Kind kindOf(const Asset& asset);

    explicit AssetDetailPresenterImpl(Asset asset);
    ~AssetDetailPresenterImpl();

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

    // Finishes an active debt or loan on the date, or takes a finish back
    // (an already finished asset; the date is not read), server first
    // ("asset/finish"). On success the asset is stored with its new status
    // (a finish records the date as its finish time; taking it back keeps
    // the old one), "asset.refresh_local" and "asset.refresh_debt_local" go
    // out, and the stored asset comes back; none when the server refused,
    // and then nothing changed. Holds no presenter across the request.
    static QCoro::Task<std::optional<Asset>> _doFinish(Asset asset, std::optional<QDate> date);

private:
    Kind _kind;
    Asset _asset;
    std::unique_ptr<RangeBillListBase> _billList;
};
