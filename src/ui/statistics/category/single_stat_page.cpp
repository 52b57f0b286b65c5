/*
 * Shows the drill-down statistics of one subject, such as a category, a member or a tag, over a
 * period that the open pages share through CategoryDateProvider. The period panel writes that
 * shared state; the page listens to it and to the bill events, loads a fresh result and replaces
 * its card and bill rows. The card holds the header cells, the time bars and the category ring;
 * the last two redraw themselves from the result they were given when their switches are used,
 * without a new load.
 */
#include "ui/statistics/category/single_stat_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "bean/book_config.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/book_member_filter.h"
#include "bean/filter/category_filter.h"
#include "core/eventbus/event_names.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/bill/list/bill_list_by_filter_sheets.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/chart/bar_chart_view.h"
#include "ui/statistics/category/single_stat_bar_charts.h"
#include "ui/statistics/pie_chart_wrappers.h"
#include "ui/statistics/stat_top_header.h"
#include "ui/widget/card_bg_widget.h"
#include "ui/widget/category_date_provider.h"
#include "ui/widget/month_slider.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_chip.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/logger.h"

namespace {

// Open drill-down pages: the first one starts the shared period afresh.
int gSingleStatPagesOpen = 0;

int singleStatThisYear() { return QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date().year(); }

// The flag changes the currency sign alone; v is passed on without conversion, so the caller must
// hand over an amount already in that currency.
QString singleStatMoney(double v, bool common) {
    return date_utils::formatMoney(v, -1,
                                   common ? CurrencyHelper::getCommonCurrencySign()
                                          : CurrencyHelper::getBaseCurrencySign());
}

}  // namespace

// --- header -----------------------------------------------------------------------

SingleStatePageHeader::SingleStatePageHeader(const SingleStatSubject& subject, const SingleStatResult& result,
                                             QWidget* parent)
    : QWidget(parent), _subject(subject), _result(result) {
    setObjectName(QStringLiteral("SingleStatePageHeader"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const int columns = ResponsiveExt::getGridItemColumnAndRatio(parent ? parent : this).first;
    const QList<single_stat::HeaderCell> cells = single_stat::headerCells(subject, result.dateFilter, *result.list);
    QPointer<SingleStatePageHeader> self(this);
    for (int i = 0; i < cells.size(); ++i) {
        const single_stat::HeaderCell& c = cells.at(i);
        const QString value = c.isCount ? QString::number(qint64(c.value)) + c.suffix : singleStatMoney(c.value, c.commonSign);
        std::function<void()> tap;
        if (c.action != single_stat::HeaderCell::Action::none)
            tap = [self, c] {
                if (self) self->onCell(c);
            };
        auto* cell = new StatTopItemsCellWidget(c.label, value, tap, this);
        _cells.append(cell);
        // Cells fill row by row: with 3 columns, cell 4 lands in row 1, column 1. The lower bound
        // of 1 keeps a column count of 0 from dividing by zero.
        grid->addWidget(cell, i / std::max(1, columns), i % std::max(1, columns));
    }
}

// Answers a tap according to the cell's action: the two averages open a dialog that explains them,
// the two flag cells open a sheet of the bills concerned. The averages are worked out again here
// from the result's total, and when there are none no dialog opens.
void SingleStatePageHeader::onCell(const single_stat::HeaderCell& cell) {
    using A = single_stat::HeaderCell::Action;
    const auto tip = [this](const QString& title, const QStringList& lines) {
        ZTDialogReact::Options options;
        options.title = title;
        options.message = lines.join(QLatin1Char('\n'));
        options.withConfirm = true;
        showDialogRoute(this, new ZTDialogReact(options), true);
    };
    const auto format = [](double v) { return singleStatMoney(v, false); };
    const std::optional<single_stat::Averages> a =
        single_stat::averages(_subject, _result.dateFilter, _result.list->totalStat);
    switch (cell.action) {
        case A::none:
            return;
        case A::perBillTip:
            if (a) tip(S::current().average_per_count(), single_stat::perBillTip(*a, format));
            return;
        case A::periodTip:
            if (a) tip(a->periodLabel, single_stat::periodTip(*a, format));
            return;
        case A::notCountSheet:
        case A::notBudgetSheet: {
            // Only a member or a category subject opens the flagged bills.
            std::optional<Book> book;
            std::optional<CategoryFilter> categoryFilter;
            if (_subject.kind == SingleStatSubject::Kind::member && _subject.member) {
                book = Book(_subject.member->bookId, QString());
            } else if (_subject.kind == SingleStatSubject::Kind::category && _subject.category) {
                book = Book(_subject.category->bookId.value_or(-1), _subject.category->userid.value_or(QString()));
                categoryFilter = CategoryFilter::newSingle(*_subject.category);
            }
            // book stays empty for assets and tags, and for a member or category subject that
            // lacks its object; the tap then does nothing.
            if (!book) return;
            const BookFilter books(*book);
            BillListFilterArgs args;
            args.title = cell.label;
            args.dateFilter = _result.dateFilter;
            args.bookFilter = &books;
            // args holds plain pointers to books and members, so members is declared outside the
            // if and both stay alive until the sheet has been constructed.
            std::optional<BookMemberFilter> members;
            if (_subject.member) {
                members.emplace();
                members->addMember(*_subject.member);
                args.memberFilter = &*members;
            }
            const StatSet& t = _result.list->totalStat;
            const double notBudget = t.totalFlagBudget();
            const double notCount = t.totalFlagCount();
            // Both totals go to the sheet whichever cell was tapped; first tells it which one: 0
            // for the not-count cell, 1 for the not-budget cell.
            const int first = cell.action == A::notCountSheet ? 0 : 1;
            auto* sheet = new BillListByBillFlag(args, notBudget, notCount, categoryFilter, first);
            openSheet(this, [sheet](QWidget* route) -> QWidget* {
                // The sheet was made without a parent; from here the route owns it and deletes it
                // with itself.
                sheet->setParent(route);
                return sheet;
            }, SheetOptions{.isFullHeight = true});
            return;
        }
    }
}

// --- bars -------------------------------------------------------------------------

SingleStatTimeBarChart::SingleStatTimeBarChart(const SingleStatSubject& subject, const SingleStatResult& result,
                                               QWidget* parent)
    : QWidget(parent), _subject(subject), _result(result) {
    setObjectName(QStringLiteral("SingleStatTimeBarChart"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(12);
    _rebuild();
}

void SingleStatTimeBarChart::setKind(int kind) {
    _kind = kind;
    _rebuild();
}

// Draws the chart afresh for the kind asked for. The period decides its form: a result by day
// gives one bar per day, a plain year gives twelve, and when neither applies, as for a free range
// that is not shown by day, _chart stays null and the widget hides.
void SingleStatTimeBarChart::_rebuild() {
    delete _chart;
    _chart = nullptr;
    delete _switch;
    _switch = nullptr;
    const DateFilter& period = _result.dateFilter;
    // The switch below is set from this value and not from _kind, so it agrees with the bars drawn
    // even where chartKind answers differently from what was asked.
    const int kind = single_stat::chartKind(_subject, *_result.list, _kind);
    if (_result.byDay()) {
        _chart = buildDayBarChart(this, kind, int(period.year), int(period.month), *_result.list);
    } else if (period.year >= 1 && period.month < 1 && !period.start && !period.end) {
        _chart = buildMonthBarChart(this, kind, *_result.list);
        BarChartOptions o = _chart->options();
        o.aspectRatio = ::getChartRatio(this);
        _chart->setData(_chart->groups(), o);
    }
    setVisible(_chart != nullptr);
    if (!_chart) return;
    _column->addWidget(_chart);
    if (_subject.kind != SingleStatSubject::Kind::category && single_stat::hasBothKinds(*_result.list)) {
        const S& s = S::current();
        QPointer<SingleStatTimeBarChart> self(this);
        _switch = new SwitchButton({s.spend(), s.income()}, kind == 1 ? 1 : 0, [self](int index) {
            if (self) self->setKind(index);
        }, this);
        _column->addWidget(_switch, 0, Qt::AlignHCenter);
    }
}

// --- categories -------------------------------------------------------------------

SingleStatCategoryPieChart::SingleStatCategoryPieChart(const SingleStatSubject& subject,
                                                       const SingleStatResult& result, QWidget* parent)
    : QWidget(parent), _subject(subject), _result(result) {
    setObjectName(QStringLiteral("SingleStatCategoryPieChart"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(12);
    _rebuild();
}

void SingleStatCategoryPieChart::setShowValue(bool showValue) {
    _showValue = showValue;
    _rebuild();
}

void SingleStatCategoryPieChart::setKind(int kind) {
    _kind = kind;
    _rebuild();
}

// Builds the ring and the switch row under it from the stored result. Without category statistics
// for the kind the widget hides and both stay null; a later call that finds some shows it again.
void SingleStatCategoryPieChart::_rebuild() {
    delete _pie;
    _pie = nullptr;
    delete _switchRow;
    _switchRow = nullptr;
    // Both switches are children of the row just deleted, so clearing their pointers is enough.
    _labelSwitch = _kindSwitch = nullptr;
    const int kind = single_stat::chartKind(_subject, *_result.list, _kind);
    const QList<CategoryStat> stats = single_stat::categoryStats(*_result.list, kind);
    setVisible(!stats.isEmpty());
    if (stats.isEmpty()) return;
    const StatSet& t = _result.list->totalStat;
    _pie = CategoryPieChartWrapperState::buildCategoryPieChart(this, stats, kind == 1 ? t.totalIncome() : t.totalSpend(),
                                                               kind, 0, _showValue, true);
    _column->addWidget(_pie);
    _switchRow = new QWidget(this);
    auto* row = new QHBoxLayout(_switchRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addStretch(1);
    QPointer<SingleStatCategoryPieChart> self(this);
    const S& s = S::current();
    if (_subject.kind != SingleStatSubject::Kind::category && single_stat::hasBothKinds(*_result.list)) {
        _kindSwitch = new SwitchButton({s.spend(), s.income()}, kind == 1 ? 1 : 0, [self](int index) {
            if (self) self->setKind(index);
        }, _switchRow);
        row->addWidget(_kindSwitch);
    }
    const QString sign = CurrencyHelper::getBaseCurrencySign(QStringLiteral("¥"));
    // Index 0 stands for percentages and 1 for amounts. The callback ignores the index it gets and
    // flips _showValue, as a change between two choices is a flip.
    _labelSwitch = new SwitchButton({QStringLiteral(" % "), QLatin1Char(' ') + sign + QLatin1Char(' ')},
                                    _showValue ? 1 : 0, [self](int) {
                                        if (self) self->setShowValue(!self->_showValue);
                                    }, _switchRow);
    row->addWidget(_labelSwitch);
    row->addStretch(1);
    _column->addWidget(_switchRow);
}

// --- period panel -----------------------------------------------------------------

CategoryDateFilterPanel::CategoryDateFilterPanel(std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), _onClose(std::move(onClose)) {
    setObjectName(QStringLiteral("CategoryDateFilterPanel"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    auto* heading = new QLabel(s.bill_time(), this);
    column->addWidget(heading);
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    const int year = singleStatThisYear();
    // The order is a contract: the index of a name is also the case that selectPeriod applies and
    // the entry of states that _refresh reads. With 2024 as this year, index 4 reads 2023-2024.
    const QStringList names{s.date_filter_this_month(), s.date_filter_last_month(), s.date_filter_this_year(),
                            s.date_filter_last_year(), QStringLiteral("%1-%2").arg(year - 1).arg(year), s.all()};
    for (int i = 0; i < names.size(); ++i) {
        auto* chip = new ZTChip(names.at(i), this);
        chip->setObjectName(QStringLiteral("CategoryDatePeriod%1").arg(i));
        connect(chip, &ZTChip::clicked, this, [this, i] { selectPeriod(i); });
        _chips.append(chip);
        grid->addWidget(chip, i / 3, i % 3);
    }
    column->addLayout(grid);
    auto* custom = new QLabel(s.date_title_custom(), this);
    column->addWidget(custom);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    _start = new ZTChip(s.common_start_date(), this);
    _end = new ZTChip(s.common_end_date(), this);
    _confirm = new ZTChip(s.common_confirm(), this);
    auto* tilde = new QLabel(QStringLiteral("-"), this);
    row->addWidget(_start);
    row->addWidget(tilde);
    row->addWidget(_end);
    row->addStretch(1);
    row->addWidget(_confirm);
    column->addLayout(row);
    // The picker opens on a bound of the period in force, not of the pending range. When that
    // period does not yield two bounds, or the bound is not above 0, at stays empty and the picker
    // gets no date to start from.
    const auto pick = [this](bool isStart) {
        const DateFilter& now = CategoryDateProvider::instance().state();
        const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(now, nullptr);
        std::optional<QDateTime> at;
        if (range.size() == 2 && (isStart ? range.at(0) : range.at(1)) > 0)
            at = QDateTime::fromSecsSinceEpoch(isStart ? range.at(0) : range.at(1));
        QPointer<CategoryDateFilterPanel> self(this);
        date_utils::showCupertinoDatePicker(at, [self, isStart](const QDateTime& picked) {
            if (self) self->setPendingDate(picked, isStart);
        });
    };
    connect(_start, &ZTChip::clicked, this, [pick] { pick(true); });
    connect(_end, &ZTChip::clicked, this, [pick] { pick(false); });
    connect(_confirm, &ZTChip::clicked, this, [this] { confirm(); });
    base::followTheme(this, [this, heading, custom, tilde] {
        const ThemeData& t = base::theme();
        base::styleLabel(heading, 14, 700, t.textMain);
        base::styleLabel(custom, 14, 700, t.textMain);
        base::styleLabel(tilde, 14, 400, t.textMain);
        _refresh();
    });
}

// Applies one of the six fixed periods. The pending range is dropped first, otherwise _refresh
// would go on showing it and leave the chosen chip unmarked.
void CategoryDateFilterPanel::selectPeriod(int index) {
    _pending.reset();
    const int year = singleStatThisYear();
    DateFilter f;
    switch (index) {
        case 0: f = DateFilter::newMonthFilter(); break;
        case 1: f = DateFilter::newLastMonthFilter(); break;
        case 2: f = DateFilter::newYearFilter(year); break;
        case 3: f = DateFilter::newYearFilter(year - 1); break;
        case 4: f = DateFilter::newMonthFilter(); f.convertThis2Year(); break;
        default: f = DateFilter::create(-1, -1); break;
    }
    _apply(f);
}

// Sets one end of the pending range and keeps the other. Nothing reaches the shared period before
// confirm, so the page behind does not reload while dates are picked. The first pick starts from
// this month's filter, whose own start or end supplies the other side.
void CategoryDateFilterPanel::setPendingDate(const QDateTime& date, bool isStart) {
    if (!_pending) _pending = DateFilter::newMonthFilter();
    const std::optional<QDateTime> start = isStart ? std::optional<QDateTime>(date) : _pending->start;
    const std::optional<QDateTime> end = isStart ? _pending->end : std::optional<QDateTime>(date);
    _pending->setTimeRangeFilter(start, end);
    _refresh();
}

void CategoryDateFilterPanel::confirm() {
    if (!_pending) return;
    // The pending range stays the panel's own: later date changes wait for
    // the next Confirm.
    DateFilter applied = *_pending;
    // _pending is kept after applying, so the picked dates stay marked when the panel opens again,
    // until selectPeriod clears them.
    _apply(applied);
}

// The shared state is set first because _refresh reads it back to mark the chips; closing comes
// last. _onClose may be empty, and nothing is closed then.
void CategoryDateFilterPanel::_apply(const DateFilter& filter) {
    CategoryDateProvider::instance().setState(filter);
    _refresh();
    if (_onClose) _onClose();
}

void CategoryDateFilterPanel::_refresh() {
    const ThemeData& t = base::theme();
    const QColor accent = t.colorScheme.secondary;
    const ZTChipLook marked{base::withOpacity(accent, 0.2), base::withOpacity(accent, 0.2), accent, true, 8};
    const ZTChipLook plain{t.canvasColor, t.dividerColor, t.textMain, false, 8};
    const DateFilter& now = CategoryDateProvider::instance().state();
    const bool states[] = {now.isThisMonth(), now.isLastMonth(), now.isThisYear(),
                           now.isLastYear(),  now.isThis2Year(),  now.isAll()};
    // A pending range unmarks the fixed periods, even while the shared period still matches one of
    // them.
    for (int i = 0; i < _chips.size(); ++i) _chips.at(i)->setLook(!_pending && states[i] ? marked : plain);
    const S& s = S::current();
    const std::optional<QDateTime> start = _pending ? _pending->start : std::nullopt;
    const std::optional<QDateTime> end = _pending ? _pending->end : std::nullopt;
    _start->setText(start ? date_utils::format2Date(*start) : s.common_start_date());
    _end->setText(end ? date_utils::format2Date(*end) : s.common_end_date());
    ZTChipLook hint = plain;
    hint.text = t.hintColor;
    _start->setLook(start ? marked : hint);
    _end->setLook(end ? marked : hint);
    _confirm->setLook({accent, QColor(), t.colorScheme.onSecondary, false, 8});
    // Confirm appears with the first picked date and goes away when a fixed period clears the
    // range.
    _confirm->setVisible(_pending.has_value());
}

void CategoryDateFilterPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(base::theme().cardColor);
    QPainterPath path;
    const QRectF r(rect());
    path.addRoundedRect(r, 8, 8);
    path.addRect(r.adjusted(0, 0, 0, -8));
    // Just the lower corners are round: the second rectangle, 192 high in a panel of 200, squares
    // the upper ones. The winding rule unites both shapes, where the default odd-even rule would
    // cut out their overlap. It must be set before simplified(), which applies it.
    path.setFillRule(Qt::WindingFill);
    painter.drawPath(path.simplified());
}

// Escape closes the panel while it has the focus, which _placePanel gives it on opening. Other
// keys go on to QWidget, which leaves them to the parent.
void CategoryDateFilterPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && _onClose) {
        _onClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- page -------------------------------------------------------------------------

SingleStatPage::SingleStatPage(SingleStatSubject subject, QWidget* parent)
    : QWidget(parent), _subject(std::move(subject)) {
    setObjectName(QStringLiteral("SingleStatPage"));
    // The test sees the count before this page, so a page opened on top of another keeps the
    // period chosen there. The state is set before the listener is added below, so this change
    // does not start a load in a half-built page.
    if (gSingleStatPagesOpen++ == 0)
        CategoryDateProvider::instance().setState(DateFilter::newYearFilter(singleStatThisYear()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleBox = new QWidget;
    auto* titleColumn = new QVBoxLayout(titleBox);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(0);
    _title = new QLabel(titleBox);
    _title->setObjectName(QStringLiteral("SingleStatTitle"));
    _subtitle = new QLabel(titleBox);
    _subtitle->setObjectName(QStringLiteral("SingleStatSubtitle"));
    titleColumn->addWidget(_title);
    titleColumn->addWidget(_subtitle);

    QPointer<SingleStatPage> self(this);
    ZTAppBar::SimpleBarActionOptions filterOptions;
    filterOptions.title = S::current().bill_time();
    _filterButton = ZTAppBar::buildSimpleBarAction([self] {
        if (self) self->togglePanel();
    }, filterOptions);
    _filterButton->setObjectName(QStringLiteral("SingleStatFilterButton"));
    // Created ahead of its place in the column, because the app bar options need it as the area
    // that a tap scrolls to the top.
    _scroll = new QScrollArea(this);
    ZTAppBar::Options bar;
    bar.titleWidget = titleBox;
    bar.centerTitle = false;
    bar.withDivider = false;
    bar.tapScrollToTop = true;
    bar.primaryScroll = _scroll;
    bar.actions = {_filterButton};
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    _slider = new MonthSlider(this);
    column->addWidget(_slider);

    _scroll->setObjectName(QStringLiteral("SingleStatScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(_scroll);
    _content = new QVBoxLayout(body);
    _content->setContentsMargins(12, 12, 12, 48);
    _content->setSpacing(12);
    _empty = new QLabel(S::current().no_bill_data(), body);
    _empty->setObjectName(QStringLiteral("SingleStatEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setMinimumHeight(240);
    _empty->hide();
    _content->addWidget(_empty);
    _bills = new BillListView(body);
    _bills->setShrinkWrap(true);
    _bills->hide();
    _content->addWidget(_bills);
    _content->addStretch(1);
    _scroll->setWidget(body);
    column->addWidget(_scroll, 1);

    // The dimmer and the panel are children of the page outside its layout, so _placePanel must
    // position them by hand. An alpha of 51 out of 255 is one fifth black.
    _dim = new QWidget(this);
    _dim->setObjectName(QStringLiteral("SingleStatDim"));
    _dim->setAttribute(Qt::WA_StyledBackground);
    _dim->setStyleSheet(QStringLiteral("background: rgba(0,0,0,51);"));
    _dim->hide();
    _dim->installEventFilter(this);
    _panel = new CategoryDateFilterPanel([self] {
        if (self) self->closePanel();
    }, this);
    _panel->hide();

    // The callback styles the labels and, through _updateTitle, the filter button, so it is
    // registered once all of them exist.
    base::followTheme(this, [this] {
        const ThemeData& t = base::theme();
        base::styleLabel(_title, 17, 600, t.appBarForeground.isValid() ? t.appBarForeground : t.textMain);
        base::styleLabel(_subtitle, 12, 400, t.textSubtitle);
        base::styleLabel(_empty, 14, 400, t.hintColor);
        _scroll->viewport()->setAutoFillBackground(false);
        _updateTitle();
    });

    _dateListener = CategoryDateProvider::instance().addListener([self] {
        if (self) self->_refreshData();
    });
    initState();
    _updateTitle();
    // The first load runs once the page stands in its window, whose width
    // sets the card's layout.
    QTimer::singleShot(0, this, [self] {
        // A period change or a bill event may have loaded the data before this runs; the test then
        // avoids a second load.
        if (self && !self->loaded()) self->_refreshData();
    });
}

// The listener is taken off because the provider outlives the page. The count goes down so that
// the next page opened after the last one has closed starts from this year again.
SingleStatPage::~SingleStatPage() {
    CategoryDateProvider::instance().removeListener(_dateListener);
    --gSingleStatPagesOpen;
    dispose();
}

// The five starters differ only in the subject they wrap. The page is created without a parent and
// handed to gotoPage.
void SingleStatPage::start(QWidget* context, const Category& category) {
    gotoPage(context, new SingleStatPage(SingleStatSubject::ofCategory(category)));
}

void SingleStatPage::startBookMember(QWidget* context, const BookMember& member) {
    gotoPage(context, new SingleStatPage(SingleStatSubject::ofMember(member)));
}

void SingleStatPage::startAsset(QWidget* context, const Asset& asset) {
    gotoPage(context, new SingleStatPage(SingleStatSubject::ofAsset(asset)));
}

void SingleStatPage::startTag(QWidget* context, const Tag& tag) {
    gotoPage(context, new SingleStatPage(SingleStatSubject::ofTag(tag)));
}

void SingleStatPage::startTagGroup(QWidget* context, const TagGroup& group) {
    gotoPage(context, new SingleStatPage(SingleStatSubject::ofTagGroup(group)));
}

// The four events share one handler, which ignores what the event carries and loads everything
// again, since one bill can change the totals, the averages and the rows together.
std::optional<BaseState::EventMap> SingleStatPage::initEventBus() {
    QPointer<SingleStatPage> self(this);
    const auto reload = handler([self](const QVariant&) {
        if (self) self->_refreshData();
    });
    return EventMap{{QString(EventNames::billOnSyncSuccess), reload},
                    {QString(EventNames::billAdd), reload},
                    {QString(EventNames::billEdit), reload},
                    {QString(EventNames::billDelete), reload}};
}

// Loads into a local result and shows it only on success, so a load that throws halfway leaves
// _result and the card as they were. Exceptions not derived from std::exception are not caught.
void SingleStatPage::_refreshData() {
    SingleStatResult result;
    try {
        result = single_stat::load(_subject, CategoryDateProvider::instance().state());
    } catch (const std::exception& e) {
        // The last result stays on screen.
        logger::loge(QStringLiteral("single stat load: ") + QString::fromUtf8(e.what()));
        return;
    }
    _show(std::move(result));
}

bool SingleStatPage::isCustomFilter() const { return CategoryDateProvider::instance().state().year < 1; }

QString SingleStatPage::titleText() const { return _subject.title(); }

// Names the period for all time and for a range with both ends. A month or year filter gives an
// empty string, as does a range with one end missing.
QString SingleStatPage::subtitleText() const {
    const DateFilter& d = CategoryDateProvider::instance().state();
    if (d.isAll()) return S::current().all_date();
    if (d.year < 1 && d.start && d.end)
        return date_utils::format2Date(*d.start) + QLatin1Char('~') + date_utils::format2Date(*d.end);
    return QString();
}

// Reads the period from the provider, not from _result. An empty subtitle is hidden so that it
// takes no height, and the filter button turns to the accent colour for a period whose year is
// below 1.
void SingleStatPage::_updateTitle() {
    _title->setText(titleText());
    const QString sub = subtitleText();
    _subtitle->setText(sub);
    _subtitle->setVisible(!sub.isEmpty());
    const ThemeData& t = base::theme();
    QPalette p = _filterButton->palette();
    p.setColor(QPalette::ButtonText, isCustomFilter() ? t.colorScheme.secondary : t.textMain);
    _filterButton->setPalette(p);
    _filterButton->setProperty("tinted", isCustomFilter());
}

void SingleStatPage::_show(SingleStatResult result) {
    _result = std::move(result);
    _updateTitle();
    // The header, the bars and the ring are children of the card and go with it, so their pointers
    // are cleared without a delete.
    delete _card;
    _card = nullptr;
    _header = nullptr;
    _timeChart = nullptr;
    _pie = nullptr;
    const bool hasRows = !_result.list->items.isEmpty();
    _empty->setVisible(!hasRows);
    _bills->setVisible(hasRows);
    // Runs for an empty result too, so that the hidden list does not keep the former rows.
    _bills->billModel()->setRows(*_result.list);
    if (!hasRows) return;

    _card = new CardBgWidget(8, _scroll->widget());
    auto* card = new QVBoxLayout(_card);
    card->setContentsMargins(12, 16, 12, 8);
    card->setSpacing(32);
    _header = new SingleStatePageHeader(_subject, _result, _card);
    card->addWidget(_header);
    _timeChart = new SingleStatTimeBarChart(_subject, _result, _card);
    _pie = new SingleStatCategoryPieChart(_subject, _result, _card);
    // The bars and the ring hide themselves when they have nothing to draw; on desktop the other
    // one then gets the whole row, as a hidden widget takes no space in a layout.
    if (Responsive::isDesktop(this)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(_timeChart, 1);
        row->addWidget(_pie, 1);
        card->addLayout(row);
    } else {
        card->addWidget(_timeChart);
        card->addWidget(_pie);
    }
    if (!_result.list->tagStats.isEmpty()) {
        auto* tags = new QLabel(QStringLiteral("Tags Stat"), _card);
        tags->setObjectName(QStringLiteral("SingleStatTags"));
        tags->setContentsMargins(40, 40, 40, 40);
        card->addWidget(tags);
    }
    // Position 0 puts the card above the empty notice and the bill list, which stay in the layout
    // from one result to the next.
    _content->insertWidget(0, _card);
}

void SingleStatPage::togglePanel() {
    _panelOpen = !_panelOpen;
    _placePanel();
}

// Reached from the panel, from a tap on the dimmer and from Escape; unlike togglePanel it can be
// called twice without opening the panel again.
void SingleStatPage::closePanel() {
    _panelOpen = false;
    _placePanel();
}

// Fits the dimmer and the panel to the page. Both begin at the slider's top edge and so leave the
// app bar with its filter button free: with the slider at 56 in a page 800 high, the dimmer is 744
// high. The width is fixed before adjustSize, which works out the height for it.
void SingleStatPage::_placePanel() {
    const int top = _slider->geometry().top();
    _dim->setGeometry(0, top, width(), height() - top);
    _panel->setFixedWidth(width());
    _panel->adjustSize();
    _panel->move(0, top);
    _dim->setVisible(_panelOpen);
    _panel->setVisible(_panelOpen);
    if (_panelOpen) {
        // The panel must be raised last to lie above the dimmer. It also gets the focus, so that
        // its own Escape handling works.
        _dim->raise();
        _panel->raise();
        _panel->setFocus();
    }
}

void SingleStatPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_panelOpen) _placePanel();
}

bool SingleStatPage::eventFilter(QObject* watched, QEvent* event) {
    // A tap on the dimmed page closes the panel.
    if (watched == _dim && event->type() == QEvent::MouseButtonPress) {
        // The page takes the focus back before the panel hides, so that its own keyPressEvent gets
        // later keys. Returning true keeps the press from going further.
        setFocus();
        closePanel();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SingleStatPage::keyPressEvent(QKeyEvent* event) {
    // Covers Escape while the page itself has the focus; with the panel closed the key goes on to
    // the base class.
    if (event->key() == Qt::Key_Escape && _panelOpen) {
        closePanel();
        return;
    }
    QWidget::keyPressEvent(event);
}
