/*
 * Builds a list of distinct assets from one asset and a selection, and gives their ids as text or
 * numbers.
 */
#include "bean/filter/assets_filter.h"

#include <QStringList>

AssetsFilter::AssetsFilter(const std::optional<Asset>& asset, const std::optional<QList<Asset>>& selects) {
    if (asset) assets.append(*asset);
    if (selects) {
        for (const Asset& a : *selects) {
            // The single asset is already in the list and stays first: asset 3 with selection 5, 3
            // gives "3,5".
            if (!assets.contains(a)) assets.append(a);
        }
    }
}

QString AssetsFilter::getValue() const {
    QStringList parts;
    for (const Asset& a : assets) parts.append(QString::number(a.assetId));
    return parts.join(QLatin1Char(','));
}

QList<qint64> AssetsFilter::ids() const {
    QList<qint64> result;
    for (const Asset& a : assets) result.append(a.assetId);
    return result;
}

std::optional<Asset> AssetsFilter::getSingle() const {
    if (assets.isEmpty()) return std::nullopt;
    return assets.first();
}
