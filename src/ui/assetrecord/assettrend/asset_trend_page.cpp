/*
 * Builds and drives the page that shows the asset sheets of a chosen range as a chart, a tips card
 * and a list of months. The page is the view of its presenter: widgets hand a new range, a refresh
 * or a first load to the presenter, which answers through showRefreshing(), onLoadingChanged() and
 * onSheetsChanged(). The range lives in the presenter, and _onDateChanged() is where the date bar
 * and the drawer meet. The constructor builds the widgets before it calls initState(), and the
 * first load waits for showEvent().
 */
#include "ui/assetrecord/assettrend/asset_trend_page.h"

#include <QDateTime>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "asset/records/asset_record_init_presenter_impl.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/assetrecord/asset_record_ui_support.h"
#include "ui/assetrecord/assettrend/asset_trend_chart_wrapper.h"
#include "ui/assetrecord/assettrend/asset_trend_tips_widget.h"
#include "ui/assetrecord/balancesheet/detail/balance_sheet_detail_page.h"
#include "ui/assetrecord/balancesheet/home/balance_sheet_widget_style1.h"
#include "ui/assetrecord/balancesheet/start/asset_record_setting_page.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/responsive/responsive_views.h"
#include "ui/statistics/widget/date_filter_pick_widget.h"
#include "ui/widget/date_filter_drawer.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"
#include "utils/date_time_extension.h"

// Chooses what to open from startTarget(). Set-up keeps a copy of the sheet in its callback, as
// the trend opens later; the direct case can move it.
void AssetTrendPage::start(QWidget* context, BalanceSheetPtr currentSheet) {
    switch (AssetRecordInitPresenterImpl::startTarget()) {
    case AssetRecordInitPresenterImpl::StartTarget::Nothing: return;
    case AssetRecordInitPresenterImpl::StartTarget::Setup: {
        // Holds the window, not the context widget, until set-up has succeeded. If the window is
        // gone by then, the pointer is null and no page opens.
        QPointer<QWidget> back(context ? context->window() : nullptr);
        AssetRecordSettingPage::open(context, [back, currentSheet] {
            if (back) gotoPage(back, new AssetTrendPage(currentSheet));
        });
        return;
    }
    case AssetRecordInitPresenterImpl::StartTarget::Trend: gotoPage(context, new AssetTrendPage(std::move(currentSheet)));
    }
}

// Returning nullopt leaves the title to the date bar. Both ends are dereferenced for the label, so
// isTimeRange() has to mean that start and end are set.
std::optional<QString> AssetTrendPage::rangeTitle(const DateFilter& filter) {
    if (!filter.isTimeRange() || filter.isThis2Year()) return std::nullopt;
    return DateTimeExtension::formattedMonth(*filter.start) + QStringLiteral(" ~ ") +
           DateTimeExtension::formattedMonth(*filter.end);
}

// The presenter gets this page as its view while the widget pointers are still null, so it must
// not call back before the body has built them.
AssetTrendPage::AssetTrendPage(BalanceSheetPtr currentSheet, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<AssetTrendPresenterImpl>(this, std::move(currentSheet))) {
    setObjectName(QStringLiteral("AssetTrendPage"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<AssetTrendPage> self(this);

    DateFilterPickWidget::Params params;
    params.dateFilter = _presenter->dateFilter();
    params.onChanged = [self](const DateFilter& filter) {
        if (self) self->_onDateChanged(filter);
    };
    params.maxDate = QDateTime::fromSecsSinceEpoch(zelto::clock::nowSeconds());
    // Blocks a change of range while a load runs. The direction passed in plays no part.
    params.canChange = [self](bool) { return self && !self->_presenter->isLoading(); };
    params.titleBuilder = [](const DateFilter& filter) { return rangeTitle(filter); };
    _datePicker = new DateFilterPickWidget(std::move(params));
    _datePicker->setObjectName(QStringLiteral("AssetTrendDatePicker"));

    QList<QWidget*> actions;
    _filter = ZTAppBar::buildSimpleBarAction([self] {
        if (self) self->_openDrawer();
    }, {.iconAsset = QStringLiteral("assets/icons/ic_appbar_filter.png"), .tooltips = s.search_more_title()});
    _filter->setObjectName(QStringLiteral("AssetTrendFilter"));
    actions << _filter;
    // Decided once, when the page is built: without a login and a token there is no button and
    // _refresh stays null, which showRefreshing() checks.
    if (AccountManager::instance().isLogin() && AccountManager::instance().hasToken()) {
        _refresh = new ZTRefreshAppBarButton([self] {
            if (self) self->_presenter->refreshFromAPI();
        });
        _refresh->setObjectName(QStringLiteral("AssetTrendRefresh"));
        actions << _refresh.data();
    }
    auto* help = ZTAppBar::buildSimpleBarAction([self] {
        if (self) asset_record_ui::openHelp(self, QStringLiteral("/assetrecord/balance_sheet.html"));
    }, {.iconAsset = QStringLiteral("assets/icons/ic_help.svg"), .tooltips = s.common_help()});
    help->setObjectName(QStringLiteral("AssetTrendHelp"));
    actions << help;

    // Created ahead of the app bar, which needs it as the scroll to bring to the top, though it is
    // laid out below the bar.
    _scroll = new QScrollArea;
    ZTAppBarOptions bar;
    bar.titleWidget = _datePicker;
    bar.actions = actions;
    bar.centerTitle = true;
    bar.withDivider = false;
    bar.tapScrollToTop = true;
    bar.primaryScroll = _scroll;
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("AssetTrendContent"));
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(12, 12, 12, 0);
    rows->setSpacing(12);
    _chart = new AssetTrendChartWrapper(content);
    rows->addWidget(_chart);
    _tips = new AssetTrendTipsWidget(content);
    rows->addWidget(_tips);
    // Model and delegate are children of the page, since a view does not own either of them.
    _model = new BalanceSheetListModel(this);
    BalanceSheetWidgetStyle1::Callbacks callbacks;
    callbacks.onOpen = [self](const BalanceSheetPtr& sheet) {
        if (self) self->_openSheet(sheet);
    };
    callbacks.onRealtimeTips = [self] {
        if (self) BalanceSheetRealTimeLabel::_showTips(self);
    };
    _delegate = new BalanceSheetWidgetStyle1(std::move(callbacks), this);
    _list = new AssetRecordContentList(_scroll, content);
    _list->setObjectName(QStringLiteral("AssetTrendMonthList"));
    _list->setModel(_model);
    _list->setItemDelegate(_delegate);
    _list->setOnActivate([self](int row) {
        if (self) self->_openSheet(self->_model->sheetAt(row));
    });
    rows->addWidget(_list);
    rows->addWidget(new ResponsiveListFooter(false, content));
    // Takes up the spare height, so that a short list stays at the top instead of being spread
    // out.
    rows->addStretch(1);
    _scroll->setWidget(content);
    column->addWidget(new ZTRefreshIndicatorAdaptive(_scroll, this), 1);
    base::followTheme(this, [this] { _styleFilter(); });
    // Comes last, when the widgets that the view callbacks use exist.
    _presenter->initState();
}

// Detaches the view before disposing. The presenter is still alive in this body, because members
// are destroyed after it.
AssetTrendPage::~AssetTrendPage() {
    _presenter->detachView();
    _presenter->dispose();
}

// A page can be shown more than once, for example after it was hidden; _started limits the first
// load to the first time.
void AssetTrendPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_started) return;
    _started = true;
    // The first load after the first frame, with the server refresh when due.
    QPointer<AssetTrendPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->_presenter->refreshFromDB(true);
    });
}

// Tints the filter icon in the secondary colour when the range is neither a year nor a month, and
// like the other bar content otherwise. The tint is drawn into the picture, so a new theme and a
// new range both need this call.
void AssetTrendPage::_styleFilter() {
    const DateFilter& filter = _presenter->dateFilter();
    const ThemeData& t = base::theme();
    const bool custom = !filter.isYearFilter() && !filter.isMonthFilter();
    const QColor tint = custom ? t.colorScheme.secondary : t.appBarForeground;
    _filter->setIcon(QIcon(base::assetPicture(QStringLiteral("assets/icons/ic_appbar_filter.png"), QSize(24, 24), tint)));
}

void AssetTrendPage::showRefreshing(bool refreshing) {
    if (_refresh) _refresh->updateRefreshState(refreshing);
}

void AssetTrendPage::onLoadingChanged(bool loading) { _chart->setLoading(loading); }

// Hands the presenter's sheets to chart and list alike. The rows are fitted after the model has
// changed, as their number comes from it.
void AssetTrendPage::onSheetsChanged() {
    const QList<BalanceSheetPtr>& sheets = _presenter->sheets();
    _chart->setSheets(sheets);
    _tips->setDebtLoanWithoutFinishDate(_presenter->hasDebtLoanWithoutFinishDate());
    _model->setSheets(sheets);
    _list->fitRows();
}

// The filter is stored first, because _styleFilter() and the load read it back from the presenter.
// The date bar is set as well, since the change may come from the drawer. The load passes false,
// unlike the first one, which passes true for the server refresh when due.
void AssetTrendPage::_onDateChanged(const DateFilter& filter) {
    _presenter->setDateFilter(filter);
    _datePicker->setDateFilter(filter);
    _styleFilter();
    _presenter->refreshFromDB(false);
}

void AssetTrendPage::_openDrawer() {
    QPointer<AssetTrendPage> self(this);
    // The callback needs the route that show() has yet to return, so both share a box that is
    // filled afterwards. The QPointer in it owns nothing and turns null when the route is
    // destroyed, which makes a late choice harmless to close.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    *route = DateFilterDrawer::show(this, _presenter->dateFilter(), [self, route](const DateFilter& filter) {
        if (*route) (*route)->close();
        if (self) self->_onDateChanged(filter);
    });
}

// A null sheet, or one for which isSet() is false, opens nothing.
void AssetTrendPage::_openSheet(const BalanceSheetPtr& sheet) {
    if (sheet && sheet->isSet()) BalanceSheetDetailPage::start(this, sheet);
}
