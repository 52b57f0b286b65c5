/*
 * Paints list rows directly with QPainter: bill rows and group headers for a view, and installment
 * and import rows through static methods that take ready-made row data. In a view, sizeHint fixes
 * the height from the bill in the model, and paint later builds the full row and hands it to a
 * static painter, so both must agree on whether there is a bottom line. The painters measure the
 * amount first with amountIn, then fill the rest from left to right, moving a running x by the
 * widths the text and chip helpers return. They leave pen, brush and font changed; paint restores
 * the painter afterwards.
 */
#include "ui/bill/list/bill_item_delegate.h"

#include "ui/widget/list_row_widgets.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/widget/bill_image_source.h"
#include "ui/widget/amount_label.h"
#include "ui/widget/zt_widget_support.h"
#include "ui/bill/widget/bill_item_row.h"

namespace {

// checkBoxRect and the painters share this left padding, so the drawn check box and its reported
// rectangle move together when it changes.
constexpr int kRowPadLeft = 12;
constexpr int kRowPadRight = 16;
constexpr int kTitleLine = 22;
constexpr int kIconLine = 18;
constexpr int kLineGap = 2;

// Walks the outline clockwise from the end of the top left corner; each corner is a curve whose
// control point is the corner itself. With a radius of 0 the curve collapses into that point, so
// the same code draws square corners.
QPainterPath billRowRoundedPath(const QRectF& r, const CornerRadii& c) {
    QPainterPath p;
    p.moveTo(r.left() + c.topLeft, r.top());
    p.lineTo(r.right() - c.topRight, r.top());
    p.quadTo(r.right(), r.top(), r.right(), r.top() + c.topRight);
    p.lineTo(r.right(), r.bottom() - c.bottomRight);
    p.quadTo(r.right(), r.bottom(), r.right() - c.bottomRight, r.bottom());
    p.lineTo(r.left() + c.bottomLeft, r.bottom());
    p.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - c.bottomLeft);
    p.lineTo(r.left(), r.top() + c.topLeft);
    p.quadTo(r.left(), r.top(), r.left() + c.topLeft, r.top());
    p.closeSubpath();
    return p;
}

// Weight 0 keeps the default weight. The size is in pixels because the line heights here are fixed
// pixel values too.
QFont billRowFont(int pixelSize, int weight = 0) {
    // The application's font: the theme's family, then the faces that
    // draw the characters it lacks.
    QFont f;
    f.setPixelSize(pixelSize);
    if (weight > 0) f.setWeight(QFont::Weight(weight));
    return f;
}

// Draws a text left-aligned in a box, cut with an ellipsis; the width used.
int billRowText(QPainter* p, const QRect& box, const QString& text, const QFont& font, const QColor& color,
                Qt::Alignment align = Qt::AlignLeft) {
    // Callers subtract the space already used without checking the result, so a full line arrives
    // here as a box of zero or negative width. Nothing is drawn then, and 0 is returned.
    if (box.width() <= 0 || text.isEmpty()) return 0;
    p->setFont(font);
    p->setPen(color);
    const QFontMetrics fm(font);
    const QString shown = fm.elidedText(text, Qt::ElideRight, box.width());
    p->drawText(box, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
    // Measured on the shortened text, since callers place the next item right after what was
    // really drawn.
    return qMin(fm.horizontalAdvance(shown), box.width());
}

// A small label: text on a tinted (or outlined) rounded box; the width used.
int billRowChip(QPainter* p, int x, int centerY, int maxWidth, const QString& text, const QFont& font,
                const QColor& textColor, const QColor& fill, bool outlined) {
    // Below 12 pixels the padding of 4 on both sides would leave less than 4 for the text, so the
    // label is dropped.
    if (maxWidth < 12) return 0;
    const QFontMetrics fm(font);
    const int pad = 4;
    const QString shown = fm.elidedText(text, Qt::ElideRight, maxWidth - 2 * pad);
    // A text 30 wide gives a label 38 wide. The gap to the next label is not included; callers add
    // it themselves.
    const int w = qMin(fm.horizontalAdvance(shown) + 2 * pad, maxWidth);
    const QRectF box(x, centerY - 8, w, 16);
    p->setPen(outlined ? QPen(textColor, 0.8) : Qt::NoPen);
    p->setBrush(outlined ? Qt::NoBrush : QBrush(fill));
    // Half a pixel is taken off each side so that the outline's stroke stays inside the 16 pixel
    // high box.
    p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p->setFont(font);
    p->setPen(textColor);
    p->drawText(box, Qt::AlignCenter | Qt::TextSingleLine, shown);
    return w;
}

// A head above a shoulder curve. The figure reaches about 6 above and 7 below the centre and 6 to
// each side, so it fits the 16 pixel box the bill row passes.
void billRowMemberIcon(QPainter* p, const QRect& box, const QColor& color) {
    p->setPen(Qt::NoPen);
    p->setBrush(color);
    const QPointF c = QRectF(box).center();
    p->drawEllipse(QPointF(c.x(), c.y() - 3), 3.2, 3.2);
    QPainterPath body;
    body.moveTo(c.x() - 6, c.y() + 7);
    body.cubicTo(c.x() - 6, c.y() + 1, c.x() + 6, c.y() + 1, c.x() + 6, c.y() + 7);
    body.closeSubpath();
    p->drawPath(body);
}

// The tick's points are fractions of the box, so it scales with it. The empty box is inset by
// 0.75, half its pen width, to keep the border within the same outer size as the filled one.
void billRowCheckBox(QPainter* p, const QRect& box, bool checked, const ThemeData& theme) {
    p->setRenderHint(QPainter::Antialiasing);
    if (checked) {
        p->setPen(Qt::NoPen);
        p->setBrush(theme.colorScheme.secondary);
        p->drawRoundedRect(QRectF(box), 4, 4);
        QPen pen(theme.colorScheme.onSecondary, 2);
        pen.setCapStyle(Qt::RoundCap);
        p->setPen(pen);
        const QRectF r(box);
        QPainterPath tick;
        tick.moveTo(r.left() + r.width() * 0.25, r.top() + r.height() * 0.52);
        tick.lineTo(r.left() + r.width() * 0.43, r.top() + r.height() * 0.7);
        tick.lineTo(r.left() + r.width() * 0.76, r.top() + r.height() * 0.32);
        p->setBrush(Qt::NoBrush);
        p->drawPath(tick);
    } else {
        p->setPen(QPen(theme.hintColor, 1.5));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(box).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
}

// The space a prefix takes from the text, including the gap of 10 after a drawn shape. The first
// summand must match the size drawn in paintBillRow, or the text would overlap the shape or drift
// from it.
int billRowPrefixWidth(BillRowPrefix prefix) {
    switch (prefix) {
    case BillRowPrefix::Nothing: return 0;
    case BillRowPrefix::Space: return 16;
    case BillRowPrefix::TypeDot: return 5 + 10;
    case BillRowPrefix::CircleBox:
    case BillRowPrefix::SquareBox: return 32 + 10;
    case BillRowPrefix::CheckBox: return 18 + 10;
    }
    return 0;
}

}  // namespace

// The 8 is the gap callers keep between title and amount. In a row 300 wide, room is 300 - 48 - 8
// = 244, so an amount of up to 242 fits; with its 2 spare pixels it takes 244 and leaves the title
// exactly 48. The final cap at the row width keeps the amount from starting left of the row.
BillItemDelegate::Amount BillItemDelegate::amountIn(const QFont& font, const QString& text, int rowWidth) {
    const int room = qMax(0, rowWidth - kAmountTitleRoom - 8);
    Amount amount;
    amount.font = AmountLabel::fitted(font, text, room - 2);
    amount.width = qMin(QFontMetrics(amount.font).horizontalAdvance(text) + 2, qMax(0, rowWidth));
    return amount;
}

// Without a parent the view becomes the parent and so deletes the delegate along with itself.
BillItemDelegate::BillItemDelegate(QAbstractItemView* view, QObject* parent)
    : QStyledItemDelegate(parent ? parent : view), _view(view) {}

void BillItemDelegate::paintCheckBox(QPainter* painter, const QRect& box, bool checked, const ThemeData& theme) {
    billRowCheckBox(painter, box, checked, theme);
}

QRect BillItemDelegate::cardRect(const QRect& itemRect, int inset) { return itemRect.adjusted(inset, 0, -inset, 0); }

// Centred in the fixed 60 pixels rather than in the item's height, so the box stays at 21 below
// the top when a bottom line makes the row taller. paintBillRow draws it at the same place (30 -
// 9) and must be changed together with this.
QRect BillItemDelegate::checkBoxRect(const QRect& itemRect, int inset) {
    const QRect card = cardRect(itemRect, inset);
    return QRect(card.left() + kRowPadLeft, card.top() + (kBillRowHeight - 18) / 2, 18, 18);
}

// Only the height carries meaning; the width is given as 0. A group takes 12 + 36 = 48, a bill 60,
// or 82 with its bottom line. Another model, such as a proxy, fails the cast and gets the default
// size.
QSize BillItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const BillListModel*>(index.model());
    if (!model) return QStyledItemDelegate::sizeHint(option, index);
    const BillListRow& r = model->rowAt(index.row());
    if (r.isGroup()) return QSize(0, 12 + kGroupHeaderHeight);
    // A widget row collapses to no height when no widgets are set or the height reported is
    // negative.
    if (!r.bill) return QSize(0, _widgets ? std::max(0, _widgets->heightOf(index.row())) : 0);
    const Bill& b = *r.bill;
    // Decides from the bill alone, without building the whole BillItemRow. Tags are enough; a book
    // name counts only when the row's asset option is on. The answer has to match hasBottomLine()
    // in paintBillRow, otherwise the chips run past the row or leave a blank strip.
    bool bottom = b.tagList && !b.tagList->isEmpty();
    if (!bottom && b.bookName && !b.bookName->isEmpty()) bottom = model->optionsAt(index.row()).asset;
    return QSize(0, billRowHeight(bottom));
}

void BillItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const BillListModel*>(index.model());
    if (!model) return QStyledItemDelegate::paint(painter, option, index);
    const ThemeData& theme = base::theme();
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const BillListRow& r = model->rowAt(index.row());
    // Widget rows end here, before the painter's state is saved, so this return needs no matching
    // restore.
    if (!r.isGroup() && !r.bill) return;
    painter->save();
    if (r.isGroup()) {
        const BillGroupHeader header = buildBillGroup(*r.group, {});
        QRect card = cardRect(option.rect, _inset);
        // The gap above the card comes out of the item's own height. sizeHint reserves 12 for it,
        // so topMargin has to be the same for the card to come out 36 high.
        card.setTop(card.top() + header.topMargin);
        paintGroupHeader(painter, card, header, theme, hovered && bool(model->onGroupClick()));
    } else {
        const BillItemRow row = model->billRowAt(index.row());
        // The callback may outlive this paint call, so it holds a guarded pointer to the view and
        // not the delegate itself. If the view is gone by the time an image arrives, nothing
        // happens; otherwise the visible area is repainted.
        QPointer<QAbstractItemView> view = _view;
        paintBillRow(painter, cardRect(option.rect, _inset), row, theme, hovered && row.options.canClick, [view] {
            if (view) view->viewport()->update();
        });
    }
    painter->restore();
}

// A header with a hint shows two lines, at 2 to 20 and 19 to 34 of the 36 pixels, and returns
// without drawing the total. Without a hint the title and the total share the full height, each
// centred vertically.
void BillItemDelegate::paintGroupHeader(QPainter* p, const QRect& card, const BillGroupHeader& header,
                                        const ThemeData& theme, bool hovered) {
    p->setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = billRowRoundedPath(QRectF(card), base::buildOptionBgTop());
    p->fillPath(shape, theme.cardColor);
    if (hovered) p->fillPath(shape, base::withOpacity(theme.textMain, 0.04));
    const QRect inner = card.adjusted(kRowPadLeft, 0, -kRowPadRight, 0);
    const QFont titleFont = billRowFont(14, 600);
    if (header.hint) {
        billRowText(p, QRect(inner.left(), inner.top() + 2, inner.width(), 18), header.title, titleFont, theme.textMain);
        billRowText(p, QRect(inner.left(), inner.top() + 19, inner.width(), 15), *header.hint, billRowFont(11),
                    theme.hintColor);
        return;
    }
    // The day's totals whole at the right; the title takes what is left.
    const Amount total = amountIn(billRowFont(12), header.total, inner.width());
    billRowText(p, QRect(inner.left(), inner.top(), inner.width() - total.width - 8, inner.height()), header.title,
                titleFont, theme.textMain);
    // QRect::right() is the last pixel inside, hence the + 1 to get the edge from which the width
    // is subtracted.
    billRowText(p, QRect(inner.right() + 1 - total.width, inner.top(), total.width, inner.height()), header.total,
                total.font, theme.textSubtitle, Qt::AlignRight);
}

// Works inward from both edges: the prefix moves x to the right, the amount holds the right side,
// and title and second line share the space between. onImageLoaded is only handed on to the
// thumbnail lookup.
void BillItemDelegate::paintBillRow(QPainter* p, const QRect& card, const BillItemRow& row, const ThemeData& theme,
                                    bool hovered, const std::function<void()>& onImageLoaded) {
    p->setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = billRowRoundedPath(QRectF(card), row.corners);
    p->fillPath(shape, theme.cardColor);
    if (hovered) p->fillPath(shape, base::withOpacity(theme.textMain, 0.04));

    int x = card.left() + kRowPadLeft;
    // The edge just past the last usable pixel. For a card at 12 that is 351 wide, right is 363 -
    // 16 = 347 and x starts at 24, which leaves 323 for a row without prefix.
    const int right = card.right() + 1 - kRowPadRight;
    if (row.options.withDivider) {
        p->setPen(QPen(theme.dividerColor, theme.dividerThickness));
        p->drawLine(QPointF(x, card.top() + 0.25), QPointF(card.right() + 1, card.top() + 0.25));
    }

    // The block of text lines, centred in the row above the bottom line.
    const bool twoLines = row.arrangement != BillRowArrangement::Plain;
    // Two lines make 22 + 2 + 18 = 42, so the block starts 9 below the card's top and line two at
    // 33; a single line starts at 19. The fixed row height is used instead of the card's, so the
    // text does not shift when a bottom line is added.
    const int blockHeight = twoLines ? kTitleLine + kLineGap + kIconLine : kTitleLine;
    const int top = card.top() + (kBillRowHeight - blockHeight) / 2;
    // Only the top of this rectangle is read later; its width of 0 has no meaning.
    const QRect titleLine(x, top, 0, kTitleLine);
    const int lineTwoTop = top + kTitleLine + kLineGap;

    // Prefix.
    const int rowMid = card.top() + kBillRowHeight / 2;
    // The dot is centred on the title line, while the larger shapes are centred on the 60 pixel
    // row. Space draws nothing but still indents the text by 16 through billRowPrefixWidth.
    switch (row.prefix) {
    case BillRowPrefix::TypeDot:
        p->setPen(Qt::NoPen);
        p->setBrush(base::getBillColor(row.bill.type, theme.isDark, theme.textMain));
        p->drawEllipse(QRectF(x, top + kTitleLine / 2.0 - 2.5, 5, 5));
        break;
    case BillRowPrefix::CircleBox:
        p->setPen(Qt::NoPen);
        p->setBrush(base::withOpacity(theme.hintColor, 0.08));
        p->drawEllipse(QRectF(x, rowMid - 16, 32, 32));
        break;
    case BillRowPrefix::SquareBox:
        p->setPen(Qt::NoPen);
        p->setBrush(base::withOpacity(theme.hintColor, 0.08));
        p->drawRoundedRect(QRectF(x, rowMid - 16, 32, 32), 8, 8);
        break;
    case BillRowPrefix::CheckBox:
        billRowCheckBox(p, QRect(x, rowMid - 9, 18, 18), row.options.isChecked, theme);
        break;
    default:
        break;
    }
    x += billRowPrefixWidth(row.prefix);
    const int width = right - x;

    // Amount texts.
    const Amount amount = amountIn(billRowFont(row.money.main.pixelSize, row.money.main.weight), row.money.main.text, width);
    const QFont moneyFont = amount.font;
    const int moneyWidth = amount.width;
    const QFont captionFont = billRowFont(12);
    const QColor caption = theme.textCaption;
    // An invalid colour on the second amount means that it has none of its own, and the caption
    // colour is used.
    const QColor secondColor = row.money.second && row.money.second->color.isValid() ? row.money.second->color : caption;

    // Title (struck through when reimbursed) and the not-synchronised mark.
    QFont titleFont = billRowFont(15, 500);
    titleFont.setStrikeOut(row.titleStruck);
    int titleRight = right - moneyWidth - 8;
    int moneyTop = top;
    int moneyHeight = kTitleLine;
    // With no second amount on line two, the main amount is centred over both lines. The icon line
    // must then end before it, which iconRight takes care of below.
    if (row.arrangement == BillRowArrangement::IconLineOnly) {
        moneyTop = top;
        moneyHeight = blockHeight;
    }
    // The mark follows the title as drawn. With 200 pixels for the title and 120 used, the mark
    // gets 76; a title that fills all 200 leaves -4, and the mark is skipped.
    const int titleUsed = billRowText(p, QRect(x, titleLine.top(), titleRight - x, kTitleLine), row.title, titleFont,
                                      theme.textMain);
    if (row.notSync) {
        billRowText(p, QRect(x + titleUsed + 4, titleLine.top(), titleRight - x - titleUsed - 4, kTitleLine),
                    S::current().bill_item_not_sync(), billRowFont(11), theme.colorScheme.error);
    }
    billRowText(p, QRect(right - moneyWidth, moneyTop, moneyWidth, moneyHeight), row.money.main.text, moneyFont,
                row.money.main.color, Qt::AlignRight);

    // Line two: the icon line (with the second amount line appended in the
    // first arrangement), or the second amount line alone at the right.
    if (row.arrangement == BillRowArrangement::MoneyLineOnly && row.money.second) {
        // The second amount may take 60 percent of the width, 193 of 323, and is shortened beyond
        // that.
        const int w = qMin(width * 6 / 10, width);
        billRowText(p, QRect(right - w, lineTwoTop, w, kIconLine), row.money.second->text, captionFont, secondColor,
                    Qt::AlignRight);
    } else if (!row.iconLineEmpty()) {
        // From here ix is the running left edge of line two. Each item that is present moves it on
        // by its width and gap, so an absent one leaves no hole.
        int ix = x;
        const int iconRight = row.arrangement == BillRowArrangement::IconLineOnly ? right - moneyWidth - 8 : right;
        const int mid = lineTwoTop + kIconLine / 2;
        const QFont labelFont = billRowFont(10);
        if (row.iconFlagLabel)
            ix += billRowChip(p, ix, mid, iconRight - ix, *row.iconFlagLabel, labelFont, theme.hintColor,
                              base::withOpacity(theme.hintColor, 0.15), false) + 4;
        if (row.dateText) ix += billRowText(p, QRect(ix, lineTwoTop, iconRight - ix, kIconLine), *row.dateText + u' ',
                                            captionFont, caption) + 3;
        // The image is 12 wide; with 14 pixels or less left it is dropped rather than squeezed.
        if (row.thumbnailKey && iconRight - ix > 14) {
            const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
            // Asks for physical pixels to keep the image sharp: at a ratio of 1.5 the 12 logical
            // pixels need 18.
            const int px = qRound(12 * dpr);
            const QPixmap pm = BillImageSource::current().thumbnail(
                BillImageSource::imageUrl(*row.thumbnailKey, true).value_or(QString()), QSize(px, px), onImageLoaded);
            QPainterPath clip;
            const QRectF box(ix, mid - 6, 12, 12);
            clip.addRoundedRect(box, 2, 2);
            // The rounded clip has to end with this image, or everything drawn after it would be
            // cut off. Intersecting keeps any clip the painter already has.
            p->save();
            p->setClipPath(clip, Qt::IntersectClip);
            // As long as there is no pixmap, a tinted box holds the place, so the line does not
            // move when the image appears.
            if (!pm.isNull()) p->drawPixmap(box.toRect(), pm);
            else p->fillRect(box, base::withOpacity(theme.hintColor, 0.2));
            p->restore();
            ix += 12 + 4;
        }
        if (row.memberIcon && iconRight - ix > 18) {
            billRowMemberIcon(p, QRect(ix, mid - 8, 16, 16), theme.hintColor);
            ix += 16 + 4;
        }
        const bool appendMoney = row.arrangement == BillRowArrangement::IconLineAndMoneyLine && row.money.second;
        const QString second = appendMoney ? row.money.second->text : QString();
        const int secondWidth = appendMoney ? QFontMetrics(captionFont).horizontalAdvance(second) : 0;
        const QFont remarkFont = billRowFont(theme.bodySmall.size > 0 ? theme.bodySmall.size : 12);
        if (row.remark) {
            // How the remark shares the line with the second amount. Normally it stops 8 short of
            // the room that amount needs: with 200 left and an amount of 60, it gets 132. When the
            // amount fills the rest, the remark is held to 40 percent, here 80. Without an
            // appended amount it may use the whole line.
            int remarkRight = iconRight;
            if (appendMoney && !row.moneyLineFillsRest) remarkRight = qMax(ix, iconRight - secondWidth - 8);
            else if (appendMoney) remarkRight = qMin(iconRight, ix + qMax(0, (iconRight - ix) * 4 / 10));
            ix += billRowText(p, QRect(ix, lineTwoTop, remarkRight - ix, kIconLine), *row.remark, remarkFont,
                              theme.textSubtitle);
        }
        if (appendMoney) {
            // The gap separates the amount from what stands before it; at the very start of the
            // line none is needed. The amount is then right-aligned if it fills the rest, or
            // follows the remark directly.
            const int gap = row.remark || ix > x ? 8 : 0;
            if (row.moneyLineFillsRest)
                billRowText(p, QRect(ix + gap, lineTwoTop, iconRight - ix - gap, kIconLine), second, captionFont,
                            secondColor, Qt::AlignRight);
            else
                billRowText(p, QRect(ix + gap, lineTwoTop, iconRight - ix - gap, kIconLine), second, captionFont,
                            secondColor);
        }
    }

    // The bottom line: the book name, then the flag label and the tags.
    if (row.hasBottomLine()) {
        // Comes to 60 + 11 - 6 = 65 below the card's top, so the 16 high chips cover 57 to 73 of
        // the 82 pixels.
        const int mid = card.top() + kBillRowHeight + kBottomLineHeight / 2 - 6;
        int bx = x;
        const QFont labelFont = billRowFont(10);
        if (row.bookName)
            bx += billRowChip(p, bx, mid, right - bx, *row.bookName, labelFont, theme.hintColor, QColor(), true) + 4;
        if (row.bottomFlagLabel)
            bx += billRowChip(p, bx, mid, right - bx, *row.bottomFlagLabel, labelFont, theme.hintColor,
                              base::withOpacity(theme.hintColor, 0.15), false) + 4;
        for (const QString& tag : row.tagNames) {
            // With less than 24 left a chip could show hardly any text, so this tag and those
            // after it are left out.
            if (right - bx < 24) break;
            bx += billRowChip(p, bx, mid, right - bx, tag, labelFont, theme.chipLabel, theme.chipBackground, false) + 4;
        }
    }
}

// Lines are placed from the card's top: title at 8, date at 29, tags centred at 54 and ending at
// 62, which just fits kPlanRowHeight. The number circle alone follows the card's actual height.
void BillItemDelegate::paintInstallmentPlanRow(QPainter* p, const QRect& card, const InstallmentPlanBillRow& row,
                                               const ThemeData& theme) {
    p->setRenderHint(QPainter::Antialiasing);
    p->fillRect(card, theme.cardColor);
    p->setPen(QPen(theme.dividerColor, theme.dividerThickness));
    p->drawLine(QPointF(card.left() + kRowPadLeft, card.top() + 0.25), QPointF(card.right() + 1, card.top() + 0.25));
    const int mid = card.top() + card.height() / 2;
    int x = card.left() + kRowPadLeft;
    const int right = card.right() + 1 - kRowPadRight;
    p->setPen(Qt::NoPen);
    p->setBrush(row.isCurrent ? theme.colorScheme.secondary : theme.hintColor);
    p->drawEllipse(QRectF(x, mid - 14, 28, 28));
    billRowText(p, QRect(x, mid - 14, 28, 28), QString::number(row.number), billRowFont(12, 700), Qt::white,
                Qt::AlignHCenter);
    x += 28 + 10;
    const Amount amount = amountIn(billRowFont(16, 500), row.moneyText, right - x);
    const QFont moneyFont = amount.font;
    const int moneyWidth = amount.width;
    const int textRight = right - moneyWidth - 8;
    const int top = card.top() + 8;
    billRowText(p, QRect(x, top, textRight - x, 20), row.title, billRowFont(15, 500), theme.textMain);
    int lx = x;
    // No callback is passed, so this painter does not ask for a repaint when the image arrives
    // later. The 16 pixels are taken even without a pixmap, which keeps the date line in place.
    if (row.thumbnailKey) {
        const QPixmap pm = BillImageSource::current().thumbnail(
            BillImageSource::imageUrl(*row.thumbnailKey, true).value_or(QString()), QSize(12, 12), {});
        if (!pm.isNull()) p->drawPixmap(QRect(lx, top + 24, 12, 12), pm);
        lx += 16;
    }
    // The description gets its natural width plus 2 but at most 40 percent of the line: 120 of
    // 300. The date line ends 8 before it, or 8 before the right edge when there is none.
    const int descWidth = row.description ? qMin(QFontMetrics(billRowFont(12)).horizontalAdvance(*row.description) + 2,
                                                 (right - x) * 4 / 10)
                                          : 0;
    billRowText(p, QRect(lx, top + 21, right - descWidth - 8 - lx, 18), row.dateLine, billRowFont(12),
                theme.textCaption);
    int tx = x;
    for (const QString& tag : row.tagNames) {
        if (textRight - tx < 24) break;
        tx += billRowChip(p, tx, top + 46, textRight - tx, tag, billRowFont(10), theme.chipLabel,
                          theme.chipBackground, false) + 4;
    }
    const QColor color = base::getBillColor(row.billType, theme.isDark, theme.textMain);
    billRowText(p, QRect(right - moneyWidth, top, moneyWidth, 22), row.moneyText, moneyFont, color, Qt::AlignRight);
    if (row.description)
        billRowText(p, QRect(right - descWidth, top + 22, descWidth, 18), *row.description, billRowFont(12),
                    theme.textCaption, Qt::AlignRight);
}

// The tag chips end 8 + 58 + 8 = 74 below the card's top, so the caller has to supply a card at
// least that high for a row with tags.
void BillItemDelegate::paintImportRow(QPainter* p, const QRect& card, const ImportBillRow& row, const ThemeData& theme) {
    p->setRenderHint(QPainter::Antialiasing);
    p->fillPath(billRowRoundedPath(QRectF(card), row.corners), theme.cardColor);
    p->setPen(QPen(theme.dividerColor, theme.dividerThickness));
    p->drawLine(QPointF(card.left() + kRowPadLeft, card.top() + 0.25), QPointF(card.right() + 1, card.top() + 0.25));
    int x = card.left() + kRowPadLeft;
    const int right = card.right() + 1 - kRowPadRight;
    const int top = card.top() + 8;
    const QColor color = base::getBillColor(row.billType, theme.isDark, theme.textMain);
    p->setPen(Qt::NoPen);
    p->setBrush(color);
    p->drawEllipse(QRectF(x, top + 8, 5, 5));
    x += 15;
    const Amount amount = amountIn(billRowFont(16, 500), row.moneyText, right - x);
    const QFont moneyFont = amount.font;
    const int moneyWidth = amount.width;
    const int textRight = right - moneyWidth - 8;
    QFont titleFont = billRowFont(16, 500);
    titleFont.setStrikeOut(row.titleStruck);
    billRowText(p, QRect(x, top, textRight - x, 22), row.title, titleFont, theme.textMain);
    int lx = x;
    // The middle of the second line, whose 22 pixel thumbnail starts 24 below top. The flag label
    // and the date are centred on the same height.
    const int lineMid = top + 24 + 11;
    if (row.thumbnailKey) {
        const QPixmap pm = BillImageSource::current().thumbnail(
            BillImageSource::imageUrl(*row.thumbnailKey, true).value_or(QString()), QSize(22, 22), {});
        QPainterPath clip;
        clip.addRoundedRect(QRectF(lx, lineMid - 11, 22, 22), 2, 2);
        p->save();
        p->setClipPath(clip, Qt::IntersectClip);
        // Without a pixmap the space stays empty, but the 26 pixels are still used, so the texts
        // beside it do not jump.
        if (!pm.isNull()) p->drawPixmap(QRect(lx, lineMid - 11, 22, 22), pm);
        p->restore();
        lx += 26;
    }
    if (row.flagLabel)
        lx += billRowChip(p, lx, lineMid, textRight - lx, *row.flagLabel, billRowFont(10), theme.hintColor,
                          base::withOpacity(theme.hintColor, 0.15), false) + 4;
    const int descWidth = row.description ? qMin(QFontMetrics(billRowFont(12)).horizontalAdvance(*row.description) + 2,
                                                 (right - x) * 4 / 10)
                                          : 0;
    billRowText(p, QRect(lx, lineMid - 9, right - descWidth - 8 - lx, 18), row.dateLine, billRowFont(12),
                theme.textCaption);
    int tx = x;
    // Tags stop before the amount's column, not at the row's right edge, and stand 2 apart.
    for (const QString& tag : row.tagNames) {
        if (textRight - tx < 24) break;
        tx += billRowChip(p, tx, top + 58, textRight - tx, tag, billRowFont(10), theme.chipLabel,
                          theme.chipBackground, false) + 2;
    }
    billRowText(p, QRect(right - moneyWidth, top, moneyWidth, 22), row.moneyText, moneyFont, color, Qt::AlignRight);
    if (row.description)
        billRowText(p, QRect(right - descWidth, top + 24, descWidth, 18), *row.description, billRowFont(12),
                    theme.textCaption, Qt::AlignRight);
}
