/*
 * Holds the lines of an asset list as one flat model and paints them. The page hands a finished
 * list of rows to setRows, and the delegate gets each row back through rowAt, using the index's
 * row number, for both its height and its painting. Heights and drawing share the same numbers,
 * such as the gap above a group or the blocks of the empty row, so a change to one side needs the
 * same change on the other. Asset rows are measured and drawn by the credit or the common asset
 * widget, chosen by the asset's type in both places.
 */
#include "ui/asset/preview/asset_row_model.h"

#include "ui/widget/list_row_widgets.h"

#include <QPainter>
#include <QPointer>
#include <QPainterPath>

#include "bean/asset_type.h"
#include "core/config/user_api_configs.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/preview/asset_labels.h"
#include "ui/asset/widget/asset_credit_widget.h"
#include "ui/asset/widget/asset_icon_widget.h"
#include "ui/base/decoration_widgets.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace {

constexpr int kAssetRowPadH = 16;
constexpr int kAssetRowIcon = 28;

// A weight of 0 keeps the weight of the base font.
QFont assetRowFont(const QFont& base, int pixelSize, int weight = 0) {
    QFont font(base);
    font.setPixelSize(pixelSize);
    if (weight > 0) font.setWeight(QFont::Weight(weight));
    return font;
}

}  // namespace

// The list is flat, so a valid parent, which would be one of the rows, has no children.
int AssetRowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

// Gives the same text to the view and to screen readers. An Asset row must carry its asset,
// because the optional is read here without a check.
QVariant AssetRowModel::data(const QModelIndex& index, int role) const {
    const AssetRow* row = rowAt(index.row());
    if (!row) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (row->kind) {
        case AssetRow::Kind::Header:
            return AssetType::getTypeName(row->type);
        case AssetRow::Kind::None:
            return S::current().choose_asset_none();
        case AssetRow::Kind::Empty:
            return S::current().choose_asset_empty_tips();
        case AssetRow::Kind::Asset:
            return row->asset->name;
        case AssetRow::Kind::Installment:
            return S::current().installment_list_title();
        case AssetRow::Kind::Widget:
            return {};
        }
    }
    return {};
}

// A full reset makes attached views drop their current index and selection, so a caller that wants
// to keep them has to set them again.
void AssetRowModel::setRows(QList<AssetRow> rows) {
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

// The pointer leads into _rows and holds only until the rows change. Row -1, which an invalid
// index reports, gives null, so callers can pass an index's row unchecked.
const AssetRow* AssetRowModel::rowAt(int row) const { return row >= 0 && row < _rows.size() ? &_rows[row] : nullptr; }

bool AssetRowModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                             int destinationChild) {
    // Moves a single top-level row; larger blocks are refused.
    if (sourceParent.isValid() || destinationParent.isValid() || count != 1) return false;
    if (sourceRow < 0 || sourceRow >= _rows.size() || destinationChild < 0 || destinationChild > _rows.size()) return false;
    // destinationChild names the row to insert before, counted while the source is still in place.
    // Its own number and the next one would both leave the row where it is, and beginMoveRows
    // refuses them as well.
    if (destinationChild == sourceRow || destinationChild == sourceRow + 1) return false;
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow, QModelIndex(), destinationChild)) return false;
    // QList::move wants the final position, after the row has been taken out. Moving row 1 before
    // row 4 ends at 3, while moving row 4 before row 1 ends at 1.
    const int to = destinationChild > sourceRow ? destinationChild - 1 : destinationChild;
    _rows.move(sourceRow, to);
    endMoveRows();
    return true;
}

void AssetRowModel::setChecked(int row, bool checked) {
    if (row < 0 || row >= _rows.size()) return;
    _rows[row].checked = checked;
    // With no roles named, views take all data of the row as changed and repaint it.
    Q_EMIT dataChanged(index(row), index(row));
}

QString AssetRowDelegate::balanceText(const Asset& asset) {
    const QString code = asset.currency.value_or(QString());
    // The currency code follows the amount only when it is set and differs from the user's base
    // currency; an asset without a currency counts as one in the base currency.
    const bool foreign = !code.isEmpty() && code != UserApiConfigs::getBaseCurrency();
    return date_utils::formatMoney(asset.money) + (foreign ? QStringLiteral(" ") + code : QString());
}

QStringList AssetRowDelegate::labelsOf(const Asset& asset, bool showHideLabel) {
    QStringList labels;
    const QList<AssetLabels::Kind> kinds = asset.type == Asset::kTypeCredit ? AssetLabels::ofCredit(asset, showHideLabel)
                                                                             : AssetLabels::ofCommon(asset, showHideLabel);
    for (AssetLabels::Kind kind : kinds) labels << AssetLabels::textOf(kind);
    return labels;
}

// The pair is top, then bottom. A folded header has no rows below it, so it closes the card itself
// and rounds both ends. lastInGroup counts for Asset rows alone; the other kinds stay square.
std::pair<bool, bool> AssetRowDelegate::roundedCorners(const AssetRow& row) {
    switch (row.kind) {
    case AssetRow::Kind::Header:
        return {true, !row.expanded};
    case AssetRow::Kind::Asset:
        return {false, row.lastInGroup};
    default:
        return {false, false};
    }
}

QString AssetRowDelegate::creditLine(const Asset& asset) {
    const S& s = S::current();
    QString line;
    // A missing limit is read as -1 and leaves the available credit out, while a limit of 0 still
    // shows it.
    if (asset.creditInfo && asset.creditInfo->limit.value_or(-1) >= 0)
        line = s.asset_credit_available() + QStringLiteral(" ") + date_utils::formatMoney(asset.getAvailable());
    if (asset.creditInfo && asset.creditInfo->payDate && !asset.creditInfo->payDate->isEmpty()) {
        // The separator appears only when the credit part is there, so a line with just the
        // payment day starts clean.
        if (!line.isEmpty()) line += QStringLiteral("  ·  ");
        line += s.account_pay_date() + QStringLiteral(" ") + CreditInfo::getPayDateDisplay(*asset.creditInfo->payDate);
    }
    return line;
}

QSize AssetRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const AssetRowModel*>(index.model());
    const AssetRow* row = model ? model->rowAt(index.row()) : nullptr;
    // A view may ask before it has laid anything out, with an empty rectangle; 360 then stands in
    // for the width.
    const int width = option.rect.width() > 0 ? option.rect.width() : 360;
    if (!row) return {width, 0};
    switch (row->kind) {
    case AssetRow::Kind::Header:
        // The gap is part of the header's own height, as a list row has no margin: in card mode a
        // header below row 0 is 46 + 12 = 58 high. paint cuts the same 12 off the top again.
        return {width, 46 + (_cards && index.row() > 0 ? kGroupGap : 0)};
    case AssetRow::Kind::Installment:
        return {width, 48};
    case AssetRow::Kind::Widget:
        // Without a source of widget heights the row collapses to 0, and a negative height is
        // raised to 0.
        return {width, _widgets ? std::max(0, _widgets->heightOf(index.row())) : 0};
    case AssetRow::Kind::Empty:
        return {width, 180};
    case AssetRow::Kind::None:
        return {width, 56};
    case AssetRow::Kind::Asset:
        return {width, row->asset->type == Asset::kTypeCredit ? AssetCreditWidget::height(*row->asset, {})
                                                              : AssetCommonWidget::height(*row->asset, {})};
    }
    return {width, 56};
}

void AssetRowDelegate::paintIcon(QPainter& painter, const QRectF& box, const QString& icon, const QString& initial,
                                 const QStyleOptionViewItem& option) {
    const ThemeData& theme = base::theme();
    const AppIcons::Resolved resolved = AppIcons::resolve(icon);
    // The callback repaints the view when AppIcons calls it. It may run after the view is gone,
    // hence the QPointer. When nothing was drawn now, the disc below fills the box.
    const bool drawn = resolved.isPicture() &&
                       AppIcons::paint(painter, box, resolved, std::nullopt, theme.colorScheme.secondary,
                                       [view = QPointer<QWidget>(const_cast<QWidget*>(option.widget))] {
                                           if (view) view->update();
                                       });
    if (drawn) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(base::withOpacity(theme.colorScheme.secondary, 0.18));
    painter.drawEllipse(box);
    if (initial.isEmpty()) return;
    painter.setPen(theme.colorScheme.secondary);
    painter.setFont(assetRowFont(option.font, 13, 600));
    painter.drawText(box, Qt::AlignCenter, initial);
}

void AssetRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const AssetRowModel*>(index.model());
    const AssetRow* row = model ? model->rowAt(index.row()) : nullptr;
    // A Widget row is left blank here, since the page's own widget occupies it.
    if (!row || row->kind == AssetRow::Kind::Widget) return;
    const ThemeData& theme = base::theme();
    QRect rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    if (_cards) {
        // Leaves the gap above the header unpainted, so the page background parts the two cards.
        // Everything below works with the reduced rectangle.
        if (row->kind == AssetRow::Kind::Header && index.row() > 0) rect.adjust(0, kGroupGap, 0, 0);
        const auto [top, bottom] = roundedCorners(*row);
        const double r = 8;
        card = base::roundedPath(QRectF(rect), CornerRadii{top ? r : 0, top ? r : 0, bottom ? r : 0, bottom ? r : 0});
        painter->fillPath(card, theme.cardColor);
    } else {
        card.addRect(QRectF(rect));
    }
    // The tint fills the card's path, not the plain rectangle, so it keeps the rounded corners.
    // Focus wins over hover when both are set, and the empty block gets neither.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus) && row->kind != AssetRow::Kind::Empty)
        painter->fillPath(card, base::withOpacity(theme.colorScheme.secondary,
                                                  option.state & QStyle::State_HasFocus ? 0.10 : 0.05));
    const QFont nameFont = assetRowFont(option.font, theme.bodyLarge.size);

    switch (row->kind) {
    case AssetRow::Kind::Header: {
        const QFont headFont = assetRowFont(option.font, theme.bodyMedium.size, 600);
        const QRect inner = rect.adjusted(kAssetRowPadH, 0, -kAssetRowPadH, 0);
        const QPixmap arrow = base::glyphPicture(row->expanded ? base::Glyph::ChevronDown : base::Glyph::ChevronRight, 18,
                                                 theme.hintColor);
        painter->drawPixmap(inner.right() - 18, inner.center().y() - 9, arrow);
        painter->setFont(headFont);
        // The group's sum whole; the type's name takes what is left.
        const QRect sumBox = inner.adjusted(0, 0, -26, 0);
        // The sum is measured first and the name is cut to fit. With a sumBox of 300 and a sum 90
        // wide, the name gets 300 - 90 - 12 = 198; qMax keeps the width from going negative when
        // the sum fills the row. The 26 taken off sumBox is the 18 of the arrow plus a space of 8.
        const int sumWidth = QFontMetrics(headFont).horizontalAdvance(row->trailing);
        painter->setPen(theme.textSubtitle);
        painter->drawText(inner, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(headFont).elidedText(AssetType::getTypeName(row->type), Qt::ElideRight,
                                                            qMax(0, sumBox.width() - sumWidth - 12)));
        painter->setPen(theme.textMain);
        painter->drawText(sumBox, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, row->trailing);
        // An open header is parted from its first row by this line; a folded one ends the card and
        // has nothing below to part from.
        if (row->expanded) {
            painter->setPen(QPen(theme.dividerColor, 0.5));
            painter->drawLine(QPointF(rect.left() + kAssetRowPadH, rect.bottom() + 0.5), QPointF(rect.right(), rect.bottom() + 0.5));
        }
        break;
    }
    case AssetRow::Kind::Installment: {
        const QRect inner = rect.adjusted(kAssetRowPadH, 0, -kAssetRowPadH, 0);
        const QRectF iconBox(inner.left() + 2, inner.center().y() - 12, 24, 24);
        painter->drawPixmap(iconBox.toRect(), base::assetPicture(QStringLiteral("assets/icons/ic_asset_installment.png"), QSize(24, 24)));
        painter->setFont(nameFont);
        painter->setPen(theme.textMain);
        // The icon starts 2 in and is 24 wide, so an inset of 24 + 14 = 38 leaves 12 between icon
        // and text.
        const QRect text = inner.adjusted(int(iconBox.width()) + 14, 0, 0, 0);
        const int sumWidth = QFontMetrics(nameFont).horizontalAdvance(row->trailing);
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(nameFont).elidedText(S::current().installment_list_title(), Qt::ElideRight,
                                                            qMax(0, text.width() - sumWidth - 12)));
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, row->trailing);
        // This row draws its line on its own top edge, starting at the text margin and running to
        // the right edge of the card.
        painter->setPen(QPen(theme.dividerColor, 0.5));
        painter->drawLine(QPointF(rect.left() + kAssetRowPadH, rect.top() + 0.5), QPointF(rect.right(), rect.top() + 0.5));
        break;
    }
    case AssetRow::Kind::Empty: {
        painter->setFont(nameFont);
        painter->setPen(theme.hintColor);
        // The block is laid out from the top of the row: picture from 16 to 96, first text from
        // 104 to 128, second from 132 to 156, inside the 180 that sizeHint reserves.
        const QPixmap picture = base::assetPicture(QStringLiteral("assets/guide/no_data.svg"), QSize(80, 80));
        painter->drawPixmap(rect.center().x() - 40, rect.top() + 16, picture);
        painter->drawText(QRect(rect.left(), rect.top() + 104, rect.width(), 24), Qt::AlignCenter,
                          S::current().choose_asset_empty_tips());
        painter->setPen(theme.colorScheme.secondary);
        painter->drawText(QRect(rect.left(), rect.top() + 132, rect.width(), 24), Qt::AlignCenter,
                          S::current().asset_add_new_account());
        break;
    }
    case AssetRow::Kind::None: {
        const QRectF iconBox(rect.left() + kAssetRowPadH, rect.top() + (rect.height() - kAssetRowIcon) / 2.0, kAssetRowIcon,
                             kAssetRowIcon);
        AssetIconWidget::paint(*painter, iconBox, QString(), QStringLiteral("assets/icons/ic_asset_none.svg"),
                               const_cast<QWidget*>(option.widget));
        painter->setFont(nameFont);
        painter->setPen(theme.textMain);
        // The text starts 16 + 28 + 12 = 56 from the left edge of the row.
        const int textLeft = int(iconBox.right()) + 12;
        painter->drawText(QRect(textLeft, rect.top(), rect.right() - kAssetRowPadH - textLeft, rect.height()),
                          Qt::AlignVCenter | Qt::AlignLeft, S::current().choose_asset_none());
        break;
    }
    case AssetRow::Kind::Asset: {
        AssetRowLook look;
        look.multiple = row->multiple;
        look.selected = row->checked;
        look.showHiddenLabel = row->showHideLabel;
        // The first line of a card (or of the list) needs no line above it.
        const AssetRow* above = model->rowAt(index.row() - 1);
        // For row 0 the lookup asks for row -1 and gets null, so there is no divider. Below an
        // open header the header has already drawn the line.
        const bool divider = above && above->kind != AssetRow::Kind::Header;
        if (row->asset->type == Asset::kTypeCredit)
            AssetCreditWidget::paint(painter, rect, *row->asset, look, option, divider);
        else
            AssetCommonWidget::paint(painter, rect, *row->asset, look, option, divider);
        break;
    }
    case AssetRow::Kind::Widget:
        break;
    }
    painter->restore();
}
