/*
 * Turns balance sheets into what a chart needs: points, titles, colours, month labels and a value
 * axis. The functions are static and keep no state; the series number selects the value, title and
 * colour, and an unknown number falls back to the net series. The axis is worked out from plain
 * values, apart from the points.
 */
#include "asset/records/asset_trend_chart_data.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

#include "generated/l10n/s.h"

double AssetTrendChartData::valueOf(const BalanceSheet& sheet, int series) {
    switch (series) {
    case kSeriesAssets: return sheet.totalAsset;
    case kSeriesDebt: return sheet.totalLiability;
    // The absolute value makes the sign of the liabilities irrelevant: assets of 1000 with
    // liabilities of -300 or 300 both give 700.
    default: return sheet.totalAsset - std::fabs(sheet.totalLiability);
    }
}

QList<AssetTrendChartData::Point> AssetTrendChartData::points(const QList<BalanceSheetPtr>& newestFirst, int series) {
    QList<Point> out;
    out.reserve(newestFirst.size());
    // Walks backwards to turn newest first into oldest first; null sheets are skipped, so there
    // can be fewer points than sheets.
    for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it)
        if (*it) out.append(Point{(*it)->timeInSec, valueOf(**it, series)});
    return out;
}

QString AssetTrendChartData::seriesTitle(int series) {
    const S& s = S::current();
    switch (series) {
    case kSeriesAssets: return s.balance_sheet_asset();
    case kSeriesDebt: return s.balance_sheet_liability();
    default: return s.balance_sheet_balance();
    }
}

quint32 AssetTrendChartData::seriesColor(int series) { return series == kSeriesDebt ? kDebtColor : kAssetColor; }

bool AssetTrendChartData::isLabeled(int index, int count) {
    if (index < 0 || index >= count) return false;
    if (index == 0 || index == count - 1) return true;
    // With 12 points the labels are at 0, 5 and 11; with 11 points only at 0 and 10.
    return count % 2 == 0 && index == count / 2 - 1;
}

QString AssetTrendChartData::monthText(qint64 timeInSec) {
    return QDateTime::fromSecsSinceEpoch(timeInSec).date().toString(QStringLiteral("yyyy/MM"));
}

int AssetTrendChartData::assetLinePointSize(int count) {
    if (count < 30) return 5;
    if (count < 50) return 4;
    return 3;
}

AssetTrendChartData::Axis AssetTrendChartData::axisOf(const QList<double>& values) {
    // Both bounds start at 0, so the axis includes zero even when the values all lie on one side
    // of it.
    double low = 0;
    double high = 0;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // Empty or all-zero input would make the range 0 and its logarithm infinite; a range of 1
    // gives an axis from 0 to 1 in steps of 0.25.
    if (high <= low) high = low + 1;
    const double raw = (high - low) / 4;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude * 10;
    // Takes the first round step that is not below a quarter of the range. For -300 to 1000, raw
    // is 325 and magnitude 100, so the step is 500 and the axis runs from -500 to 1000.
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (magnitude * factor >= raw) {
            step = magnitude * factor;
            break;
        }
    }
    Axis axis;
    axis.interval = step;
    axis.minY = std::floor(low / step) * step;
    axis.maxY = std::ceil(high / step) * step;
    if (axis.maxY <= axis.minY) axis.maxY = axis.minY + step;
    return axis;
}
