/*
 * Opens a tips sheet whose confirm button leads on to the settings page. The button callbacks run
 * long after this function has returned, so they reach the widgets through guarded pointers.
 */
#include "ui/currency/currency_guide_sheet.h"

#include <QPointer>
#include <memory>

#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/settings/settings_page.h"
#include "ui/widget/tips_sheets.h"

void showMultiCurrencyGuide(QWidget* context) {
    QPointer<QWidget> self(context);
    openSheet(context, [self](QWidget*) -> QWidget* {
        const S& s = S::current();
        TipsListSheetOptions options;
        options.confirmText = s.asset_currency_open_confirm();
        options.cancelText = s.common_cancel();
        options.onConfirm = [self](QWidget* sheet) {
            OverlayRoute::closeRouteOf(sheet);
            // The asking widget may be gone by the time of the tap; then the sheet closes and no
            // page is made.
            if (self) gotoPage(self, new SettingsPage);
        };
        // Cancel only closes the sheet; the sheet is made below.
        auto sheet = std::make_shared<QPointer<QWidget>>();
        // The callback is needed before the sheet exists, so both share a slot that is filled
        // after construction.
        options.onCancel = [sheet] {
            if (*sheet) OverlayRoute::closeRouteOf(*sheet);
        };
        auto* tips = new IndexTipsListSheet(s.common_tips(),
                                            {s.asset_currency_guide_1(), s.asset_currency_guide_2(),
                                             s.asset_currency_guide_3(), s.asset_currency_change_alert()},
                                            options);
        *sheet = tips;
        return tips;
    });
}
