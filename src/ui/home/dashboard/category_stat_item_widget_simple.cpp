#include "ui/home/dashboard/category_stat_item_widget_simple.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "core/theme/theme_helper.h"
#include "ui/chart/chart_builders.h"
#include "ui/statistics/pie_chart_wrappers.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

CategoryStatItemSimpleWidget::CategoryStatItemSimpleWidget(const Category& category, double amount, int position,
                                                           QWidget* parent)
    : QWidget(parent), _dot(CategoryPieChartWrapper::paletteColor(category.type == 1 ? 1 : 0, position)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 2, 0, 2);
    _text = new QLabel(category.name.value_or(QString()) + QLatin1Char(' ') + date_utils::formatMoney(amount), this);
    _text->setTextFormat(Qt::PlainText);
    base::styleLabel(_text, 12, 0, base::theme().textMain);
    row->addWidget(_text, 1);
}

QString CategoryStatItemSimpleWidget::text() const { return _text->text(); }

void CategoryStatItemSimpleWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_dot);
    p.drawEllipse(QPointF(6, height() / 2.0), 4, 4);
}
