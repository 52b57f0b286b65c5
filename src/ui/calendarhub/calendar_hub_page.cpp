/*
 * Shows one month as a calendar grid, with the month's totals and the chosen day's bills beneath
 * it. _selectedDay drives the rest: a tap, a swipe, a step in the date bar or the Today button
 * changes it, redraws at once from what is held, then asks the presenter for data. The answers
 * arrive in onGetData() and onGetBillsOfDay(), which store them in _month and _dayBills and call
 * _redraw() again. A placeholder stands in until the delayed _build() has made the widgets, so
 * code that may run earlier tests _loaded, _content or _grid first.
 */
#include "ui/calendarhub/calendar_hub_page.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "bean/billlist/abs_bill_group.h"
#include "book/book_manager.h"
#include "core/eventbus/event_names.h"
#include "home/weekly_entry_stat_notifier.h"
#include "ui/home/mainbilllist/calendar_value_item_builder.h"
#include "core/kv/kv.h"
#include "core/platform/delays.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/language_applier.h"
#include "ui/base/navigation.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/bill/submit_bill_page.h"
#include "ui/calendarhub/month_grid_view.h"
#include "ui/statistics/widget/date_filter_pick_widget.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_simple_dialog.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/logger.h"

namespace {

// Set once the swipe tip has been dismissed; a missing value reads as false, so the tip shows
// until then.
const QString kCalendarSlideGuideKey = QStringLiteral("calendar_slide_guide");

// The page takes the time from zelto::clock, in whole seconds, and reads it as local time; the
// system clock is not asked directly.
QDateTime calendarHubNow() { return QDateTime::fromSecsSinceEpoch(zelto::clock::nowSeconds()); }

}  // namespace

// Puts up only the placeholder; the real content follows from the timer. The selected day, the tip
// flag and the week start must be set here, because _build() reads all three when it makes the
// grid and the tip.
CalendarHubPage::CalendarHubPage(int year, int month, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CalendarHubPage"));
    const QDateTime now = calendarHubNow();
    _selectedDay = calendar_hub::startDay(year, month, now);
    _slideGuideShown = KV::getSysBool(kCalendarSlideGuideKey, false);
    _presenter = std::make_unique<CalendarHubPresenterImpl>(this);
    _weekStartDay = calendar_hub::readWeekStart();

    _stack = new QStackedLayout(this);
    LazyLoadEmptyPageOptions lazy;
    lazy.title = S::current().calendar_hub_title();
    lazy.centerTitle = true;
    _placeholder = new LazyLoadEmptyPage(lazy, this);
    _stack->addWidget(_placeholder);
    initState();
    // The month's summary and day header are composed and the cells are
    // painted; the lunar day names belong to the Chinese interface only, so
    // the month is read again for the new language (the selected day kept).
    followLanguage(this, [this] {
        if (_loaded && _content) _autoRefresh();
    });
    // The timer can fire after the page has been closed, so the callback holds a QPointer and
    // gives up when it has gone null.
    QPointer<CalendarHubPage> self(this);
    Delays::current().after(250, this, [self] {
        if (!self) return;
        // Must come before _build(), whose closing _redraw() returns at once while _loaded is
        // false.
        self->_loaded = true;
        self->_build();
        self->_autoRefresh();
    });
}

// The view is detached while the page's members still exist, since they are destroyed only after
// this body has run.
CalendarHubPage::~CalendarHubPage() {
    _presenter->detachView();
    dispose();
}

void CalendarHubPage::open(QWidget* context, int year, int month) { gotoPage(context, new CalendarHubPage(year, month)); }

// Adding, editing, deleting or syncing bills reads the selected month and day again. An event that
// comes before the page is built is ignored, as the first load follows the build anyway.
std::optional<BaseState::EventMap> CalendarHubPage::initEventBus() {
    QPointer<CalendarHubPage> self(this);
    const auto reload = handler([self](const QVariant&) {
        if (self && self->_loaded) self->_autoRefresh();
    });
    return EventMap{{QString(EventNames::billOnSyncSuccess), reload},
                    {QString(EventNames::billAdd), reload},
                    {QString(EventNames::billEdit), reload},
                    {QString(EventNames::billDelete), handler([self](const QVariant& argument) {
                         logger::logd(QStringLiteral("calendar bill.delete ") + argument.typeName());
                         if (self && self->_loaded) self->_autoRefresh();
                     })}};
}

double CalendarHubPage::_rowHeight() const {
    const QSizeF window = Responsive::windowSize(this);
    const double cellWidth = (window.width() - 32) / 7.0;
    double ratio = 1.4 / 0.9;
    if (Responsive::isMobile(window) && !Responsive::isLandscape(window)) {
        ratio = window.width() <= 375 ? 0.8 : 0.88;
    } else if (Responsive::isLandscape(window) && window.width() > 800) {
        ratio = 2.2;
    }
    // The floor matters in small windows: 500 wide in landscape gives 66.9 / 1.56, about 43, which
    // is raised to 44.
    return std::max(44.0, cellWidth / ratio);
}

void CalendarHubPage::_build() {
    const S& s = S::current();
    _content = new QWidget(this);
    _content->setObjectName(QStringLiteral("CalendarHubContent"));
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QPointer<CalendarHubPage> self(this);
    _dateBar = new DateFilterPickWidget(
        {.dateFilter = DateFilter::create(_selectedDay.date().year(), _selectedDay.date().month()),
         .bookFilter = BookFilter(BookManager::instance().currentBook()),
         .onChanged = [self](const DateFilter& f) {
             // The page shows exactly one month, so a filter of another kind is passed over and
             // the selected day stays.
             if (self && f.isMonthFilter()) self->_onMonthStep(int(f.year), int(f.month));
         },
         .expand = true});
    ZTAppBar::Options bar;
    bar.titleWidget = _dateBar;
    bar.centerTitle = true;
    bar.closeIcon = base::Glyph::Close;
    auto* weekStart = ZTAppBar::buildSimpleBarAction([self] {
        if (self) self->_showWeekStartPicker();
    }, {.tooltips = s.title_week_start(), .materialGlyph = QStringLiteral("date_range")});
    weekStart->setObjectName(QStringLiteral("CalendarWeekStartAction"));
    bar.actions = {weekStart};
    column->addWidget(ZTAppBar::build(std::move(bar), _content));

    _scroll = new QScrollArea(_content);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(_scroll);
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(12, 12, 12, 0);
    list->setSpacing(0);

    _grid = new MonthGridView(body);
    _grid->setWeekStart(_weekStartDay);
    _grid->setRowHeight(_rowHeight());
    const int year = calendarHubNow().date().year();
    // The bounds are counted from today's year, not from the month the page was opened at: in 2025
    // they are 1 January 2013 and 1 January 2037.
    _grid->setRange(QDate(year - 12, 1, 1), QDate(year + 12, 1, 1));
    _grid->setFocusedDay(_selectedDay.date());
    // The painter looks up _month, the week start and the theme each time a cell is drawn. New
    // data therefore needs no new painter, only an update() of the grid.
    _grid->setCellPainter([self](QPainter& painter, const QRectF& cell, const QDate& day, bool focused) {
        if (!self) return;
        const ThemeData& t = base::theme();
        const calendar_hub::CalendarPos pos = calendar_hub::getPosInCalendar(day, self->_weekStartDay);
        const int rows = calendar_hub::getMaxRowsInCalendar(day.year(), day.month(), self->_weekStartDay);
        // Inner sides give 2 each, so neighbouring boxes stand 4 apart, the same as the 4 left at
        // the grid's outer edges. The row count varies with the month and the week start, so the
        // last row has to be worked out for each day.
        const QMarginsF margins(pos.column == 0 ? 4 : 2, pos.row == 0 ? 4 : 2, pos.column == 6 ? 4 : 2,
                                pos.row == rows - 1 && rows - 1 != 0 ? 4 : 2);
        const QRectF box = cell.marginsRemoved(margins);
        painter.setPen(Qt::NoPen);
        painter.setBrush(focused ? base::withOpacity(t.colorScheme.secondary, 0.2) : base::withOpacity(t.hintColor, 0.07));
        painter.drawRoundedRect(box, 8, 8);
        QFont number = painter.font();
        number.setPixelSize(14);
        number.setWeight(QFont::Medium);
        painter.setFont(number);
        painter.setPen(focused ? t.colorScheme.secondary : t.textMain);
        // Centres a block 46 high: 18 for the day number, 2 of gap and two value lines of 13. A
        // box 56 high starts it 5 below its top; a box under 50 keeps the minimum of 2, and the
        // block then sits nearer the top than the middle.
        const double lineTop = box.top() + std::max(2.0, (box.height() - 46) / 2);
        painter.drawText(QRectF(box.left(), lineTop, box.width(), 18), Qt::AlignCenter, date_utils::twoDigits(day.day()));
        QFont small = painter.font();
        small.setPixelSize(10);
        small.setWeight(QFont::Normal);
        painter.setFont(small);
        // A day without bills has no group, and the null pointer counts as zero spend and income,
        // which leads to the lunar name below.
        const auto group = self->_month.dayGroups.value(day.day());
        const double spend = group ? group->statSet.totalSpend() : 0;
        const double income = group ? group->statSet.totalIncome() : 0;
        double y = lineTop + 20;
        if (spend > 0 || income > 0) {
            for (const CalendarValueLine& line : calendar_dashboard::dayValueLines(spend, income, false)) {
                // The amount whole: smaller, or in its shorter form, in a narrow cell.
                const QString shorter = (line.billType == 1 ? QStringLiteral("+") : QStringLiteral("-")) +
                                        CalendarFittedLine::shortAmount(line.billType == 1 ? income : spend);
                // The width allowed is 4 less than the box, matching the inset of 2 on either side
                // in the drawText() below; the two must change together or a fitted amount could
                // be cut.
                const CalendarFittedLine shown = CalendarFittedLine::of(line.text, shorter, small, int(box.width()) - 4);
                painter.setFont(shown.font);
                painter.setPen(focused ? t.colorScheme.secondary : base::getBillColor(line.billType, t.isDark, t.textMain));
                painter.drawText(QRectF(box.left() + 2, y, box.width() - 4, 13), Qt::AlignCenter | Qt::TextSingleLine,
                                 shown.text);
                y += 13;
            }
            painter.setFont(small);
        } else {
            painter.setPen(focused ? t.colorScheme.secondary : t.textCaption);
            painter.drawText(QRectF(box.left() + 2, y, box.width() - 4, 13), Qt::AlignCenter,
                             self->_month.lunarNames.value(day.day()));
        }
    });
    connect(_grid, &MonthGridView::dayTapped, this, &CalendarHubPage::selectDay);
    connect(_grid, &MonthGridView::pageChanged, this, &CalendarHubPage::_onPageChanged);
    // The one-time swipe tip stands above the month, never over its days.
    _slideGuide = new QLabel(s.calendar_hub_slide_tips(), body);
    _slideGuide->setObjectName(QStringLiteral("CalendarSlideGuide"));
    _slideGuide->setAlignment(Qt::AlignCenter);
    _slideGuide->setWordWrap(true);
    // Only the flag read at construction decides this; _redraw() applies it again after the tip is
    // dismissed.
    _slideGuide->setVisible(!_slideGuideShown);
    list->addWidget(_slideGuide);
    list->addWidget(_grid);

    _summary = new QLabel(body);
    _summary->setObjectName(QStringLiteral("CalendarMonthSummary"));
    _summary->setContentsMargins(12, 8, 12, 12);
    list->addWidget(_summary);

    _dayHeader = new QLabel(body);
    _dayHeader->setObjectName(QStringLiteral("CalendarDayHeader"));
    _dayHeader->setContentsMargins(12, 16, 12, 8);
    list->addWidget(_dayHeader);
    _bills = new BillListView(body);
    _bills->setShrinkWrap(true);
    list->addWidget(_bills);
    // Lets the last bill scroll clear of the add button, whose top edge lies 16 + 56 = 72 above
    // the bottom of the content.
    list->addSpacing(96);
    list->addStretch(1);
    _scroll->setWidget(body);
    column->addWidget(_scroll, 1);

    // The two round buttons are children of _content but belong to no layout, so they stay put
    // while the body scrolls, and _placeFloating() has to position them.
    _today = new QToolButton(_content);
    _today->setObjectName(QStringLiteral("CalendarTodayButton"));
    _today->setFixedSize(40, 40);
    _today->setToolTip(S::current().date_today());
    connect(_today, &QToolButton::clicked, this, &CalendarHubPage::_jumpToToday);
    _add = new QToolButton(_content);
    _add->setObjectName(QStringLiteral("CalendarAddButton"));
    _add->setFixedSize(56, 56);
    _add->setToolTip(s.add_bill());
    connect(_add, &QToolButton::clicked, this, &CalendarHubPage::addBill);

    // Registered after the labels, buttons and grid have been made, because the callback uses them
    // without null tests.
    base::followTheme(_content, [self] {
        if (!self) return;
        const ThemeData& t = base::theme();
        self->_slideGuide->setStyleSheet(QStringLiteral("background:%1;color:white;border-radius:8px;padding:8px;margin:4px 3px;")
                                             .arg((t.isDark ? t.scaffoldBackground : QColor(0, 0, 0, 222)).name(QColor::HexArgb)));
        base::styleLabel(self->_summary, 12, 400, t.textSubtitle);
        base::styleLabel(self->_dayHeader, 14, 600, t.textMain);
        self->_today->setIcon(QIcon(AppIcons::glyphPixmap(QStringLiteral("place"), 20, t.colorScheme.onSecondary)));
        self->_today->setStyleSheet(QStringLiteral("QToolButton{background:%1;border-radius:20px;}")
                                        .arg(t.colorScheme.secondary.name()));
        self->_add->setIcon(QIcon(base::glyphPicture(base::Glyph::Plus, 28, t.colorScheme.onSecondary)));
        self->_add->setIconSize(QSize(28, 28));
        self->_add->setStyleSheet(QStringLiteral("QToolButton{background:%1;border-radius:28px;}")
                                      .arg(t.colorScheme.secondary.name()));
        self->_grid->update();
    });

    _stack->addWidget(_content);
    _stack->setCurrentWidget(_content);
    // Fills the labels and the date bar before the first load has answered, so the new content
    // does not appear blank.
    _redraw();
    _placeFloating();
}

// A resize can arrive before _build() has run, hence the test of _grid here and of _content in
// _placeFloating(). The row height depends on the window, so it is worked out again each time.
void CalendarHubPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_grid) _grid->setRowHeight(_rowHeight());
    _placeFloating();
}

// Sets the add button 16 from the right and bottom edges, with the Today button 8 above it on the
// same vertical axis. In content 400 by 800 the add button goes to (328, 728) and the Today button
// to (336, 680), both centred on x = 356. Raising them keeps them above the scroll area, which
// covers the same space.
void CalendarHubPage::_placeFloating() {
    if (!_content) return;
    const int right = _content->width() - 16;
    const int bottom = _content->height() - 16;
    _add->move(right - _add->width(), bottom - _add->height());
    _today->move(right - _add->width() / 2 - _today->width() / 2, _add->y() - 8 - _today->height());
    _add->raise();
    _today->raise();
}

// Asks for the selected month together with the selected day's bills; callers set _selectedDay
// first. The widgets change only when onGetData() is called.
void CalendarHubPage::_autoRefresh() {
    const QDate d = _selectedDay.date();
    _presenter->loadMonthData(d.year(), d.month(), d.day());
}

void CalendarHubPage::onGetData(int year, int month, const CalendarMonthData& data,
                                const std::optional<QList<Bill>>& dayBills) {
    // Drops an answer for a month that has since been left: if January's data arrives after a step
    // to February, it must not fill February's cells.
    if (year != _selectedDay.date().year() || month != _selectedDay.date().month()) return;
    _month = data;
    // No list for the day is treated as an empty one, which makes _redraw() hide the day header
    // and the bill list.
    _dayBills = dayBills.value_or(QList<Bill>());
    _redraw();
}

void CalendarHubPage::onGetBillsOfDay(int year, int month, int day, const QList<Bill>& bills) {
    // The whole date is compared, so after quick taps on the 5th and then the 8th, a late answer
    // for the 5th is ignored.
    if (QDate(year, month, day) != _selectedDay.date()) return;
    _dayBills = bills;
    _redraw();
}

// Gives a cell's content as text, by the same choice as the grid's painter: the day number, then
// the amounts, or the lunar name when both totals are zero. The amounts are the full ones, without
// the shortening done for narrow cells.
QStringList CalendarHubPage::cellLines(const QDate& day) const {
    QStringList lines{date_utils::twoDigits(day.day())};
    const auto group = _month.dayGroups.value(day.day());
    const double spend = group ? group->statSet.totalSpend() : 0;
    const double income = group ? group->statSet.totalIncome() : 0;
    if (spend > 0 || income > 0) {
        for (const CalendarValueLine& line : calendar_dashboard::dayValueLines(spend, income, false)) lines << line.text;
    } else if (!_month.lunarNames.value(day.day()).isEmpty()) {
        lines << _month.lunarNames.value(day.day());
    }
    return lines;
}

// Copies the page's state into the widgets and loads nothing, so it can be called after any change
// of state. Before the build there are no widgets to fill and it returns.
void CalendarHubPage::_redraw() {
    if (!_loaded || !_content) return;
    const S& s = S::current();
    const QString sign = CurrencyHelper::getCommonCurrencySign();
    const auto money = [&](double v) { return date_utils::formatMoney(v, -1, sign); };
    _summary->setText(s.month_income() + QStringLiteral(":") + money(_month.total.totalIncome()) + QStringLiteral(", ") +
                      s.month_spend() + QStringLiteral(":") + money(_month.total.totalSpend()) + QStringLiteral(", ") +
                      s.month_balance() + QStringLiteral(":") + money(_month.total.jieYu()));
    _dayHeader->setVisible(!_dayBills.isEmpty());
    _dayHeader->setText(s.bill_list_title() + QLatin1Char(' ') + date_utils::date2Short(_selectedDay));
    _bills->setVisible(!_dayBills.isEmpty());
    _bills->billModel()->setBills(_dayBills);
    _grid->setWeekStart(_weekStartDay);
    _grid->setFocusedDay(_selectedDay.date());
    _dateBar->setDateFilter(DateFilter::create(_selectedDay.date().year(), _selectedDay.date().month()));
    const QDate today = calendarHubNow().date();
    const bool thisMonth = today.year() == _selectedDay.date().year() && today.month() == _selectedDay.date().month();
    // Hidden throughout the current month, even when another of its days is selected.
    _today->setVisible(!thisMonth);
    _slideGuide->setVisible(!_slideGuideShown);
    _grid->update();
}

// Moves the selection to a tapped day and reads only that day's bills; the month's data is kept.
// An invalid date, or the day already selected, causes no redraw and no load.
void CalendarHubPage::selectDay(const QDate& day) {
    if (!day.isValid() || day == _selectedDay.date()) return;
    // The chosen date gets the current time of day, because addBill() passes _selectedDay on as
    // the new bill's time.
    _selectedDay = QDateTime(day, calendarHubNow().time());
    // Comes before _redraw(), since this call changes only the flag and _redraw() is what takes
    // the tip off the screen.
    _hideSlideGuide();
    _redraw();
    _presenter->loadBillsByDay(day.year(), day.month(), day.day());
}

void CalendarHubPage::_onPageChanged(const QDate& day) {
    _hideSlideGuide();
    _selectedDay = QDateTime(day, calendarHubNow().time());
    // Groups and lunar names are looked up by day number alone, so the old month's values would
    // otherwise show under the same numbers of the new month until the load answers.
    _month = CalendarMonthData();
    _dayBills.clear();
    _redraw();
    _autoRefresh();
}

// Serves the date bar's month steps. changeMonth() picks the day to select in the new month, and
// unlike a swipe this leaves the tip standing.
void CalendarHubPage::_onMonthStep(int year, int month) {
    _selectedDay = calendar_hub::changeMonth(_selectedDay, year, month, calendarHubNow());
    _month = CalendarMonthData();
    _dayBills.clear();
    _redraw();
    _autoRefresh();
}

// Records the dismissal for this page and in storage; the early return means the value is written
// only once per page.
void CalendarHubPage::_hideSlideGuide() {
    if (_slideGuideShown) return;
    _slideGuideShown = true;
    KV::saveSysBool(kCalendarSlideGuideKey, true);
}

void CalendarHubPage::_jumpToToday() {
    const QDateTime now = calendarHubNow();
    // Compared before _selectedDay is overwritten, as afterwards the two months would always
    // match. A different month is cleared and loaded whole; within the same month _month still
    // holds and only today's bills are read.
    const bool otherMonth = now.date().year() != _selectedDay.date().year() || now.date().month() != _selectedDay.date().month();
    _selectedDay = now;
    if (otherMonth) {
        _month = CalendarMonthData();
        _dayBills.clear();
        _redraw();
        _autoRefresh();
        return;
    }
    _redraw();
    _presenter->loadBillsByDay(now.date().year(), now.date().month(), now.date().day());
}

void CalendarHubPage::_showWeekStartPicker() {
    const S& s = S::current();
    QPointer<CalendarHubPage> self(this);
    QList<ZTSimpleDialogOption*> options;
    // The numbers are those of Qt::DayOfWeek, where Monday is 1 and Sunday is 7.
    const QList<std::pair<QString, int>> choices{
        {s.common_week_monday(), 1}, {s.common_week_saturday(), 6}, {s.common_week_sunday(), 7}};
    for (const auto& [text, day] : choices) {
        // The capture is written day = day because a structured binding cannot be captured by its
        // plain name before C++20.
        options.append(new ZTSimpleDialogOption(text, [self, day = day] {
            if (self) self->_setStartOfWeek(day);
        }, true));
    }
    showSimpleDialog(window(), new ZTSimpleDialogTitle(s.title_week_start()), options);
}

// Saves the choice, then reads it back, so the page works with the value the store returns. The
// weekly entry is refreshed last, once the new start has been saved.
void CalendarHubPage::_setStartOfWeek(int weekStartDay) {
    calendar_hub::saveWeekStart(weekStartDay);
    _weekStartDay = calendar_hub::readWeekStart();
    _redraw();
    weeklyEntryParamProvider().refresh();
}

// Opens a new spending bill dated to the selected day. Nothing is reloaded here: the page reads
// its data again when the billAdd event arrives.
void CalendarHubPage::addBill() {
    SubmitBillArgs args;
    args.initType = Bill::kTypeSpend;
    args.billTime = _selectedDay;
    SubmitBillPage::open(this, std::move(args));
}
