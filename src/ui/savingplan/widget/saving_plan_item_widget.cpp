/*
 * Paints saving plans and their deposits: plan cards, rows of the sort page, cells of the deposit
 * grid and rows of the deposit list. Each delegate's paint() gets its plan or deposit from the
 * list model by index and draws nothing when there is none. The texts, colour and icon of a plan
 * come from static helpers of the card, some of which the sort row and the deposit list use too.
 * cardHeight and paintCard go through the same layout, one adding up heights and the other
 * drawing, so they have to be changed together.
 */
#include "ui/savingplan/widget/saving_plan_item_widget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/decoration_widgets.h"
#include "ui/savingplan/widget/saving_plan_list_model.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/painted_text_lines.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"
#include "utils/zt_money_formatter.h"

namespace {

// The icon and bar sizes enter both cardHeight and paintCard. The gap has two uses, between icon
// and text inside a card and as the empty strip below a card, so changing it moves both.
constexpr int kSavingItemIcon = 40;
constexpr int kSavingItemBar = 6;
constexpr int kSavingItemGap = 12;

// A style lighter than 600 leaves the weight of the base font as it is, so a bold base stays bold.
QFont savingItemFont(const QFont& base, const ThemeTextStyle& style, bool bold = false) {
    QFont font = base;
    font.setPixelSize(style.size);
    if (bold || style.weight >= 600) font.setWeight(QFont::Bold);
    return font;
}

// Lines of the text wrapped to the width and at its own line breaks, at
// most maxLines, the last one ending in an ellipsis when cut.
QStringList savingItemLines(const QString& text, const QFont& font, int width, int maxLines) {
    return painted_text::wrappedLines(text, font, width, maxLines);
}

void savingItemCheckCircle(QPainter& painter, const QRectF& box, const QColor& color, bool filled) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel of inset keeps the outline inside the box, as a pen of 1.6 reaches 0.8 beyond the
    // circle.
    const QRectF circle = box.adjusted(1, 1, -1, -1);
    QPen pen(color, 1.6);
    painter.setPen(filled ? Qt::NoPen : pen);
    painter.setBrush(filled ? QBrush(color) : Qt::NoBrush);
    painter.drawEllipse(circle);
    if (filled) {
        QPainterPath check;
        // The three points of the check mark are fractions of the circle, so it grows with the
        // box: in a box of 20 the circle is 18 wide and the mark starts 4.86 from its left edge.
        check.moveTo(circle.left() + circle.width() * 0.27, circle.top() + circle.height() * 0.52);
        check.lineTo(circle.left() + circle.width() * 0.44, circle.top() + circle.height() * 0.68);
        check.lineTo(circle.left() + circle.width() * 0.74, circle.top() + circle.height() * 0.36);
        painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    }
    painter.restore();
}

QString savingItemMoney(const SavingPlan& plan, double value) {
    return date_utils::formatMoney(value, -1, CurrencyHelper::getCurrencySign(plan.currency));
}

}  // namespace

// The switch has no default, so compilers that check enum switches can point out a new mode.
// Random leaves the switch and ends, like a value outside the enum, at a fixed text that is not
// translated.
QString SavingPlanModeWidget::nameOf(SavingsMode mode) {
    const S& s = S::current();
    switch (mode) {
    case SavingsMode::fixedAmount:
        return s.saving_plan_fixed_amount_simple();
    case SavingsMode::fixedAmount36:
        return s.saving_plan_36m_simple();
    case SavingsMode::fixedAmount12:
        return s.saving_plan_12m_simple();
    case SavingsMode::daily365:
        return s.saving_plan_365_simple();
    case SavingsMode::weekly52:
        return s.saving_plan_52_simple();
    case SavingsMode::reverseWeekly52:
        return s.saving_plan_52_reverse_simple();
    case SavingsMode::custom:
        return s.saving_plan_custom_simple();
    case SavingsMode::random:
        break;
    }
    return QStringLiteral("None");
}

int SavingPlanModeWidget::paint(QPainter& painter, const QFont& base, int right, int centerY, SavingsMode mode) {
    const ThemeData& theme = base::theme();
    const QFont font = savingItemFont(base, theme.bodySmall, true);
    const QFontMetrics metrics(font);
    const QString text = nameOf(mode);
    // Leaves 4 pixels on either side of the text and, with the height below, 2 above and under it.
    // paintCard takes the returned width off the room for the name.
    const int width = metrics.horizontalAdvance(text) + 8;
    const int height = metrics.height() + 4;
    const QRectF tag(right - width, centerY - height / 2.0, width, height);
    base::paintCardBg(painter, tag, {.bgColor = base::withOpacity(theme.hintColor, 0.10), .cornerSize = 4});
    painter.setFont(font);
    painter.setPen(theme.textSubtitle);
    painter.drawText(tag, Qt::AlignCenter, text);
    return width;
}

// Rounds the percentage down and limits it, so the two weights add up to 100. 99.9 gives 99 and 1,
// which keeps the bar from looking full too early; 0.5 gives 0 and 100; 120 gives 100 and 0; a
// negative value gives 0 and 100.
SavingPlanProgressWidget::Bars SavingPlanProgressWidget::barsOf(const SavingPlan& plan) {
    const int p = int(std::floor(plan.getProgress()));
    Bars bars;
    if (p > 0) bars.done = std::min(p, 100);
    if (p < 100) bars.left = 100 - std::max(p, 0);
    return bars;
}

void SavingPlanProgressWidget::paint(QPainter& painter, const QRectF& rect, const SavingPlan& plan) {
    const ThemeData& theme = base::theme();
    const Bars bars = barsOf(plan);
    const double space = bars.done > 0 && bars.left > 0 ? 4 : 0;
    // Width of one percent once the gap is taken off. At 25 percent a bar 204 wide has a unit of
    // 2: the done part takes 50, the gap 4, and the rest starts at 54 and fills 150.
    const double unit = (rect.width() - space) / std::max(1, bars.done + bars.left);
    double x = rect.left();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (bars.done > 0) {
        painter.setBrush(SavingPlanItemWidget::colorOf(plan));
        painter.drawRoundedRect(QRectF(x, rect.top(), unit * bars.done, rect.height()), 3, 3);
        x += unit * bars.done + space;
    }
    if (bars.left > 0) {
        painter.setBrush(base::withOpacity(theme.hintColor, 0.15));
        // Runs to the right edge instead of using its weight, so rounding cannot leave the bar
        // short.
        painter.drawRoundedRect(QRectF(x, rect.top(), rect.right() - x, rect.height()), 3, 3);
    }
    painter.restore();
}

SavingPlanItemWidget::SavingPlanItemWidget(bool compact, QObject* parent)
    : QStyledItemDelegate(parent), _compact(compact) {}

// A missing colour and one that is not valid both end at the secondary colour, so callers can
// paint with the result as it is.
QColor SavingPlanItemWidget::colorOf(const SavingPlan& plan) {
    SavingPlan copy = plan;  // the colour is parsed on the copy
    const std::optional<QColor> color = copy.getPlanColor();
    return color && color->isValid() ? *color : base::theme().colorScheme.secondary;
}

std::optional<QString> SavingPlanItemWidget::percentText(const SavingPlan& plan) {
    const double percent = plan.getProgress();
    // Written as a negation so that a NaN also counts as nothing saved. Without a text the card
    // drops the whole row, in cardHeight as well as in paintCard.
    if (!(percent > 0)) return std::nullopt;
    return ZTMoneyFormatter::formatPercent(percent);
}

std::optional<QString> SavingPlanItemWidget::statusText(const SavingPlan& plan) {
    // The same condition as in percentText, so the two ends of the row appear together or not at
    // all.
    if (!(plan.getProgress() > 0)) return std::nullopt;
    const double left = plan.getTotalAmount() - plan.savedAmount;
    // Saving more than the total counts as done: with 1,200 saved of 1,000, left is -200 and the
    // last line answers.
    if (left > 0) return S::current().common_money_left() + QStringLiteral(": ") + savingItemMoney(plan, left);
    return S::current().status_done();
}

// Joins the date range and the trimmed remark with a space. A remark of nothing but blanks counts
// as none, and without either part the result is empty and the card keeps no room for the line.
std::optional<QString> SavingPlanItemWidget::dateText(const SavingPlan& plan) {
    std::optional<QString> text = plan.getDateRange();
    if (plan.remark && !plan.remark->trimmed().isEmpty())
        text = text ? *text + QLatin1Char(' ') + plan.remark->trimmed() : plan.remark->trimmed();
    return text;
}

QString SavingPlanItemWidget::savedText(const SavingPlan& plan) { return savingItemMoney(plan, plan.savedAmount); }

QString SavingPlanItemWidget::totalText(const SavingPlan& plan) {
    return S::current().total() + QStringLiteral(": ") + savingItemMoney(plan, plan.getTotalAmount());
}

void SavingPlanItemWidget::paintIcon(QPainter& painter, const QRectF& rect, const SavingPlan& plan, const QFont& base) {
    const QColor color = colorOf(plan);
    const QString icon = plan.icon.value_or(QString());
    const AppIcons::Resolved resolved = AppIcons::resolve(icon);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (resolved.isPicture()) {
        base::paintCardBg(painter, rect, {.bgColor = color, .cornerSize = 12});
        QRectF picture(0, 0, 24, 24);
        picture.moveCenter(rect.center());
        // A picture from the network gets no tint; the other pictures are tinted white to stand
        // out on the tile, which has the plan's full colour.
        const std::optional<QColor> tint =
            resolved.kind == AppIcons::Kind::Network ? std::nullopt : std::optional<QColor>(QColor(Qt::white));
        AppIcons::paint(painter, picture, resolved, tint, Qt::white, {});
    } else {
        base::paintCardBg(painter, rect, {.bgColor = base::withOpacity(color, 0.15), .cornerSize = 12});
        QFont font = base;
        font.setPixelSize(22);
        painter.setFont(font);
        painter.setPen(base::theme().textMain);
        // An icon that does not resolve to a picture is drawn as text, just as it is stored; an
        // empty one becomes the money bag.
        painter.drawText(rect, Qt::AlignCenter, icon.isEmpty() ? QStringLiteral("💰") : icon);
    }
    painter.restore();
}

// Adds up the same parts that paintCard draws. With a title 24 high, small text 16, large text 20
// and two date lines, head is 24 + 4 + 32 = 60, and the height is 12 + 60 + 16, then 20 for the
// percent row, 10 for the bar, 20 for the amounts and 12 of padding: 150, or 130 while nothing is
// saved.
int SavingPlanItemWidget::cardHeight(const QFont& base, const SavingPlan& plan, int width, bool compact) {
    const ThemeData& theme = base::theme();
    const QFontMetrics title(savingItemFont(base, theme.titleLarge, true));
    const QFontMetrics small(savingItemFont(base, theme.bodySmall));
    const QFontMetrics large(savingItemFont(base, theme.bodyLarge));
    int head = title.height();
    if (const auto date = dateText(plan)) {
        // The room right of the icon: a card 200 wide leaves 200 - 24 - 40 - 12 = 124. It has to
        // match the width paintCard wraps to, or the number of lines counted here differs from the
        // number drawn.
        const int textWidth = std::max(40, width - 2 * kPadding - kSavingItemIcon - kSavingItemGap);
        head += 4 + small.height() * int(savingItemLines(*date, savingItemFont(base, theme.bodySmall), textWidth,
                                                         compact ? 2 : 4).size());
    }
    int height = kPadding + std::max(kSavingItemIcon, head) + 16;
    if (percentText(plan)) height += small.height() + 4;
    height += kSavingItemBar + 4 + large.height() + kPadding;
    return height;
}

// Lays the parts out from the top down without shrinking them to fit, so rect should be as high as
// cardHeight gives for the same font, width and compact flag.
void SavingPlanItemWidget::paintCard(QPainter& painter, const QRectF& rect, const QFont& base, const SavingPlan& plan,
                                     bool compact, bool focused) {
    const ThemeData& theme = base::theme();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    base::paintCardBg(painter, rect, {.bgColor = theme.cardColor, .cornerSize = 12});
    if (focused) base::paintCardBg(painter, rect, {.bgColor = base::withOpacity(theme.colorScheme.secondary, 0.10),
                                                   .cornerSize = 12});
    const QRectF inner = rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    paintIcon(painter, QRectF(inner.left(), inner.top(), kSavingItemIcon, kSavingItemIcon), plan, base);

    const QFont titleFont = savingItemFont(base, theme.titleLarge, true);
    const QFontMetrics title(titleFont);
    const double textLeft = inner.left() + kSavingItemIcon + kSavingItemGap;
    const double textRight = inner.right();
    // The tag goes first because the name gets what the tag leaves. In a card 300 wide the text
    // has 224 pixels; a tag of 60 and the 8 between them leave 156 for the name. The tag sets its
    // own font and pen, hence both are set again below.
    const int tagWidth = SavingPlanModeWidget::paint(painter, base, int(textRight), int(inner.top() + title.height() / 2.0),
                                                     plan.mode);
    painter.setFont(titleFont);
    painter.setPen(theme.textMain);
    const double nameWidth = std::max(0.0, textRight - textLeft - tagWidth - 8);
    painter.drawText(QRectF(textLeft, inner.top(), nameWidth, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     title.elidedText(plan.name, Qt::ElideRight, int(nameWidth)));
    double head = title.height();
    const QFont smallFont = savingItemFont(base, theme.bodySmall);
    const QFontMetrics small(smallFont);
    if (const auto date = dateText(plan)) {
        painter.setFont(smallFont);
        painter.setPen(theme.textSubtitle);
        double y = inner.top() + head + 4;
        for (const QString& line : savingItemLines(*date, smallFont, int(textRight - textLeft), compact ? 2 : 4)) {
            painter.drawText(QRectF(textLeft, y, textRight - textLeft, small.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             line);
            y += small.height();
        }
        // Now the height of title, gap and date lines together, the same sum as head in
        // cardHeight.
        head = y - inner.top();
    }
    // The part below starts under whichever is taller, the icon or the text beside it, so a plan
    // without dates does not run into its icon.
    double y = inner.top() + std::max<double>(kSavingItemIcon, head) + 16;
    if (const auto percent = percentText(plan)) {
        painter.setFont(smallFont);
        painter.setPen(theme.textSubtitle);
        const QRectF row(inner.left(), y, inner.width(), small.height());
        painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, *percent);
        painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, statusText(plan).value_or(QString()));
        y += small.height() + 4;
    }
    SavingPlanProgressWidget::paint(painter, QRectF(inner.left(), y, inner.width(), kSavingItemBar), plan);
    y += kSavingItemBar + 4;
    const QFont largeFont = savingItemFont(base, theme.bodyLarge);
    painter.setFont(largeFont);
    painter.setPen(theme.textMain);
    const QRectF row(inner.left(), y, inner.width(), QFontMetrics(largeFont).height());
    painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, savedText(plan));
    painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, totalText(plan));
    painter.restore();
}

void SavingPlanItemWidget::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const SavingPlan* plan = SavingPlanListModel::planOf(index);
    if (!plan) return;
    const bool focused = option.state & QStyle::State_HasFocus || option.state & QStyle::State_Selected;
    // Leaves the strip that separates this card from the next one unpainted; sizeHint adds the
    // same gap to the height.
    paintCard(*painter, QRectF(option.rect).adjusted(0, 0, 0, -kSavingItemGap), option.font, *plan, _compact, focused);
}

QSize SavingPlanItemWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // A default QSize is not valid, so cards are measured until setCellSize gives a size. That
    // size stands for the whole cell, including the gap that paint() cuts off at the bottom.
    if (_cellSize.isValid()) return _cellSize;
    const SavingPlan* plan = SavingPlanListModel::planOf(index);
    // The height depends on the width through the wrapped date line, so a rect that is still empty
    // or very narrow is measured as if it were 200 wide.
    const int width = std::max(200, option.rect.width());
    return QSize(width, (plan ? cardHeight(option.font, *plan, width, _compact) : 100) + kSavingItemGap);
}

QString SavingPlanSortWidget::amountText(const SavingPlan& plan) {
    const QString total = date_utils::formatMoney(plan.getTotalAmount());
    if (plan.savedAmount > 0) return date_utils::formatMoney(plan.savedAmount) + QLatin1Char('/') + total;
    return total;
}

// Draws the row in three columns: the icon, two equal halves for the texts, and the handle. Each
// text is a single line cut with an ellipsis, which is why sizeHint can give a fixed height.
void SavingPlanSortWidget::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const SavingPlan* plan = SavingPlanListModel::planOf(index);
    if (!plan) return;
    const ThemeData& theme = base::theme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect).adjusted(0, 0, 0, -kSavingItemGap);
    const bool focused = option.state & QStyle::State_HasFocus || option.state & QStyle::State_Selected;
    base::paintCardBg(*painter, card, {.bgColor = theme.cardColor, .cornerSize = 12});
    if (focused) base::paintCardBg(*painter, card, {.bgColor = base::withOpacity(theme.colorScheme.secondary, 0.10),
                                                    .cornerSize = 12});
    // No inset on the right, because the handle's column has its own margin and reaches the card's
    // edge. From the row's 64 pixels the insets leave 40, just the height of the icon.
    const QRectF inner = card.adjusted(12, 12, 0, -12);
    SavingPlanItemWidget::paintIcon(*painter, QRectF(inner.left(), inner.center().y() - 20, 40, 40), *plan, option.font);
    const double handle = 48;
    const double left = inner.left() + 52;
    // In a card 360 wide the text starts at 64 and the handle's column at 312, so free is 248 and
    // each half gets 124.
    const double free = inner.right() - handle - left;
    const QFont bold = savingItemFont(option.font, theme.bodyMedium, true);
    const QFont smallFont = savingItemFont(option.font, theme.bodySmall);
    const QFontMetrics bm(bold), sm(smallFont);
    const std::optional<QString> dates = plan->getDateRange();
    // Centres name and dates as one block; without dates the name alone sits in the middle.
    const double top = inner.center().y() - (bm.height() + (dates ? 4 + sm.height() : 0)) / 2.0;
    painter->setFont(bold);
    painter->setPen(theme.textMain);
    painter->drawText(QRectF(left, top, free / 2, bm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      bm.elidedText(plan->name, Qt::ElideRight, int(free / 2)));
    if (dates) {
        painter->setFont(smallFont);
        painter->setPen(theme.textSubtitle);
        painter->drawText(QRectF(left, top + bm.height() + 4, free / 2, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          sm.elidedText(*dates, Qt::ElideRight, int(free / 2)));
    }
    // The 10 stands for the gap of 4 and the bar of 6 below the amounts, so text and bar are
    // centred together.
    const QRectF right(left + free / 2, inner.center().y() - (sm.height() + 10) / 2.0, free / 2, sm.height());
    painter->setFont(smallFont);
    painter->setPen(theme.textMain);
    // Cut on the left, so when room is short the total at the end stays readable and the saved
    // amount goes first.
    painter->drawText(right, Qt::AlignRight | Qt::AlignVCenter, sm.elidedText(amountText(*plan), Qt::ElideLeft,
                                                                               int(right.width())));
    const QRectF bar(right.left() + 8, right.bottom() + 4, right.width() - 8, 6);
    painter->setPen(Qt::NoPen);
    painter->setBrush(base::withOpacity(theme.hintColor, 0.15));
    painter->drawRoundedRect(bar, 3, 3);
    // With false the progress is used as a fraction, not a percentage. The limits keep the
    // coloured part inside the track: 0.25 on a bar of 116 paints 29, and a plan saved beyond its
    // total paints the full 116.
    const double fraction = std::clamp(plan->getProgress(false), 0.0, 1.0);
    if (fraction > 0) {
        painter->setBrush(SavingPlanItemWidget::colorOf(*plan));
        painter->drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * fraction, bar.height()), 3, 3);
    }
    // The picture of 24 sits in the middle of the 48 wide column, 12 from either side.
    painter->drawPixmap(QPointF(inner.right() - handle + 12, inner.center().y() - 12),
                        base::assetPicture(QStringLiteral("assets/icons/ic_sort_drag_handle.svg"), QSize(24, 24),
                                           theme.hintColor));
    painter->restore();
}

QSize SavingPlanSortWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), 64 + kSavingItemGap);
}

SavingTransactionGridItemWidget::SavingTransactionGridItemWidget(std::optional<QColor> color, QObject* parent)
    : QStyledItemDelegate(parent), _color(color) {}

// Falls back to a fixed colour and not, as colorOf does, to one from the theme.
QColor SavingTransactionGridItemWidget::madeColor(std::optional<QColor> color) {
    return color && color->isValid() ? *color : QColor::fromRgba(kDefaultColor);
}

void SavingTransactionGridItemWidget::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    const SavingTransaction* t = SavingTransactionListModel::transactionOf(index);
    if (!t) return;
    const ThemeData& theme = base::theme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Half the gap on each side puts neighbouring cells 8 pixels apart.
    const QRectF cell = QRectF(option.rect).adjusted(kGap / 2.0, kGap / 2.0, -kGap / 2.0, -kGap / 2.0);
    const bool made = t->hasRecord();
    const QColor c = madeColor(_color);
    base::paintCardBg(*painter, cell, {.bgColor = made ? base::withOpacity(c, 0.12) : theme.cardColor, .cornerSize = 8});
    if (option.state & QStyle::State_HasFocus || option.state & QStyle::State_Selected) {
        painter->setPen(QPen(theme.colorScheme.secondary, 1.5));
        painter->setBrush(Qt::NoBrush);
        // The inset of half the pen's width keeps the focus frame from spilling over the cell's
        // edge.
        painter->drawRoundedRect(cell.adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    }
    const QFont bold = savingItemFont(option.font, theme.bodyMedium, true);
    const QFont smallFont = savingItemFont(option.font, theme.bodySmall);
    const QFontMetrics bm(bold), sm(smallFont);
    const double top = cell.center().y() - (bm.height() + sm.height()) / 2.0;
    painter->setFont(bold);
    painter->setPen(made ? c : theme.textMain);
    painter->drawText(QRectF(cell.left(), top, cell.width(), bm.height()), Qt::AlignCenter,
                      bm.elidedText(date_utils::formatMoney(t->amount), Qt::ElideRight, int(cell.width() - 4)));
    painter->setFont(smallFont);
    painter->setPen(made ? base::withOpacity(c, 0.75) : theme.textSubtitle);
    painter->drawText(QRectF(cell.left(), top + bm.height(), cell.width(), sm.height()), Qt::AlignCenter,
                      date_utils::time2Date(t->time));
    // Painted last so that it lies over the texts, 3 pixels from the top and right edges of the
    // cell.
    if (made) savingItemCheckCircle(*painter, QRectF(cell.right() - 19, cell.top() + 3, 16, 16), c, true);
    painter->restore();
}

QSize SavingTransactionGridItemWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The height includes the gap, so the painted cell is 48 high.
    return QSize(std::max(80, option.rect.width()), 56);
}

// Holds its own copy of the plan, which supplies the currency sign and the colour of the rows.
// After a change to the plan, setPlan has to be called or the rows keep the old ones.
SavingTransactionListItemWidget::SavingTransactionListItemWidget(SavingPlan plan, QObject* parent)
    : QStyledItemDelegate(parent), _plan(std::move(plan)) {}

void SavingTransactionListItemWidget::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    const SavingTransaction* t = SavingTransactionListModel::transactionOf(index);
    if (!t) return;
    const ThemeData& theme = base::theme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The 8 pixels below the card come out of the fixed 60 of sizeHint. That leaves a card of 52
    // and, inside its insets, 36 for the amount, a gap of 2 and the line below; larger fonts need
    // a larger height there.
    const QRectF card = QRectF(option.rect).adjusted(0, 0, 0, -8);
    base::paintCardBg(*painter, card, {.bgColor = theme.cardColor, .cornerSize = 12});
    if (option.state & QStyle::State_HasFocus || option.state & QStyle::State_Selected)
        base::paintCardBg(*painter, card, {.bgColor = base::withOpacity(theme.colorScheme.secondary, 0.10),
                                           .cornerSize = 12});
    const QRectF inner = card.adjusted(16, 8, -16, -8);
    const QFont bold = savingItemFont(option.font, theme.bodyMedium, true);
    const QFont smallFont = savingItemFont(option.font, theme.bodySmall);
    const QFontMetrics bm(bold), sm(smallFont);
    painter->setFont(bold);
    painter->setPen(theme.textMain);
    // The 30 pixels kept free on the right hold the circle of 20 and a space of 10.
    painter->drawText(QRectF(inner.left(), inner.top(), inner.width() - 30, bm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      savingItemMoney(_plan, t->amount));
    QString sub = date_utils::time2Date(t->time);
    // A blank remark adds nothing. A longer one shares the line with the date and is cut at the
    // end, so the date stays in view.
    if (t->remark && !t->remark->trimmed().isEmpty())
        sub += QStringLiteral("  ") + painted_text::oneLine(t->remark->trimmed());
    painter->setFont(smallFont);
    painter->setPen(theme.textSubtitle);
    painter->drawText(QRectF(inner.left(), inner.top() + bm.height() + 2, inner.width() - 30, sm.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, sm.elidedText(sub, Qt::ElideRight, int(inner.width() - 30)));
    // A made deposit gets a filled circle in the plan's colour with a check mark, an open one a
    // bare outline in the hint colour.
    savingItemCheckCircle(*painter, QRectF(inner.right() - 20, inner.center().y() - 10, 20, 20),
                          t->hasRecord() ? SavingPlanItemWidget::colorOf(_plan) : theme.hintColor, t->hasRecord());
    painter->restore();
}

QSize SavingTransactionListItemWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), 60);
}
