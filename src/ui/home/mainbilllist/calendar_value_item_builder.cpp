/*
 * Turns a day's spending and income into short coloured lines and draws them within a cell's
 * width. build gives each line a full text and a signed shorter form, and paint picks between the
 * two by measuring. The measuring goes through CalendarLineFitter's cache when the caller passes
 * one, else straight through CalendarFittedLine::of.
 */
#include "ui/home/mainbilllist/calendar_value_item_builder.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <cmath>

#include "bean/billlist/abs_bill_group.h"
#include "home/calendar_dashboard_support.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/amount_label.h"
#include "utils/date_utils.h"

// Works on the absolute value, so the caller adds the sign. For example 23,456 passes 1e4, is
// divided to 23.456 and goes out with one decimal and a K.
QString CalendarFittedLine::shortAmount(double value) {
    const double size = std::fabs(value);
    if (size >= 1e6) return date_utils::formatMoney(size / 1e6, -1, QString(), 2, true, false) + QLatin1Char('M');
    if (size >= 1e4) return date_utils::formatMoney(size / 1e3, -1, QString(), 1, true, false) + QLatin1Char('K');
    return date_utils::formatMoney(std::round(size), -1, QString(), 0, true, false);
}

CalendarFittedLine CalendarFittedLine::of(const QString& text, const QString& shorter, const QFont& font, int width) {
    CalendarFittedLine line{text, AmountLabel::fitted(font, text, width)};
    // Even the fitted font may be too wide, so the text is measured once more before the shorter
    // form replaces it.
    if (shorter.isEmpty() || shorter == text || QFontMetrics(line.font).horizontalAdvance(text) <= width) return line;
    // The cents go before any digit does.
    return {shorter, AmountLabel::fitted(font, shorter, width)};
}

const CalendarFittedLine& CalendarLineFitter::fitted(const QString& text, const QString& shorter, const QFont& font,
                                                     int width) {
    // Neither the font nor the shorter form is in the key: a new font empties the cache, and a
    // text must come with the same shorter form each time. The returned reference holds only until
    // the next call, which may clear or rehash; paint copies it.
    if (font != _font || _fitted.size() >= kKept) {
        _fitted.clear();
        _font = font;
    }
    const std::pair<int, QString> key(width, text);
    auto it = _fitted.find(key);
    if (it == _fitted.end()) it = _fitted.insert(key, CalendarFittedLine::of(text, shorter, font, width));
    return it.value();
}

void CalendarValueItem::paint(QPainter& painter, const QRect& rect, CalendarLineFitter* fitter) const {
    if (lines.isEmpty()) return;
    QFont font = painter.font();
    font.setPixelSize(kFontSize);
    font.setWeight(QFont::Normal);
    const QFontMetrics metrics(font);
    int y = rect.top();
    for (const Line& line : lines) {
        if (y + metrics.height() > rect.bottom() + 1) break;
        painter.setPen(line.color);
        const QRect box(rect.left(), y, rect.width(), metrics.height());
        const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
        const CalendarFittedLine shown = fitter ? fitter->fitted(line.text, line.shorter, font, rect.width())
                                                : CalendarFittedLine::of(line.text, line.shorter, font, rect.width());
        painter.setFont(shown.font);
        painter.drawText(box, flags, shown.text);
        y += metrics.height();
    }
    // A line may have been drawn in a shrunken font, so the painter gets the cell font back; the
    // pen keeps the last line's colour.
    painter.setFont(font);
}

CalendarValueItem CalendarValueItemBuilderDetails::build(const AbsBillGroup* group, bool selected) const {
    CalendarValueItem item;
    if (!group) {
        item.emptySize = QSize(4, 4);
        return item;
    }
    const ThemeData& theme = base::theme();
    const bool dark = base::isDarkTheme();
    const double spend = group->getTotalSpend();
    const double income = group->getTotalIncome();
    const QList<CalendarValueLine> lines = calendar_dashboard::dayValueLines(spend, income);
    for (const CalendarValueLine& line : lines) {
        const QColor color = selected ? theme.colorScheme.secondary : base::getBillColor(line.billType, dark, theme.textMain);
        const double value = line.billType == 1 ? income : spend;
        item.lines.append({line.text, color, (line.billType == 1 ? QStringLiteral("+") : QStringLiteral("-")) +
                                                 CalendarFittedLine::shortAmount(value)});
    }
    if (item.lines.isEmpty()) item.emptySize = QSize(0, 0);
    return item;
}
