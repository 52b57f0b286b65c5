/*
 * Draws a small rounded label, either as a widget or straight onto a delegate's painter. Both ways
 * end in the static paint(), which takes its size from sizeFor() and its colours from fillFor()
 * and textFor(), so the two look the same. The widget only holds the text, colour and style and
 * passes them on.
 */
#include "ui/widget/base_list_label_widget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/theme_helper.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kListLabelRightSpace = 4;
constexpr int kListLabelPadH = 4;
constexpr int kListLabelPadV = 1;

}  // namespace

BaseListLabelWidget::BaseListLabelWidget(const QString& text, const QColor& color, bool solid, QWidget* parent)
    : QWidget(parent), _text(text), _color(color), _solid(solid) {
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A repaint is enough, since the theme affects the fill and not the size.
    base::followTheme(this, [this] { update(); });
}

void BaseListLabelWidget::setText(const QString& text) {
    // Skips a needless relayout when the text is unchanged.
    if (text == _text) return;
    _text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QFont BaseListLabelWidget::labelFont(const QFont& base) {
    QFont font(base);
    font.setPixelSize(10);
    return font;
}

QSize BaseListLabelWidget::sizeFor(const QString& text, const QFont& base) {
    const QFontMetrics metrics(labelFont(base));
    // Text 20 pixels wide gives 20 + 8 + 4 = 32; paint() fills 28 of them and leaves the last 4
    // empty.
    return {metrics.horizontalAdvance(text) + 2 * kListLabelPadH + kListLabelRightSpace,
            metrics.height() + 2 * kListLabelPadV};
}

QSize BaseListLabelWidget::sizeHint() const { return sizeFor(_text, font()); }

QColor BaseListLabelWidget::fillFor(const QColor& color, bool solid) {
    if (solid) return color;
    return base::withOpacity(color, base::isDarkTheme() ? 0.35 : 0.12);
}

QColor BaseListLabelWidget::textFor(const QColor& color, bool solid) { return solid ? QColor(Qt::white) : color; }

int BaseListLabelWidget::paint(QPainter* painter, const QPoint& at, const QString& text, const QColor& color, bool solid,
                               const QFont& base) {
    const QSize size = sizeFor(text, base);
    const QRect box(at, QSize(size.width() - kListLabelRightSpace, size.height()));
    // The painter may be a delegate's own, so its pen, font and hints are restored afterwards.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, 3, 3);
    painter->fillPath(path, fillFor(color, solid));
    painter->setFont(labelFont(base));
    painter->setPen(textFor(color, solid));
    painter->drawText(box, Qt::AlignCenter, text);
    painter->restore();
    return size.width();
}

void BaseListLabelWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Centres the label when the widget is given more height than it asked for.
    paint(&painter, QPoint(0, (height() - sizeHint().height()) / 2), _text, _color, _solid, font());
}
