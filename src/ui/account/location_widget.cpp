/*
 * Draws a tile that names the chosen region and lets the user change it. A click or a key press
 * opens a dialog; a choice there goes to ImageHostConfig, and then each living tile reads the
 * region again. The tiles find each other through a set shared by the whole program, which they
 * join on construction and leave on destruction.
 */
#include "ui/account/location_widget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <memory>

#include "core/image_host_config.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_simple_dialog.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// A static inside the function is created on first use, so no tile can meet the set before it
// exists.
QSet<LocationWidget*>& locationWidgetsShown() {
    static QSet<LocationWidget*> shown;
    return shown;
}

}  // namespace

LocationWidget::LocationWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LocationWidget"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    // Half the theme's list padding plus 8: a padding of 16 would give 8 + 8 = 16 on each side.
    const int side = base::theme().listTilePaddingH / 2 + 8;
    row->setContentsMargins(side, 12, side, 12);
    row->setSpacing(8);
    _title = new QLabel(S::current().location_title(), this);
    _region = new QLabel(this);
    row->addWidget(_title);
    row->addStretch(1);
    row->addWidget(_region);
    row->addWidget(new ArrowIndicatorRightWidget(true, std::nullopt, std::nullopt, this));
    locationWidgetsShown().insert(this);
    // When destroyed is emitted the LocationWidget part is already gone, so the pointer serves
    // only as a key to remove and is not followed.
    connect(this, &QObject::destroyed, [this] { locationWidgetsShown().remove(this); });
    base::followTheme(this, [this] { applyTheme(); });
    refresh();
}

QString LocationWidget::regionName() const { return _region->text(); }

void LocationWidget::refresh() {
    _region->setText(ImageHostConfig::isOverseas() ? S::current().location_option_overseas()
                                                   : S::current().location_option_china());
}

void LocationWidget::refreshAll() {
    for (LocationWidget* tile : locationWidgetsShown()) tile->refresh();
}

void LocationWidget::applyTheme() {
    base::styleLabel(_title, base::theme().bodyMedium.size, 0, base::theme().textMain);
    base::styleLabel(_region, base::theme().bodySmall.size, 0, base::theme().textCaption);
    update();
}

void LocationWidget::showLocationSheet() {
    // The options are built before showSimpleDialog returns the route, so their callbacks share
    // this holder, which is filled afterwards. The QPointer inside turns null if the route is
    // deleted first.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    auto choose = [route](bool overseas) {
        if (*route) (*route)->close();
        ImageHostConfig::chooseLocation(overseas);
        // Must follow chooseLocation, since the tiles read the region anew. It is static and the
        // lambda does not capture this, so the tile that opened the dialog need not exist any
        // more.
        refreshAll();
    };
    const S& s = S::current();
    *route = showSimpleDialog(this, new ZTSimpleDialogTitle(s.location_title(), s.location_hint_in_dialog()),
                              {new ZTSimpleDialogOption(s.location_option_china(), [choose] { choose(false); }, true),
                               new ZTSimpleDialogOption(s.location_option_overseas(), [choose] { choose(true); }, true)});
}

void LocationWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(hasFocus() ? base::theme().colorScheme.secondary : base::theme().dividerColor, hasFocus() ? 1.5 : 1));
    p.setBrush(base::theme().cardColor);
    // The half-pixel inset keeps a 1 pixel border whole: on a tile 200 wide the line runs from 0.5
    // to 199.5 and covers the outermost pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void LocationWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) showLocationSheet();
}

void LocationWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        showLocationSheet();
        return;
    }
    QWidget::keyPressEvent(event);
}
