/*
 * Shows a card with the number of assets and liabilities, the debt ratio and a bar filled
 * according to it; a tap opens the trend page with the same sheet. A new sheet and a change of the
 * visibility switch both end in _update(), which derives the whole display from _sheet and the
 * switch. Counts, ratio text, bar length and level colour come from BalanceSheetEntry, so the
 * widgets hold no rules of their own. The option button leads through a small dialog and a
 * confirmation to hiding the card.
 */
#include "ui/asset/preview/asset_balance_sheet_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "asset/records/balance_sheet.h"
#include "asset/records/balance_sheet_entry.h"
#include "home/home_switch_providers.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/assetrecord/assettrend/asset_trend_page.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/zt_simple_dialog.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/platform_utils.h"

// --- bar ----------------------------------------------------------------------

BalanceSheetEntryPercentWidget::BalanceSheetEntryPercentWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BalanceSheetEntryPercent"));
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    base::followTheme(this, [this] { update(); });
}

// Takes the ratio as it is; it is turned into a bar length only when painting.
void BalanceSheetEntryPercentWidget::setRatio(double ratio) {
    _ratio = ratio;
    update();
}

void BalanceSheetEntryPercentWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    // Half the height as radius gives round ends: 4 for the fixed height of 8.
    const double r = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(base::theme().dividerColor);
    painter.drawRoundedRect(track, r, r);
    const double fraction = BalanceSheetEntry::barFraction(_ratio);
    // At zero or below only the empty track is shown.
    if (fraction <= 0) return;
    painter.setBrush(QColor::fromRgba(BalanceSheetEntry::levelColor(_ratio)));
    // The fill is at least as wide as it is high, so a tiny ratio still shows as a dot. On a track
    // 200 wide, a fraction of 0.01 would be 2 and is raised to 8, while 0.5 gives 100.
    painter.drawRoundedRect(QRectF(track.left(), track.top(), std::max(track.height(), track.width() * fraction), track.height()),
                            r, r);
}

// --- card ---------------------------------------------------------------------

AssetBalanceSheetWidget::AssetBalanceSheetWidget(QWidget* parent) : ZTTapSurface(parent) {
    setObjectName(QStringLiteral("AssetBalanceSheet"));
    // Passed as a function so the colour is looked up from the current theme instead of being
    // fixed here.
    setBackground([] { return base::theme().cardColor; });
    setCorners(CornerRadii{12, 12, 12, 12});
    const S& s = S::current();
    setAccessibleName(s.asset_balance_sheet_title());
    QPointer<AssetBalanceSheetWidget> self(this);
    setOnTap([self] {
        // Reads _sheet at the time of the tap, so the page gets the latest one; it is null until
        // setSheet() has supplied one.
        if (self) AssetTrendPage::start(self, self->_sheet);
    });
    auto* column = new QVBoxLayout(this);
    // The right margin is only 8 so the option button can sit near the edge; the two rows below
    // add 8 of their own and end at 16, matching the left side.
    column->setContentsMargins(16, 10, 8, 14);
    column->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(s.asset_balance_sheet_title(), this);
    titleRow->addWidget(title, 1);
    _more = new QToolButton(this);
    _more->setObjectName(QStringLiteral("AssetBalanceSheetMore"));
    _more->setAutoRaise(true);
    _more->setToolTip(s.common_option());
    // Reachable with Tab, while a mouse click does not take the focus.
    _more->setFocusPolicy(Qt::TabFocus);
    connect(_more, &QToolButton::clicked, this, [self] {
        if (self) self->_showOptionDialog();
    });
    titleRow->addWidget(_more);
    column->addLayout(titleRow);
    _bar = new BalanceSheetEntryPercentWidget(this);
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(0, 0, 8, 0);
    barRow->addWidget(_bar);
    column->addLayout(barRow);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 8, 0);
    _count = new QLabel(this);
    _count->setObjectName(QStringLiteral("AssetBalanceSheetCount"));
    auto* ratioTitle = new QLabel(s.debt_ratio(), this);
    _ratio = new QLabel(this);
    _ratio->setObjectName(QStringLiteral("AssetBalanceSheetRatio"));
    bottom->addWidget(_count, 1);
    bottom->addWidget(ratioTitle);
    bottom->addSpacing(6);
    bottom->addWidget(_ratio);
    column->addLayout(bottom);
    base::followTheme(this, [this, title, ratioTitle] {
        const ThemeData& theme = base::theme();
        base::styleLabel(title, theme.bodyLarge.size, 700, theme.textMain);
        base::styleLabel(_count, theme.bodySmall.size, 0, theme.textCaption);
        base::styleLabel(ratioTitle, theme.bodySmall.size, 0, theme.textCaption);
        base::styleLabel(_ratio, theme.bodyMedium.size, 700, theme.textMain);
        _more->setIcon(QIcon(base::glyphPicture(base::Glyph::More, 20, theme.hintColor)));
        update();
    });
    _listener = balanceSheetSwitchProvider().addListener([self] {
        if (self) self->_update();
    });
    // Fills the card before a sheet has arrived: both counts and the ratio are then 0.
    _update();
}

// The provider outlives the card, so without this each destroyed card would leave a dead listener
// behind.
AssetBalanceSheetWidget::~AssetBalanceSheetWidget() { balanceSheetSwitchProvider().removeListener(_listener); }

void AssetBalanceSheetWidget::setSheet(std::shared_ptr<BalanceSheet> sheet) {
    _sheet = std::move(sheet);
    _update();
}

double AssetBalanceSheetWidget::debtRatio() const { return _sheet ? BalanceSheetEntry::debtRatio(*_sheet) : 0; }

void AssetBalanceSheetWidget::_update() {
    // The figures below are refreshed even while the card is hidden, so they are current when the
    // switch turns it on again.
    setVisible(balanceSheetSwitchProvider().value());
    const double ratio = debtRatio();
    _bar->setRatio(ratio);
    _count->setText(BalanceSheetEntry::countText(_sheet ? _sheet->assetCount : 0, _sheet ? _sheet->liabilityCount : 0));
    _ratio->setText(BalanceSheetEntry::ratioText(ratio));
}

void AssetBalanceSheetWidget::_showOptionDialog() {
    QPointer<AssetBalanceSheetWidget> self(this);
    auto* hide = new ZTSimpleDialogOption(S::current().asset_balance_sheet_entry_hide_title(), {}, true);
    hide->setObjectName(QStringLiteral("AssetBalanceSheetHide"));
    hide->setOnTap([hide, self] {
        // The option dialog closes first, so the confirmation does not open on top of it.
        OverlayRoute::closeRouteOf(hide);
        if (self) self->_onConfirmHide();
    });
    showSimpleDialog(this, new ZTSimpleDialogTitle(S::current().asset_balance_sheet_title()), {hide});
}

void AssetBalanceSheetWidget::_onConfirmHide() {
    platform_utils::DialogReactOptions options;
    options.message = S::current().asset_balance_sheet_entry_hide_msg1() + QStringLiteral("\n") +
                      S::current().asset_balance_sheet_entry_hide_msg2();
    options.confirmText = S::current().common_confirm();
    // Captures nothing, so confirming still works if the card has been destroyed in the meantime.
    options.confirmCallback = [] { BalanceSheetEntry::hide(); };
    static_cast<void>(platform_utils::showDialogReact(std::move(options)));
}
