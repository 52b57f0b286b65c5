/*
 * Measures and paints the rows of a card list as rounded tiles, taking the Card straight from
 * CardListModel instead of through item roles. sizeHint() adds up the same fonts, paddings and
 * line gaps that paint() steps through, so a change to a text line has to be made in both. Each
 * row is taller than its tile by kGap, which paint() leaves bare at the bottom.
 */
#include "ui/card/list/card_item_widget.h"

#include <QPainter>
#include <algorithm>
#include <QPainterPath>

#include "core/theme/theme_helper.h"
#include "ui/card/list/card_list_model.h"
#include "ui/widget/painted_text_lines.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kCardItemPadH = 16;
constexpr int kCardItemPadV = 12;
constexpr int kCardItemHandle = 24;
constexpr int kCardItemNumberSize = 20;

QFont cardItemFont(const QFont& base, const ThemeTextStyle& style) {
    QFont font(base);
    font.setPixelSize(style.size);
    // A style without a weight keeps that of the base font.
    if (style.weight > 0) font.setWeight(QFont::Weight(style.weight));
    return font;
}

}  // namespace

CardItemWidget::CardItemWidget(bool sortMode, QObject* parent) : QStyledItemDelegate(parent), _sortMode(sortMode) {}

QString CardItemWidget::subtitleOf(const Card& card) {
    // One line: a remark's (or owner's) own line breaks show as spaces.
    return painted_text::oneLine(Card::getCardName(card.type) + QLatin1Char(' ') + card.owner.value_or(QString()) +
                                 QLatin1Char(' ') + card.remark.value_or(QString()));
}

QSize CardItemWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const CardListModel*>(index.model());
    const Card* card = model ? model->cardAt(index.row()) : nullptr;
    const ThemeData& theme = base::theme();
    // With line heights of 20, 16 and 27 the sum is 24 + 22 + 16 + 35 = 97, plus the gap of 12
    // makes 109. Without a bank the 22 falls away, as does its line in paint().
    int height = kCardItemPadV * 2;
    if (card && card->bank && !card->bank->isEmpty())
        height += QFontMetrics(cardItemFont(option.font, theme.titleSmall)).height() + 2;
    height += QFontMetrics(cardItemFont(option.font, theme.bodySmall)).height();
    QFont number(option.font);
    number.setPixelSize(kCardItemNumberSize);
    height += 8 + QFontMetrics(number).height();
    // The view may ask before it has a width; 320 then stands in.
    return {option.rect.width() > 0 ? option.rect.width() : 320, height + kGap};
}

void CardItemWidget::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const CardListModel*>(index.model());
    const Card* card = model ? model->cardAt(index.row()) : nullptr;
    if (!card) return;
    const ThemeData& theme = base::theme();
    const QRectF tile = QRectF(option.rect).adjusted(0, 0, 0, -kGap);
    const bool dragged = _sortMode && ReorderableListView::draggedRowOf(option.widget) == index.row();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const double radius = 12;
    if (dragged) {
        // Six faint shapes, from 6 pixels larger down to 1 and all shifted 4 down, overlap into a
        // shadow that darkens towards the tile. It has to come before the surface, which covers
        // its middle.
        for (int i = 6; i >= 1; --i) {
            QPainterPath shadow;
            shadow.addRoundedRect(tile.adjusted(-i, -i + 4, i, i + 4), radius + i, radius + i);
            painter->fillPath(shadow, QColor(0, 0, 0, 9));
        }
    }
    QPainterPath surface;
    surface.addRoundedRect(tile, radius, radius);
    painter->fillPath(surface, theme.cardColor);
    // Focus or selection wins over hover, so the two tints never add up.
    if (option.state & (QStyle::State_HasFocus | QStyle::State_Selected))
        painter->fillPath(surface, base::withOpacity(theme.colorScheme.secondary, 0.10));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillPath(surface, base::withOpacity(theme.textMain, 0.04));
    // Set only now, since the shadow lies outside the tile and would be cut off. restore() lifts
    // the clip again.
    painter->setClipPath(surface);

    int right = int(tile.right()) - kCardItemPadH;
    if (_sortMode) {
        // In sort mode the text ends before the handle: with the tile's right edge at 400 the
        // handle starts at 360 and the text stops at 344.
        const QRect handle(int(tile.right()) - kCardItemPadH - kCardItemHandle,
                           int(tile.top() + (tile.height() - kCardItemHandle) / 2), kCardItemHandle, kCardItemHandle);
        painter->drawPixmap(handle, base::assetPicture(QStringLiteral("assets/icons/ic_sort_drag_handle.svg"),
                                                       QSize(kCardItemHandle, kCardItemHandle), theme.hintColor));
        right = handle.left() - kCardItemPadH;
    }
    const int left = int(tile.left()) + kCardItemPadH;
    // A very narrow tile would otherwise give a negative width to the eliding below.
    const int width = std::max(0, right - left);
    int y = int(tile.top()) + kCardItemPadV;
    // Draws one elided line at y and moves y past it, so the order of the calls is the order on
    // the tile.
    const auto line = [&](const QFont& font, const QColor& color, const QString& text, int after) {
        const QFontMetrics metrics(font);
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(QRect(left, y, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(text, Qt::ElideRight, width));
        y += metrics.height() + after;
    };
    if (card->bank && !card->bank->isEmpty())
        line(cardItemFont(option.font, theme.titleSmall), theme.textMain, *card->bank, 2);
    line(cardItemFont(option.font, theme.bodySmall), theme.textSubtitle, subtitleOf(*card), 8);
    QFont number(option.font);
    number.setPixelSize(kCardItemNumberSize);
    line(number, theme.textMain, card->cardno.value_or(QString()), 0);
    painter->restore();
}
