/*
 * Opens the hidden assets in a dialog on desktop widths and as a page elsewhere; the list itself
 * is AssetListPage, built with the Hidden kind.
 */
#include "ui/asset/preview/hide_asset_list_page.h"

#include "responsive/responsive.h"
#include "ui/base/navigation.h"

HideAssetListPage::HideAssetListPage(QWidget* parent) : AssetListPage(AssetListState::Kind::Hidden, parent) {
    setMinimumSize(400, 480);
}

void HideAssetListPage::start(QWidget* context) {
    if (Responsive::isDesktop(context)) {
        SheetOptions options;
        options.showAsDialog = true;
        openSheet(context, [](QWidget*) { return new HideAssetListPage(); }, options);
        return;
    }
    gotoPage(context, new HideAssetListPage());
}
