/*
 * Supplies the colours, base view setup and tooltip handling that the line and pie charts draw on.
 * The colour functions read the theme at each call, apart from the fixed tooltip background, so a
 * chart must ask again after a theme change. A view makes its tooltip once with makeTooltipLabel,
 * which leaves it hidden, then sets the text before each placeTooltip, because the size is worked
 * out from that text.
 */
#include "ui/chart/chart_support.h"

#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QLabel>
#include <algorithm>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/zt_widget_support.h"

namespace {
// One flag for the whole program. The pie chart reads it while rebuilding, so a change shows at
// its next setData.
bool gChartAnimations = true;
}

namespace chart_support {

QColor frameColor() { return base::withOpacity(base::theme().textMain, 0.4); }
QColor labelColor() { return base::theme().textMain; }
QColor tooltipBackground() { return QColor::fromRgba(0xFF21263F); }
QColor emptyColor() { return base::withOpacity(base::theme().hintColor, 0.3); }

bool animationsEnabled() { return gChartAnimations; }
void setAnimationsEnabled(bool enabled) { gChartAnimations = enabled; }

void prepareView(QChartView* view, int topMargin) {
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setMouseTracking(true);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    QChart* chart = view->chart();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->legend()->hide();
    chart->setMargins(QMargins(0, topMargin, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
}

// Appends index + 1 zero-width spaces: index 0 adds one, index 2 adds three, so even empty texts
// differ.
QString uniqueAxisLabel(const QString& text, int index) { return text + QString(index + 1, QChar(0x200B)); }

QLabel* makeTooltipLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("chartTooltip"));
    // The box lies over the chart; taking the mouse itself would make the view see the pointer
    // leave.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setMaximumWidth(120);
    label->setStyleSheet(QStringLiteral("QLabel#chartTooltip { background: %1; color: white; font-size: 12px;"
                                        " padding: 4px 8px; border-radius: 4px; }")
                             .arg(tooltipBackground().name(QColor::HexArgb)));
    label->hide();
    return label;
}

void placeTooltip(QLabel* tooltip, const QPointF& anchor, int gap) {
    QWidget* parent = tooltip->parentWidget();
    if (!parent) return;
    // As wide as its longest line, at most 120, then as high as it needs.
    tooltip->ensurePolished();
    // Measures at the 12 pixels the style sheet sets.
    QFont font = tooltip->font();
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : tooltip->text().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Lines that fit stay whole; longer ones wrap inside the 120. A wrapped
    // tooltip takes the whole 120 and the height its text needs there: a
    // word-wrapped label's own size hint tries narrower widths first, which
    // would break a short text into a tall column of words.
    constexpr int kMaxWidth = 120;
    // 16 is the padding of both sides and 8 is spare, so a 96 pixel line stays whole and 97 wraps.
    const bool wraps = widest + 16 + 8 > kMaxWidth;
    tooltip->setWordWrap(wraps);
    tooltip->setMaximumWidth(kMaxWidth);
    if (wraps) tooltip->resize(kMaxWidth, tooltip->heightForWidth(kMaxWidth));
    else tooltip->adjustSize();
    const QSize size = tooltip->size();
    int x = int(anchor.x() - size.width() / 2.0);
    int y = int(anchor.y()) - gap - size.height();
    // Without room above, the box goes below the anchor: anchor 20, gap 24 and height 30 give -34,
    // so y becomes 44 if the parent is tall enough.
    if (y < 0) y = std::min(int(anchor.y()) + gap, parent->height() - size.height());
    // The inner max keeps the upper bound from falling under 0, which clamp requires; a box wider
    // than its parent starts at 0.
    x = std::clamp(x, 0, std::max(0, parent->width() - size.width()));
    y = std::clamp(y, 0, std::max(0, parent->height() - size.height()));
    tooltip->move(x, y);
    tooltip->raise();
    tooltip->show();
}

}  // namespace chart_support
