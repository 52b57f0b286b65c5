#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QChartView;
class QLabel;

// What every chart of the program shares: its colours from the theme in
// force, the dark tooltip box, and whether charts animate.
namespace chart_support {

// Frame and grid lines: the body text colour at 40 %.
QColor frameColor();
// Axis label text: the body text colour.
QColor labelColor();
// The tooltip box.
QColor tooltipBackground();
// A bar or slice of no value: the hint colour at 30 %.
QColor emptyColor();

// Charts animate their changes unless turned off (tests draw the final
// picture at once).
bool animationsEnabled();
void setAnimationsEnabled(bool enabled);

// The look every chart view starts from: antialiased, no frame, nothing
// drawn behind the plot, no legend, the chart filling the view but for
// `topMargin` above it.
void prepareView(QChartView* view, int topMargin);

// An axis label that draws as `text` but is unique: the category axes key
// their labels by text, so equal texts would merge.
QString uniqueAxisLabel(const QString& text, int index);

// A tooltip box of the charts: white text of size 12 on the dark box,
// inner margin 8 by 4, corners of 4, at most 120 wide.
QLabel* makeTooltipLabel(QWidget* parent);
// Places the tooltip centred above `anchor` (`gap` over it), kept inside
// the parent both ways.
void placeTooltip(QLabel* tooltip, const QPointF& anchor, int gap = 24);

}  // namespace chart_support
