/*
 * Paints the summary card by hand: three lines of text on the left and a ring with the repaid
 * share on the right. setSummary() stores the figures and starts an animation that moves _shown
 * from 0 to the share, and each step repaints the card. The texts come from the stored summary at
 * every paint, so only the ring moves.
 */
#include "ui/asset/debtloan/home/debt_loan_header_widget.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "responsive/responsive.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// Pad and ring fix the card's height: 2 * 24 + 2 * 36 = 120, which the fixed vertical size policy
// holds.
constexpr int kDebtLoanHeaderPad = 24;
constexpr int kDebtLoanRingRadius = 36;

}  // namespace

DebtLoanHeaderWidget::DebtLoanHeaderWidget(QWidget* parent) : QWidget(parent), _animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("DebtLoanHeader"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _animation->setDuration(500);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _shown = value.toDouble();
        update();
    });
    base::followTheme(this, [this] { update(); });
}

void DebtLoanHeaderWidget::followLanguage() {
    // The accessible name is a stored string, unlike the painted texts, so it has to be composed
    // again for the new language.
    setAccessibleName(_summary.caption() + QStringLiteral(" ") + _summary.leftText());
    updateGeometry();
    update();
}

void DebtLoanHeaderWidget::setSummary(const DebtLoanSummary& summary) {
    _summary = summary;
    setAccessibleName(summary.caption() + QStringLiteral(" ") + summary.leftText());
    // Every call replays the ring from empty, even if the share has not changed. The old run is
    // stopped first so that it cannot go on with mixed end points.
    _animation->stop();
    _animation->setStartValue(0.0);
    _animation->setEndValue(summary.share);
    _animation->start();
    update();
}

QSize DebtLoanHeaderWidget::sizeHint() const { return {360, 2 * kDebtLoanHeaderPad + 2 * kDebtLoanRingRadius}; }

void DebtLoanHeaderWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(card, theme.cardColor);

    const bool mobile = Responsive::isMobile(this);
    const double line = mobile ? 6 : 8;
    const QColor tone = base::getBillColor(_summary.isDebt() ? 0 : 1, theme.colorScheme.dark, theme.textMain);
    const QRectF ring(width() - kDebtLoanHeaderPad - 2 * kDebtLoanRingRadius + line / 2, kDebtLoanHeaderPad + line / 2,
                      2 * kDebtLoanRingRadius - line, 2 * kDebtLoanRingRadius - line);
    QPen back(base::withOpacity(tone, 0.15), line * 0.55);
    painter.setPen(back);
    painter.drawEllipse(ring);
    // At 0 the arc is left out, as the round caps would still leave a dot at the top.
    if (_shown > 0) {
        QPen front(tone, line);
        front.setCapStyle(Qt::RoundCap);
        painter.setPen(front);
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. 90 * 16 is
        // the top and a negative span runs clockwise: a share of 0.25 gives -1440, a quarter turn.
        painter.drawArc(ring, 90 * 16, -int(std::round(_shown * 360 * 16)));
    }
    QFont small(font());
    small.setPixelSize(10);
    painter.setFont(small);
    painter.setPen(theme.textMain);
    painter.drawText(ring, Qt::AlignCenter, _summary.shareText());

    const int textLeft = kDebtLoanHeaderPad;
    // The texts end 16 before the ring: with the ring at 268 that leaves 268 - 16 - 24 = 228.
    const int textWidth = int(ring.left()) - 16 - textLeft;
    QFont caption(font());
    caption.setPixelSize(theme.bodySmall.size);
    QFont value(font());
    value.setPixelSize(22);
    value.setWeight(QFont::Bold);
    QFont body(font());
    body.setPixelSize(theme.bodySmall.size);
    const QFontMetrics captionMetrics(caption);
    const QFontMetrics valueMetrics(value);
    const QFontMetrics bodyMetrics(body);
    // The three lines and the gaps of 4 and 8 are centred as one block. With line heights 14, 26
    // and 14 it is 66 high and starts at (120 - 66) / 2 = 27. The gaps are added again to y below,
    // so both places must change together.
    const int block = captionMetrics.height() + 4 + valueMetrics.height() + 8 + bodyMetrics.height();
    int y = (height() - block) / 2;
    painter.setFont(caption);
    painter.setPen(theme.textCaption);
    painter.drawText(QRect(textLeft, y, textWidth, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, _summary.caption());
    y += captionMetrics.height() + 4;
    painter.setFont(value);
    painter.setPen(theme.textMain);
    painter.drawText(QRect(textLeft, y, textWidth, valueMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     valueMetrics.elidedText(_summary.leftText(), Qt::ElideRight, textWidth));
    y += valueMetrics.height() + 8;
    painter.setFont(body);
    painter.setPen(theme.textSubtitle);
    painter.drawText(QRect(textLeft, y, textWidth, bodyMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     bodyMetrics.elidedText(_summary.line(), Qt::ElideRight, textWidth));
}
