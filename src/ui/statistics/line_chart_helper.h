#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "ui/chart/line_chart_view.h"

// The settings that the line charts of the statistics share: value-axis
// labels, the touch tooltip and marks, and the drawn lines.
namespace line_chart_helper {

// The value-axis labels: at the interval (none at exactly 0, when the chart
// spaces them and every label is empty), in the colour, the value
// shortened with K, M and B; the label of 0 is empty.
struct LeftTitles {
    QColor color;
    std::optional<double> interval;
    int reservedSize = 45;
};
LeftTitles buildLeftChartTitle(const QColor& color, double interval);
// The text a left title shows for a value on an axis from minY to maxY.
QString leftTitleText(const LeftTitles& titles, double value, double minY, double maxY);

// The marks of a touched point: a line max(2, 2 × width) wide and a dot of
// radius max(4, 4 × width).
struct TouchedIndicator {
    double lineWidth = 2;
    double dotRadius = 4;
};
TouchedIndicator defaultTouchedIndicators(double lineWidth);

// The touch settings of a line chart: the tooltip texts and the marks.
struct LineTouchData {
    std::function<QString(int point)> tooltipText;
    TouchedIndicator indicator;
};
LineTouchData buildLineTouchData(std::function<QString(int point)> tooltipText, double lineWidth);

// One drawn line per list of values, in the colour at the same place:
// curved (smoothness 0.28, no overshoot past 10 pixels), a dot of radius
// width + 1 at every point, and the area under it in the colour at alpha 51.
QList<LineSeriesData> buildLineBarDataList(const QList<QList<double>>& lines, const QList<QColor>& colors,
                                           double lineWidth);

// Applies the left titles and the touch settings to chart options.
void applyTo(LineChartOptions& options, const LeftTitles& titles, const LineTouchData& touch);

}  // namespace line_chart_helper
