#include "ui/home/mainbilllist/calendar_value_item_builder.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include "bean/billlist/abs_bill_group.h"
#include "home/calendar_dashboard_support.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"

const QString& CalendarLineFitter::fitted(const QString& text, const QFont& font, const QFontMetrics& metrics,
                                          int width) {
    if (font != _font || _fitted.size() >= kKept) {
        _fitted.clear();
        _font = font;
    }
    const std::pair<int, QString> key(width, text);
    auto it = _fitted.find(key);
    if (it == _fitted.end()) it = _fitted.insert(key, metrics.elidedText(text, Qt::ElideRight, width));
    return it.value();
}

void CalendarValueItem::paint(QPainter& painter, const QRect& rect, CalendarLineFitter* fitter) const {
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
        const QRect box(rect.left(), y, rect.width(), metrics.height());
        const int flags = Qt::AlignHCenter | Qt::AlignVCenter;
        if (fitter) painter.drawText(box, flags, fitter->fitted(line.text, font, metrics, rect.width()));
        else painter.drawText(box, flags, metrics.elidedText(line.text, Qt::ElideRight, rect.width()));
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
