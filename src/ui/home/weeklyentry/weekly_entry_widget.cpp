/*
 * Builds the home page's weekly card, its bar chart, its settings sheet and the provider that
 * loads the week's data. A change of the home period recomputes the card's code in rebuildParams;
 * the listener on the parameter notifier then reloads the provider, and the provider's own
 * notification makes the card rebuild its labels and chart. The settings sheet joins the same path
 * by storing a code and setting it on the notifier. Code and data live in shared objects that
 * outlive the card, so the card reads them anew on each rebuild and has to remove its listeners
 * when destroyed.
 */
#include "ui/home/weeklyentry/weekly_entry_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "bean/book.h"
#include "bean/book_config.h"
#include "book/book_manager.h"
#include "core/functions/functions.h"
#include "home/home_time_provider.h"
#include "home/weekly_entry_stat_notifier.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/decoration_widgets.h"
#include "ui/base/navigation.h"
#include "ui/chart/bar_chart_view.h"
#include "responsive/responsive.h"
#include "ui/widget/process_button.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"
#include "utils/crash/catcher.h"
#include "utils/date_utils.h"
#include "utils/logger.h"

namespace {

// A code joins a range and a data type: 1, 12 and 13 are the week's spending, income and balance,
// and 2, 22 and 23 the same for the latest 7 days. Other codes give a null string.
QString weeklyTitleOf(int code) {
    const S& s = S::current();
    switch (code) {
    case 1: return s.weekly_stat_title_week_spend();
    case 12: return s.weekly_stat_title_week_income();
    case 13: return s.weekly_stat_title_week_balance();
    case 2: return s.weekly_stat_title_latest7days_spend();
    case 22: return s.weekly_stat_title_latest7days_income();
    case 23: return s.weekly_stat_title_latest7days_balance();
    default: return QString();
    }
}

// Callers here pass 1 for income and 0 for spending.
QColor weeklyBillColor(int type) {
    const ThemeData& t = base::theme();
    return base::getBillColor(type, t.isDark, t.textMain);
}


// The parameters are taken by value so that they live in the coroutine's frame after reload() has
// returned. The load number is handed back untouched, which lets the callback recognise an
// overtaken load. A standard exception ends up as an error text with no data.
QCoro::Task<> weeklyRunLoad(int load, int code, qint64 bookId,
                            std::function<void(int, std::optional<WeeklyEntryData>, QString)> done) {
    try {
        std::optional<WeeklyEntryData> data = co_await WeeklyEntryHelper::loadData(code, bookId);
        done(load, std::move(data), QString());
    } catch (const std::exception& e) {
        done(load, std::nullopt, QString::fromUtf8(e.what()));
    }
}

}  // namespace

// Several loads may run at once, and the counter decides which one counts. If load 3 is still
// running when reload() raises _loads to 4, the result of load 3 arrives with 3 != 4 and is
// dropped, whichever finishes first.
void WeeklyEntryDataProvider::reload() {
    const int load = ++_loads;
    // _data keeps the previous week until the new load ends, so readers must check the state
    // before they use the value.
    _state = State::Loading;
    _error.clear();
    notifyListeners();
    const int code = weeklyEntryParamProvider().state().type;
    Catcher::guard(weeklyRunLoad(load, code, BookManager::instance().getCurrentBookId(),
                                 [this](int done, std::optional<WeeklyEntryData> data, QString error) {
                                     // The bare this relies on the provider outliving its loads,
                                     // as the static one below does until the program exits.
                                     if (done != _loads) return;
                                     // A failed load brings no data, so the previous week is
                                     // cleared here as well.
                                     _data = std::move(data);
                                     _error = error;
                                     _state = error.isEmpty() ? State::Data : State::Error;
                                     notifyListeners();
                                 }));
}

// Raising the counter makes a load that is still running arrive with an old number, so it cannot
// fill the cleared state. Listeners are not told.
void WeeklyEntryDataProvider::resetForTests() {
    ++_loads;
    _state = State::Loading;
    _data.reset();
    _error.clear();
}

WeeklyEntryDataProvider& weeklyEntryDataProvider() {
    static WeeklyEntryDataProvider provider;
    return provider;
}

// Makes one bar group for each chart row and fills _labels and _colors in step, so index i means
// the same day in all three. For spending and income data.dayList must be present, since the total
// is read from it.
WeeklyChartWidget::WeeklyChartWidget(const WeeklyEntryData& data, double ratio, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _chart = new BarChartView(this);
    _chart->setObjectName(QStringLiteral("weeklyChart"));
    column->addWidget(_chart);
    // The first row's type stands for the whole chart; with fewer than two rows it is not read and
    // spending is assumed.
    const QString type = data.chartData.size() < 2 ? QStringLiteral("spend")
                                                   : data.chartData.first().value(QStringLiteral("type")).toString();
    const QStringList weeks = date_utils::getWeeks();
    const QString sign = CurrencyHelper::getCommonCurrencySign();
    // Stays 0 for the balance, whose labels do not depend on it.
    double total = 0;
    if (type == QLatin1String("spend")) total = data.dayList->totalStat.totalSpend();
    else if (type == QLatin1String("income")) total = data.dayList->totalStat.totalIncome();
    QList<BarGroup> groups;
    for (const QVariantMap& row : data.chartData) {
        const double v = row.value(QStringLiteral("value")).toDouble();
        const int day = row.value(QStringLiteral("day")).toInt();
        BarGroup g;
        // Days count from 1, so day 1 takes the first weekday name. A missing day reads as 0, and
        // value(-1) then gives an empty label instead of failing.
        g.label = weeks.value(day - 1);
        QColor color;
        if (type == QLatin1String("balance")) {
            color = weeklyBillColor(v > 0 ? 1 : 0);
            // A balance group has an income slot and a spending slot, in the order of barColors
            // below. A value of 50 gives {50, 0}, and -30 gives {0, -30}; exactly 0 takes the
            // spending colour.
            g.values = {v > 0 ? v : 0, v > 0 ? 0 : v};
            _labels << date_utils::formatChartValue(v, 2, true);
        } else {
            color = weeklyBillColor(type == QLatin1String("income") ? 1 : 0);
            g.values = {v};
            // Without a positive total the labels are blank, which avoids a row of zeros over an
            // empty week. The blank is still appended to keep the indexes aligned.
            _labels << (total > 0 ? date_utils::formatChartValue(v, 2, true) : QString());
        }
        _colors << color;
        groups.append(g);
    }
    (void)sign;
    BarChartOptions o;
    if (type == QLatin1String("balance")) o.barColors = {weeklyBillColor(1), weeklyBillColor(0)};
    else o.barColors = {weeklyBillColor(type == QLatin1String("income") ? 1 : 0)};
    o.highlightColors = o.barColors;
    o.stacked = type == QLatin1String("balance");
    o.showValueAxis = false;
    o.barWidth = 10;
    o.space = 0;
    o.aspectRatio = ratio;
    // The callback gets its own copy of the labels and so does not depend on this widget; a group
    // outside the list gets an empty label.
    const QStringList labels = _labels;
    o.barLabel = [labels](int group) { return labels.value(group); };
    _chart->setData(groups, o);
}

QStringList WeeklyChartWidget::dayLabels() const {
    QStringList out;
    for (const BarGroup& g : _chart->groups()) out << g.label;
    return out;
}

// The order matters: the labels and _chartBox must exist before a listener can call _rebuild, and
// the listeners must be registered before rebuildParams, whose change of parameters starts the
// first load.
WeeklyEntryWidget::WeeklyEntryWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("weeklyEntryCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 8, 12);
    column->setSpacing(12);
    auto* head = new QHBoxLayout();
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    _title = new QLabel(this);
    _total = new QLabel(this);
    texts->addWidget(_title);
    texts->addWidget(_total);
    head->addLayout(texts, 1);
    _more = new QToolButton(this);
    _more->setObjectName(QStringLiteral("weeklyMoreButton"));
    _more->setAutoRaise(true);
    _more->setIconSize(QSize(20, 20));
    _more->setCursor(Qt::PointingHandCursor);
    connect(_more, &QToolButton::clicked, this, [this] { _onMore(); });
    head->addWidget(_more, 0, Qt::AlignTop);
    column->addLayout(head);
    _chartBox = new QVBoxLayout();
    _chartBox->setContentsMargins(0, 0, 4, 0);
    column->addLayout(_chartBox);
    // Parameters do not rebuild the card directly. reload() notifies at once with the loading
    // state, and that reaches _rebuild through the next listener.
    _paramListener = weeklyEntryParamProvider().addListener([] { weeklyEntryDataProvider().reload(); });
    _dataListener = weeklyEntryDataProvider().addListener([this] { _rebuild(); });
    _timeListener = homeTimeProvider().addListener([] { rebuildParams(); });
    base::followTheme(this, [this] { _rebuild(); });
    base::followLanguage(this, [this] { _rebuild(); });
    rebuildParams();
}

// The notifiers outlive the card, so a listener left behind would call _rebuild on a destroyed
// widget.
WeeklyEntryWidget::~WeeklyEntryWidget() {
    weeklyEntryParamProvider().removeListener(_paramListener);
    weeklyEntryDataProvider().removeListener(_dataListener);
    homeTimeProvider().removeListener(_timeListener);
}

// Both ends of the period count as inside: for a range of 100 to 200, a time of 200 keeps the
// book's stored code and 201 gives kHidden. A range without exactly two values hides the card too.
void WeeklyEntryWidget::rebuildParams() {
    const std::optional<Book>& book = BookManager::instance().currentBook();
    const BookConfig* config = book && book->config ? &*book->config : nullptr;
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(homeTimeProvider().value(), config);
    const qint64 now = zelto::clock::nowSeconds();
    const bool present = range.size() == 2 && now >= range.at(0) && now <= range.at(1);
    const int code = present ? WeeklyEntryHelper::showWeeklyEntry(BookManager::instance().getCurrentBookId())
                             : WeeklyEntryHelper::kHidden;
    WeeklyEntryStatNotifier& params = weeklyEntryParamProvider();
    // The code can stay the same while the current book has changed, so an equal code is refreshed
    // rather than skipped.
    if (params.state().type == code) params.refresh();
    else params.setType(code);
}

// The flag is kept, not just applied, because _rebuild sets the visibility again after each load.
void WeeklyEntryWidget::setHostShows(bool shows) {
    _hostShows = shows;
    setVisible(shows && isShown());
}

bool WeeklyEntryWidget::isShown() { return weeklyEntryParamProvider().state().type != WeeklyEntryHelper::kHidden; }

// Read only when a chart is built, so a chart keeps its ratio until the next rebuild. At 2.6, a
// chart 520 wide is 200 high.
double WeeklyEntryWidget::getChartRatio() const {
    if (Responsive::isDesktop(this)) return 4.8;
    if (Responsive::isTablet(this)) return 3.6;
    return 2.6;
}

// Starts over for each change of data, theme or language. Deleting the old chart and error label
// also takes them out of _chartBox, and the pointers are cleared because several paths below
// return without making new ones.
void WeeklyEntryWidget::_rebuild() {
    const ThemeData& t = base::theme();
    base::styleLabel(_title, 15, 700, t.textMain);
    base::styleLabel(_total, 12, 0, t.textSubtitle);
    _more->setIcon(QIcon(base::glyphPicture(base::Glyph::More, 20, t.hintColor)));
    delete _chart;
    _chart = nullptr;
    delete _chartError;
    _chartError = nullptr;
    const int code = weeklyEntryParamProvider().state().type;
    if (code == WeeklyEntryHelper::kHidden) {
        setVisible(false);
        return;
    }
    setVisible(_hostShows);
    const S& s = S::current();
    _title->setText(weeklyTitleOf(code));
    const WeeklyEntryDataProvider& p = weeklyEntryDataProvider();
    const QString sign = CurrencyHelper::getCommonCurrencySign();
    switch (p.state()) {
    case WeeklyEntryDataProvider::State::Loading:
        _total->setText(s.common_total() + QLatin1Char(' ') + date_utils::formatMoney(0, -1, sign));
        // A total of zero stands in while the week loads, and no chart is shown.
        return;
    case WeeklyEntryDataProvider::State::Error:
        _total->setText(QStringLiteral("ERROR ") + p.error());
        _chartError = new QLabel(QStringLiteral("ERROR ") + p.error(), this);
        base::styleLabel(_chartError, 12, 0, t.colorScheme.error);
        _chartBox->addWidget(_chartError);
        return;
    case WeeklyEntryDataProvider::State::Data: break;
    }
    // With no value the card keeps its title and the total text already set, without a chart.
    if (!p.value()) return;
    const std::optional<double> total = WeeklyEntryHelper::totalOf(*p.value());
    _total->setText(total ? s.common_total() + QLatin1Char(' ') + date_utils::formatMoney(*total, -1, sign) : QString());
    _chart = new WeeklyChartWidget(*p.value(), getChartRatio(), this);
    _chartBox->addWidget(_chart);
}

void WeeklyEntryWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    base::paintCardBg(p, QRectF(rect()), {.cornerSize = 8});
}

// The empty callback makes the sheet store and apply the choice itself.
void WeeklyEntryWidget::_onMore() {
    const int code = weeklyEntryParamProvider().state().type;
    openSheet(this, [code](QWidget* route) -> QWidget* {
        auto* sheet = new WeeklyEntrySettingSheet(code, nullptr, route);
        sheet->setObjectName(QStringLiteral("weeklyEntrySettingSheet"));
        return sheet;
    });
}

// Range 0 hides the card whatever the type. Range 1 takes the week's codes and other ranges those
// of the latest 7 days, so (2, 1) gives 22. The type is clamped to 0 to 2, so (1, 5) gives 13.
int WeeklyEntrySettingSheet::codeOf(int rangeIndex, int typeIndex) {
    if (rangeIndex == 0) return WeeklyEntryHelper::kHidden;
    static const int week[] = {1, 12, 13};
    static const int last7[] = {2, 22, 23};
    const int t = std::clamp(typeIndex, 0, 2);
    return rangeIndex == 1 ? week[t] : last7[t];
}

// Splits the code into the two switch positions, the reverse of codeOf: 22 becomes range 2 and
// type 1. An unknown code starts at range 0 and type 0.
WeeklyEntrySettingSheet::WeeklyEntrySettingSheet(int code, std::function<void(int)> onResult, QWidget* parent)
    : QWidget(parent), _onResult(std::move(onResult)) {
    switch (code) {
    case 1: case 12: case 13: _rangeIndex = 1; break;
    case 2: case 22: case 23: _rangeIndex = 2; break;
    default: _rangeIndex = 0;
    }
    if (code == 12 || code == 22) _typeIndex = 1;
    else if (code == 13 || code == 23) _typeIndex = 2;
    // A caller that passes its own callback receives the code and has to close the sheet and store
    // the choice itself.
    if (!_onResult) {
        // The card's own sheet: store for the current book and apply at once.
        _onResult = [this](int result) {
            // What follows the closing uses just the result and shared objects, not the sheet.
            popRoute(this);
            WeeklyEntryHelper::setWeeklyEntry(BookManager::instance().getCurrentBookId(), result);
            WeeklyEntryStatNotifier& params = weeklyEntryParamProvider();
            // Setting a different code sets off the reload and so the card's rebuild.
            if (params.state().type != result) params.setType(result);
        };
    }
    const S& s = S::current();
    const ThemeData& t = base::theme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    auto* title = new QLabel(s.common_setting(), this);
    base::styleLabel(title, 16, 700, t.textMain);
    column->addWidget(title, 0, Qt::AlignHCenter);
    // The switches are created without a parent; the row takes them over here and with that owns
    // them.
    const auto row = [this, &t](const QString& label, SwitchButton* button) {
        auto* w = new QWidget(this);
        auto* r = new QHBoxLayout(w);
        r->setContentsMargins(0, 0, 0, 0);
        auto* l = new QLabel(label, w);
        base::styleLabel(l, 14, 0, t.textMain);
        r->addWidget(l, 1);
        button->setParent(w);
        r->addWidget(button);
        return w;
    };
    // A tap changes only the sheet's own index; nothing is stored before the confirm button is
    // pressed.
    _type = new SwitchButton({s.spend(), s.income(), s.balance()}, _typeIndex, [this](int i) {
        _typeIndex = i;
        _type->setSelectedIndex(i);
    });
    _typeRow = row(s.weekly_stat_type(), _type);
    column->addWidget(_typeRow);
    _range = new SwitchButton({s.weekly_stat_title_none(), s.weekly_stat_title_week_short(),
                               s.weekly_stat_title_latest7days_short()},
                              _rangeIndex, [this](int i) {
                                  _rangeIndex = i;
                                  _range->setSelectedIndex(i);
                                  // The type means nothing when the card is hidden, so its row
                                  // goes away. _typeIndex is kept and applies again once a range
                                  // is chosen.
                                  _typeRow->setVisible(i != 0);
                              });
    column->addWidget(row(s.weekly_stat_range(), _range));
    _typeRow->setVisible(_rangeIndex != 0);
    column->addWidget(new ZTButtonCommon(s.common_confirm(), [this] { _onConfirm(); }, QIcon(), this));
}

// The hint comes before the callback because the callback may close this sheet.
void WeeklyEntrySettingSheet::_onConfirm() {
    const int code = codeOf(_rangeIndex, _typeIndex);
    if (code == WeeklyEntryHelper::kHidden) functions::toast(S::current().weekly_hide_hint());
    if (_onResult) _onResult(code);
}
