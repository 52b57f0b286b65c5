/*
 * Shows the bill list published in homeDataProvider under a calendar card that suits its period.
 * Each published change runs rebuild, which picks the calendar, sets the row options and hands the
 * rows to the model. Clicks in the daily calendar come back through callbacks to scrollToDay and
 * doubleTapDay. Day headers and double clicks both end in _openEntry, and both scroll methods end
 * in _animateTo, which keeps one animation running at a time.
 */
#include "ui/home/mainbilllist/list/main_bill_list_for_pc.h"

#include <QDateTime>
#include <QEasingCurve>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "bean/billlist/abs_bill_group.h"
#include "bean/billlist/home_page_data_list.h"
#include "home/home_data_provider.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/bill/list/bill_item_delegate.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/bill/submit_bill_page.h"
#include "ui/home/dashboard/calendar_dashboard_all.h"
#include "ui/home/dashboard/calendar_dashboard_month.h"
#include "ui/home/mainbilllist/calendar_dashboard_daily.h"
#include "ui/widget/card_bg_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"

namespace {

// The opener is a function-local static, so it is built on first use and shared by all lists.
// While it is empty, _openEntry falls back to SubmitBillPage::open.
MainBillListForPC::EntryOpener& pcListEntryOpener() {
    static MainBillListForPC::EntryOpener opener;
    return opener;
}

// The curve runs from (0, 0) to (1, 1); the arguments are its two control points, in the order of
// a CSS cubic-bezier.
QEasingCurve pcListBezier(double x1, double y1, double x2, double y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
    return curve;
}

}  // namespace

void MainBillListForPC::setEntryOpenerForTests(EntryOpener opener) { pcListEntryOpener() = std::move(opener); }

MainBillListForPC::MainBillListForPC(QWidget* parent)
    : QWidget(parent), _calendarKey(QStringLiteral("main_bill_list_pc_calendar")) {
    setObjectName(QStringLiteral("MainBillListForPC"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);

    auto* cardRow = new QWidget(this);
    auto* cardLayout = new QVBoxLayout(cardRow);
    cardLayout->setContentsMargins(BillItemDelegate::kDefaultInset, 0, BillItemDelegate::kDefaultInset, 0);
    _card = new CardBgWidget(8, cardRow);
    _card->setObjectName(QStringLiteral("MainBillListCalendarCard"));
    auto* inCard = new QVBoxLayout(_card);
    inCard->setContentsMargins(4, 0, 4, 0);
    inCard->setSpacing(0);
    cardLayout->addWidget(_card);
    column->addWidget(cardRow);

    _empty = new QLabel(this);
    _empty->setObjectName(QStringLiteral("MainBillListEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setContentsMargins(0, 32, 0, 32);
    column->addWidget(_empty);

    _list = new BillListView(this);
    _list->setObjectName(QStringLiteral("MainBillListForPCView"));
    column->addWidget(_list, 1);
    // The card lines up with the rows, which give way to the scroll bar.
    const auto alignCard = [this, cardLayout] {
        QScrollBar* bar = _list->verticalScrollBar();
        // isVisibleTo asks whether the bar would show if the list did, so the answer also holds
        // before the window is on screen. With a bar 10 wide the right margin grows by 10; with a
        // hidden bar it is the plain inset.
        const int barWidth = bar->isVisibleTo(_list) ? bar->width() : 0;
        cardLayout->setContentsMargins(BillItemDelegate::kDefaultInset, 0, BillItemDelegate::kDefaultInset + barWidth, 0);
    };
    connect(_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, alignCard);
    column->addSpacing(kFooterHeight);

    _list->billModel()->setOnGroupClick([this](const AbsBillGroup& group) {
        const auto* day = dynamic_cast<const BillGroupDay*>(&group);
        if (!day) return;  // month headers take no tap
        SubmitBillArgs args;
        args.initType = 0;
        args.billTime = QDateTime::fromSecsSinceEpoch(day->time + 2);
        _openEntry(args);
    });

    base::followTheme(this, [this] {
        base::styleLabel(_empty, 14, 0, base::theme().textSubtitle);
    });
    base::followLanguage(this, [this] { _empty->setText(S::current().no_bill_data()); });

    // The provider outlives this widget's callbacks, so the listener holds a guarded pointer, and
    // the destructor removes it by the number kept here.
    QPointer<MainBillListForPC> self(this);
    _dataListener = homeDataProvider().addListener([self] {
        if (self) self->rebuild();
    });
    rebuild();
}

MainBillListForPC::~MainBillListForPC() { homeDataProvider().removeListener(_dataListener); }

void MainBillListForPC::rebuild() {
    // Holding the shared pointer keeps this list alive until the next rebuild, so scrollToDay
    // looks up days in the same list whose rows the model was given.
    _shown = homeDataProvider().shared();
    const DateFilter& filter = _shown->dateFilter;
    _showCalendarFor(filter);
    const bool month = filter.isMonthFilter();
    BillItemRowOptions options;
    options.fullDate = !month;
    options.showDate = !month;
    // The animation's end value was measured on the old rows, so it must stop before the rows are
    // replaced.
    if (_scroll) _scroll->stop();
    _list->billModel()->setRowOptions(options);
    _list->billModel()->setRows(_shown->list());
    _empty->setVisible(_shown->size() == 0);
}

void MainBillListForPC::_showCalendarFor(const DateFilter& filter) {
    auto* inCard = static_cast<QVBoxLayout*>(_card->layout());
    // Hides the calendar at once because deleteLater leaves it in the layout until control returns
    // to the event loop. Clearing the pointer keeps the rule that only the calendar in use is set.
    // The parameter is generic because the three pointers have different types.
    const auto drop = [](auto& calendar) {
        if (!calendar) return;
        calendar->hide();
        calendar->deleteLater();  // it may be in the middle of its own click
        calendar = nullptr;
    };
    if (filter.isMonthFilter()) {
        if (_daily) return;  // the same calendar moves from month to month
        drop(_monthly);
        drop(_all);
        QPointer<MainBillListForPC> self(this);
        _daily = new CalendarDashBoardDaily(
            _calendarKey,
            [self](int y, int m, int d) {
                if (self) self->scrollToDay(y, m, d);
            },
            [self](int y, int m, int d) {
                if (self) self->doubleTapDay(y, m, d);
            },
            _card);
        inCard->addWidget(_daily);
    } else if (filter.isYearFilter()) {
        if (_monthly) return;
        drop(_daily);
        drop(_all);
        _monthly = new CalendarDashBoardMonth(_card);
        inCard->addWidget(_monthly);
    } else {
        if (_all) return;
        drop(_daily);
        drop(_monthly);
        _all = new CalendarDashBoardAll(_card);
        inCard->addWidget(_all);
    }
}

void MainBillListForPC::scrollToDay(int year, int month, int day) {
    const QDate date(year, month, day);
    if (!date.isValid() || !_shown) return;
    // Groups are looked up by the day's local midnight in seconds. A day without a group gives no
    // row, and the row is checked against the model before an index is made from it.
    const std::optional<int> row = _shown->list().getGroupIndex(QDateTime(date, QTime(0, 0)).toSecsSinceEpoch());
    if (!row || *row >= _list->billModel()->rowCount()) return;
    _animateTo(*row, kScrollToDayMs, pcListBezier(0.2, 0.0, 0.0, 1.0));
}

void MainBillListForPC::doubleTapDay(int year, int month, int day) {
    const QDate date(year, month, day);
    if (!date.isValid()) return;
    // Only the time of day comes from the clock, cut to whole seconds; the date is the clicked
    // one. A double click on 5 March at 14:30:12 on another day opens the entry at 5 March,
    // 14:30:12.
    const QTime now = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).time();
    SubmitBillArgs args;
    args.billTime = QDateTime(date, QTime(now.hour(), now.minute(), now.second()));
    _openEntry(args);
}

void MainBillListForPC::scrollToTop() {
    if (_list->billModel()->rowCount() == 0) return;
    _animateTo(0, kScrollToTopMs, pcListBezier(0.075, 0.82, 0.165, 1.0));
}

// Finds the end value by letting the view jump to the row, reading the bar and putting it back,
// all before control returns to the event loop. The view limits the jump: from 300 towards a row
// at 1,200 with a bar maximum of 1,000, the animation runs from 300 to 1,000.
void MainBillListForPC::_animateTo(int row, int durationMs, const QEasingCurve& curve) {
    QScrollBar* bar = _list->verticalScrollBar();
    // Two animations would both write to the bar, so the old one stops first, which also places it
    // for deletion.
    if (_scroll) _scroll->stop();
    const int from = bar->value();
    // Where the row sits at the top (as far as the list scrolls).
    _list->scrollTo(_list->billModel()->index(row), QAbstractItemView::PositionAtTop);
    const int to = bar->value();
    bar->setValue(from);
    if (to == from) return;
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(durationMs);
    animation->setEasingCurve(curve);
    QPointer<QScrollBar> target(bar);
    connect(animation, &QVariantAnimation::valueChanged, this, [target](const QVariant& value) {
        if (target) target->setValue(value.toInt());
    });
    _scroll = animation;
    // The animation deletes itself when it stops, and _scroll, a QPointer, then turns null without
    // further care.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MainBillListForPC::_openEntry(const SubmitBillArgs& args) {
    if (const EntryOpener& opener = pcListEntryOpener()) {
        opener(this, args);
        return;
    }
    SubmitBillPage::open(this, args);
}
