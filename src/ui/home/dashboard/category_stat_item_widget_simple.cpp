/*
 * Paints one row by hand: a dot, a name and a formatted amount on a single line. The colour and
 * both texts are fixed at construction. The size hints, shownName() and paintEvent all measure
 * with the font from _font(), so the width asked of the layout agrees with what is drawn.
 */
#include "ui/home/dashboard/category_stat_item_widget_simple.h"

#include <QPainter>

#include "core/theme/theme_helper.h"
#include "ui/chart/chart_builders.h"
#include "ui/statistics/pie_chart_wrappers.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

// The category's type chooses the palette, where any value but 1 counts as 0, and position chooses
// the colour in it.
CategoryStatItemSimpleWidget::CategoryStatItemSimpleWidget(const Category& category, double amount, int position,
                                                           QWidget* parent)
    : QWidget(parent),
      _dot(CategoryPieChartWrapper::paletteColor(category.type == 1 ? 1 : 0, position)),
      _name(category.name.value_or(QString())),
      _amount(date_utils::formatMoney(amount)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    base::followTheme(this, [this] { update(); });
}

QString CategoryStatItemSimpleWidget::text() const { return _name + QLatin1Char(' ') + _amount; }

QFont CategoryStatItemSimpleWidget::_font() const {
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::Normal);
    return f;
}

QSize CategoryStatItemSimpleWidget::sizeHint() const {
    const QFontMetrics fm(_font());
    // The sum mirrors the one in shownName(): a name of 40 and an amount of 30 ask for 92, and at
    // 92 the name gets its full 40 back. Change both together.
    return QSize(kTextLeft + fm.horizontalAdvance(_name) + kGap + fm.horizontalAdvance(_amount) + 2, fm.height() + 4);
}

QSize CategoryStatItemSimpleWidget::minimumSizeHint() const {
    // The whole amount and room for the start of the name.
    const QFontMetrics fm(_font());
    return QSize(kTextLeft + fm.horizontalAdvance(QStringLiteral("W…")) + kGap + fm.horizontalAdvance(_amount) + 2,
                 fm.height() + 4);
}

QString CategoryStatItemSimpleWidget::shownName() const {
    const QFontMetrics fm(_font());
    const int room = width() - kTextLeft - kGap - fm.horizontalAdvance(_amount) - 2;
    // A row narrower than its amount would give a negative room, which is raised to 0.
    return fm.elidedText(_name, Qt::ElideRight, qMax(0, room));
}

void CategoryStatItemSimpleWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_dot);
    p.drawEllipse(QPointF(6, height() / 2.0), 4, 4);
    const QFont font = _font();
    const QFontMetrics fm(font);
    p.setFont(font);
    p.setPen(base::theme().textMain);
    const QString name = shownName();
    // An empty name gives up its gap as well, so the amount starts at the text's left edge.
    const int nameWidth = name.isEmpty() ? 0 : fm.horizontalAdvance(name) + kGap;
    const QRect line(kTextLeft, 0, width() - kTextLeft, height());
    if (!name.isEmpty()) p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    p.drawText(line.adjusted(nameWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, _amount);
}
