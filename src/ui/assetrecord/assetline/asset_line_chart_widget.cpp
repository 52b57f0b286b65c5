/*
 * Shows an asset's snapshots as a line chart with a title under the month axis, or a hint in place
 * of a chart. The constructor turns the snapshots into three lists of equal length (values, month
 * texts, money texts) and keeps no way to replace them, so a change of data needs a new widget.
 * The owner picks which of the two widgets to make.
 */
#include "ui/assetrecord/assetline/asset_line_chart_widget.h"

#include <QLabel>
#include <QVBoxLayout>

#include "asset/records/asset_trend_chart_data.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/assetrecord/asset_record_ui_support.h"
#include "responsive/responsive.h"
#include "ui/chart/line_chart_view.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

AssetLineChartWidget::AssetLineChartWidget(const QList<AssetSnapshotPtr>& snaps, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AssetLineChartWidget"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 12, 8, 4);
    _chart = new LineChartView(this);
    _chart->setObjectName(QStringLiteral("AssetLineChart"));
    _chart->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(_chart, 1);
    // The month axis's title.
    auto* title = new QLabel(S::current().month_stat(), this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    const int count = int(snaps.size());
    const int pointSize = AssetTrendChartData::assetLinePointSize(count);
    LineSeriesData line;
    QStringList months;
    QStringList values;
    for (int i = 0; i < count; ++i) {
        const AssetSnapshot& snap = *snaps[i];
        line.values.append(snap.getDisplayValue());
        months.append(AssetTrendChartData::monthText(snap.time));
        // A snapshot may come without its asset; its amount is then formatted with an empty sign.
        const QString sign = snap.asset ? CurrencyHelper::getAssetSign(&*snap.asset) : QString();
        values.append(date_utils::formatMoney(snap.getDisplayValue(), -1, sign));
    }
    line.lineWidth = pointSize / 3.0;
    line.dotRadius = pointSize / 2.0;
    const LineChartOptions options = asset_record_ui::monthChartOptions(
        parent ? static_cast<QObject*>(parent) : this, months, line.values, S::current().yue(), values);
    // The series colour belongs to the chart's data, so the data is sent here and again after a
    // theme change; mutable lets the captured copy of the line take the new colour.
    base::followTheme(this, [this, title, line, options]() mutable {
        const ThemeData& t = base::theme();
        base::styleLabel(title, t.bodySmall.size, 0, t.hintColor);
        line.color = t.colorScheme.secondary;
        _chart->setData({line}, options);
    });
}

QStringList AssetLineChartWidget::labels() const { return _chart->options().labels; }

AssetLineEmptyWidget::AssetLineEmptyWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AssetLineEmptyWidget"));
    auto* column = new QVBoxLayout(this);
    auto* hint = new QLabel(S::current().asset_lien_empty_hint(), this);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    base::followTheme(hint, [hint] { base::styleLabel(hint, base::theme().bodyMedium.size, 0, base::theme().hintColor); });
}
