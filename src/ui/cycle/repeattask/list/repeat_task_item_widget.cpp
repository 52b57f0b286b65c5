/*
 * Measures and paints the rows of the repeat task list. sizeHint and paint both ask the
 * RepeatTaskListModel for the row's task and choose the card layout, or the tips layout when there
 * is none. The card heights come from one metrics function that both sides call with the same font
 * and task, so the row has exactly the room the painting needs. The card and button rectangles are
 * static functions of the row rectangle, which lets the list page match clicks against what is
 * drawn.
 */
#include "ui/cycle/repeattask/list/repeat_task_item_widget.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>

#include "bean/repeat_task.h"
#include "core/server_host_config.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "cycle/repeattask/repeat_task_amounts.h"
#include "generated/l10n/s.h"
#include "ui/cycle/repeattask/list/repeat_task_list_model.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// Serves as the card's inner padding, as the space between head and amount block, and as the
// padding around the tips.
constexpr int kRepeatItemGap = 12;
constexpr int kRepeatItemAmountSize = 18;
constexpr int kRepeatItemBracketSize = 14;
constexpr int kRepeatItemTitleSize = 16;
constexpr int kRepeatItemButtonW = 32;
constexpr int kRepeatItemButtonH = 28;

// A weight of 0 keeps the weight of the base font. The pixel size replaces whatever size the base
// had.
QFont repeatItemFont(const QFont& base, int size, int weight = 0) {
    QFont font(base);
    font.setPixelSize(size);
    if (weight > 0) font.setWeight(QFont::Weight(weight));
    return font;
}

QStringList repeatItemTips() {
    const S& s = S::current();
    return {s.repeattask_tips_1(), s.repeattask_tips_2(), s.repeattask_tips_3()};
}

// The heights of a task card's parts, for sizeHint and paint alike.
struct RepeatItemMetrics {
    int small = 0;
    int title = 0;
    int amount = 0;
    int head = 0;
    int amountBlock = 0;
    int ruleBlock = 0;
    // The card alone; sizeHint adds kMargin for the space above it.
    int card = 0;
};

// Takes the task because the remark and the next run are optional lines. With line heights small
// 16, title 21 and amount 25 and both lines present, head is max(28, 39) = 39, amountBlock 45,
// ruleBlock max(28, 36) = 36 and card 177. Without both, head and ruleBlock fall back to 28 each
// and card is 158.
RepeatItemMetrics repeatItemMetrics(const QFont& base, const RepeatTask& task) {
    const ThemeData& theme = base::theme();
    RepeatItemMetrics m;
    m.small = QFontMetrics(repeatItemFont(base, theme.bodySmall.size)).height();
    m.title = QFontMetrics(repeatItemFont(base, kRepeatItemTitleSize)).height();
    m.amount = QFontMetrics(repeatItemFont(base, kRepeatItemAmountSize, 700)).height();
    const bool remark = task.data && task.data->remark && !task.data->remark->isEmpty();
    m.head = std::max(RepeatTaskItemWidget::kCircle, m.title + (remark ? 2 + m.small : 0));
    m.amountBlock = m.small + 4 + m.amount;
    const bool next = repeat_task_amounts::nextRunText(task).has_value();
    m.ruleBlock = std::max(kRepeatItemButtonH, m.small + (next ? 4 + m.small : 0));
    // The terms stand in painting order. paintTask advances y by the same numbers, so a gap
    // changed here must be changed there as well.
    m.card = kRepeatItemGap + m.head + kRepeatItemGap + m.amountBlock + 10 + 1 + 10 + m.ruleBlock + kRepeatItemGap;
    return m;
}

// Three tips of one 16 pixel line each give 24 + 60 + 48 + 16 = 148: padding, bottom inset, text
// and two gaps.
int repeatTipsHeight(const QFont& base, int width) {
    const QFontMetrics metrics(repeatItemFont(base, base::theme().bodySmall.size));
    int height = kRepeatItemGap * 2 + RepeatTaskItemWidget::kTipsBottomInset;
    const QStringList tips = repeatItemTips();
    for (int i = 0; i < tips.size(); ++i) {
        // The 10000 leaves the height open so that only the width limits the wrapping. paintTips
        // must use the same width, or the lines would break differently from what was measured.
        height += metrics.boundingRect(QRect(0, 0, std::max(40, width - 2 * kRepeatItemGap), 10000),
                                       Qt::TextWordWrap, tips[i]).height();
        if (i + 1 < tips.size()) height += 8;
    }
    return height;
}

}  // namespace

RepeatTaskItemWidget::RepeatTaskItemWidget(QObject* parent) : QStyledItemDelegate(parent) {}

// No margin is taken at the bottom, since the next row brings its own space at the top.
QRect RepeatTaskItemWidget::cardRect(const QRect& rowRect) { return rowRect.adjusted(kMargin, kMargin, -kMargin, 0); }

QRect RepeatTaskItemWidget::recordsButtonRect(const QRect& rowRect) {
    const QRect card = cardRect(rowRect);
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. In a row 360 wide
    // starting at 0 the card ends at 347 and the button covers 304 to 335, 12 pixels short of the
    // card's edge. Measuring from the bottom corner makes the place independent of the task's
    // content, and ruleBlock is at least as high as the button.
    return QRect(card.right() - kRepeatItemGap - kRepeatItemButtonW + 1, card.bottom() - kRepeatItemGap - kRepeatItemButtonH + 1,
                 kRepeatItemButtonW, kRepeatItemButtonH);
}

AppIcons::Resolved RepeatTaskItemWidget::glyph(const QString& name) {
    AppIcons::Resolved out;
    out.kind = AppIcons::Kind::Glyph;
    out.glyph = name;
    return out;
}

AppIcons::Resolved RepeatTaskItemWidget::pictureOf(const RepeatTask& task) {
    // Types 2 and 3 are decided first, so a category icon on such a task is not looked at.
    if (task.type == 2) return glyph(QStringLiteral("swap_horiz"));
    if (task.type == 3) return glyph(QStringLiteral("credit_card"));
    if (task.data && task.data->category && task.data->category->icon) {
        const AppIcons::Resolved icon = AppIcons::resolve(*task.data->category->icon);
        // An icon that resolves to something other than a picture falls through to the default
        // one.
        if (icon.isPicture()) return icon;
    }
    return AppIcons::resolve(ServerHostConfig::getResUrl(QStringLiteral("cateic_other.png")));
}

QSize RepeatTaskItemWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const RepeatTaskListModel*>(index.model());
    // The tips wrap at this width, so a rectangle without one gets 360 instead. A card's height
    // does not depend on it.
    const int width = option.rect.width() > 0 ? option.rect.width() : 360;
    const RepeatTask* task = model ? model->taskAt(index.row()) : nullptr;
    if (!task) return {width, repeatTipsHeight(option.font, width)};
    return {width, kMargin + repeatItemMetrics(option.font, *task).card};
}

void RepeatTaskItemWidget::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const RepeatTaskListModel*>(index.model());
    if (!model) return;
    // Both branches change font, pen and render hints; save and restore keep that from reaching
    // whatever the view paints next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (const RepeatTask* task = model->taskAt(index.row())) paintTask(painter, option, *task);
    else paintTips(painter, option);
    painter->restore();
}

void RepeatTaskItemWidget::paintTips(QPainter* painter, const QStyleOptionViewItem& option) const {
    const ThemeData& theme = base::theme();
    const QFont font = repeatItemFont(option.font, theme.bodySmall.size);
    const QFontMetrics metrics(font);
    painter->setFont(font);
    painter->setPen(theme.textSubtitle);
    const int width = std::max(40, option.rect.width() - 2 * kRepeatItemGap);
    int y = option.rect.top() + kRepeatItemGap;
    for (const QString& tip : repeatItemTips()) {
        const QRect box = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, tip);
        painter->drawText(QRect(option.rect.left() + kRepeatItemGap, y, width, box.height()),
                          Qt::AlignLeft | Qt::TextWordWrap, tip);
        // The gap after the last tip has no effect, as nothing is drawn below it.
        y += box.height() + 8;
    }
}

// Paints from top to bottom with y as the top of the current block: head, amounts, divider, rule.
void RepeatTaskItemWidget::paintTask(QPainter* painter, const QStyleOptionViewItem& option, const RepeatTask& task) const {
    const ThemeData& theme = base::theme();
    const S& s = S::current();
    const RepeatItemMetrics m = repeatItemMetrics(option.font, task);
    const QRect card = cardRect(option.rect);
    QPainterPath surface;
    surface.addRoundedRect(QRectF(card), 12, 12);
    painter->fillPath(surface, theme.cardColor);
    // Focus wins over hover, so the two tints are not laid over each other.
    if (option.state & QStyle::State_HasFocus)
        painter->fillPath(surface, base::withOpacity(theme.colorScheme.secondary, 0.10));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillPath(surface, base::withOpacity(theme.textMain, 0.04));

    const int left = card.left() + kRepeatItemGap;
    // One past the last usable pixel, so that right - left is the full width: a card from 12 to
    // 347 gives 24 and 336, which is 312.
    const int right = card.right() - kRepeatItemGap + 1;
    int y = card.top() + kRepeatItemGap;
    // Sets font and pen on every call, so the order of calls does not matter, and shortens text
    // that is wider than its box with an ellipsis.
    const auto text = [painter](const QRect& box, const QFont& font, const QColor& color, const QString& value,
                                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(box, align, QFontMetrics(font).elidedText(value, Qt::ElideRight, box.width()));
    };
    const QFont small = repeatItemFont(option.font, theme.bodySmall.size);

    // Head line: picture, title and remark, badge.
    const QRectF circle(left, y + (m.head - kCircle) / 2.0, kCircle, kCircle);
    QPainterPath round;
    round.addEllipse(circle);
    painter->fillPath(round, theme.hintColor);
    // The repaint callback holds a guarded pointer and does nothing if it is called after the view
    // is gone. The const_cast is needed because update() is not const.
    QPointer<QWidget> view(const_cast<QWidget*>(option.widget));
    AppIcons::paint(*painter, circle.adjusted(5, 5, -5, -5), pictureOf(task), QColor(Qt::white),
                    QColor(Qt::white), [view] {
                        if (auto* list = qobject_cast<QAbstractItemView*>(view.data())) list->viewport()->update();
                    });
    const repeat_task_amounts::Badge badge = repeat_task_amounts::statusBadge(task.status);
    const QFont badgeFont = repeatItemFont(option.font, 12);
    const QFontMetrics badgeMetrics(badgeFont);
    // Leaves 8 pixels at each side of the text and 4 above and below.
    const QSize badgeSize(badgeMetrics.horizontalAdvance(badge.text) + 16, badgeMetrics.height() + 8);
    const QRect badgeBox(right - badgeSize.width(), y + (m.head - badgeSize.height()) / 2, badgeSize.width(),
                         badgeSize.height());
    QPainterPath pill;
    pill.addRoundedRect(QRectF(badgeBox), badgeSize.height() / 2.0, badgeSize.height() / 2.0);
    painter->fillPath(pill, badge.color);
    text(badgeBox, badgeFont, QColor(Qt::white), badge.text, Qt::AlignCenter);
    const int textLeft = left + kCircle + 8;
    // The title gets what the circle and the badge leave. With right at 336 and a badge 52 wide,
    // it runs from 60 for 216 pixels; a very wide badge leaves 0, not a negative width.
    const int textWidth = std::max(0, badgeBox.left() - 8 - textLeft);
    const bool remark = task.data && task.data->remark && !task.data->remark->isEmpty();
    // Centres the text in the head. A lone title of 21 in a head of 28 starts 3 pixels down.
    const int titleTop = y + (m.head - (m.title + (remark ? 2 + m.small : 0))) / 2;
    text(QRect(textLeft, titleTop, textWidth, m.title), repeatItemFont(option.font, kRepeatItemTitleSize),
         theme.textMain, repeat_task_amounts::titleOf(task));
    if (remark)
        text(QRect(textLeft, titleTop + m.title + 2, textWidth, m.small), small, theme.textSubtitle, *task.data->remark);
    y += m.head + kRepeatItemGap;

    // Amount line: the amount with its bracket, and the run count.
    const int half = (right - left) / 2;
    text(QRect(left, y, half, m.small), small, theme.textSubtitle, s.repeattask_money());
    text(QRect(right - half, y, half, m.small), small, theme.textSubtitle, s.repeattask_count(),
         Qt::AlignRight | Qt::AlignVCenter);
    const repeat_task_amounts::AmountLine amount = repeat_task_amounts::amountLine(task);
    const QFont amountFont = repeatItemFont(option.font, kRepeatItemAmountSize, 700);
    const int amountTop = y + m.small + 4;
    text(QRect(left, amountTop, half, m.amount), amountFont, base::getBillColor(task.type, theme.isDark, theme.textMain),
         amount.money);
    if (!amount.bracket.isEmpty()) {
        // The bracket follows directly after the money and shares its half; a long amount leaves
        // it less room, down to 0. Bottom alignment keeps the smaller text low beside the larger
        // figures.
        const int moneyWidth = QFontMetrics(amountFont).horizontalAdvance(amount.money);
        const QColor bracketColor =
            base::getBillColor(amount.fee ? 0 : 1, theme.isDark, theme.textMain);
        text(QRect(left + moneyWidth, amountTop, std::max(0, half - moneyWidth), m.amount),
             repeatItemFont(option.font, kRepeatItemBracketSize), bracketColor, amount.bracket,
             Qt::AlignLeft | Qt::AlignBottom);
    }
    text(QRect(right - half, amountTop, half, m.amount), amountFont, theme.textMain,
         QString::number(task.count.value_or(0)), Qt::AlignRight | Qt::AlignVCenter);
    // This 10 and the 1 + 10 after the divider are the 10 + 1 + 10 in the card height.
    y += m.amountBlock + 10;

    painter->fillRect(QRect(left, y, right - left, 1), theme.dividerColor);
    y += 1 + 10;

    // Rule line and the bill-records button.
    const QRect button = recordsButtonRect(option.rect);
    const int ruleWidth = std::max(0, button.left() - 8 - left);
    const std::optional<QString> next = repeat_task_amounts::nextRunText(task);
    // Centres one or two lines in the block: a single line of 16 in 28 starts 6 pixels down.
    const int ruleTop = y + (m.ruleBlock - (m.small + (next ? 4 + m.small : 0))) / 2;
    text(QRect(left, ruleTop, ruleWidth, m.small), small, theme.textSubtitle, repeat_task_amounts::ruleLine(task));
    if (next) text(QRect(left, ruleTop + m.small + 4, ruleWidth, m.small), small, theme.textSubtitle, *next);
    painter->setPen(QPen(theme.dividerColor, 1));
    painter->setBrush(Qt::NoBrush);
    // The half pixel inset puts the one pixel pen on whole pixels inside the button's rectangle.
    painter->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const QRectF menuBox(button.center().x() - 9 + 0.5, button.center().y() - 9 + 0.5, 18, 18);
    AppIcons::paint(*painter, menuBox, glyph(QStringLiteral("menu")), theme.hintColor, theme.hintColor, {});
}
