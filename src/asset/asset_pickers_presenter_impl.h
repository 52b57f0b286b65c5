#pragma once

#include <QList>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/asset_type.h"
#include "bean/asset_type_wrapper.h"
#include "bean/bank.h"

// A titled group of asset types. The asset-type sheet starts with one
// entry without a name and types: the installment row.
struct AssetTypeGroup {
    QString name;
    QList<AssetType> types;
    bool isInstallmentRow() const { return name.isEmpty() && types.isEmpty(); }
};

// The asset-type sheet's logic: the server's list, grouped under its
// titles, from the local table or the server when short or stale.
class AssetTypePresenterImpl {
public:
    static constexpr const char* kRefreshKey = "time_refresh_assettypev3";
    static constexpr qint64 kRefreshLifetimeMs = 43200000;

    static QList<AssetTypeGroup> _filterData(const QList<AssetTypeWrapper>& wrappers);
    static QList<AssetTypeGroup> loadFromDB();
    static bool needRefresh(const QList<AssetTypeGroup>& local);
    // The server's list, stored; none on failure or when the interface's
    // language changed while it was asked for.
    static QCoro::Task<std::optional<QList<AssetTypeGroup>>> loadFromAPI();
    // Sub-types that take a bank (12, 21) or a coin (46).
    static bool needsBank(const AssetType& type);
    // The bank list kind of a sub-type: "coin" for 46, else banks ("").
    static QString bankKindOf(const AssetType& type);
};

// The bank sheet's logic for one list kind ("" banks, "coin" coins).
class ChooseBankPresenterImpl {
public:
    static constexpr const char* kRefreshKey = "time_last_refresh_banks6";
    static constexpr qint64 kRefreshLifetimeMs = 43200000;

    explicit ChooseBankPresenterImpl(QString kind) : _kind(std::move(kind)) {}

    const QString& kind() const { return _kind; }
    // The stored entries of the kind; they become the full list.
    QList<Bank> loadFromDB();
    bool needRefresh(const QList<Bank>& local) const;
    // The server's list replaces the table (all kinds); its entries of the
    // kind become the full list. None when the server did not answer 200 or
    // the interface's language changed while it was asked for.
    QCoro::Task<std::optional<QList<Bank>>> loadFromAPI();
    // The full list for an empty text, else the stored entries of the sheet's
    // kind whose names hold the text.
    QList<Bank> search(const QString& text) const;
    const QList<Bank>& fullList() const { return _fullList; }

private:
    QString _kind;
    QList<Bank> _fullList;
};
