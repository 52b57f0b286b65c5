#pragma once

#include <QChartView>
#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineSeries;

// One line of a line chart: a value per point of the bottom axis, and how
// it is drawn.
struct LineSeriesData {
    QList<double> values;
    QColor color;
    double lineWidth = 2;
    bool curved = false;        // a smooth curve through the points
    double smoothness = 0.28;   // of the curve: share of the neighbours' distance
    double overshootThreshold = 10;  // pixels: flatter steps get level tangents
    double dotRadius = 3;       // at every point; 0: no dots
    int areaAlpha = 0;          // the area under the line, in its colour; 0: none
    // With a value of 0 or more, the area fades from areaAlpha at the top
    // of the plot to this alpha at its bottom.
    int areaAlphaBottom = -1;
};

struct LineChartOptions {
    QStringList labels;        // under the points; may be empty texts
    bool showValueLabels = true;
    double aspectRatio = 3.5;  // width / height
    // The value axis: from minY to maxY (none: 0 to the largest value),
    // grid lines at `interval` (none or 0: the chart's own spacing).
    std::optional<double> minY;
    std::optional<double> maxY;
    std::optional<double> interval;
    // A value-axis label; none: the value shortened ("1.5K").
    std::function<QString(double value)> valueLabel;
    int bottomReserved = 22;   // room for the bottom labels
    int rightReserved = 0;     // empty room right of the plot
    bool frameAllSides = false;  // a border round the plot, not only bottom and left
    // The marks of a touched point: a line from the bottom up to it and a
    // dot, in its line's colour.
    double touchedLineWidth = 2;
    double touchedDotRadius = 4;
    // The touched point's marks as a dashed crosshair over the whole plot.
    bool touchedCrosshair = false;
    // The tooltip text of a touched point; none: no tooltip.
    std::function<QString(int point)> tooltipText;
};

// A chart of lines over shared points on Qt Charts, in the theme's colours:
// the axes and grid lines come from the chart, the lines (straight or
// curved, with dots and the filled area under them) are painted over its
// plot. Hovering (or Left and Right with the focus) touches the nearest
// point: a line runs up to each line's point, a dot marks it and the
// tooltip shows; leaving or Escape clears the touch.
class LineChartView : public QChartView {
    Q_OBJECT
public:
    explicit LineChartView(QWidget* parent = nullptr);

    void setData(const QList<LineSeriesData>& lines, const LineChartOptions& options);
    const QList<LineSeriesData>& lines() const { return _lines; }
    const LineChartOptions& options() const { return _options; }
    int touchedIndex() const { return _touched; }
    void setTouchedIndex(int index);
    int pointAt(const QPoint& pos) const;
    QString tooltipShown() const;
    int pointCount() const;
    // The value-axis labels as drawn, bottom first.
    QStringList valueLabels() const { return _valueLabels; }
    // A point of a line in view coordinates.
    QPointF pointPosition(int line, int point) const;

    // The path through points: straight, or a curve whose tangents take
    // `smoothness` of the neighbours' distance and stay level where a step
    // is within `threshold` pixels (so the curve never overshoots).
    static QPainterPath linePath(const QList<QPointF>& points, bool curved, double smoothness, double threshold);

    bool hasHeightForWidth() const override { return _options.aspectRatio > 0; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    void _rebuild();
    void _applyColors();
    void _updateTooltip();
    QPointF _scenePoint(int line, int point) const;

    QList<LineSeriesData> _lines;
    LineChartOptions _options;
    QStringList _valueLabels;
    QList<double> _valueMarks;
    static constexpr int kValueLabelRoom = 45;
    QLineSeries* _anchor = nullptr;  // spans the axes; drawn by nobody
    double _bottom = 0;
    int _touched = -1;
    QLabel* _tooltip = nullptr;
};
