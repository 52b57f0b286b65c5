/*
 * Shows the statistics of a period as summary cells, a chart over time, pies by member and
 * category, and a list, and opens the bills behind them. The filters live in _providers, which the
 * title, date bar and filter widgets share; a refresh signal or a bill event leads to _refresh(),
 * which hands them to the presenter. The presenter answers through onGetData(), which stores and
 * prepares the statistics before it rebuilds the parts that read them. Taps on cells, rows and
 * pies read the same stored statistics and pass the current filters on to a sheet or page.
 */
#include "ui/statistics/bill_stat_page.h"
#include "ui/bill/bill_page_links.h"

#include <QHBoxLayout>
#include <algorithm>
#include <utility>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include "bean/category.h"
#include "core/eventbus/event_names.h"
#include "stat/local_stat_helper.h"
#include "stat/stat_filter_providers.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/base/language_applier.h"
#include "ui/base/navigation.h"
#include "core/functions/functions.h"
#include "ui/bill/list/bill_list_by_category_sheet.h"
#include "ui/bill/list/bill_list_by_filter_sheets.h"
#include "ui/statistics/chart_wrappers.h"
#include "ui/statistics/bill_list_by_day.h"
#include "ui/statistics/member/bill_list_by_member_sheet.h"
#include "ui/statistics/pie_chart_wrappers.h"
#include "ui/statistics/stat_detail_row_widget.h"
#include "ui/statistics/sub_cate_stat_list_sheet.h"
#include "responsive/responsive.h"
#include "ui/statistics/stat_filter_list.h"
#include "ui/statistics/stat_filter_widgets.h"
#include "ui/sync/sync_ing_action_button.h"
#include "ui/statistics/stat_top_header.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"
#include "utils/logger.h"

BillStatPage::BillStatPage(const std::optional<DateFilter>& dateFilter, bool withBack, QWidget* parent)
    : QWidget(parent), _providers(std::make_shared<StatPageProviders>()) {
    setObjectName(QStringLiteral("BillStatPage"));
    if (dateFilter) {
        // The period is set before the presenter and the filter widgets exist, so they start out
        // with it. Without a given filter the provider keeps its initial value.
        DateFilter start;
        start.copy(*dateFilter);
        _providers->statDateFilterProvider.set(start);
    }
    // The presenter gets the page as its view; detachView() in the destructor is the counterpart.
    _presenter = std::make_unique<StatPresenterImpl>(this);

    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    _title = new StatTitleWidget2(_providers);
    _currency = new BillStatCurrencyActionButton(_providers);
    _filterButton = new StatFilterActionButtonForMobile(_providers);
    // Created ahead of its place in the layout because the app bar options below need it as their
    // scroll target.
    _scroll = new QScrollArea(this);
    ZTAppBar::Options bar;
    bar.titleWidget = _title;
    bar.centerTitle = true;
    bar.withDivider = false;
    bar.automaticallyImplyLeading = withBack;
    bar.tapScrollToTop = true;
    bar.primaryScroll = _scroll;
    bar.actions = {new SyncIngActionButton, _currency, _filterButton};
    _column->addWidget(ZTAppBar::build(std::move(bar), this));

    _dateBar = new StatDateFilterPickWidget(_providers, this);
    _column->addWidget(_dateBar);

    _scroll->setObjectName(QStringLiteral("BillStatScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(_scroll);
    body->setObjectName(QStringLiteral("BillStatBody"));
    _content = new QVBoxLayout(body);
    _content->setContentsMargins(12, 0, 12, 24);
    _content->setSpacing(12);

    _notice = new QLabel(body);
    _notice->setObjectName(QStringLiteral("BillStatNotice"));
    _notice->setAlignment(Qt::AlignCenter);
    _notice->setWordWrap(true);
    _content->addWidget(_notice);

    // The callbacks hold a guarded pointer, which turns null once the page is destroyed, so a late
    // call does nothing.
    QPointer<BillStatPage> self(this);
    _summary = new StatTopItemsWidget(_providers, _statistics, [self](const StatTopCell& cell) {
        if (self) self->onCellAction(cell);
    }, body);
    _content->addWidget(_summary);

    _chartSlot = new QWidget(body);
    _chartLayout = new QVBoxLayout(_chartSlot);
    _chartLayout->setContentsMargins(0, 0, 0, 0);
    _content->addWidget(_chartSlot);

    const S& s = S::current();
    // The slots for the chart, the members and the categories fix the order in the column, so a
    // widget deleted and made again returns to the same place.
    _memberSlot = new QWidget(body);
    (new QVBoxLayout(_memberSlot))->setContentsMargins(0, 0, 0, 0);
    _memberSlot->hide();
    _content->addWidget(_memberSlot);
    _categorySlot = new QWidget(body);
    (new QVBoxLayout(_categorySlot))->setContentsMargins(0, 0, 0, 0);
    _content->addWidget(_categorySlot);

    _model = new StatListModel(this);
    _list = new StatListView(body);
    _list->setModel(_model);
    _list->setItemDelegate(new StatListDelegate(_list));
    connect(_list, &QListView::clicked, this, &BillStatPage::openRow);
    connect(_list, &QListView::activated, this, &BillStatPage::openRow);
    _content->addWidget(_list);
    // Takes up the spare height, so content shorter than the viewport stays at the top.
    _content->addStretch(1);
    _scroll->setWidget(body);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_scroll, 1);
    _panelHolder = new QWidget(this);
    _panelHolder->setObjectName(QStringLiteral("BillStatFilterPanel"));
    // The extra 12 makes up for the right margin of the panel's layout, so the panel itself gets
    // the full computed width.
    _panelHolder->setFixedWidth(filterPanelWidth(Responsive::windowSize(this), width()) + 12);
    auto* panelLayout = new QVBoxLayout(_panelHolder);
    panelLayout->setContentsMargins(0, 0, 12, 0);
    row->addWidget(_panelHolder);
    _column->addLayout(row, 1);

    base::followTheme(this, [this] {
        const ThemeData& t = base::theme();
        base::styleLabel(_notice, t.bodySmall.size > 0 ? t.bodySmall.size : 12, 400, t.textSubtitle);
        _scroll->viewport()->setAutoFillBackground(false);
    });

    // The returned handle is kept because the destructor needs it to remove the listener.
    _refreshListener = _providers->statRefreshProvider.addListener([self] {
        if (self) self->_refresh();
    });
    // A change of books only shows or hides the notice here; loading is left to the refresh
    // listener above.
    _bookListener = _providers->statBookFilterProvider.addListener([self] {
        if (!self) return;
        self->_notice->setVisible(statShowsBookRangeNotice(self->_providers->statDateFilterProvider.value(),
                                                           self->_providers->statBookFilterProvider));
    });
    _notice->setText(s.book_range_multiple_not_same());
    _notice->setVisible(false);

    // Paired with dispose() in the destructor.
    initState();
    // The summary cells, the category shares and the charts' labels are
    // composed from the statistics, and the special categories are named in
    // the language they were computed in: the period is loaded again (the
    // presenter delivers later, outside the change) and the page rebuilt
    // from it, keeping the filters and the kind shown.
    followLanguage(this, [this] { _refresh(); });
    // Nothing is loaded yet: this fills the model from the empty statistics and hides the category
    // slot until the first result arrives.
    _rebuildList();
    _placeFilters();
    _refresh();
}

// A phone turned to landscape gets the side panel unless it also counts as a small tablet. The
// answer can change with each resize, so it is asked again rather than stored.
bool BillStatPage::usesSidePanel() const {
    // Narrow: a phone in portrait, or a small tablet.
    const bool narrow = (Responsive::isMobile(this) && !Responsive::isLandscape(this)) || Responsive::isSmallTablet(this);
    return !narrow;
}

// A third of the page, held within the limits of the window's class. On a desktop a page 900 wide
// gives 300, one of 1200 gives 350 instead of 400, and one of 600 gives 250 instead of 200.
int BillStatPage::filterPanelWidth(const QSizeF& window, int pageWidth) {
    const auto [least, most] = Responsive::isDesktop(window)  ? std::pair{250, 350}
                               : Responsive::isTablet(window) ? std::pair{200, 320}
                                                              : std::pair{200, 300};
    return std::clamp(pageWidth / 3, least, most);
}

// Shows either the filter button or the side panel, never both. It runs on every resize, so it
// creates the panel only when missing and deletes it only when present.
void BillStatPage::_placeFilters() {
    const bool side = usesSidePanel();
    _filterButton->setVisible(!side);
    _panelHolder->setVisible(side);
    if (side) _panelHolder->setFixedWidth(filterPanelWidth(Responsive::windowSize(this), width()) + 12);
    if (side && !_filterPanel) {
        // Built anew each time it comes back, from the page's selections.
        _filterPanel = new BillStatFilterList(_providers, true, _panelHolder);
        _panelHolder->layout()->addWidget(_filterPanel);
    } else if (!side && _filterPanel) {
        // The selections live in _providers, so they outlast the panel. The pointer must be
        // cleared, since a null one is what makes the next wide layout build a new panel.
        delete _filterPanel;
        _filterPanel = nullptr;
    }
}

void BillStatPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeFilters();
}

// The presenter is detached first, so that it no longer has a view that is going away. The
// providers are held by a shared pointer and can outlive the page, which is why both listeners are
// removed by hand.
BillStatPage::~BillStatPage() {
    _presenter->detachView();
    _providers->statRefreshProvider.removeListener(_refreshListener);
    _providers->statBookFilterProvider.removeListener(_bookListener);
    dispose();
}

void BillStatPage::open(QWidget* context, const std::optional<DateFilter>& dateFilter) {
    gotoPage(context, new BillStatPage(dateFilter));
}

// A bill added, edited or deleted and a finished sync each load the whole period again with the
// current filters. The event's payload is ignored; the name passed to reload serves only the log.
std::optional<BaseState::EventMap> BillStatPage::initEventBus() {
    QPointer<BillStatPage> self(this);
    const auto reload = [self](const char* name) {
        return handler([self, name](const QVariant&) {
            logger::logd(QStringLiteral("BillStatPage reload on ") + QLatin1String(name));
            if (self) self->_refresh();
        });
    };
    return EventMap{{QString(EventNames::billAdd), reload("bill.add")},
                    {QString(EventNames::billEdit), reload("bill.edit")},
                    {QString(EventNames::billDelete), reload("bill.delete")},
                    {QString(EventNames::billOnSyncSuccess), reload("bill.on_sync_success")}};
}

// Reads the filters at the moment of the call, so callers change the providers first and then
// refresh. The outcome comes back through onGetData() or onLoadFailed().
void BillStatPage::_refresh() {
    _presenter->refresh(_providers->statDateFilterProvider.value(), _providers->statBookFilterProvider,
                        _providers->statMemberFilterProvider, _providers->statCurrencyFilterProvider.value());
}

// The order matters: the statistics are stored and prepared first, then the kind is settled, and
// only then are the views rebuilt, since they read both members.
void BillStatPage::onGetData(const TimeRangeStatistics& statistics) {
    _statistics = statistics;
    _statistics.prepare();
    // Takes the kind shown so far as well as the new statistics, and must precede _rebuildList(),
    // which picks its rows by _kind.
    _kind = statKindAfterLoad(_statistics, _kind);
    _loaded = true;
    _summary->refresh(_statistics);
    _currency->setCurrencies(_statistics.allCurrencies);
    // The notice depends on the period as well as the books, and the book listener does not hear
    // of a new period, so it is worked out again here.
    _notice->setVisible(
        statShowsBookRangeNotice(_providers->statDateFilterProvider.value(), _providers->statBookFilterProvider));
    _rebuildChart();
    _rebuildMemberPie();
    _rebuildList();
}

// Only the message is shown; the statistics and the views stay as the last successful load left
// them.
void BillStatPage::onLoadFailed(const QString& message) {
    functions::toastError(message);
}

// Works from the statistics already held, without loading. The time chart and the member pie do
// not depend on _kind, so they are left alone.
void BillStatPage::switchKind(int kind) {
    if (kind == _kind) return;
    _kind = kind;
    _rebuildList();
}

void BillStatPage::_rebuildChart() {
    BaseChartWrapper::Kind kind = BaseChartWrapper::Kind::day;
    // Month is tested before year, and day is what remains when neither holds.
    if (_statistics.hasTimeGroupOfMonth()) kind = BaseChartWrapper::Kind::month;
    else if (_statistics.hasTimeGroupOfYear()) kind = BaseChartWrapper::Kind::year;
    // Returning here also guards the code below, which dereferences timeGroupStats without a
    // further check.
    if (!_statistics.hasTimeGrouplStats()) {
        delete _chart;
        _chart = nullptr;
        _chartSlot->hide();
        return;
    }
    const DateFilter& date = _providers->statDateFilterProvider.value();
    const BookFilter& books = _providers->statBookFilterProvider;
    // A chart of the same kind stays and takes the new data; only a change of kind replaces it.
    // The starting type below is therefore not chosen again on an ordinary reload.
    if (_chart && _chart->kind() == kind) {
        _chart->setStats(date, books, *_statistics.timeGroupStats);
    } else {
        delete _chart;
        // A year chart gets -1. The others get 0 if anything was spent, else 1: a spend total of
        // 120 gives 0, a period with income alone gives 1.
        const int type = kind == BaseChartWrapper::Kind::year ? -1 : (_statistics.statSet.totalSpend() > 0 ? 0 : 1);
        if (kind == BaseChartWrapper::Kind::day)
            _chart = new DailyChartWrapper(type, date, books, *_statistics.timeGroupStats, _chartSlot);
        else if (kind == BaseChartWrapper::Kind::month)
            _chart = new MonthChartWrapper(type, date, books, *_statistics.timeGroupStats, _chartSlot);
        else
            _chart = new YearChartWrapper(type, date, books, *_statistics.timeGroupStats, _chartSlot);
        _chartLayout->addWidget(_chart);
    }
    _chartSlot->show();
}

void BillStatPage::_rebuildList() {
    _model->setData(_statistics, _kind, _providers->statCurrencyFilterProvider.value());
    // True only when spending and income each have categories, while anyCategory below needs just
    // one of them. With three spending categories and no income the pie is made, but with both
    // false.
    const bool both = _statistics.spendCateStats && !_statistics.spendCateStats->isEmpty() &&
                      _statistics.incomeCateStats && !_statistics.incomeCateStats->isEmpty();
    // The category pie is made anew each time, unlike the member pie, so pointers into it do not
    // survive this call.
    delete _categoryPie;
    _categoryPie = nullptr;
    const bool anyCategory = (_statistics.spendCateStats && !_statistics.spendCateStats->isEmpty()) ||
                             (_statistics.incomeCateStats && !_statistics.incomeCateStats->isEmpty());
    if (_loaded && anyCategory) {
        QPointer<BillStatPage> self(this);
        _categoryPie = new CategoryPieChartWrapper(both, _kind, _statistics, [self](int type) {
            if (self) self->switchKind(type);
        }, _categorySlot);
        _categorySlot->layout()->addWidget(_categoryPie);
    }
    _categorySlot->setVisible(_categoryPie != nullptr);
    // Comes last, when the model already holds the new rows.
    _list->refit();
}

// Null while there is no category pie. The switch belongs to the pie, so fetch it again after a
// load or a change of kind instead of keeping it.
SwitchButton* BillStatPage::kindSwitch() const { return _categoryPie ? _categoryPie->switchButton() : nullptr; }

// One member alone gives no shares to compare, so the pie needs at least two; missing member
// statistics count as none. An existing pie is updated in place, and dropping below two deletes it
// and hides its slot.
void BillStatPage::_rebuildMemberPie() {
    const int members = _statistics.memberStats ? int(_statistics.memberStats->size()) : 0;
    if (members < 2) {
        delete _memberPie;
        _memberPie = nullptr;
        _memberSlot->hide();
        return;
    }
    if (_memberPie) {
        _memberPie->setStatistics(_statistics);
    } else {
        QPointer<BillStatPage> self(this);
        _memberPie = new MemberPieChartWrapper(_statistics, [self](const MemberStat& member, int type) {
            if (self) self->openMember(member, type);
        }, _memberSlot);
        _memberSlot->layout()->addWidget(_memberPie);
    }
    _memberSlot->show();
}

// The member travels as a BookMember of its own, so the page's member filter is left out of the
// arguments.
void BillStatPage::openMember(const MemberStat& member, int type) {
    BillListFilterArgs args;
    args.title = member.userName + S::current().member_stat_list_prefix();
    args.dateFilter = _providers->statDateFilterProvider.value();
    // The date and the currency are copied, but this is the address of the page's provider, so the
    // provider must exist for as long as the arguments are used.
    args.bookFilter = &_providers->statBookFilterProvider;
    args.currencyFilter = _providers->statCurrencyFilterProvider.value();
    // With several books chosen, only the id of the first goes into the member.
    const BookMember bookMember(_providers->statBookFilterProvider.firstId(), member.userName, member.userid);
    openSheet(this, [args, bookMember, type](QWidget* route) -> QWidget* {
        return new BillListByMemberSheet(args, bookMember, type, route);
    }, SheetOptions{.isFullHeight = true});
}

// Uses the summary's own formatting, so amounts in the tips read like those in the cells.
QString BillStatPage::_formatMoney(double amount) const { return _summary->getValue(amount); }

// Without lines no dialog opens; otherwise they become one message, a line each.
void BillStatPage::_showTips(const QStringList& lines) {
    if (lines.isEmpty()) return;
    ZTDialogReact::Options options;
    options.title = S::current().common_tips();
    options.message = lines.join(QLatin1Char('\n'));
    options.withConfirm = true;
    options.confirmText = S::current().common_close();
    showDialogRoute(this, new ZTDialogReact(options), true);
}

// Turns a tapped cell into a tip, a page or a sheet. The arguments are filled once for all cases,
// and each lambda captures a copy, since they are local to this call.
void BillStatPage::onCellAction(const StatTopCell& cell) {
    using A = StatTopCell::Action;
    const StatSet& total = _statistics.statSet;
    const auto format = [this](double v) { return _formatMoney(v); };
    BillListFilterArgs args;
    args.title = cell.title;
    args.dateFilter = _providers->statDateFilterProvider.value();
    args.bookFilter = &_providers->statBookFilterProvider;
    args.memberFilter = &_providers->statMemberFilterProvider;
    args.currencyFilter = _providers->statCurrencyFilterProvider.value();
    const SheetOptions full{.isFullHeight = true};
    switch (cell.action) {
        case A::none:
            return;
        case A::spendTip:
            return _showTips(statSpendTip(total, format));
        case A::incomeTip:
            return _showTips(statIncomeTip(total, format));
        case A::balanceTip:
            return _showTips(statBalanceTip(total, format));
        case A::averageTip:
            return _showTips(statAverageTip(_statistics, format));
        case A::bxPage:
            // The cell's argument means something different for each action: here it goes to the
            // page, for billsOfType it is the type, and for flagList it is the first entry passed
            // to the sheet.
            return BillPageLinks::current().openBaoxiaoManage(this, int(cell.argument));
        case A::billsOfType:
            openSheet(this, [args, type = cell.argument](QWidget* route) -> QWidget* {
                return new BillListByTypeSheet(args, type, route);
            }, full);
            return;
        case A::feeSheet:
        case A::couponSheet: {
            // Fees and coupons share one sheet, told apart by the flag. The currency is cleared on
            // a copy, so this list is not narrowed to the chosen currency.
            BillListFilterArgs noCurrency = args;
            noCurrency.currencyFilter.reset();
            const bool fee = cell.action == A::feeSheet;
            openSheet(this, [noCurrency, fee](QWidget* route) -> QWidget* {
                return new BillListByTransfeeSheet(noCurrency, fee, route);
            }, full);
            return;
        }
        case A::refundDiff:
            openSheet(this, [args](QWidget* route) -> QWidget* { return new BillListByRefundDiff(args, route); }, full);
            return;
        case A::flagList: {
            // Both totals are read at the tap and captured by value, so the sheet does not depend
            // on later changes to the statistics.
            const double notBudget = total.totalFlagBudget();
            const double notCount = total.totalFlagCount();
            openSheet(this, [args, notBudget, notCount, first = cell.argument](QWidget* route) -> QWidget* {
                return new BillListByBillFlag(args, notBudget, notCount, std::nullopt, first, route);
            }, full);
            return;
        }
    }
}

// Reached from a row without subcategories and from a pick in the subcategory sheet. An entry
// without a category opens nothing.
void BillStatPage::_showBillListByCategory(const CategoryStat& stat) {
    if (!stat.cateName) return;
    BillListFilterArgs args;
    args.title = S::current().bill_list_title();
    args.dateFilter = _providers->statDateFilterProvider.value();
    args.bookFilter = &_providers->statBookFilterProvider;
    args.memberFilter = &_providers->statMemberFilterProvider;
    args.currencyFilter = _providers->statCurrencyFilterProvider.value();
    openSheet(this, [args, category = *stat.cateName](QWidget* route) -> QWidget* {
        return new BillListByCategorySheet(args, category, false, route);
    }, SheetOptions{.isFullHeight = true});
}

void BillStatPage::openRow(const QModelIndex& index) {
    if (!index.isValid()) return;
    // Kind and position come from the model's roles, not from the row number; the position counts
    // within the statistics list behind that kind of row.
    const auto kind = StatListRow::Kind(index.data(StatListModel::RowKindRole).toInt());
    const int entry = index.data(StatListModel::RowIndexRole).toInt();
    if (kind == StatListRow::Kind::timeRow) {
        // A day's row opens that day's bills; month, year and average rows open nothing.
        if (!_statistics.timeGroupStats || entry < 0 || entry >= _statistics.timeGroupStats->size()) return;
        const auto day = std::dynamic_pointer_cast<DayStat>(_statistics.timeGroupStats->at(entry));
        if (!day || day->isAverage || day->time < 0) return;
        BillListFilterArgs args;
        args.title = S::current().bill_list_title();
        // Only the period is narrowed to the tapped day; the other filters are those of the page.
        args.dateFilter.setSingleDayFilter(day->time);
        args.bookFilter = &_providers->statBookFilterProvider;
        args.memberFilter = &_providers->statMemberFilterProvider;
        args.currencyFilter = _providers->statCurrencyFilterProvider.value();
        openSheet(this, [args](QWidget* route) -> QWidget* { return new BillListByDay(args, route); },
                  SheetOptions{.isFullHeight = true});
        return;
    }
    if (kind != StatListRow::Kind::category) return;
    // Must be the list the model was filled from: income for kind 1, spending otherwise. The range
    // check below covers a missing or shorter list.
    const auto& list = _kind == 1 ? _statistics.incomeCateStats : _statistics.spendCateStats;
    if (!list || entry < 0 || entry >= list->size() || !list->at(entry).cateName) return;
    const CategoryStat& stat = list->at(entry);
    const Category& category = *stat.cateName;
    BillListFilterArgs args;
    args.title = S::current().bill_list_title();
    args.dateFilter = _providers->statDateFilterProvider.value();
    args.bookFilter = &_providers->statBookFilterProvider;
    args.memberFilter = &_providers->statMemberFilterProvider;
    args.currencyFilter = _providers->statCurrencyFilterProvider.value();
    const SheetOptions full{.isFullHeight = true};
    // An ordinary category opens its bills at once, or first the sheet of its subcategories, where
    // a pick then leads to the bills.
    if (!category.isSpecialType) {
        if (!stat.hasSubList()) return _showBillListByCategory(stat);
        QPointer<BillStatPage> self(this);
        const auto onPick = [self](const CategoryStat& picked, int) {
            if (self) self->_showBillListByCategory(picked);
        };
        // The entry is captured by value because stat refers into _statistics, which the next load
        // replaces.
        openSheet(this, [stat, entry, onPick, currency = args.currencyFilter](QWidget* route) -> QWidget* {
            return new SubCateStatListSheet(stat, entry, onPick, currency, route);
        }, full);
        return;
    }
    // A special category without an id is looked up as -1.
    switch (category.id.value_or(-1)) {
        case LocalStatHelper::kFeeId: {
            BillListFilterArgs fee = args;
            fee.title = S::current().stat_fee_bills_title();
            // Cleared as for the fee cell in onCellAction(), so both ways to the fee list show the
            // same bills.
            fee.currencyFilter.reset();
            openSheet(this, [fee](QWidget* route) -> QWidget* { return new BillListByTransfeeSheet(fee, true, route); },
                      full);
            return;
        }
        case LocalStatHelper::kBaoxiaoSpendId:
            return BillPageLinks::current().openBaoxiaoManage(this);
        case LocalStatHelper::kBaoxiaoIncomeId:
            // The income side passes 1, while the spending side above relies on the default
            // argument.
            return BillPageLinks::current().openBaoxiaoManage(this, 1);
        case LocalStatHelper::kRefundSpendId:
        case LocalStatHelper::kRefundIncomeId: {
            // Both refund categories open the same sheet; only the title differs, taken from the
            // category's name or left empty if it has none.
            BillListFilterArgs refund = args;
            refund.title = category.name.value_or(QString());
            openSheet(this, [refund](QWidget* route) -> QWidget* { return new BillListByRefundDiff(refund, route); },
                      full);
            return;
        }
        default:
            // A special category not handled above gets a short message instead of a sheet.
            functions::toast(S::current().not_support());
    }
}
