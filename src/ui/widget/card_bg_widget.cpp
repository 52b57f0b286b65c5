/*
 * Paints the card background over the widget's whole rectangle, smoothed, with the stored corner
 * size.
 */
#include "ui/widget/card_bg_widget.h"

#include <QPainter>

#include "ui/base/decoration_widgets.h"

void CardBgWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    base::paintCardBg(painter, QRectF(rect()), {.cornerSize = _cornerSize});
}
