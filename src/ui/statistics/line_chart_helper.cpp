/*
 * Builds the settings that line charts share and copies them into LineChartOptions. The small
 * builders make the title, touch and line settings from a line width, a colour or an interval, and
 * applyTo then joins titles and touch to the options. The value range must already be in the
 * options at that point.
 */
#include "ui/statistics/line_chart_helper.h"

#include <algorithm>
#include <cmath>

#include "stat/stat_chart_models.h"

namespace line_chart_helper {

LeftTitles buildLeftChartTitle(const QColor& color, double interval) {
    LeftTitles titles;
    titles.color = color;
    // An interval of 0 leaves the optional unset, which leftTitleText takes as a sign to write no
    // labels.
    if (interval != 0) titles.interval = interval;
    return titles;
}

QString leftTitleText(const LeftTitles& titles, double value, double minY, double maxY) {
    if (!titles.interval || value == 0) return QString();
    return stat_chart::formatAxisValue(value, maxY - minY);
}

TouchedIndicator defaultTouchedIndicators(double lineWidth) {
    // Widths up to 1 all give a line of 2 and a dot of 4; a width of 2 gives 4 and 8.
    return {std::max(2.0, 2 * lineWidth), std::max(4.0, 4 * lineWidth)};
}

LineTouchData buildLineTouchData(std::function<QString(int point)> tooltipText, double lineWidth) {
    return {std::move(tooltipText), defaultTouchedIndicators(lineWidth)};
}

QList<LineSeriesData> buildLineBarDataList(const QList<QList<double>>& lines, const QList<QColor>& colors,
                                           double lineWidth) {
    QList<LineSeriesData> out;
    for (int i = 0; i < lines.size(); ++i) {
        LineSeriesData line;
        line.values = lines.at(i);
        // With fewer colours than lines, value() gives an invalid QColor rather than reading past
        // the list.
        line.color = colors.value(i);
        line.lineWidth = lineWidth;
        line.curved = true;
        line.smoothness = 0.28;
        line.overshootThreshold = 10;
        line.dotRadius = lineWidth + 1;
        line.areaAlpha = 51;
        out.append(line);
    }
    return out;
}

void applyTo(LineChartOptions& options, const LeftTitles& titles, const LineTouchData& touch) {
    options.interval = titles.interval;
    options.showValueLabels = true;
    // The bounds are copied here, so a later change to minY or maxY does not reach the labels. A
    // missing bound counts as 0.
    options.valueLabel = [titles, min = options.minY.value_or(0), max = options.maxY.value_or(0)](double v) {
        return leftTitleText(titles, v, min, max);
    };
    options.tooltipText = touch.tooltipText;
    options.touchedLineWidth = touch.indicator.lineWidth;
    options.touchedDotRadius = touch.indicator.dotRadius;
}

}  // namespace line_chart_helper
