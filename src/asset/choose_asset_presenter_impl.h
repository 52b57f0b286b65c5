#pragma once

#include <QList>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/asset.h"

// One entry of the choose-asset sheet: an asset, the "No Account" choice,
// or the single entry shown when the user has no asset at all.
struct ChooseAssetItem {
    std::optional<Asset> asset;
    bool isEmpty = false;
    bool isNone = false;
};

// One block of the choose-asset grid: the empty entry, the "No Account"
// entry, or the assets of one type in list order (their entry indexes).
struct ChooseAssetItemGrid {
    bool isEmpty = false;
    bool isNone = false;
    QList<int> entries;
};

// What the choose-asset sheet lists and how it loads.
struct ChooseAssetOptions {
    int assetType = -1;    // -1: every type
    int assetStatus = 0;   // -1: every status
    bool canChooseNull = false;
    QSet<qint64> excludeIds;
};

// The choose-asset sheet's logic: the user's assets (debts and loans
// excluded) from the local table, the server when the list is short or
// stale, the filters, and the saved display mode.
class ChooseAssetPresenterImpl {
public:
    static constexpr const char* kModeKey = "choose_asset_mode";
    static constexpr int kModeGrid = 1;
    static constexpr int kModeList = 2;

    explicit ChooseAssetPresenterImpl(ChooseAssetOptions options) : _options(std::move(options)) {}

    const ChooseAssetOptions& options() const { return _options; }

    // The entries of a list of assets: the empty marker when there is no
    // asset, "No Account" first when allowed, then the assets that pass.
    QList<ChooseAssetItem> _filterList(QList<Asset> list) const { return filterList(_options, std::move(list)); }
    static QList<ChooseAssetItem> filterList(const ChooseAssetOptions& options, QList<Asset> list);
    QList<ChooseAssetItem> loadFromDB() const;
    // Fewer than two entries, or the record older than 12 hours.
    bool needRefresh(const QList<ChooseAssetItem>& local) const;
    // The server's shown assets (stored) with the local hidden ones; none
    // when the server did not answer with 200.
    QCoro::Task<std::optional<QList<ChooseAssetItem>>> loadFromAPI() const;

    // The entries as grid blocks, in one pass: a flagged entry is a block of
    // its own; an asset joins the block of the asset before it while their
    // types agree; an entry with neither flag nor asset is left out.
    static QList<ChooseAssetItemGrid> toGridBlocks(const QList<ChooseAssetItem>& items);
    // The grid's columns for a window: 4 on a small phone, 8 on a tablet,
    // else 5.
    static int gridColumns(const QSizeF& window);

    // The saved mode (none until chosen) and its change.
    static std::optional<int> savedMode();
    static void saveMode(int mode);
    // Grid becomes list and anything else grid; saved.
    static int switchMode(std::optional<int> mode);

private:
    ChooseAssetOptions _options;
};
