#pragma once

#include "ui/asset/preview/asset_list_page.h"

// The hidden assets: the same grouped list over the assets of status 2,
// with "Cancel Hide" in place of Hide; groups fold without keeping the
// state; the server is asked on first show when the list is empty, when
// its record is 12 hours old, or when the user refreshes.
class HideAssetListPage : public AssetListPage {
    Q_OBJECT
public:
    explicit HideAssetListPage(QWidget* parent = nullptr);
    // A dialog on desktop widths, else a page.
    static void start(QWidget* context);
};
