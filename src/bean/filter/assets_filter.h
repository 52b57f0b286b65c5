#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "bean/asset.h"
#include "bean/filter/base_filter.h"

// The chosen assets, each at most once (assets are the same when their ids
// are), kept in the order they came; none chosen means every asset.
class AssetsFilter : public TextFilter {
public:
    QList<Asset> assets;

    explicit AssetsFilter(const std::optional<Asset>& asset = std::nullopt,
                          const std::optional<QList<Asset>>& selects = std::nullopt);

    QString getKey() const override { return QStringLiteral("assets"); }
    // The ids joined by ","; empty without assets.
    QString getValue() const override;

    QList<qint64> ids() const;
    bool isAll() const { return assets.isEmpty(); }
    std::optional<Asset> getSingle() const;
};
