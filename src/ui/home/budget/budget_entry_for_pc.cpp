/*
 * Shows the current book's total budget on the desktop as a title, an optional period and one or
 * two cards. buildContent() computes the figures, deletes the old cards and makes new ones, since
 * a card takes its values and colours in its constructor and is replaced rather than updated. It
 * runs for a new set, a theme change and a change of the home list, whose group for today supplies
 * today's spending. The cards' direction follows the widget's width and is set after each build
 * and each resize.
 */
#include "ui/home/budget/budget_entry_for_pc.h"

#include <QDate>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

#include "bean/billlist/abs_bill_group.h"
#include "bean/book.h"
#include "bean/book_config.h"
#include "book/book_manager.h"
#include "home/home_data_provider.h"
#include "home/home_switch_providers.h"
#include "home/left_side_entries.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/home/budget/budget_progress_bar.h"
#include "ui/widget/zt_tap_surface.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"
#include "utils/date_utils.h"

namespace {

QColor pcBudgetBillColor(int type) {
    const ThemeData& t = base::theme();
    return base::getBillColor(type, t.isDark, t.textMain);
}

class PcBudgetSquare : public QWidget {
public:
    PcBudgetSquare(const QColor& color, QWidget* parent) : QWidget(parent), _color(color) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawRoundedRect(QRectF(rect()), 1.5, 1.5);
    }

private:
    QColor _color;
};

// Gives the card its layout and heading and returns the column, to which the caller adds the bar
// and the figures. The heading is styled once, which is enough because a theme change builds new
// cards.
QVBoxLayout* pcBudgetCardColumn(QWidget* card, const QString& title) {
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(8);
    auto* label = new QLabel(title, card);
    base::styleLabel(label, 13, 600, base::theme().textMain);
    column->addWidget(label);
    return column;
}

}  // namespace

SubBudgetItemWidget::SubBudgetItemWidget(const QColor& color, const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent), _color(color) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* top = new QHBoxLayout();
    top->setSpacing(4);
    top->addWidget(new PcBudgetSquare(color, this), 0, Qt::AlignVCenter);
    _label = new QLabel(label, this);
    _label->setWordWrap(true);
    base::styleLabel(_label, 11, 0, base::theme().textSubtitle);
    top->addWidget(_label, 1);
    column->addLayout(top);
    _value = new QLabel(value, this);
    base::styleLabel(_value, 13, 600, base::theme().textMain);
    column->addWidget(_value);
}

QString SubBudgetItemWidget::label() const { return _label->text(); }
QString SubBudgetItemWidget::value() const { return _value->text(); }

BudgetTodayForPC::BudgetTodayForPC(double left, double allowance, QWidget* parent) : QWidget(parent) {
    const S& s = S::current();
    auto* column = pcBudgetCardColumn(this, s.budget_today());
    // Overspending is shown as 0, not as a negative amount: with a left of -12 the text and the
    // bar both get 0. With 20 left of an allowance of 50 the bar gets 20 / 50 = 0.4. The test on
    // the allowance below also prevents a division by zero.
    const double shown = left < 0 ? 0 : left;
    _bar = new BudgetProgressBar(this);
    _bar->setValue({shown > 0 && allowance > 0 ? shown / allowance : 0});
    column->addWidget(_bar);
    auto* figures = new QHBoxLayout();
    figures->addWidget(new SubBudgetItemWidget(pcBudgetBillColor(5), s.budget_today_left(), budgetMoneyText(shown), this));
    figures->addWidget(
        new SubBudgetItemWidget(pcBudgetBillColor(1), s.budget_left_average_prefix(), budgetMoneyText(allowance), this));
    column->addLayout(figures);
}

BudgetTotalForPC::BudgetTotalForPC(double limit, double used, QWidget* parent) : QWidget(parent) {
    const S& s = S::current();
    auto* column = pcBudgetCardColumn(this, s.budget_total());
    const double c = limit - used;
    const bool over = c < 0;
    _bar = new BudgetProgressBar(this);
    // The bar changes its meaning at the limit. Within it, the value is the share still left: a
    // limit of 1000 with 400 used gives 0.6. Beyond it, the value is the share used: 1250 used
    // gives 1.25. A limit of 0 gives 0 instead of a division by zero.
    _bar->setValue({limit > 0 ? (over ? used / limit : c / limit) : 0});
    column->addWidget(_bar);
    auto* figures = new QHBoxLayout();
    figures->addWidget(new SubBudgetItemWidget(pcBudgetBillColor(0), s.budget_used(), budgetMoneyText(used), this));
    // The label tells whether the amount is left or exceeded, so the figure is written without a
    // sign: a c of -250 appears as 250 under the overflow label.
    figures->addWidget(new SubBudgetItemWidget(pcBudgetBillColor(5),
                                               over ? s.budget_money_overflow() : s.common_money_left(),
                                               budgetMoneyText(c == 0 ? 0 : std::abs(c)), this));
    figures->addWidget(new SubBudgetItemWidget(pcBudgetBillColor(1), s.total(), budgetMoneyText(limit), this));
    column->addLayout(figures);
}

HomeBudgetWidgetPC::HomeBudgetWidgetPC(QWidget* parent) : BaseHomeBudgetEntryState(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _title = new QLabel(this);
    column->addWidget(_title);
    _range = new QLabel(this);
    column->addWidget(_range);
    _row = new QHBoxLayout();
    _row->setSpacing(12);
    column->addLayout(_row);
    base::followTheme(this, [this] {
        base::styleLabel(_title, 16, 700, base::theme().textMain);
        base::styleLabel(_range, 12, 0, base::theme().textSubtitle);
        // The cards do not follow the theme themselves, so they are built again to take on the new
        // colours.
        if (shownSet()) buildContent(*shownSet());
    });
    // Today's spending comes from the desktop home list.
    _homeListener = homeDataProvider().addListener([this] {
        if (shownSet()) buildContent(*shownSet());
    });
}

// The callback holds this widget while the provider is shared, so a listener left behind would
// call into a destroyed object.
HomeBudgetWidgetPC::~HomeBudgetWidgetPC() { homeDataProvider().removeListener(_homeListener); }

double HomeBudgetWidgetPC::todaySpendOfHomeList() {
    const HomePageDataList& list = homeDataProvider().value();
    const QDate today = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const BillListRow& row = list.item(i);
        // A row without a group, or with a group of another kind, gives null here and is skipped.
        const auto* day = dynamic_cast<const BillGroupDay*>(row.group.get());
        // Compares local calendar dates and not seconds, so a group stamped 00:00 still matches at
        // 23:59. The first group of today ends the search.
        if (day && QDateTime::fromSecsSinceEpoch(day->time).date() == today) return day->getTotalSpend();
    }
    return 0;
}

void HomeBudgetWidgetPC::buildContent(const BudgetSetV2& set) {
    const std::optional<Book>& book = BookManager::instance().currentBook();
    const BookConfig* config = book && book->config ? &*book->config : nullptr;
    const qint64 now = zelto::clock::nowSeconds();
    // Today's spending counts only while now lies in the period; the
    // allowance exists only then.
    _figures = pcBudgetFigures(set, config, now, 0);
    // The first call, with 0 spent today, only finds out whether there is an allowance. If there
    // is, the figures are computed again with the real amount, so the home list is searched only
    // when it matters. Both calls use the same now, so they cannot disagree about the period.
    if (_figures && _figures->allowance) _figures = pcBudgetFigures(set, config, now, todaySpendOfHomeList());
    // Each card is a child of its tap surface, so deleting the surface deletes the card and also
    // frees its place in the row. That leaves _today and _total dangling, and they must be cleared
    // before the early return below, as the getters hand them out.
    delete _todayTap;
    delete _totalTap;
    _todayTap = _totalTap = nullptr;
    _today = nullptr;
    _total = nullptr;
    if (!_figures) {
        setVisible(false);
        return;
    }
    const S& s = S::current();
    _title->setText(s.budget_manage_title_short());
    const bool custom = config && config->isCustomMonth();
    if (custom) {
        // Only a list of exactly two times is shown as a period. Any other size clears the text,
        // and the label is then hidden.
        const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(set.filter, config);
        _range->setText(range.size() == 2 ? date_utils::time2Date(range.at(0)) + QStringLiteral(" ~ ") +
                                                date_utils::time2Date(range.at(1))
                                          : QString());
    }
    // After a change to a book with ordinary months the label still holds the old period, so
    // testing the text alone would leave it visible.
    _range->setVisible(custom && !_range->text().isEmpty());
    // Makes an empty surface with a layout without margins. The card added through layout() then
    // fills it, and its whole area takes the tap.
    const auto makeTap = [this] {
        auto* tap = new ZTTapSurface(this);
        tap->setBackground([] {
            const ThemeData& t = base::theme();
            return t.isDark ? t.scaffoldBackground.lighter(115) : t.scaffoldBackground;
        });
        tap->setCorners(base::buildOptionBg(8));
        tap->setOnTap([this] { _openBudgets(); });
        tap->setCursor(Qt::PointingHandCursor);
        auto* l = new QVBoxLayout(tap);
        l->setContentsMargins(0, 0, 0, 0);
        return tap;
    };
    // Without an allowance the total card has the row to itself. With one, both cards have stretch
    // 1 and share the width equally.
    if (_figures->allowance) {
        _todayTap = makeTap();
        _today = new BudgetTodayForPC(_figures->todayLeft, *_figures->allowance, _todayTap);
        _todayTap->layout()->addWidget(_today);
        _row->addWidget(_todayTap, 1);
    }
    _totalTap = makeTap();
    _total = new BudgetTotalForPC(_figures->limit, _figures->used, _totalTap);
    _totalTap->layout()->addWidget(_total);
    _row->addWidget(_totalTap, 1);
    _placeCards();
    setVisible(true);
}

// Side by side on wide columns, one above the other on narrow ones.
void HomeBudgetWidgetPC::_placeCards() {
    // A width of 559 stacks the cards and 560 puts them side by side; a width of 0 counts as wide.
    // Changing the direction of the existing layout moves the cards without adding them again.
    _row->setDirection(width() > 0 && width() < 560 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void HomeBudgetWidgetPC::resizeEvent(QResizeEvent* event) {
    BaseHomeBudgetEntryState::resizeEvent(event);
    _placeCards();
}

// Only changes the shared index and passes no period along, unlike the phone card, which opens its
// page with the set's filter.
void HomeBudgetWidgetPC::_openBudgets() {
    // The desktop home shows the budgets beside the navigation column.
    leftSideIndexProvider().set(left_side::kBudgets);
}
