#pragma once

#include <QChartView>
#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QPieSeries;

// One slice of a pie.
struct PieSlice {
    QString label;
    double value = 0;
    QColor color;
    QString key;  // what the slice stands for (a category id, a user id)
};

struct PieChartOptions {
    double aspectRatio = 1.5;  // width / height
    double holeSize = 0.55;    // ring: the hole's share of the diameter
    QString centerText;        // drawn in the middle, bold; empty: nothing
    QString centerTitle;       // a line above the centre text; empty: none
    QString seriesId;          // names the series (tests and logs)
    int ringWidth = 0;         // in pixels; 0: holeSize holds
    bool showLabels = false;   // each slice's label, inside when it fits, else beside it
    bool sliceLines = false;   // a thin white line between slices
    // The empty form as a plain full disc of this colour instead of a ring.
    std::optional<QColor> emptyDisc;
    // The colour of the empty ring; none: the charts' empty colour.
    std::optional<QColor> emptyColor;
    // The tooltip text of a hovered slice; none: no tooltip.
    std::function<QString(int slice)> tooltipText;
};

// A ring chart on Qt Charts. Without slices (or with only zero values) it
// draws its empty form: one ring in the empty colour. Hovering a slice
// lifts it out a little and shows its tooltip.
class PieChartView : public QChartView {
    Q_OBJECT
public:
    explicit PieChartView(QWidget* parent = nullptr);

    void setData(const QList<PieSlice>& slices, const PieChartOptions& options);
    const QList<PieSlice>& slices() const { return _slices; }
    bool isEmptyForm() const { return _empty; }
    int hoveredIndex() const { return _hovered; }
    void setHoveredIndex(int index);
    QString tooltipShown() const;
    // The colour each drawn slice has, in order.
    QList<QColor> drawnColors() const;
    const PieChartOptions& options() const { return _options; }
    // Whether slice i's label is drawn inside its slice (else beside it).
    bool labelInside(int index) const;
    // Where slice i's label is drawn, in the view's coordinates; an empty
    // rectangle when it is not drawn (no room beside the ring for it).
    QRectF labelRect(int index) const;
    // The hole's share of the diameter in force (follows the ring width).
    double holeSizeNow() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    // A slice's label as it is drawn.
    struct Label {
        QString text;
        QRectF rect;  // empty: not drawn
        bool inside = false;
    };
    void _layoutLabels(const QPointF& centre, double outer, double inner);
    void _rebuild();
    void _applyColors();
    void _layoutRing();
    // Sizes the chart to the viewport when a resize of the viewport was lost.
    void _fitChart();

    QList<PieSlice> _slices;
    QList<Label> _labels;
    PieChartOptions _options;
    QPieSeries* _series = nullptr;
    bool _empty = true;
    int _hovered = -1;
    QLabel* _tooltip = nullptr;
    QLabel* _center = nullptr;
};
