/*
 * Turns the bills held by the home provider into category statistics and shows one side of them,
 * spending or income, as a ring with up to five rows beside it. A change of data or theme runs
 * _recompute, which builds the statistics anew and then the widgets, while a change of side runs
 * only _redraw on the statistics already kept. _redraw deletes the widgets in the content row and
 * makes new ones, so a pointer got from pie(), emptyLabel(), topTitle() or topRows() must not be
 * kept across it. A resize keeps the widgets and changes only their size.
 */
#include "ui/home/dashboard/category_pie_chart_dashboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "bean/billlist/home_page_data_list.h"
#include "book/book_manager.h"
#include "home/home_data_provider.h"
#include "stat/local_stat_helper.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/decoration_widgets.h"
#include "ui/chart/chart_builders.h"
#include "ui/statistics/pie_chart_wrappers.h"
#include "ui/chart/pie_chart_view.h"
#include "ui/home/dashboard/category_stat_item_widget_simple.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_widget_support.h"

CategoryPieChartDashBoard::CategoryPieChartDashBoard(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    _content = new QWidget(this);
    _contentRow = new QHBoxLayout(_content);
    _contentRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_content);
    _switch = new SwitchButton({S::current().spend(), S::current().income()}, 0, [this](int i) { setSide(i); }, this);
    column->addWidget(_switch, 0, Qt::AlignHCenter);
    _listener = homeDataProvider().addListener([this] { _recompute(); });
    base::followLanguage(this, [this] { _switch->setItems({S::current().spend(), S::current().income()}); });
    base::followTheme(this, [this] { _recompute(); });
}

// The listener captures this, so it has to leave the provider before the card is gone.
CategoryPieChartDashBoard::~CategoryPieChartDashBoard() { homeDataProvider().removeListener(_listener); }

void CategoryPieChartDashBoard::setSide(int side) {
    // Any value other than 1 falls back to spending, so setSide(2) stores 0. The number is also
    // the index of the switch's item, spending first.
    _side = side == 1 ? 1 : 0;
    _switch->setSelectedIndex(_side);
    _redraw();
}

void CategoryPieChartDashBoard::_recompute() {
    // This shared pointer keeps the list alive while raw pointers to its bills are collected and
    // processed below.
    const std::shared_ptr<const HomePageDataList> list = homeDataProvider().shared();
    if (list) {
        // The statistics engine on the bills the home already holds: its
        // period, the current book, every currency.
        // The bills are read where the home keeps them, not copied.
        const BookFilter books(BookManager::instance().currentBook());
        const RangeBillListBase& held = list->list();
        QList<const Bill*> bills;
        bills.reserve(held.billCount());
        for (qsizetype i = 0; i < held.billCount(); ++i) bills.append(&held.billAt(i));
        _stats = LocalStatHelper().processStat(list->dateFilter, books, nullptr, std::move(bills));
        _stats->prepare();
    } else {
        // Without a list the old statistics go too, and _redraw then shows the activity indicator.
        _stats.reset();
    }
    _redraw();
}

void CategoryPieChartDashBoard::_redraw() {
    // Deleting a layout item does not delete its widget, so both are deleted here. A stretch has
    // no widget, and deleting null does nothing.
    while (QLayoutItem* item = _contentRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointed at widgets that were just deleted. resizeEvent tests _pie, so it must be null
    // whenever no ring is built below.
    _pie = nullptr;
    _empty = nullptr;
    _topTitle = nullptr;
    _rows.clear();
    const ThemeData& t = base::theme();
    const int contentHeight = _contentHeight();
    _content->setFixedHeight(contentHeight);
    if (!_stats) {
        _contentRow->addWidget(new ZTActivityIndicator(t.primaryColor, 10, _content), 0, Qt::AlignCenter);
        return;
    }
    const S& s = S::current();
    const QList<CategoryStat> cates = (_side == 1 ? _stats->incomeCateStats : _stats->spendCateStats).value_or(QList<CategoryStat>());
    _contentRow->addStretch(1);
    if (_stats->isEmpty()) {
        _empty = new QLabel(_side == 1 ? s.common_no_income_data() : s.common_no_spend_data(), _content);
        base::styleLabel(_empty, 12, 0, t.textCaption);
        _empty->setAlignment(Qt::AlignCenter);
        _contentRow->addWidget(_empty);
    } else {
        _pie = CategoryPieChartWrapper::build(_content, cates, _side == 1 ? _stats->getTotalIncome() : _stats->getTotalSpend(),
                                              _side, 1.5, false, false);
        _pie->setFixedSize(int(contentHeight * 1.5), contentHeight);
        _contentRow->addWidget(_pie);
    }
    if (!cates.isEmpty()) {
        _contentRow->addStretch(1);
        auto* box = new QWidget(_content);
        box->setMinimumWidth(100);
        box->setMaximumWidth(240);
        auto* list = new QVBoxLayout(box);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(4);
        list->addStretch(1);
        // The heading appears only when rows are left out: six categories give the heading and
        // five rows, five categories give five rows alone.
        if (cates.size() > 5) {
            _topTitle = new QLabel(s.top_5(), box);
            base::styleLabel(_topTitle, 13, 700, t.textMain);
            list->addWidget(_topTitle);
        }
        // The type is spelled out because 5 is an int and size() a qsizetype, which std::min would
        // not accept together. The order of the rows is the order of the statistics.
        for (int i = 0; i < std::min<qsizetype>(5, cates.size()); ++i) {
            const CategoryStat& c = cates.at(i);
            // A stat without a category still gets its row, from a Category built with the chosen
            // side.
            Category category = c.cateName.value_or(Category(QString(), _side));
            // Spending wins when it is above zero, otherwise the income is shown: 0 spent and 80
            // received gives 80.
            const double amount = c.statSet.totalSpend() > 0 ? c.statSet.totalSpend() : c.statSet.totalIncome();
            auto* row = new CategoryStatItemSimpleWidget(category, amount, i, box);
            _rows.append(row);
            list->addWidget(row);
        }
        list->addStretch(1);
        _contentRow->addWidget(box, 0, Qt::AlignVCenter);
    }
    _contentRow->addStretch(1);
}

void CategoryPieChartDashBoard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    base::paintCardBg(p, QRectF(rect()), {.cornerSize = 8});
}

// The 32 is the column's left and right margin of 16 each. A card 732 wide gives 700 / 3.5 = 200,
// and below a width of 452 the minimum of 120 holds.
int CategoryPieChartDashBoard::_contentHeight() const { return std::max(120, int((width() - 32) / 3.5)); }

void CategoryPieChartDashBoard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int h = _contentHeight();
    // Narrow cards stay at 120 through many resizes, and then there is nothing to do.
    if (_content->height() == h) return;
    _content->setFixedHeight(h);
    // The same 1.5 ratio as in _redraw. The ring is absent while the indicator or the empty text
    // shows.
    if (_pie) _pie->setFixedSize(int(h * 1.5), h);
}
