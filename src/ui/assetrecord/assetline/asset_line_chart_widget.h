#pragma once

#include <QWidget>

#include "asset/records/balance_sheet.h"

class LineChartView;

// The value of one asset month by month, oldest first: one point per
// month, the month axis labelled at its first, last and (for an even count)
// middle month, the dots smaller as the months grow many. Hovering or the
// arrow keys pick the nearest month: the tooltip shows it and its balance.
class AssetLineChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit AssetLineChartWidget(const QList<AssetSnapshotPtr>& snaps, QWidget* parent = nullptr);
    LineChartView* chart() const { return _chart; }
    // The labels under the points (empty where none shows).
    QStringList labels() const;

private:
    LineChartView* _chart;
};

// "No asset records", centred in the hint colour.
class AssetLineEmptyWidget : public QWidget {
    Q_OBJECT
public:
    explicit AssetLineEmptyWidget(QWidget* parent = nullptr);
};
