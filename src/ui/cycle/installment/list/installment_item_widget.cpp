/*
 * Paints and measures the rows of the installment list. Both paint and sizeHint ask the model for
 * the row's plan; a row without one is drawn as the wrapped tips text, any other as a card. The
 * card is laid out from top to bottom with fixed heights, and the same constants feed the height
 * calculation, the painting and the note's hit area, so a change to one has to be made in all
 * three. The static text helpers hold the wording rules and keep no state.
 */
#include "ui/cycle/installment/list/installment_item_widget.h"

#include <QPainter>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/decoration_widgets.h"
#include "ui/cycle/installment/list/installment_list_model.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/installment_utils.h"

namespace {

// Split in paint into 22 px for the title and 18 px for the asset.
constexpr int kInstItemTitle = 40;  // title and asset lines
constexpr int kInstItemGap = 8;
constexpr int kInstItemMoney = 40;
constexpr int kInstItemLine = 18;
constexpr int kInstItemBoxPadding = 8;

QFont instItemFont(const QFont& base, int size, bool bold = false) {
    QFont font = base;
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

// A running plan has two date lines, start and next, which gives 2 * 8 + 2 * 18 = 52; any other
// status has only the start line and gives 34. The condition must agree with nextLine, or the
// second line would fall outside the box.
int instItemBoxHeight(const Installment& plan) {
    return 2 * kInstItemBoxPadding + kInstItemLine * (plan.status == Installment::kStatusRunning ? 2 : 1);
}

// Adds up the blocks in the order paint draws them; the lone 1 is the divider. A running plan
// without a note needs 24 + 40 + 8 + 1 + 8 + 40 + 8 + 52 = 181, and a note adds 8 + 18 for 207.
int instItemCardHeight(const Installment& plan) {
    int height = 2 * InstallmentItemWidget::kPadding + kInstItemTitle + kInstItemGap + 1 + kInstItemGap +
                 kInstItemMoney + kInstItemGap + instItemBoxHeight(plan);
    if (InstallmentItemWidget::noteText(plan)) height += kInstItemGap + kInstItemLine;
    return height;
}

// The date is taken in the local time zone, so the same second can give different days on machines
// in different zones.
QString instItemDate(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds).date().toString(QStringLiteral("yyyy-MM-dd")); }

// Takes 6 px off the top and the bottom of the row; sizeHint adds the same 12 back to the card's
// height.
QRect instItemCard(const QRect& itemRect) {
    return itemRect.adjusted(InstallmentItemWidget::kMargin, 6, -InstallmentItemWidget::kMargin, -6);
}

}  // namespace

InstallmentItemWidget::InstallmentItemWidget(QObject* parent) : QStyledItemDelegate(parent) {}

QString InstallmentItemWidget::titleOf(const Installment& plan) {
    const QString name = plan.name.value_or(QString());
    // Each link may be absent, so they are tested from the outside in before the name is read. A
    // plan "Phone" in category "Digital" gives "Digital-Phone".
    if (plan.data && plan.data->category && plan.data->category->name)
        return *plan.data->category->name + QLatin1Char('-') + name;
    return name;
}

QString InstallmentItemWidget::statusText(int status) {
    const S& s = S::current();
    switch (status) {
    case Installment::kStatusRunning: return s.status_ing();
    case Installment::kStatusDone: return s.status_done();
    case Installment::kStatusError: return s.status_error();
    // A status outside the three known ones still gets a text, so the badge is never left without
    // a case.
    default: return s.status_none();
    }
}

QColor InstallmentItemWidget::statusColor(int status) {
    switch (status) {
    case Installment::kStatusRunning: return QColor(0xFF25B87A);
    case Installment::kStatusDone: return QColor(0xFF9E9E9E);
    // The error status and unknown values share this colour.
    default: return QColor(0xFFEB595E);
    }
}

QString InstallmentItemWidget::startLine(const Installment& plan) {
    // A plan without a start falls back to second 0, which shows as a day around 1970-01-01 and
    // not as a blank.
    return S::current().installment_start_date() + QLatin1Char(' ') + instItemDate(plan.startInSec.value_or(0));
}

// The current time is a parameter, so the caller decides which clock counts; paint passes the
// application's own clock.
std::optional<QString> InstallmentItemWidget::nextLine(const Installment& plan, const QDateTime& now) {
    if (plan.status != Installment::kStatusRunning) return std::nullopt;
    const QDate next = installment_utils::getInstallmentNextRepeatDate(plan.startInSec.value_or(0), now);
    return S::current().installment_next_date_prefix() + QLatin1Char(' ') + next.toString(QStringLiteral("yyyy-MM-dd"));
}

QString InstallmentItemWidget::countText(const Installment& plan) {
    return QString::number(plan.count.value_or(0)) + QLatin1Char('/') + QString::number(plan.totalCount.value_or(0));
}

std::optional<QString> InstallmentItemWidget::noteText(const Installment& plan) {
    // A missing inCount reads as 0 and therefore gives this note. It is tested first and hides the
    // fee note: a plan that is not counted at all shows one reason, not two.
    if (plan.inCount.value_or(0) != 1) return S::current().installment_incount_not();
    // Reached only when inCount is 1. A fee of 12.5 left out of the count gives the note, while a
    // fee of 0 gives none because nothing is missing.
    if (!plan.isFeeInCount() && plan.fee > 0) return S::current().installment_fee_in_count_not();
    return std::nullopt;
}

QString InstallmentItemWidget::tipsText() {
    const S& s = S::current();
    return QStringList{s.installment_tips1(), s.installment_tips2(), s.installment_tips3(), s.installment_tips4()}.join(
        QLatin1Char('\n'));
}

// Takes the whole row's rectangle, not the card's, because it applies the card inset itself. The
// page uses the result to tell a tap on the note from a tap on the card.
QRect InstallmentItemWidget::noteRect(const QRect& itemRect, const Installment& plan) {
    if (!noteText(plan)) return {};
    const QRect inner = instItemCard(itemRect).adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // QRect::bottom() is the last pixel inside, hence the + 1. In a 219 px row starting at 0,
    // inner.bottom() is 200 and the note covers 183 to 200, which is 8 px below the dates box
    // ending at 174.
    return QRect(inner.left(), inner.bottom() - kInstItemLine + 1, inner.width(), kInstItemLine);
}

QSize InstallmentItemWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Without a usable width in the option, 400 stands in so that the tips can still be wrapped
    // and measured.
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    const auto* model = qobject_cast<const InstallmentListModel*>(index.model());
    const Installment* plan = model ? model->planAt(index.row()) : nullptr;
    if (!plan) {
        const QFontMetrics metrics(instItemFont(option.font, base::theme().bodySmall.size));
        // Wraps at the width paint leaves between the margins, with a height limit large enough
        // not to matter. Font and width must match the tips branch of paint, or the last lines
        // would be cut off.
        const QRect text = metrics.boundingRect(QRect(0, 0, std::max(40, width - 2 * kMargin), 10000),
                                                Qt::TextWordWrap, tipsText());
        // Room below the tips so the list scrolls clear of the bottom bar.
        return QSize(width, text.height() + 2 * kMargin + 72);
    }
    // The 12 are the 6 px above and below the card, so a 181 px card takes a 193 px row.
    return QSize(width, instItemCardHeight(*plan) + 12);
}

void InstallmentItemWidget::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeData& theme = base::theme();
    const auto* model = qobject_cast<const InstallmentListModel*>(index.model());
    const Installment* plan = model ? model->planAt(index.row()) : nullptr;
    // Paired with a restore on both ways out, so that the font, pen and brush set here don't leak
    // into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!plan) {
        painter->setFont(instItemFont(option.font, theme.bodySmall.size));
        painter->setPen(theme.hintColor);
        painter->drawText(option.rect.adjusted(kMargin, kMargin, -kMargin, -kMargin), Qt::TextWordWrap | Qt::AlignTop,
                          tipsText());
        painter->restore();
        return;
    }
    const QRect card = instItemCard(option.rect);
    base::paintCardBg(*painter, card, {.bgColor = theme.cardColor, .cornerSize = 12});
    const bool focused = option.state & (QStyle::State_HasFocus | QStyle::State_MouseOver);
    // A light tint laid over the card background already painted, for the row under the mouse or
    // with the focus.
    if (focused)
        base::paintCardBg(*painter, card, {.bgColor = base::withOpacity(theme.colorScheme.secondary, 0.06), .cornerSize = 12});
    const QRect inner = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    int y = inner.top();

    // Status badge at the right of the title.
    const QString status = statusText(plan->status);
    const QFont badgeFont = instItemFont(option.font, 12);
    // Measured before the title is placed, because the title gets only the width the badge leaves,
    // less a gap of 8.
    const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(status) + 16;
    const QRect badge(inner.right() - badgeWidth + 1, y + 2, badgeWidth, 20);
    painter->setPen(Qt::NoPen);
    painter->setBrush(statusColor(plan->status));
    painter->drawRoundedRect(badge, 10, 10);
    painter->setFont(badgeFont);
    painter->setPen(Qt::white);
    painter->drawText(badge, Qt::AlignCenter, status);

    const QRect titleRect(inner.left(), y, inner.width() - badgeWidth - 8, 22);
    const QFont titleFont = instItemFont(option.font, theme.titleSmall.size + 1, true);
    painter->setFont(titleFont);
    painter->setPen(theme.textMain);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(titleFont).elidedText(titleOf(*plan), Qt::ElideRight, titleRect.width()));
    const QString asset = plan->data && plan->data->asset ? *plan->data->asset : QString();
    const QFont smallFont = instItemFont(option.font, theme.bodySmall.size);
    painter->setFont(smallFont);
    painter->setPen(theme.textCaption);
    painter->drawText(QRect(inner.left(), y + 22, inner.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(smallFont).elidedText(asset, Qt::ElideRight, inner.width()));
    // From here on y moves by the same constants that instItemCardHeight sums, so each step needs
    // its counterpart there.
    y += kInstItemTitle + kInstItemGap;
    painter->setPen(theme.dividerColor);
    painter->drawLine(inner.left(), y, inner.right(), y);
    y += 1 + kInstItemGap;

    // Remaining principal, interest and repayment.
    const S& s = S::current();
    // The third amount is the sum of the other two: 900 principal and 30 interest show 930.
    const double amounts[] = {plan->money, plan->fee, plan->money + plan->fee};
    const QString labels[] = {s.installment_left_money(), s.installment_left_fee(), s.installment_left_pay()};
    // Integer division can leave up to 2 px unused at the right edge.
    const int cell = inner.width() / 3;
    const QFont moneyFont = instItemFont(option.font, 16, true);
    for (int i = 0; i < 3; ++i) {
        const QRect cellRect(inner.left() + i * cell, y, cell, kInstItemMoney);
        painter->setFont(moneyFont);
        painter->setPen(theme.textMain);
        // The 40 px cell is split into 22 for the amount and, from offset 22, 18 for the label.
        painter->drawText(cellRect.adjusted(0, 0, 0, -18), Qt::AlignCenter, date_utils::formatMoney(amounts[i]));
        painter->setFont(smallFont);
        painter->setPen(theme.hintColor);
        painter->drawText(cellRect.adjusted(0, 22, 0, 0), Qt::AlignHCenter | Qt::AlignVCenter,
                          QFontMetrics(smallFont).elidedText(labels[i], Qt::ElideRight, cell - 4));
    }
    y += kInstItemMoney + kInstItemGap;

    // The dates box with the periods run.
    const QRect box(inner.left(), y, inner.width(), instItemBoxHeight(*plan));
    base::paintCardBg(*painter, box, {.bgColor = base::withOpacity(theme.hintColor, 0.10), .cornerSize = 6});
    const QString count = countText(*plan);
    // The count's width is taken off the date lines so that they end before it. It is measured in
    // moneyFont, the font the count is drawn with below.
    const int countWidth = QFontMetrics(moneyFont).horizontalAdvance(count) + 4;
    const QRect lines = box.adjusted(kInstItemBoxPadding, kInstItemBoxPadding, -kInstItemBoxPadding - countWidth,
                                     -kInstItemBoxPadding);
    painter->setFont(smallFont);
    painter->setPen(theme.textSubtitle);
    painter->drawText(QRect(lines.left(), lines.top(), lines.width(), kInstItemLine), Qt::AlignLeft | Qt::AlignVCenter,
                      startLine(*plan));
    // Has a value only for a running plan, the same case in which the box was given its second
    // line.
    if (const auto next = nextLine(*plan, QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs())))
        painter->drawText(QRect(lines.left(), lines.top() + kInstItemLine, lines.width(), kInstItemLine),
                          Qt::AlignLeft | Qt::AlignVCenter, *next);
    painter->setFont(moneyFont);
    painter->setPen(theme.textMain);
    painter->drawText(box.adjusted(0, 0, -kInstItemBoxPadding, 0), Qt::AlignRight | Qt::AlignVCenter, count);

    if (const auto note = noteText(*plan)) {
        // Uses the row rectangle and the shared helper, so the painted note and the area that
        // reacts to a tap are the same.
        const QRect noteArea = noteRect(option.rect, *plan);
        const QPixmap icon = AppIcons::glyphPixmap(QStringLiteral("info_outline"), 16, theme.colorScheme.error,
                                                   painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
        painter->drawPixmap(QPoint(noteArea.left(), noteArea.top() + 1), icon);
        painter->setFont(smallFont);
        painter->setPen(theme.colorScheme.error);
        // Leaves 20 px for the 16 px icon and a gap.
        painter->drawText(noteArea.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, *note);
    }
    painter->restore();
}
