#pragma once

#include <QWidget>

#include "asset/records/asset_trend_data_loader.h"

class LineChartView;
class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedLayout;
class ZTActivityIndicator;

// The trend's line of one series over the sheets: points oldest first, the
// line and its dots in the series colour, the area under it fading out,
// the month axis labelled at its first, last and (for an even count) middle
// month, and a dashed crosshair with the month's value where the pointer
// or the arrow keys rest.
class AssetTrendChartLineWidget : public QWidget {
    Q_OBJECT
public:
    AssetTrendChartLineWidget(int series, const QList<BalanceSheetPtr>& newestFirst, QWidget* parent = nullptr);
    LineChartView* chart() const { return _chart; }
    QStringList labels() const;
    QList<double> values() const;

private:
    LineChartView* _chart;
};

// The chart card of the trend page: the three series to choose from (net
// assets at first) and the chart of the chosen one; a spinner while the
// page loads, "No data" when it has no sheets.
class AssetTrendChartWrapper : public QWidget {
    Q_OBJECT
public:
    explicit AssetTrendChartWrapper(QWidget* parent = nullptr);

    void setSheets(const QList<BalanceSheetPtr>& newestFirst);
    void setLoading(bool loading);
    int series() const { return _series; }
    void setSeries(int series);
    AssetTrendChartLineWidget* line() const { return _line; }
    QPushButton* segment(int series) const;
    QLabel* emptyLabel() const { return _empty; }
    bool spinnerShown() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Left and Right on a series step to the series beside it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _rebuild();

    int _series = 2;
    QList<BalanceSheetPtr> _sheets;
    bool _loading = false;
    QList<QPushButton*> _segments;
    QWidget* _area;
    QStackedLayout* _stack;
    AssetTrendChartLineWidget* _line = nullptr;
    QLabel* _empty;
    ZTActivityIndicator* _spinner;
};
