#include "ui/home/mainbilllist/calendar_value_item_builder.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include "bean/billlist/abs_bill_group.h"
#include "core/home/calendar_dashboard_support.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"

void CalendarValueItem::paint(QPainter& painter, const QRect& rect) const {
    if (lines.isEmpty()) return;
    QFont font = painter.font();
    font.setPixelSize(kFontSize);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    int y = rect.top();
    for (const Line& line : lines) {
        if (y + metrics.height() > rect.bottom() + 1) break;
        painter.setPen(line.color);
        painter.drawText(QRect(rect.left(), y, rect.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                         metrics.elidedText(line.text, Qt::ElideRight, rect.width()));
        y += metrics.height();
    }
}

CalendarValueItem CalendarValueItemBuilderDetails::build(const AbsBillGroup* group, bool selected) const {
    CalendarValueItem item;
    if (!group) {
        item.emptySize = QSize(4, 4);
        return item;
    }
    const ThemeData& theme = base::theme();
    const bool dark = base::isDarkTheme();
    for (const CalendarValueLine& line :
         calendar_dashboard::dayValueLines(group->getTotalSpend(), group->getTotalIncome())) {
        const QColor color = selected ? theme.colorScheme.secondary : base::getBillColor(line.billType, dark, theme.textMain);
        item.lines.append({line.text, color});
    }
    if (item.lines.isEmpty()) item.emptySize = QSize(0, 0);
    return item;
}
