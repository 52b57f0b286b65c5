#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"

class Asset;
struct AssetDiffParams;

// The asset module ("asset/..."): assets, debts and loans, banks and asset
// types. Make one per call.
class AssetAPI {
public:
    // Status of list: the shown or the hidden assets.
    static constexpr int kShownAssets = 0;
    static constexpr int kHiddenAssets = 2;

    // "asset/submit": extra only when it has entries, diffParams when given
    // (the bill that records a balance change). The data is a
    // SubmitAssetWrapper.
    QCoro::Task<APIResult> submit(const QString& userId, const Asset& asset,
                                  const std::optional<nlohmann::ordered_json>& extra,
                                  const std::optional<AssetDiffParams>& diffParams);
    // "asset/list" and "asset/listloan": the data is a QList<Asset>.
    QCoro::Task<APIResult> list(const QString& userId, int status);
    QCoro::Task<APIResult> listLoan(const QString& userId, int type, int status);
    // "asset/delete".
    QCoro::Task<APIResult> remove(const QString& userId, qint64 assetId);
    // "asset/deletecheck": the data is an AssetDeleteCheck.
    QCoro::Task<APIResult> deleteCheck(const QString& userId, qint64 assetId);
    // "asset/visible": the asset becomes shown (0) or hidden (2).
    QCoro::Task<APIResult> visible(const QString& userId, qint64 assetId, int status);
    QCoro::Task<APIResult> reorder(const QString& userId, const QList<qint64>& assetIds);
    // "asset/banklist" and "asset/typelist": QList<Bank>, QList<AssetTypeWrapper>.
    QCoro::Task<APIResult> bankList();
    QCoro::Task<APIResult> typeList();
    // "asset/finish": finishes a debt or loan on the date, or reopens it
    // (no date).
    QCoro::Task<APIResult> finish(const QString& userId, qint64 assetId, const std::optional<QDateTime>& finishDate);
};
