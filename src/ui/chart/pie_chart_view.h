#pragma once

#include <QChartView>
#include <QColor>
#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QPieSeries;

// One slice of a pie.
struct PieSlice {
    QString label;
    double value = 0;
    QColor color;
};

struct PieChartOptions {
    double aspectRatio = 1.5;  // width / height
    double holeSize = 0.55;    // ring: the hole's share of the diameter
    QString centerText;        // drawn in the middle; empty: nothing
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

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void _rebuild();
    void _applyColors();

    QList<PieSlice> _slices;
    PieChartOptions _options;
    QPieSeries* _series = nullptr;
    bool _empty = true;
    int _hovered = -1;
    QLabel* _tooltip = nullptr;
    QLabel* _center = nullptr;
};
