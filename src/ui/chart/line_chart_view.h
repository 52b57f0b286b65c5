#pragma once

#include <QChartView>
#include <QColor>
#include <QList>
#include <QString>
#include <functional>

class QLabel;

// One line of a line chart: a value per point of the bottom axis.
struct LineSeriesData {
    QList<double> values;
    QColor color;
};

struct LineChartOptions {
    QStringList labels;        // under the points; may be empty texts
    bool showValueLabels = true;
    double aspectRatio = 3.5;  // width / height
    // The tooltip text of a touched point; none: no tooltip.
    std::function<QString(int point)> tooltipText;
};

// A chart of lines over shared points on Qt Charts, in the theme's colours:
// frame lines at the bottom and left, horizontal grid lines, the point
// labels under them. Hovering (or Left and Right with the focus) touches
// the nearest point and shows its tooltip.
class LineChartView : public QChartView {
    Q_OBJECT
public:
    explicit LineChartView(QWidget* parent = nullptr);

    void setData(const QList<LineSeriesData>& lines, const LineChartOptions& options);
    int touchedIndex() const { return _touched; }
    void setTouchedIndex(int index);
    int pointAt(const QPoint& pos) const;
    QString tooltipShown() const;
    int pointCount() const;

    bool hasHeightForWidth() const override { return _options.aspectRatio > 0; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _rebuild();
    void _applyColors();

    QList<LineSeriesData> _lines;
    LineChartOptions _options;
    int _touched = -1;
    QLabel* _tooltip = nullptr;
};
