/*
 * Works out and paints one row of a category statistic. The percent text and the bar length both
 * derive from share(), each with its own floor for tiny values. paint() works from back to front:
 * card, selection or hover tint, focus frame, icon, texts, then the bar. It reads the theme on
 * each call and keeps nothing between calls, so a repaint is enough to pick up new colours.
 */
#include "ui/statistics/category_stat_widget.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/category/category_item.h"
#include "ui/statistics/pie_chart_wrappers.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"
#include "utils/zt_money_formatter.h"

double CategoryStatWidget::share() const { return total > 0 ? value / total : 0; }

// Shares under 0.02 end at the fixed text, and so does a total of 0. Otherwise 30 of 240 gives
// 0.125, formatted from 12.5. The leading space is the gap to the name, since paint() sets this
// text directly after it.
QString CategoryStatWidget::percentText() const {
    const double d = share();
    if (d < 0.02) return QStringLiteral(" <2%");
    // A plain decimal with at least one decimal: 12.50 -> 12.5, 70.00 -> 70.0.
    return QLatin1Char(' ') + ZTMoneyFormatter::formatRate(date_utils::formatDouble(d * 100), 2, 1) + QLatin1Char('%');
}

// A share of 0.004 is raised to 0.01, 3 pixels of a 300 pixel track; the clamp keeps a value above
// its total from drawing past the track's end.
double CategoryStatWidget::barFill() const {
    const double d = share();
    return std::clamp(d < 0.005 ? 0.01 : d, 0.0, 1.0);
}

QColor CategoryStatWidget::color() const { return CategoryPieChartWrapper::paletteColor(type == 1 ? 1 : 0, index); }

QString CategoryStatWidget::amountText() const {
    return date_utils::formatMoney(
        value, -1, CurrencyHelper::getCurrencySign(currency ? std::optional<QString>(currency->currency) : std::nullopt));
}

void CategoryStatWidget::tap() const {
    if (callback) callback(stat, index);
}

void CategoryStatWidget::paint(QPainter& painter, const QRectF& rect, const QStyleOptionViewItem& option, bool top,
                               const std::function<void()>& onIconLoaded) const {
    const ThemeData& t = base::theme();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The card: rounded at the top of the first row and at the bottom of
    // the row that closes it.
    const double radius = 8;
    QPainterPath card;
    card.addRoundedRect(rect, radius, radius);
    // Each added rectangle covers the two rounded corners on a side where the card continues, so a
    // middle row ends up square and joins its neighbours.
    if (!top) card.addRect(rect.adjusted(0, 0, 0, -radius));
    if (!last) card.addRect(rect.adjusted(0, radius, 0, 0));
    // The shapes overlap, and the default odd-even rule would leave holes there; simplified() uses
    // the rule, so it is set first.
    card.setFillRule(Qt::WindingFill);
    painter.fillPath(card.simplified(), t.cardColor);
    const bool selected = option.state & QStyle::State_Selected;
    // The tint stops 8 pixels short of a rounded edge, which keeps its square corners inside the
    // card.
    if (selected || (option.state & QStyle::State_MouseOver))
        painter.fillRect(rect.adjusted(0, top ? radius : 0, 0, last ? -radius : 0),
                         base::withOpacity(t.colorScheme.onSurface, selected ? 0.10 : 0.05));
    if (option.state & QStyle::State_HasFocus) {
        painter.setPen(QPen(t.colorScheme.secondary, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), 6, 6);
    }

    QFont font = option.font;
    font.setPixelSize(14);
    const QRectF inner = rect.adjusted(16, 12, -16, -12);
    // This early exit needs its own restore() to balance the save() above.
    if (!stat.cateName) {
        painter.setFont(font);
        painter.setPen(t.textMain);
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, S::current().stat_row_error());
        painter.restore();
        return;
    }
    const Category& category = *stat.cateName;
    const QColor tint = color();
    const double icon = category_item::kCategoryIconSize;
    const QRectF iconBox(inner.left(), inner.center().y() - icon / 2, icon, icon);
    category_item::buildCategoryIconView(painter, iconBox, category.name.value_or(QString()),
                                         category.icon.value_or(QString()), true, tint, true, stat.hasSubList(),
                                         onIconLoaded);

    const QRectF column(iconBox.right() + 12, inner.top(), inner.right() - iconBox.right() - 12, inner.height());
    QFont bold = font;
    bold.setWeight(QFont::DemiBold);
    const QString amount = amountText();
    const int amountWidth = QFontMetrics(bold).horizontalAdvance(amount);
    const QRectF line(column.left(), column.top(), column.width(), column.height() - 12);
    painter.setFont(bold);
    painter.setPen(t.textMain);
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, amount);

    // The name, then the share in the small body style, cut together
    // before the amount.
    const double nameRoom = std::max(0.0, line.width() - amountWidth - 12);
    const QFontMetrics nm(font);
    QFont small = font;
    small.setPixelSize(12);
    const QFontMetrics sm(small);
    const QString percent = percentText();
    // The percent's width comes off before eliding, so a long name loses letters and the share
    // stays whole: a 300 wide line with an 80 wide amount leaves 208, and a 40 wide percent then
    // leaves 168 for the name.
    const QString name = nm.elidedText(category.name.value_or(QString()), Qt::ElideRight,
                                       int(std::max(0.0, nameRoom - sm.horizontalAdvance(percent))));
    painter.setFont(font);
    painter.drawText(QRectF(line.left(), line.top(), nameRoom, line.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    painter.setFont(small);
    painter.setPen(t.textSubtitle);
    painter.drawText(QRectF(line.left() + nm.horizontalAdvance(name), line.top(), sm.horizontalAdvance(percent) + 2,
                            line.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, percent);

    const QRectF track(column.left(), line.bottom() + 8, column.width(), 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(base::withOpacity(t.hintColor, 0.15));
    painter.drawRoundedRect(track, 2, 2);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * barFill(), 4), 2, 2);
    painter.restore();
}
