/*
 * Shows an asset's details as a sheet of name and value rows, with a delete button in the title
 * row and a remark that can be clicked to copy it. The constructor does nearly all the work: it
 * collects the rows that apply to the asset, then lays them out in a two-column grid. Its content
 * is read once from the asset passed in, so later changes to that asset do not reach an open
 * sheet. Deleting is left to the caller's callback, which runs after the sheet has been popped.
 */
#include "ui/asset/detail/asset_info_sheet.h"

#include <QDateTime>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/plain_text_policy.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace {

// Colours and font are set only inside the theme callback; `value` picks the main text colour over
// the subtitle one.
QLabel* assetInfoLabel(const QString& text, QWidget* parent, bool value) {
    auto* label = new QLabel(text, parent);
    base::followTheme(label, [label, value] {
        base::styleLabel(label, 14, QFont::Normal, value ? base::theme().textMain : base::theme().textSubtitle);
    });
    return label;
}

}  // namespace

AssetInfoSheet::AssetInfoSheet(const Asset& asset, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), _asset(asset), _onDelete(std::move(onDelete)) {
    setObjectName(QStringLiteral("AssetInfoSheet"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(s.asset_detail_title(), this);
    base::followTheme(title, [title] { base::styleLabel(title, base::theme().titleMedium); });
    titleRow->addWidget(title, 1);
    _delete = new QPushButton(s.common_delete(), this);
    _delete->setObjectName(QStringLiteral("AssetInfoDelete"));
    _delete->setFlat(true);
    _delete->setCursor(Qt::PointingHandCursor);
    base::followTheme(_delete, [this] {
        _delete->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 8px 4px; font-size: 14px; }"
                                              "QPushButton:focus { text-decoration: underline; }")
                                   .arg(base::theme().colorScheme.error.name()));
    });
    // Becomes null when the sheet is destroyed, so the click handlers can test it before touching
    // any member.
    QPointer<AssetInfoSheet> self(this);
    connect(_delete, &QPushButton::clicked, this, [self] {
        if (!self) return;
        // Copied to a local before popping, so the call below does not depend on the sheet, which
        // owns `_onDelete`, still existing.
        const std::function<void()> onDelete = self->_onDelete;
        popRoute(self);
        if (onDelete) onDelete();
    });
    titleRow->addWidget(_delete);
    column->addLayout(titleRow);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    base::followTheme(divider, [divider] {
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(base::theme().dividerColor.name(QColor::HexArgb)));
    });
    column->addWidget(divider);
    column->addSpacing(8);

    if ((asset.stype == Asset::kSTypeBank || asset.stype == Asset::kSTypeCreditBank) && asset.extra && asset.extra->bank &&
        !asset.extra->bank->isEmpty())
        _rows.append({s.common_bank(), *asset.extra->bank});
    // Tests whether an initial amount is present, not its size, so a stored 0 still gets a row.
    if (asset.extra && asset.extra->initmoney) {
        const QString sign = CurrencyHelper::getCurrencySign(asset.currency);
        _rows.append({s.asset_init_value(), date_utils::formatMoney(*asset.extra->initmoney, -1, sign)});
    }
    // `createtime` is in seconds since the epoch; the conversion yields local time, so the date
    // shown follows the device's time zone.
    _rows.append({s.common_create_time(), date_utils::format2Date(QDateTime::fromSecsSinceEpoch(asset.createtime))});
    _rows.append({s.account_in_count(), asset.incount == 1 ? s.common_yes() : s.common_no()});
    const QString remark = asset.remark.value_or(QString());
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    int r = 0;
    // Leaves `r` at the first free grid row: with bank and initial amount shown, rows 0 to 3 are
    // filled and the remark goes to row 4; with neither, it goes to row 2.
    for (const auto& [name, value] : _rows) {
        grid->addWidget(assetInfoLabel(name, this, false), r, 0);
        grid->addWidget(assetInfoLabel(value, this, true), r, 1, Qt::AlignRight);
        ++r;
    }
    if (!remark.isEmpty()) {
        // Appended only after the loop, which would otherwise also draw the remark as a plain
        // label.
        _rows.append({s.remark(), remark});
        grid->addWidget(assetInfoLabel(s.remark(), this, false), r, 0, Qt::AlignTop);
        auto* copy = new QPushButton(PlainTextPolicy::buttonText(remark), this);
        copy->setObjectName(QStringLiteral("AssetInfoRemark"));
        copy->setFlat(true);
        copy->setCursor(Qt::PointingHandCursor);
        copy->setToolTip(remark);
        base::followTheme(copy, [copy] {
            copy->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; text-align: right; font-size: 14px; }"
                                                "QPushButton:focus { text-decoration: underline; }")
                                    .arg(base::theme().textMain.name()));
        });
        connect(copy, &QPushButton::clicked, this, [self] {
            if (self) self->copyRemark();
        });
        grid->addWidget(copy, r, 1);
    }
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addStretch(1);
}

// Copies the stored remark rather than the button's text, which has passed through
// `PlainTextPolicy`.
void AssetInfoSheet::copyRemark() { functions::copyToClipboard(_asset.remark); }

// The lambda keeps its own copies of the asset and callback, so the caller's `asset` reference
// need not outlive this call.
OverlayRoute* AssetInfoSheet::show(QWidget* context, const Asset& asset, std::function<void()> onDelete) {
    return openSheet(context, [asset, onDelete = std::move(onDelete)](QWidget*) { return new AssetInfoSheet(asset, onDelete); });
}
