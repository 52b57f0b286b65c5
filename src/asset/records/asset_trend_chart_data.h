#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "asset/records/asset_trend_data_loader.h"
#include "bean/asset_snapshot.h"

// What the charts of the asset records draw: the points of the trend by
// series, the months whose labels show, and the month texts.
class AssetTrendChartData {
public:
    static constexpr int kSeriesAssets = 1;
    static constexpr int kSeriesNet = 2;
    static constexpr int kSeriesDebt = 3;
    static constexpr quint32 kAssetColor = 0xFF3792FA;
    static constexpr quint32 kDebtColor = 0xFFFCAD52;

    struct Point {
        qint64 timeInSec = 0;
        double value = 0;
    };

    // The sheet's value in the series: total assets, net assets (assets less
    // |liabilities|) or the liabilities as they are (negative for debts).
    static double valueOf(const BalanceSheet& sheet, int series);
    // The points of the sheets (given newest first), oldest first.
    static QList<Point> points(const QList<BalanceSheetPtr>& newestFirst, int series);
    // "Assets", "Net Assets" or "Liabilities".
    static QString seriesTitle(int series);
    static quint32 seriesColor(int series);

    // Whether the month axis labels the point: the first, the last and, for
    // an even count n, the one at n/2 - 1.
    static bool isLabeled(int index, int count);
    // "2024/03".
    static QString monthText(qint64 timeInSec);

    // The value axis over the values: from a multiple of the step at or
    // below the smallest (and 0) to one at or above the largest (and 0), in
    // about four steps of 1, 2, 2.5 or 5 times a power of ten.
    struct Axis {
        double minY = 0;
        double maxY = 1;
        double interval = 0.25;
    };
    static Axis axisOf(const QList<double>& values);

    // The dot size of the asset line: 5 below 30 points, 4 below 50, else 3.
    static int assetLinePointSize(int count);
};
