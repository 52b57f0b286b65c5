/*
 * Adapts the shared image panel to the bill form by turning bill image items into stored keys on
 * the way in and back into items on the way out.
 */
#include "ui/bill/entry_image_panel.h"

#include "core/theme/theme_helper.h"
#include "imageupload/image_panel_state.h"
#include "ui/widget/zt_widget_support.h"

namespace {

QStringList entryImageKeys(const QList<BillImageItem>& items) {
    QStringList keys;
    for (const BillImageItem& item : items) keys.append(item.key);
    return keys;
}

}  // namespace

EntryImagePanel::EntryImagePanel(const QList<BillImageItem>& items, QWidget* parent)
    : ImagePanelWidget(ImagePanelState::itemsFromKeys(entryImageKeys(items)), true, parent) {
    // It covers the keypad, on the page's background.
    setAutoFillBackground(true);
    base::followTheme(this, [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, base::theme().scaffoldBackground);
        setPalette(palette);
    });
}

// Builds the list anew from the panel's current keys, so images added or removed since
// construction are reflected.
QList<BillImageItem> EntryImagePanel::items() const {
    QList<BillImageItem> out;
    for (const QString& key : imageKeyList()) out.append(BillImageItem{key});
    return out;
}
