/*
 * Builds the category and member sections of the statistics, each a card with a pie chart and a
 * spending/income switch. The category section is built once for a given kind and passes a tap on
 * its switch to a callback. The member section keeps its own statistics and kind, and a change of
 * either runs _rebuild, which replaces the chart and refills the rows. Both take slice colours
 * from the same palettes, and rows are matched to members by index, so the row order must follow
 * memberStats.
 */
#include "ui/statistics/pie_chart_wrappers.h"

#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/statistics/stat_detail_row_widget.h"
#include "ui/statistics/stat_top_header.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"
#include "utils/zt_money_formatter.h"

namespace {

constexpr int kMemberPieRowHeight = 48;
// Custom roles start above Qt::UserRole to stay clear of the roles Qt itself uses.
enum MemberPieRole { kMemberPieNameRole = Qt::UserRole + 1, kMemberPieAmountRole, kMemberPieLastRole };

// One member row: the name, the amount, the arrow; the last row closes the
// card with its rounded bottom corners.
class MemberPieRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ThemeData& t = base::theme();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF r = option.rect;
        // Keyboard focus gets the same highlight as the mouse.
        const bool hot = option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus);
        const QColor bg = hot ? base::withOpacity(t.textMain, t.isDark ? 0.10 : 0.05) : QColor(Qt::transparent);
        if (bg.alpha() > 0) {
            QPainterPath path;
            if (index.data(kMemberPieLastRole).toBool()) {
                path.addRoundedRect(r, 8, 8);
                // The plain rectangle covers all but the lowest 8 pixels, so the top corners
                // become square and only the bottom ones stay round. In a row 48 high it fills the
                // upper 40.
                path.addRect(r.adjusted(0, 0, 0, -8));
                // Winding fill keeps the overlap of the two shapes filled; the default odd-even
                // rule would leave a hole there.
                path.setFillRule(Qt::WindingFill);
            } else {
                path.addRect(r);
            }
            painter->fillPath(path.simplified(), bg);
        }
        const QRect inner = option.rect.adjusted(12, 0, -12, 0);
        QFont font = option.font;
        font.setPixelSize(14);
        painter->setFont(font);
        painter->setPen(t.textMain);
        const QRect arrow(inner.right() - 16, inner.top(), 16, inner.height());
        // The text stops 24 pixels before the inner edge: 16 for the arrow and 8 as a gap.
        const QRect text = inner.adjusted(0, 0, -24, 0);
        const QString amount = index.data(kMemberPieAmountRole).toString();
        const int amountWidth = painter->fontMetrics().horizontalAdvance(amount);
        // The amount is shown whole and the name gives way. With 312 pixels for text and an amount
        // 60 wide, the name has 312 - 60 - 12 = 240 before it is cut with an ellipsis.
        painter->drawText(text.adjusted(0, 0, -amountWidth - 12, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          painter->fontMetrics().elidedText(index.data(kMemberPieNameRole).toString(), Qt::ElideRight,
                                                            text.width() - amountWidth - 12));
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignRight, amount);
        QPen pen(t.hintColor, 1.6);
        pen.setCapStyle(Qt::RoundCap);
        painter->setPen(pen);
        const QPointF c = QRectF(arrow).center();
        // Three points around the centre draw an arrow that points right.
        painter->drawPolyline(QPolygonF({c + QPointF(-2, -5), c + QPointF(3, 0), c + QPointF(-2, 5)}));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), kMemberPieRowHeight);
    }
};

void pieChartWrapperCard(QWidget* w, bool bottomRounded) {
    QPainter painter(w);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(base::theme().cardColor);
    QPainterPath path;
    const QRectF r(w->rect());
    path.addRoundedRect(r, 8, 8);
    // The added rectangle starts below the top corners and reaches the lower edge, which squares
    // the bottom corners and leaves the top ones round.
    if (!bottomRounded) path.addRect(r.adjusted(0, 8, 0, 0));
    path.setFillRule(Qt::WindingFill);
    painter.drawPath(path.simplified());
}

}  // namespace

// The lists are static, so the returned reference stays valid after the call. Any type other than
// 1 gets the spending colours.
const QList<QRgb>& CategoryPieChartWrapperState::palette(int type) {
    static const QList<QRgb> income = {0xFF00C853, 0xFF0091EA, 0xFF00BFA5, 0xFFFF7043, 0xFFFFAB00, 0xFF00B0FF, 0xFF00BFA5,
                                       0xFF42A5F5, 0xFF5C6BC0, 0xFF7E57C2, 0xFFFF80AB, 0xFF8C9EFF, 0xFF607D8B};
    static const QList<QRgb> spend = {0xFFFD663F, 0xFFFDA93D, 0xFF28C384, 0xFF92D66B, 0xFF448AFF, 0xFF03A9F4,
                                      0xFF00BFA5, 0xFF80CBC4, 0xFF8C9EFF, 0xFFB388FF, 0xFFFC65D5};
    return type == 1 ? income : spend;
}

QColor CategoryPieChartWrapperState::paletteColor(int type, int position) {
    const QList<QRgb>& p = palette(type);
    // Positions wrap around, and adding the size before the second modulo brings negative ones
    // into range. With the 11 spending colours, position 11 gives index 0 and position -1 gives
    // index 10.
    return QColor::fromRgba(p.at(((position % p.size()) + p.size()) % p.size()));
}

QString CategoryPieChartWrapperState::sliceLabel(const QString& name, double value, double total,
                                                 bool showValueLabel) {
    if (showValueLabel) return name + QLatin1Char(' ') + date_utils::formatMoney(value, -1, QString(), 2, true);
    // A total of 0 has no shares: every slice reads 0.00%.
    const double share = total != 0 ? value * 100 / total : 0;
    return name + QLatin1Char(' ') + ZTMoneyFormatter::formatPercent(share);
}

QList<PieSlice> CategoryPieChartWrapperState::buildSlices(const QList<CategoryStat>& stats, double total, int type,
                                                          bool showValueLabel) {
    QList<PieSlice> slices;
    for (int i = 0; i < stats.size(); ++i) {
        const CategoryStat& c = stats.at(i);
        const double value = c.getValue();
        const QString key = c.cateName && c.cateName->id ? QString::number(*c.cateName->id) : QString();
        // The colour goes by the place in the statistics, so a category with a value of 0 still
        // uses up a colour. A category without an id gets an empty key.
        slices.append({sliceLabel(c.title(), value, total, showValueLabel), value, paletteColor(type, i), key});
    }
    return slices;
}

QList<PieSlice> CategoryPieChartWrapperState::buildEmptySeries() {
    return {PieSlice{QString(), 12, QColor::fromRgba(0xFFE0E0E0), QStringLiteral("0")}};
}

int CategoryPieChartWrapperState::ringWidth(const QObject* context) { return Responsive::isMobile(context) ? 30 : 20; }

PieChartView* CategoryPieChartWrapperState::buildCategoryPieChart(QWidget* parent, const QList<CategoryStat>& stats,
                                                                  double total, int type, double chartRatio,
                                                                  bool showValueLabel, bool withTotal) {
    auto* view = new PieChartView(parent);
    view->setObjectName(QStringLiteral("CategoryPieChart"));
    PieChartOptions o;
    // Zero or a negative ratio falls back to the ratio for the parent's window.
    o.aspectRatio = chartRatio > 0 ? chartRatio : ::getChartRatio(parent);
    o.ringWidth = ringWidth(parent);
    o.showLabels = true;
    o.sliceLines = true;
    if (withTotal) {
        o.centerTitle = S::current().total();
        o.centerText = date_utils::formatMoney(total);
    }
    // Only an empty list counts as empty here; categories whose values are all 0 still go through
    // buildSlices.
    if (stats.isEmpty()) {
        // The view's empty form: one full ring of the placeholder's grey.
        o.seriesId = QStringLiteral("Empty-Pie");
        o.emptyColor = buildEmptySeries().first().color;
        view->setData({}, o);
    } else {
        o.seriesId = QStringLiteral("Cates");
        view->setData(buildSlices(stats, total, type, showValueLabel), o);
    }
    return view;
}

CategoryPieChartWrapper::CategoryPieChartWrapper(bool showSwitch, int type, const TimeRangeStatistics& statistics,
                                                 std::function<void(int)> onSwitchType, QWidget* parent)
    : QWidget(parent), _type(type), _onSwitch(std::move(onSwitchType)) {
    setObjectName(QStringLiteral("CategoryPieChartWrapper"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(12);
    column->addWidget(new CommonStatHeaderWidget(s.category_stat_title(), this));
    const bool income = type != 0;
    // Missing category statistics are treated as an empty list and so lead to the grey ring.
    const QList<CategoryStat> stats =
        (income ? statistics.incomeCateStats : statistics.spendCateStats).value_or(QList<CategoryStat>());
    const double total = income ? statistics.statSet.totalIncome() : statistics.statSet.totalSpend();
    _pie = CategoryPieChartWrapperState::buildCategoryPieChart(this, stats, total, type, 0, false, true);
    column->addWidget(_pie);
    QPointer<CategoryPieChartWrapper> self(this);
    // The switch is created even when it is not wanted, then without labels and hidden, so
    // switchButton() has a widget to return.
    _switch = new SwitchButton(showSwitch ? QStringList{s.spend(), s.income()} : QStringList{}, income ? 1 : 0,
                               [self](int index) {
                                   if (self) self->_onSwitchType(index == 0 ? 0 : 1);
                               },
                               this);
    _switch->setVisible(showSwitch);
    column->addWidget(_switch, 0, Qt::AlignHCenter);
}

void CategoryPieChartWrapper::_onSwitchType(int type) {
    if (_onSwitch) _onSwitch(type);
}

void CategoryPieChartWrapper::paintEvent(QPaintEvent*) { pieChartWrapperCard(this, false); }

MemberPieChartWrapper::MemberPieChartWrapper(const TimeRangeStatistics& statistics, OnClickMember onClickMember,
                                             QWidget* parent)
    : QWidget(parent), _statistics(statistics), _onClickMember(std::move(onClickMember)) {
    setObjectName(QStringLiteral("MemberPieChartWrapper"));
    const S& s = S::current();
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 12, 0, 0);
    _column->setSpacing(12);
    _column->addWidget(new CommonStatHeaderWidget(s.title_member_stat(), this));
    QPointer<MemberPieChartWrapper> self(this);
    _switch = new SwitchButton({s.spend(), s.income()}, 0, [self](int index) {
        if (self) self->_onSwitchType(index == 0 ? 0 : 1);
    }, this);
    _model = new QStandardItemModel(this);
    // The switch, model and list must exist before the first _rebuild, which puts the switch and
    // the list into the column below the chart.
    _rows = new StatListView(this);
    _rows->setObjectName(QStringLiteral("MemberPieRows"));
    _rows->setModel(_model);
    _rows->setItemDelegate(new MemberPieRowDelegate(_rows));
    const auto open = [self](const QModelIndex& index) {
        if (!self || !index.isValid() || !self->_onClickMember) return;
        // The members are read at the time of the click, so the row is looked up in the current
        // statistics. The local list also keeps the member alive if the callback replaces them.
        const QList<MemberStat> members = self->_statistics.memberStats.value_or(QList<MemberStat>());
        if (index.row() < members.size()) self->_onClickMember(members.at(index.row()), self->_type);
    };
    connect(_rows, &QListView::clicked, this, open);
    // Activation lets the keyboard open a row as a click does.
    connect(_rows, &QListView::activated, this, open);
    _rebuild();
    base::followTheme(this, [this] { update(); });
}

QColor MemberPieChartWrapper::getPieChartOutsideLabelStyle() {
    QColor c = base::theme().textMain;
    c.setAlpha(255);
    return c;
}

QList<PieSlice> MemberPieChartWrapper::buildMemberSlices(const QList<MemberStat>& members, double total, int type) {
    QList<PieSlice> slices;
    for (const MemberStat& m : members) {
        const double value = m.getValue(type);
        // Members without a positive value get no slice, though _rebuild still gives them a row.
        if (value <= 0) continue;
        const double share = total != 0 ? value * 100 / total : 0;
        // The colour position is the number of slices so far, so skipped members leave no gap.
        // Values of 30, 0 and 10 with a total of 40 give 75% at position 0 and 25% at position 1.
        // Shares are taken of the total passed in, which need not be the sum of the members.
        slices.append({m.userName + QLatin1Char(' ') + ZTMoneyFormatter::formatPercent(share), value,
                       CategoryPieChartWrapperState::paletteColor(type, int(slices.size())), m.userid});
    }
    return slices;
}

PieChartView* MemberPieChartWrapper::_buildMemberPieChart(const QList<MemberStat>& members, double total, int type) {
    auto* view = new PieChartView(this);
    view->setObjectName(QStringLiteral("MemberPieChart"));
    PieChartOptions o;
    o.aspectRatio = ::getChartRatio(this);
    o.seriesId = QStringLiteral("MemberStats");
    const QList<PieSlice> slices = buildMemberSlices(members, total, type);
    // Without slices the chart shows a plain grey disc, and the ring and label settings are left
    // at their defaults.
    if (slices.isEmpty()) {
        o.emptyDisc = QColor(238, 238, 238);
    } else {
        o.ringWidth = 30;
        o.showLabels = true;
        o.sliceLines = true;
    }
    view->setData(slices, o);
    return view;
}

void MemberPieChartWrapper::setStatistics(const TimeRangeStatistics& statistics) {
    // The chosen kind is kept, so new statistics do not switch the section back to spending.
    _statistics = statistics;
    _rebuild();
}

void MemberPieChartWrapper::_onSwitchType(int type) {
    _type = type;
    _rebuild();
}

// Builds a new chart for the current kind and puts it in the old one's place, then fills the rows
// again. The switch and the list are kept, as this can run from within the switch's own callback.
void MemberPieChartWrapper::_rebuild() {
    const QList<MemberStat> members = _statistics.memberStats.value_or(QList<MemberStat>());
    const double total = _type != 0 ? _statistics.statSet.totalIncome() : _statistics.statSet.totalSpend();
    PieChartView* pie = _buildMemberPieChart(members, total, _type);
    if (_pie) {
        // replaceWidget keeps the chart's place in the column and returns the old layout item,
        // which the caller owns. The old chart is a separate object and has to be deleted as well.
        delete _column->replaceWidget(_pie, pie);
        delete _pie;
    } else {
        // The first run fixes the order in the column: chart, switch, rows.
        _column->addWidget(pie);
        _column->addWidget(_switch, 0, Qt::AlignHCenter);
        _column->addWidget(_rows);
    }
    _pie = pie;
    _switch->setSelectedIndex(_type == 0 ? 0 : 1);
    _model->clear();
    const QString sign = CurrencyHelper::getCommonCurrencySign();
    // Every member gets a row in the order of memberStats, including those without a slice,
    // because the click handler uses the row number as the member's index.
    for (int i = 0; i < members.size(); ++i) {
        auto* item = new QStandardItem;
        item->setData(members.at(i).userName, kMemberPieNameRole);
        item->setData(date_utils::formatMoney(members.at(i).getValue(_type), -1, sign), kMemberPieAmountRole);
        // The delegate reads this flag to round the highlight of the last row, where the card
        // ends.
        item->setData(i == members.size() - 1, kMemberPieLastRole);
        // The delegate paints from custom roles, so the name is also set for screen readers, which
        // do not know those roles.
        item->setData(members.at(i).userName, Qt::AccessibleTextRole);
        _model->appendRow(item);
    }
    // The list is refitted only after the model holds its final rows.
    _rows->refit();
}

void MemberPieChartWrapper::paintEvent(QPaintEvent*) { pieChartWrapperCard(this, true); }
