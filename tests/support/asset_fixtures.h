#pragma once

// Accounts stored for the pages' asset-sheet tests.
#include <QString>
#include <memory>
#include <tuple>

#include "bean/asset.h"
#include "database/asset_dao.h"

namespace fixtures {

// Two cash accounts of the user: 11 "Wallet" (1100.00) and 12 "Old savings"
// (1200.00), the second one hidden.
inline void saveWalletAndHiddenSavings(const QString& userId) {
    AssetDao::List assets;
    for (const auto& [id, name, status] : {std::tuple{11, "Wallet", Asset::kStatusVisible},
                                           std::tuple{12, "Old savings", Asset::kStatusHidden}}) {
        auto a = std::make_shared<Asset>(userId);
        a->assetId = id;
        a->name = QString::fromLatin1(name);
        a->icon = QStringLiteral("assettype_11.png");
        a->type = Asset::kTypeMoney;
        a->stype = 11;
        a->money = 100.0 * id;
        a->status = status;
        assets.append(a);
    }
    AssetDao().saveAll(assets);
}

}  // namespace fixtures
