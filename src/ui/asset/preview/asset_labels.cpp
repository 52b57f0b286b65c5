/*
 * Chooses, colours and paints the small labels on asset rows. The label widgets and the row
 * painter take text and colour from the same two lookups, so both forms of one kind start from the
 * same values. The list builders turn an asset's fields into kinds in a fixed order, and the
 * painter draws them from the left until the width runs out, so that order decides which labels
 * survive in a narrow row.
 */
#include "ui/asset/preview/asset_labels.h"

#include <QFontMetrics>
#include <QPainter>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"

AssetFinishedLabel::AssetFinishedLabel(QWidget* parent)
    : BaseListLabelWidget(AssetLabels::textOf(AssetLabels::Kind::Finished), AssetLabels::colorOf(AssetLabels::Kind::Finished),
                          false, parent) {}

AssetHiddenLabel::AssetHiddenLabel(QWidget* parent)
    : BaseListLabelWidget(AssetLabels::textOf(AssetLabels::Kind::Hidden), AssetLabels::colorOf(AssetLabels::Kind::Hidden),
                          false, parent) {}

AssetNotInCountLabel::AssetNotInCountLabel(QWidget* parent)
    : BaseListLabelWidget(AssetLabels::textOf(AssetLabels::Kind::NotInCount),
                          AssetLabels::colorOf(AssetLabels::Kind::NotInCount), false, parent) {}

AssetSharedLimitLabel::AssetSharedLimitLabel(QWidget* parent)
    : BaseListLabelWidget(AssetLabels::textOf(AssetLabels::Kind::SharedLimit),
                          AssetLabels::colorOf(AssetLabels::Kind::SharedLimit), false, parent) {}

QString AssetLabels::textOf(Kind kind) {
    const S& s = S::current();
    switch (kind) {
    case Kind::Finished:
        return s.title_debtloan_finish_status();
    case Kind::Hidden:
        return s.common_hidden();
    case Kind::NotInCount:
        return s.asset_not_count();
    case Kind::SharedLimit:
        return s.credit_limit_share_short();
    }
    // With no default case above, a compiler can warn when a new kind is left out.
    return {};
}

QColor AssetLabels::colorOf(Kind kind) {
    switch (kind) {
    case Kind::Hidden:
        return QColor::fromRgba(kHiddenColor);
    case Kind::SharedLimit:
        return QColor::fromRgba(kSharedColor);
    case Kind::Finished:
    case Kind::NotInCount:
        break;
    }
    // Read at each call, so a repainted row takes the colour of the theme now in force.
    return base::theme().hintColor;
}

bool AssetLabels::sharesLimit(const Asset& asset) {
    // creditInfo is tested before it is read; after that either field alone is enough.
    return asset.type == Asset::kTypeCredit && asset.creditInfo &&
           (asset.creditInfo->shareid || asset.creditInfo->shareMoney);
}

QList<AssetLabels::Kind> AssetLabels::ofCommon(const Asset& asset, bool showHidden) {
    QList<Kind> labels;
    if (showHidden && asset.status != Asset::kStatusVisible) labels << Kind::Hidden;
    // Anything but 1 counts as left out, not just 0.
    if (asset.incount != 1) labels << Kind::NotInCount;
    return labels;
}

QList<AssetLabels::Kind> AssetLabels::ofCredit(const Asset& asset, bool showHidden) {
    QList<Kind> labels;
    if (sharesLimit(asset)) labels << Kind::SharedLimit;
    labels << ofCommon(asset, showHidden);
    return labels;
}

QList<AssetLabels::Kind> AssetLabels::ofDebtLoan(const Asset& asset) {
    QList<Kind> labels;
    if (asset.incount != 1) labels << Kind::NotInCount;
    return labels;
}

int AssetLabels::paintRow(QPainter* painter, const QPoint& at, int right, const QList<Kind>& labels, const QFont& base) {
    int x = at.x();
    for (Kind kind : labels) {
        const QString text = textOf(kind);
        const QSize size = BaseListLabelWidget::sizeFor(text, base);
        // The first label that does not fit ends the row, even if a later one is shorter. With
        // right at 160 and x at 140, a label 30 wide would end at 170 and is dropped.
        if (x + size.width() > right) break;
        x += BaseListLabelWidget::paint(painter, QPoint(x, at.y()), text, colorOf(kind), false, base);
    }
    // Equals the starting x when nothing was painted.
    return x;
}

int AssetLabels::rowHeight(const QFont& base) { return BaseListLabelWidget::sizeFor(QStringLiteral("A"), base).height(); }
