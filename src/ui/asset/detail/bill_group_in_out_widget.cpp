/*
 * Draws the header card of a bill group in an asset's bill list and builds the menu that breaks
 * down the group's inflow and outflow. The delegate sends rows that the list model reports as
 * groups to the static painter and leaves other rows to its base class. The card and totals
 * rectangles are computed from the row and the group alone, so code that tests a tap can ask for
 * the same geometry the painter used. The menu is filled from a StatSet with disabled entries,
 * which makes it a read-only panel.
 */
#include "ui/asset/detail/bill_group_in_out_widget.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include "asset/asset_detail_texts.h"
#include "bean/billlist/abs_bill_group.h"
#include "bean/billlist/abs_range_bill_list.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "ui/base/decoration_widgets.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace {

constexpr int kInOutPadH = 16;
constexpr int kInOutArrow = 20;

QFont billGroupInOutFont(int pixelSize, int weight = QFont::Normal) {
    // The application's font: the theme's family, then the faces that
    // draw the characters it lacks.
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// A folded header stands alone and is rounded all round; an unfolded one takes the top shape, so
// the rows below can continue the card.
QPainterPath billGroupInOutShape(const QRectF& r, bool allCorners) {
    return base::roundedPath(r, allCorners ? base::buildOptionBg() : base::buildOptionBgTop());
}

QString billGroupInOutSign(const AbsBillGroup& group) { return CurrencyHelper::getCurrencySign(group.currency); }

}  // namespace

// The dynamic type decides: a group that is not a BillGroupCredit yields an empty string, and
// paint() then centres the title by itself.
QString BillGroupInOutWidget::periodText(const AbsBillGroup& group) {
    if (const auto* credit = dynamic_cast<const BillGroupCredit*>(&group)) return credit->getDateRange();
    return {};
}

// Measures with the same 12 pixel font and the same texts as paint(). A change to font or text in
// one place has to be made in the other, or the totals get cut off and the tap area drifts from
// what is drawn.
QRect BillGroupInOutWidget::figuresRect(const QRect& card, const AbsBillGroup& group) {
    const QFontMetrics fm(billGroupInOutFont(12));
    const QString sign = billGroupInOutSign(group);
    const int width = qMax(fm.horizontalAdvance(InOutDetails::inflowText(group.statSet.getInflow(), sign)),
                           fm.horizontalAdvance(InOutDetails::outflowText(group.statSet.getOutflow(), sign))) + 4;
    // QRect::right() is one less than the true edge, hence the + 1. For a card from x = 0 and 400
    // wide: 399 + 1 - 16 - 20 - 6 = 358, which leaves 6 pixels before the arrow.
    const int right = card.right() + 1 - kInOutPadH - kInOutArrow - 6;
    const int lines = 2 * fm.height() + 2;
    return QRect(right - width, card.top() + (card.height() - lines) / 2, width, lines);
}

// Changes the painter's pen, font and render hint without restoring them, so the caller has to
// wrap the call in save() and restore(), as the delegate does.
void BillGroupInOutWidget::paint(QPainter* p, const QRect& card, const AbsBillGroup& group, bool collapsed,
                                 const ThemeData& theme, bool hovered) {
    p->setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = billGroupInOutShape(QRectF(card), collapsed);
    p->fillPath(shape, theme.cardColor);
    if (hovered) p->fillPath(shape, base::withOpacity(theme.textMain, 0.04));

    const QRect figures = figuresRect(card, group);
    const int left = card.left() + kInOutPadH;
    // The title gets what remains up to 8 pixels before the totals, so wide amounts shorten the
    // title and never the other way round.
    const int titleWidth = figures.left() - 8 - left;
    const QString period = periodText(group);
    const QFont titleFont = billGroupInOutFont(14, QFont::DemiBold);
    const QFont smallFont = billGroupInOutFont(12);
    p->setPen(theme.textMain);
    p->setFont(titleFont);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int smallHeight = QFontMetrics(smallFont).height();
    // Title and period are centred as one block. With a 58 high card, a 20 high title and a 16
    // high period, the block is 38 and starts 10 below the card's top; without a period it is 20
    // and starts 19 below.
    const int block = period.isEmpty() ? titleHeight : titleHeight + 2 + smallHeight;
    const int top = card.top() + (card.height() - block) / 2;
    p->drawText(QRect(left, top, titleWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(titleFont).elidedText(group.getTitle(), Qt::ElideRight, titleWidth));
    if (!period.isEmpty()) {
        p->setFont(smallFont);
        p->setPen(theme.hintColor);
        p->drawText(QRect(left, top + titleHeight + 2, titleWidth, smallHeight), Qt::AlignLeft | Qt::AlignVCenter, period);
    }

    const QString sign = billGroupInOutSign(group);
    p->setFont(smallFont);
    p->setPen(theme.textSubtitle);
    // The rectangle is two text lines plus 2, so each half is one line plus 1 and neither total is
    // clipped.
    const int half = figures.height() / 2;
    p->drawText(QRect(figures.left(), figures.top(), figures.width(), half), Qt::AlignRight | Qt::AlignVCenter,
                InOutDetails::inflowText(group.statSet.getInflow(), sign));
    p->drawText(QRect(figures.left(), figures.top() + half, figures.width(), half), Qt::AlignRight | Qt::AlignVCenter,
                InOutDetails::outflowText(group.statSet.getOutflow(), sign));
    p->drawPixmap(card.right() + 1 - kInOutPadH - kInOutArrow, card.top() + (card.height() - kInOutArrow) / 2,
                  base::glyphPicture(collapsed ? base::Glyph::ChevronRight : base::Glyph::ChevronDown, kInOutArrow,
                                     theme.hintColor));
}

BillGroupInOutDelegate::BillGroupInOutDelegate(QAbstractItemView* view,
                                               std::function<bool(const AbsBillGroup&)> isCollapsed, QObject* parent)
    : BillItemDelegate(view, parent), _isCollapsed(std::move(isCollapsed)) {}

// setTop() moves only the upper edge: the gap is taken out of the row's height while the bottom
// stays in place. sizeHint() adds the same gap, so the two must change together.
QRect BillGroupInOutDelegate::groupCard(const QRect& itemRect) const {
    QRect card = cardRect(itemRect, horizontalInset());
    card.setTop(card.top() + BillGroupInOutWidget::kTopGap);
    return card;
}

QSize BillGroupInOutDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const BillListModel*>(index.model());
    // A group row is 12 + 58 = 70 high, gap included.
    if (model && model->rowAt(index.row()).isGroup())
        return QSize(0, BillGroupInOutWidget::kTopGap + BillGroupInOutWidget::kHeight);
    return BillItemDelegate::sizeHint(option, index);
}

void BillGroupInOutDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const BillListModel*>(index.model());
    // The cast gives null when the index belongs to another model, such as a proxy; such rows are
    // painted by the base class.
    if (!model || !model->rowAt(index.row()).isGroup()) return BillItemDelegate::paint(painter, option, index);
    const AbsBillGroup& group = *model->rowAt(index.row()).group;
    painter->save();
    // An empty _isCollapsed function counts as unfolded.
    BillGroupInOutWidget::paint(painter, groupCard(option.rect), group, _isCollapsed && _isCollapsed(group),
                                base::theme(), option.state.testFlag(QStyle::State_MouseOver));
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        painter->setPen(QPen(base::theme().primaryColor, 1.5));
        painter->setBrush(Qt::NoBrush);
        // The inset of 1 keeps the 1.5 wide focus ring inside the card, as half of the pen (0.75)
        // falls outside the path.
        painter->drawRoundedRect(QRectF(groupCard(option.rect)).adjusted(1, 1, -1, -1), 8, 8);
    }
    painter->restore();
}

namespace {

// Paints the menu's divider line; kept apart from the action so the action
// needs no paint override.
class InOutDividerLine : public QWidget {
public:
    InOutDividerLine(const QColor& color, QWidget* parent) : QWidget(parent), _color(color) { setFixedHeight(16); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(_color, 1));
        p.drawLine(QPointF(0, height() / 2.0), QPointF(width(), height() / 2.0));
    }

private:
    QColor _color;
};

}  // namespace

InOutPopMenuDivider::InOutPopMenuDivider(const QColor& color, QObject* parent) : QWidgetAction(parent), _color(color) {
    setEnabled(false);
}

// Qt asks for a widget for each container the action is added to, so a new line is made per call
// and belongs to the given parent.
QWidget* InOutPopMenuDivider::createWidget(QWidget* parent) {
    auto* line = new InOutDividerLine(_color, parent);
    line->setObjectName(QStringLiteral("InOutPopMenuDivider"));
    return line;
}

namespace {

QWidgetAction* inOutMenuLabel(QMenu* menu, const QString& text, bool title) {
    auto* action = new QWidgetAction(menu);
    auto* label = new QLabel(text);
    label->setObjectName(title ? QStringLiteral("InOutMenuTitle") : QStringLiteral("InOutMenuRow"));
    label->setContentsMargins(16, 0, 16, 0);
    label->setFixedHeight(title ? 32 : 24);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: %1px; %2")
                             .arg(title ? 14 : 13)
                             .arg(title ? QStringLiteral("font-weight: 600;") : QString()));
    // The label is created without a parent because the action takes ownership of its default
    // widget; the action itself belongs to the menu.
    action->setDefaultWidget(label);
    action->setEnabled(false);
    return action;
}

}  // namespace

// The menu deletes itself when it closes, so a caller must not keep the plain pointer beyond that;
// until then the parent owns it.
QMenu* InOutDetailsWidget::buildMenu(QWidget* parent, const StatSet& stat, const QString& sign) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("InOutDetailsMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTipsVisible(false);
    // Qt reads eight digits as alpha first: E6 is 230 of 255, about 90 % opaque.
    menu->setStyleSheet(QStringLiteral("QMenu { background: #E6303236; border-radius: 8px; padding: 4px 0; }"));
    const auto addDivider = [menu] { menu->addAction(new InOutPopMenuDivider(QColor(255, 255, 255, 26), menu)); };
    const InOutDetails details = InOutDetails::of(stat);
    menu->addAction(inOutMenuLabel(menu, S::current().asset_group_detail_title(), true));
    addDivider();
    const auto addRow = [menu, &sign](const InOutDetailRow& row) {
        menu->addAction(inOutMenuLabel(menu, row.label + QStringLiteral(": ") + date_utils::formatMoney(row.amount, -1, sign),
                                       false));
    };
    for (const InOutDetailRow& row : details.inflowRows) addRow(row);
    // This divider separates two filled blocks only. With an inflow of 120 and an outflow of 0 it
    // is left out, so the menu does not end in a line.
    if (details.inflow > 0 && details.outflow > 0) addDivider();
    for (const InOutDetailRow& row : details.outflowRows) addRow(row);
    return menu;
}

QMenu* InOutDetailsWidget::showMenu(QWidget* parent, const QRect& face, const StatSet& stat, const QString& sign) {
    QMenu* menu = buildMenu(parent, stat, sign);
    // popup() returns at once, unlike exec(), so the caller receives a menu that is still open.
    // The offset starts from the face's last pixel row.
    menu->popup(parent->mapToGlobal(face.bottomLeft() + QPoint(1, 8)));
    return menu;
}
