/*
 * Fits one line of text into the width a layout grants by choosing a smaller font. fitted() does
 * the search and shownFont() runs it on the contents rectangle less the margin. Painting and
 * showsWhole() both go through shownFont(), so they agree. No result is stored: each call measures
 * again from the current font, text and size.
 */
#include "ui/widget/amount_label.h"

#include <QPainter>
#include <QStyle>
#include <cmath>

namespace {

int amountPixelSize(const QFont& font) {
    // A font set in points reports a pixel size of -1; its size is then estimated from the line
    // height, 20 pixels giving 16.
    if (font.pixelSize() > 0) return font.pixelSize();
    return qMax(1, int(std::lround(QFontMetricsF(font).height() * 0.8)));
}

QFont amountFontOfSize(const QFont& font, int pixelSize) {
    QFont sized = font;
    sized.setPixelSize(pixelSize);
    return sized;
}

int amountSmallestSize(const QFont& font) {
    // Rounded up so that the ratio is not undercut: 16 pixels give 11.2, hence 12.
    return qMax(1, int(std::ceil(amountPixelSize(font) * AmountLabel::kSmallest)));
}

}  // namespace

AmountLabel::AmountLabel(QWidget* parent) : AmountLabel(QString(), parent) {}

AmountLabel::AmountLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont AmountLabel::fitted(const QFont& font, const QString& text, int width) {
    if (QFontMetrics(font).horizontalAdvance(text) <= width) return font;
    const int smallest = amountSmallestSize(font);
    // For a 16 pixel font this tries 15 down to 13; 12 is returned unmeasured, so the text may
    // still be too wide.
    for (int size = amountPixelSize(font) - 1; size > smallest; --size) {
        const QFont smaller = amountFontOfSize(font, size);
        if (QFontMetrics(smaller).horizontalAdvance(text) <= width) return smaller;
    }
    return amountFontOfSize(font, smallest);
}

QSize AmountLabel::sizeHint() const {
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    return QSize(fm.horizontalAdvance(text()) + 2 * margin() + m.left() + m.right() + 1,
                 fm.height() + 2 * margin() + m.top() + m.bottom());
}

QSize AmountLabel::minimumSizeHint() const {
    const QFontMetrics fm(amountFontOfSize(font(), amountSmallestSize(font())));
    const QMargins m = contentsMargins();
    // The height stays that of the full font, so shrinking the text does not change the row's
    // height.
    return QSize(fm.horizontalAdvance(text()) + 2 * margin() + m.left() + m.right() + 1, sizeHint().height());
}

QFont AmountLabel::shownFont() const { return fitted(font(), text(), contentsRect().width() - 2 * margin()); }

bool AmountLabel::showsWhole() const {
    return QFontMetrics(shownFont()).horizontalAdvance(text()) <= contentsRect().width() - 2 * margin();
}

void AmountLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(shownFont());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    painter.drawText(box, int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextSingleLine, text());
}
