#pragma once

#include <QChartView>
#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QAbstractBarSeries;
class QBarSet;

// One group of bars at one place of the bottom axis.
struct BarGroup {
    QString label;        // under the group; may be empty
    QList<double> values;  // one per bar, in the order of the chart's bar colours
};

// How a bar chart draws.
struct BarChartOptions {
    QList<QColor> barColors;        // one per bar of a group
    QList<QColor> highlightColors;  // of the touched group; none: the bar colours
    bool showValueLabels = true;    // left axis labels, one per grid line, empty at 0
    std::optional<double> gridStep; // none or not above 0: the chart's own spacing
    double barWidth = 6;            // pixels
    double space = 2;               // pixels between the bars of a group
    double aspectRatio = 0;         // width / height; 0: any height
    int maxHeight = -1;             // -1: no limit
    int bottomLabelSize = 10;
    int animationMs = 150;
    bool stacked = false;           // the bars of a group on top of each other
    bool showValueAxis = true;      // false: no left axis and no grid lines
    // The touched group rises by `lift` unless that reaches `maxY` (the
    // top of the value axis then); 0: it only takes its highlight colours.
    qint64 lift = 0;
    std::optional<double> maxY;
    // Corner radius of a bar at its value's end: the top, or with
    // `radiusTowardValue` the bottom of a bar below 0.
    double barRadius = 2;
    bool radiusTowardValue = false;
    // A text drawn on each group's bar (above a bar above 0, below one
    // under it); none or empty: no label.
    std::function<QString(int group)> barLabel;
    // The tooltip text of a touched group; none: no tooltip.
    std::function<QString(int group)> tooltipText;
};

// A chart of grouped bars on Qt Charts, in the colours of the theme: a
// bottom and a left frame line, horizontal grid lines, the group labels
// under the bars. Hovering a group (or moving with Left and Right while it
// has the focus) touches it: its bars take the highlight colours and the
// tooltip shows above it; leaving the plot (or Escape) clears the touch.
class BarChartView : public QChartView {
    Q_OBJECT
public:
    explicit BarChartView(QWidget* parent = nullptr);

    void setData(const QList<BarGroup>& groups, const BarChartOptions& options);
    const QList<BarGroup>& groups() const { return _groups; }
    const BarChartOptions& options() const { return _options; }

    // The touched group, -1 for none.
    int touchedIndex() const { return _touched; }
    void setTouchedIndex(int index);
    // The group under a point of the view; -1 outside every group.
    int groupAt(const QPoint& pos) const;
    // The centre of a group's top (its tallest bar) in view coordinates.
    QPointF groupTop(int group) const;
    // The text on the tooltip now; empty while none shows.
    QString tooltipShown() const;
    // The left axis labels as drawn, bottom first.
    QStringList valueLabels() const;
    // The value a bar is drawn at: raised while its group is touched.
    double drawnValue(int group, int bar) const;
    // A bar's rectangle in view coordinates; empty for none.
    QRectF barRect(int group, int bar) const;

    bool hasHeightForWidth() const override { return _options.aspectRatio > 0; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void touched(int index);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    void _rebuild();
    void _applyColors();
    void _applyBarWidth();
    void _updateTooltip();
    QRectF _barRectInScene(int group, int bar) const;

    QList<BarGroup> _groups;
    BarChartOptions _options;
    QList<QBarSet*> _sets;
    QAbstractBarSeries* _series = nullptr;
    QStringList _valueLabels;
    double _maxValue = 0;
    int _touched = -1;
    QLabel* _tooltip = nullptr;
};
