/*
 * Draws the month header rows of the reimbursement list and leaves bill rows to the base delegate.
 * For each row the delegate asks the model whether it is a group; a month group goes to the static
 * painter with its folded, checked and filter state, read through the State callbacks at paint
 * time. The painter keeps no state: it lays out the card from both edges inwards, and the month's
 * title and subtitle get the width left between check box and amount. The size hint and the card
 * rectangle both depend on the same gap constant, so they have to change together.
 */
#include "ui/baoxiao/baoxiao_month_group_widget.h"

#include <QPainter>
#include <QPainterPath>

#include "bean/billlist/abs_bill_group.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/decoration_widgets.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace {

constexpr int kBxGroupPad = 16;
constexpr int kBxGroupArrow = 20;

QFont bxGroupFont(int pixelSize, int weight = QFont::Normal) {
    // The application's font: the theme's family, then the faces that
    // draw the characters it lacks.
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

QString bxGroupMoney(double value) {
    return date_utils::formatMoney(value, -1, CurrencyHelper::getBaseCurrencySign());
}

}  // namespace

// With the not_ filter the total is left out, and the amount on the right then shows the open sum
// alone. The other filters add the month's whole total, because the right side shows just one part
// of it.
QString BaoxiaoMonthGroupWidget::subtitle(const BillGroupMonth& group, BXFilterType type) {
    const S& s = S::current();
    QString text = s.common_gong2() + QString::number(group.statSet.totalBaoXiaoCount) + s.common_bi();
    if (type != BXFilterType::not_)
        text += s.common_comma() + s.total_low_case() + QStringLiteral(" ") + bxGroupMoney(group.statSet.totalBaoXiao);
    return text;
}

// Only onlyHas picks the reimbursed sum; the remaining filters show the open one. amountLabel
// makes the same test, and the two must stay in step or the caption would contradict the number.
QString BaoxiaoMonthGroupWidget::amountText(const BillGroupMonth& group, BXFilterType type) {
    return bxGroupMoney(type == BXFilterType::onlyHas ? group.statSet.hasBaoXiao : group.statSet.notBaoXiao);
}

QString BaoxiaoMonthGroupWidget::amountLabel(BXFilterType type) {
    return type == BXFilterType::onlyHas ? S::current().baoxiao_ed() : S::current().baoxiao_not();
}

// Centred by height: in a card 60 high the 18 px box starts 21 px below the top. paint() also
// derives the left edge of the texts from this rectangle, so moving the box moves them too.
QRect BaoxiaoMonthGroupWidget::checkBoxRect(const QRect& card) {
    return QRect(card.left() + 12, card.top() + (card.height() - 18) / 2, 18, 18);
}

void BaoxiaoMonthGroupWidget::paint(QPainter* p, const QRect& card, const BillGroupMonth& group, bool collapsed,
                                    bool checked, BXFilterType type, const ThemeData& theme, bool hovered) {
    p->setRenderHint(QPainter::Antialiasing);
    // A folded month is a card of its own; an open one takes the top-row shape so that the bills
    // below continue it.
    const QPainterPath shape = base::roundedPath(QRectF(card), collapsed ? base::buildOptionBg() : base::buildOptionBgTop());
    p->fillPath(shape, theme.cardColor);
    if (hovered) p->fillPath(shape, base::withOpacity(theme.textMain, 0.04));
    if (!collapsed) {
        p->setPen(QPen(theme.dividerColor, 0.5));
        // QRect::bottom() is top + height - 1, so adding 0.5 centres the line on the card's last
        // pixel row: 59.5 for a card from 0 with height 60.
        p->drawLine(QPointF(card.left() + kBxGroupPad, card.bottom() + 0.5), QPointF(card.right() - kBxGroupPad, card.bottom() + 0.5));
    }
    BillItemDelegate::paintCheckBox(p, checkBoxRect(card), checked, theme);

    const QFont titleFont = bxGroupFont(14, QFont::DemiBold);
    const QFont smallFont = bxGroupFont(12);
    const QFont amountFont = bxGroupFont(15, QFont::DemiBold);
    const int titleH = QFontMetrics(titleFont).height();
    const int smallH = QFontMetrics(smallFont).height();
    // right() + 1 is the true right edge. For a card from 0 with width 400 the arrow starts at 400
    // - 16 - 20 = 364 and the amount ends at 358.
    const int arrowLeft = card.right() + 1 - kBxGroupPad - kBxGroupArrow;
    const QString amount = amountText(group, type);
    const QString label = amountLabel(type);
    // The wider of amount and label sets the column, so neither is cut; the title and subtitle are
    // elided instead.
    const int amountW = qMax(QFontMetrics(amountFont).horizontalAdvance(amount), QFontMetrics(smallFont).horizontalAdvance(label));
    const int amountRight = arrowLeft - 6;
    const int left = checkBoxRect(card).right() + 12;
    // With the card above and an amount 80 wide, 358 - 80 - 8 - 41 leaves 229 px. The lower bound
    // of 0 keeps a very narrow card from giving a negative width.
    const int textW = qMax(0, amountRight - amountW - 8 - left);
    const int top = card.top() + (card.height() - titleH - 2 - smallH) / 2;

    p->setFont(titleFont);
    p->setPen(theme.textMain);
    p->drawText(QRect(left, top, textW, titleH), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(titleFont).elidedText(group.getTitle(), Qt::ElideRight, textW));
    p->setFont(smallFont);
    p->setPen(theme.hintColor);
    p->drawText(QRect(left, top + titleH + 2, textW, smallH), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(smallFont).elidedText(subtitle(group, type), Qt::ElideRight, textW));

    const int amountH = QFontMetrics(amountFont).height();
    // Centred apart from the left texts, since the larger amount font makes this pair of lines
    // taller.
    const int amountTop = card.top() + (card.height() - amountH - 2 - smallH) / 2;
    p->setFont(amountFont);
    p->setPen(base::getBillColor(Bill::kTypeBaoxiao, theme.isDark, theme.textMain));
    p->drawText(QRect(amountRight - amountW, amountTop, amountW, amountH), Qt::AlignRight | Qt::AlignVCenter, amount);
    p->setFont(smallFont);
    p->setPen(theme.hintColor);
    p->drawText(QRect(amountRight - amountW, amountTop + amountH + 2, amountW, smallH), Qt::AlignRight | Qt::AlignVCenter,
                label);
    p->drawPixmap(arrowLeft, card.top() + (card.height() - kBxGroupArrow) / 2,
                  base::glyphPicture(collapsed ? base::Glyph::ChevronRight : base::Glyph::ChevronDown, kBxGroupArrow,
                                     theme.hintColor));
}

BaoxiaoListDelegate::BaoxiaoListDelegate(QAbstractItemView* view, State state, QObject* parent)
    : BillItemDelegate(view, parent), _state(std::move(state)) {}

// setTop moves only the upper edge, so the gap comes off the row's height and the bottom stays in
// place.
QRect BaoxiaoListDelegate::groupCard(const QRect& itemRect) const {
    QRect card = cardRect(itemRect, horizontalInset());
    card.setTop(card.top() + BaoxiaoMonthGroupWidget::kTopGap);
    return card;
}

// A group row is 12 + 60 = 72 high: the gap that groupCard cuts off again, then the card.
QSize BaoxiaoListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const BillListModel*>(index.model());
    if (model && model->rowAt(index.row()).isGroup())
        return QSize(0, BaoxiaoMonthGroupWidget::kTopGap + BaoxiaoMonthGroupWidget::kHeight);
    return BillItemDelegate::sizeHint(option, index);
}

void BaoxiaoListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const BillListModel*>(index.model());
    if (!model || !model->rowAt(index.row()).isGroup()) return BillItemDelegate::paint(painter, option, index);
    // A group that is not a month falls back to the base painting, as its totals could not be read
    // here.
    const auto* group = dynamic_cast<const BillGroupMonth*>(model->rowAt(index.row()).group.get());
    if (!group) return BillItemDelegate::paint(painter, option, index);
    painter->save();
    const QRect card = groupCard(option.rect);
    // Callbacks that were not set count as unfolded, unchecked and the not_ filter.
    BaoxiaoMonthGroupWidget::paint(painter, card, *group, _state.isCollapsed && _state.isCollapsed(*group),
                                   _state.isChecked && _state.isChecked(*group),
                                   _state.type ? _state.type() : BXFilterType::not_, base::theme(),
                                   option.state.testFlag(QStyle::State_MouseOver));
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        painter->setPen(QPen(base::theme().primaryColor, 1.5));
        painter->setBrush(Qt::NoBrush);
        // Inset by 1 px so that the 1.5 px stroke, which reaches 0.75 px to each side, stays
        // inside the card.
        painter->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 8, 8);
    }
    painter->restore();
}
