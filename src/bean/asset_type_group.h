#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "bean/asset_type.h"

// A titled group of asset types, as the asset-type chooser shows them.
struct AssetTypeGroup {
    QString name;
    std::optional<QList<AssetType>> types;  // none until the first type is added
};
