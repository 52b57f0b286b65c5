/*
 * A card with three series buttons above a line chart of balance sheets, where a spinner or a
 * no-data text can share the chart's area. The wrapper holds the sheets, the chosen series and the
 * loading flag; its setters store a value and call _rebuild(), which brings buttons, chart and
 * overlays in line with all three. The chart widget takes its data only at construction, so a
 * change replaces it. Clicks and arrow keys both end in setSeries().
 */
#include "ui/assetrecord/assettrend/asset_trend_chart_wrapper.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "asset/records/asset_trend_chart_data.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/assetrecord/asset_record_ui_support.h"
#include "ui/chart/line_chart_view.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

AssetTrendChartLineWidget::AssetTrendChartLineWidget(int series, const QList<BalanceSheetPtr>& newestFirst,
                                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("AssetTrendChartLineWidget"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _chart = new LineChartView(this);
    _chart->setObjectName(QStringLiteral("AssetTrendChart"));
    _chart->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(_chart);
    const QList<AssetTrendChartData::Point> points = AssetTrendChartData::points(newestFirst, series);
    const int count = int(points.size());
    LineSeriesData line;
    line.color = QColor::fromRgba(AssetTrendChartData::seriesColor(series));
    line.lineWidth = 1.8;
    line.dotRadius = 3;
    line.areaAlpha = 208;
    line.areaAlphaBottom = 0;
    QStringList months;
    QStringList texts;
    // Values, month labels and money texts are filled in one pass, so the same index means the
    // same month in all three lists.
    for (int i = 0; i < count; ++i) {
        line.values.append(points[i].value);
        months.append(AssetTrendChartData::monthText(points[i].timeInSec));
        texts.append(date_utils::formatMoney(points[i].value));
    }
    LineChartOptions options = asset_record_ui::monthChartOptions(parent ? static_cast<QObject*>(parent) : this, months,
                                                                  line.values, AssetTrendChartData::seriesTitle(series), texts);
    options.touchedCrosshair = true;
    options.touchedLineWidth = 1;
    _chart->setData({line}, options);
}

QStringList AssetTrendChartLineWidget::labels() const { return _chart->options().labels; }

// The check is needed because first() must not be called on an empty list.
QList<double> AssetTrendChartLineWidget::values() const {
    return _chart->lines().isEmpty() ? QList<double>() : _chart->lines().first().values;
}

AssetTrendChartWrapper::AssetTrendChartWrapper(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AssetTrendChartWrapper"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    const struct {
        QString title;
        int series;
    } choices[] = {{s.balance_sheet_balance(), AssetTrendChartData::kSeriesNet},
                   {s.asset_total_amount(), AssetTrendChartData::kSeriesAssets},
                   {s.asset_total_debt(), AssetTrendChartData::kSeriesDebt}};
    for (const auto& choice : choices) {
        auto* button = new QPushButton(choice.title, this);
        button->setObjectName(QStringLiteral("AssetTrendSeries%1").arg(choice.series));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        // The button carries its series number, which segment(), _rebuild() and the key handling
        // read back; none of them depends on the number matching the button's position.
        button->setProperty("series", choice.series);
        const int series = choice.series;
        connect(button, &QPushButton::clicked, this, [this, series] { setSeries(series); });
        button->installEventFilter(this);
        segments->addWidget(button, 1);
        _segments.append(button);
    }
    column->addLayout(segments);
    _area = new QWidget(this);
    _stack = new QStackedLayout(_area);
    // StackAll keeps the pages on top of each other instead of showing one at a time, so the
    // spinner can lie over a chart. Which of them is seen is left to _rebuild().
    _stack->setStackingMode(QStackedLayout::StackAll);
    _empty = new QLabel(s.common_no_data(), _area);
    _empty->setObjectName(QStringLiteral("AssetTrendNoData"));
    _empty->setAlignment(Qt::AlignCenter);
    _spinner = new ZTActivityIndicator(QColor(), 12, _area);
    auto* spinnerBox = new QWidget(_area);
    auto* spinnerColumn = new QVBoxLayout(spinnerBox);
    // Adding the spinner to this layout makes spinnerBox its parent, and _rebuild() reaches the
    // box through parentWidget(). The box lets the mouse through, so the chart below still reacts
    // while loading.
    spinnerColumn->addWidget(_spinner, 0, Qt::AlignCenter);
    spinnerBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    _stack->addWidget(spinnerBox);
    _stack->addWidget(_empty);
    column->addWidget(_area);
    // The callback uses the buttons, the label and the spinner, so it is registered once they
    // exist.
    base::followTheme(this, [this] {
        const ThemeData& t = base::theme();
        for (QPushButton* button : _segments) {
            button->setStyleSheet(
                QStringLiteral("QPushButton { border: 1px solid %1; color: %1; background: transparent; padding: 6px 4px;"
                               " font-size: %2px; }"
                               " QPushButton:checked { background: %1; color: %3; }"
                               " QPushButton:focus { font-weight: 700; }")
                    .arg(t.colorScheme.secondary.name(), QString::number(t.bodySmall.size + 1),
                         t.colorScheme.onSecondary.name()));
        }
        base::styleLabel(_empty, t.bodyMedium.size, 0, t.hintColor);
        _spinner->setColor(t.colorScheme.secondary);
        update();
    });
    _rebuild();
}

// Null when no button has that series; eventFilter() then finds no index and leaves the key alone.
QPushButton* AssetTrendChartWrapper::segment(int series) const {
    for (QPushButton* button : _segments)
        if (button->property("series").toInt() == series) return button;
    return nullptr;
}

bool AssetTrendChartWrapper::spinnerShown() const { return _loading; }

void AssetTrendChartWrapper::setSheets(const QList<BalanceSheetPtr>& newestFirst) {
    _sheets = newestFirst;
    _rebuild();
}

// The early return spares the chart from being replaced when nothing changed.
void AssetTrendChartWrapper::setLoading(bool loading) {
    if (_loading == loading) return;
    _loading = loading;
    _rebuild();
}

// There is no early return for the same series: a click on the checked button has already
// unchecked it, and the rebuild puts the mark back.
void AssetTrendChartWrapper::setSeries(int series) {
    _series = series;
    _rebuild();
}

// Sheets alone give the chart, and sheets while loading give the chart with the spinner over it.
// Without sheets there is the spinner while loading, otherwise the no-data text.
void AssetTrendChartWrapper::_rebuild() {
    for (QPushButton* button : _segments) button->setChecked(button->property("series").toInt() == _series);
    if (_line) {
        _stack->removeWidget(_line);
        // Deletion waits for the event loop, so the old chart is taken out of the stack first.
        // Clearing the pointer matters too: with no sheets, the height below is chosen by _line
        // being null.
        _line->deleteLater();
        _line = nullptr;
    }
    if (!_sheets.isEmpty()) {
        _line = new AssetTrendChartLineWidget(_series, _sheets, _area);
        _stack->insertWidget(0, _line);
    }
    _empty->setVisible(!_loading && _sheets.isEmpty());
    _spinner->setVisible(_loading);
    _spinner->parentWidget()->setVisible(_loading);
    _spinner->parentWidget()->raise();
    const double ratio = getChartRatio(this);
    // A chart sets its own height; without one the area needs a minimum. The 24 are the side
    // margins, and a ratio under 1 counts as 1, which also rules out dividing by zero. At ratio 2,
    // a width of 424 gives 400 / 2 = 200 and a width of 200 gives 300 / 2 = 150; at ratio 3 the
    // latter would be 100 and is lifted to 120.
    _area->setMinimumHeight(_line ? 0 : std::max(120, int(std::max(300, width() - 24) / std::max(1.0, ratio))));
}

void AssetTrendChartWrapper::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    asset_record_ui::paintCard(&painter, QRectF(rect()), 12, 12);
}

// Left and Right step from the chosen series, not from the button that got the key, and focus
// moves along with the choice.
bool AssetTrendChartWrapper::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const int step = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
    const qsizetype at = _segments.indexOf(segment(_series));
    if (step == 0 || at < 0) return QWidget::eventFilter(watched, event);
    // The step stops at the ends without wrapping: from index 2, Right gives 3, clamped back to 2.
    // The key is still consumed there, so the button does not handle the arrow itself.
    const qsizetype next = std::clamp<qsizetype>(at + step, 0, _segments.size() - 1);
    setSeries(_segments[next]->property("series").toInt());
    _segments[next]->setFocus(Qt::TabFocusReason);
    return true;
}
