/*
 * Paints one debt or loan row and tells the list how tall it is. The delegate looks the row up in
 * the model, works out whether it is lit or being dragged, and hands the asset to the static
 * paint, which keeps no state of its own. That function lays the card out from right to left:
 * icon, amount, then whatever width is left for the name and the second line. A row that holds a
 * real widget gets its height here but nothing is drawn for it.
 */
#include "ui/asset/debtloan/home/debt_loan_item_widget.h"

#include "ui/widget/list_row_widgets.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "bean/asset.h"
#include "core/theme/theme_helper.h"
#include "ui/asset/preview/asset_labels.h"
#include "ui/asset/preview/asset_row_model.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

QString DebtLoanItemWidget::dateText(const Asset& asset) {
    if (!asset.loanInfo) return {};
    // The trailing blank is the gap between the date and the labels painted after it. Loan data
    // without a start date therefore gives a single blank, not an empty text, which is why paint
    // trims before testing.
    return asset.loanInfo->startdate.value_or(QString()) + QStringLiteral(" ");
}

QString DebtLoanItemWidget::amountText(const Asset& asset) { return date_utils::formatMoney(std::abs(asset.getDebtLoanMoney())); }

void DebtLoanItemWidget::paint(QPainter* painter, const QRect& card, const Asset& asset, bool sortRow, bool highlighted,
                               bool dragged, const QStyleOptionViewItem& option) {
    const ThemeData& theme = base::theme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card), 10, 10);
    // Four faint layers, each a pixel larger than the next and all shifted 3 down, add up to a
    // soft shadow that is darkest close to the card. They are filled before the card so that it
    // covers their middle.
    if (dragged) {
        for (int i = 4; i >= 1; --i) {
            QPainterPath shadow;
            shadow.addRoundedRect(QRectF(card).adjusted(-i, -i + 3, i, i + 3), 10 + i, 10 + i);
            painter->fillPath(shadow, QColor(0, 0, 0, 10));
        }
    }
    painter->fillPath(shape, theme.cardColor);
    if (highlighted) painter->fillPath(shape, base::withOpacity(theme.colorScheme.secondary, 0.08));

    const int right = card.right() - (sortRow ? 8 : 14);
    const int endSize = 24;
    const QRect end(right - endSize, card.center().y() - endSize / 2, endSize, endSize);
    if (sortRow)
        painter->drawPixmap(end, base::assetPicture(QStringLiteral("assets/icons/ic_sort_drag_handle.svg"), QSize(24, 24),
                                                    theme.hintColor));
    else
        painter->drawPixmap(end.adjusted(3, 3, -3, -3), base::glyphPicture(base::Glyph::ChevronRight, 18, theme.hintColor));

    QFont nameFont(option.font);
    nameFont.setPixelSize(theme.bodyLarge.size);
    QFont amountFont(nameFont);
    amountFont.setWeight(QFont::DemiBold);
    QFont smallFont(option.font);
    smallFont.setPixelSize(theme.bodySmall.size);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics amountMetrics(amountFont);
    const QFontMetrics smallMetrics(smallFont);

    const QString amount = amountText(asset);
    // The amount is measured first and drawn in full, so a long name gives way to it and not the
    // reverse.
    const int amountWidth = amountMetrics.horizontalAdvance(amount);
    const int amountRight = end.left() - 8;
    painter->setFont(amountFont);
    painter->setPen(theme.textMain);
    painter->drawText(QRect(amountRight - amountWidth, card.top(), amountWidth, card.height()), Qt::AlignVCenter | Qt::AlignRight,
                      amount);

    const int left = card.left() + 16;
    // For a card from 0 to 359 with the arrow, the icon starts at 321 and the amount ends at 313.
    // An amount 80 wide leaves 313 - 80 - 12 - 16 = 205 for the text. The floor of 0 covers a card
    // too narrow for both.
    const int textWidth = std::max(0, amountRight - amountWidth - 12 - left);
    const QList<AssetLabels::Kind> labels = AssetLabels::ofDebtLoan(asset);
    const QString date = dateText(asset);
    const bool second = !date.trimmed().isEmpty() || !labels.isEmpty();
    // Name and second line are centred as one block. With heights of 20 for the name, 16 for the
    // date and 18 for the labels the block is 20 + 4 + 18 = 42, so it starts 13 below the top of a
    // 68 high card.
    const int block = nameMetrics.height() + (second ? 4 + std::max(smallMetrics.height(), AssetLabels::rowHeight(option.font)) : 0);
    const int top = card.top() + (card.height() - block) / 2;
    painter->setFont(nameFont);
    painter->drawText(QRect(left, top, textWidth, nameMetrics.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      nameMetrics.elidedText(asset.name, Qt::ElideRight, textWidth));
    if (second) {
        const int y = top + nameMetrics.height() + 4;
        painter->setFont(smallFont);
        painter->setPen(theme.textCaption);
        const QString shown = smallMetrics.elidedText(date, Qt::ElideRight, textWidth);
        painter->drawText(QRect(left, y, textWidth, smallMetrics.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
        // The labels start where the drawn date ends and may reach no further than the name does,
        // which keeps them off the amount.
        AssetLabels::paintRow(painter, QPoint(left + smallMetrics.horizontalAdvance(shown), y), left + textWidth, labels,
                              option.font);
    }
    painter->restore();
}

QSize DebtLoanItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // A view that has no width yet still gets a usable hint.
    const int width = option.rect.width() > 0 ? option.rect.width() : 360;
    const auto* model = qobject_cast<const AssetRowModel*>(index.model());
    const AssetRow* row = model ? model->rowAt(index.row()) : nullptr;
    if (row && row->kind == AssetRow::Kind::Widget) return {width, _widgets ? std::max(0, _widgets->heightOf(index.row())) : 0};
    return {width, DebtLoanItemWidget::kHeight + DebtLoanItemWidget::kGap};
}

void DebtLoanItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const AssetRowModel*>(index.model());
    const AssetRow* row = model ? model->rowAt(index.row()) : nullptr;
    // Rows without an asset, such as those that hold widgets, are left unpainted.
    if (!row || !row->asset) return;
    const QRect card(option.rect.left(), option.rect.top(), option.rect.width(), DebtLoanItemWidget::kHeight);
    // A sort row lights up only with the focus: hovering it does nothing.
    const QStyle::State lit = _sortRows ? QStyle::State_HasFocus : (QStyle::State_MouseOver | QStyle::State_HasFocus);
    const bool dragged = _sortRows && ReorderableListView::draggedRowOf(option.widget) == index.row();
    DebtLoanItemWidget::paint(painter, card, *row->asset, _sortRows, (option.state & lit) != 0, dragged, option);
}
