/*
 * Turns one period's statistics into a flat list of category rows, a table header and time rows,
 * then sizes and paints it. The model keeps its own copy of the statistics beside rows that hold
 * just a kind and an index, and builds texts from that copy on demand. The delegate asks the model
 * for those texts, or for a ready category row, and draws them. The view adds up the delegate's
 * heights to become as tall as its content. Filling the model does not resize the view, so refit()
 * has to follow setData().
 */
#include "ui/statistics/stat_detail_row_widget.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/widget/amount_label.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace {

constexpr int kStatListTimeRowHeight = 44;
// The first 12 pixels stay empty above the card, the title takes 24 to 48, and the column labels
// take the last 40, from 56 to 96. paint() uses these same offsets, so change both together.
constexpr int kStatListTimeHeaderHeight = 96;

QString statListSign(const std::optional<CurrencyFilter>& currency) {
    return CurrencyHelper::getCurrencySign(currency ? std::optional<QString>(currency->currency) : std::nullopt);
}

// Kind 1 selects income and any other value spending. The result points into `s`, so it must not
// be kept longer than `s`; null means that list is absent.
const QList<CategoryStat>* statListCategories(const TimeRangeStatistics& s, int kind) {
    const auto& list = kind == 1 ? s.incomeCateStats : s.spendCateStats;
    return list ? &*list : nullptr;
}

}  // namespace

StatListModel::StatListModel(QObject* parent) : QAbstractListModel(parent) {}

void StatListModel::setData(const TimeRangeStatistics& statistics, int kind,
                            const std::optional<CurrencyFilter>& currency) {
    // Rows are indexes into the statistics, so both have to change inside one reset; otherwise a
    // view could read an old index against new lists.
    beginResetModel();
    _statistics = statistics;
    _kind = kind;
    _currency = currency;
    _rows.clear();
    using K = StatListRow::Kind;
    // Only the three kinds drawn here are kept, so a model row need not equal its position in
    // statListRows.
    for (const StatListRow& row : statListRows(statistics, kind)) {
        if (row.kind == K::category || row.kind == K::timeHeader || row.kind == K::timeRow) _rows.append(row);
    }
    endResetModel();
}

int StatListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

QVariant StatListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) return {};
    const StatListRow& row = _rows.at(index.row());
    if (role == RowKindRole) return int(row.kind);
    // This is the position within the row's own source list, categories or time groups, not the
    // model row.
    if (role == RowIndexRole) return row.index;
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return rowTexts(index.row()).join(QLatin1Char(' '));
    return {};
}

// A time row gives title, income, spending and balance; the header gives five texts, its title
// before the four labels. An unknown row or a missing entry gives an empty list, which callers
// have to accept.
QStringList StatListModel::rowTexts(int r) const {
    if (r < 0 || r >= _rows.size()) return {};
    const StatListRow& row = _rows.at(r);
    using K = StatListRow::Kind;
    if (row.kind == K::category) {
        const std::optional<CategoryStatWidget> c = categoryRow(r);
        if (!c) return {};
        return {c->stat.title(), c->percentText(), c->amountText()};
    }
    if (row.kind == K::timeHeader) return QStringList{DailyStatDetailHeaderLayout::title(_statistics)} + DailyStatDetailHeaderLayout::columns();
    if (row.kind == K::timeRow && _statistics.timeGroupStats && row.index < _statistics.timeGroupStats->size())
        return StatDetailRowWidget::texts(*_statistics.timeGroupStats->at(row.index), _currency);
    return {};
}

// Assembles the row afresh from the stored statistics and returns it by value, so it stays usable
// after the model is reset.
std::optional<CategoryStatWidget> StatListModel::categoryRow(int r) const {
    if (r < 0 || r >= _rows.size() || _rows.at(r).kind != StatListRow::Kind::category) return std::nullopt;
    const QList<CategoryStat>* list = statListCategories(_statistics, _kind);
    const int entry = _rows.at(r).index;
    if (!list || entry < 0 || entry >= list->size()) return std::nullopt;
    CategoryStatWidget row;
    row.stat = list->at(entry);
    row.type = _kind;
    row.value = row.stat.getValue();
    row.total = _kind == 1 ? _statistics.statSet.totalIncome() : _statistics.statSet.totalSpend();
    row.index = entry;
    // Measured against the category list, not the model, so time rows that follow do not matter.
    row.last = entry == list->size() - 1;
    row.currency = _currency;
    return row;
}

// The limit is tested on the absolute value: -2500000 is formatted as -2.5 and gets the "M", while
// exactly 1000000 is still written out in full.
QString StatDetailRowWidget::getValue(double amount, const std::optional<CurrencyFilter>& currency) {
    const QString sign = statListSign(currency);
    if (std::fabs(amount) > 1000000) return date_utils::formatMoney(amount / 1000000, -1, sign) + QLatin1Char('M');
    return date_utils::formatMoney(amount, -1, sign);
}

// The label exists only on the concrete day, month and year types, hence the casts; another type
// leaves the title empty but still gets its figures.
QStringList StatDetailRowWidget::texts(const TimeGroupStat& stat, const std::optional<CurrencyFilter>& currency) {
    QString title;
    if (auto* d = dynamic_cast<const DayStat*>(&stat)) title = d->label;
    else if (auto* m = dynamic_cast<const MonthStat*>(&stat)) title = m->label;
    else if (auto* y = dynamic_cast<const YearStat*>(&stat)) title = y->label;
    const double balance = stat.statSet.jieYu();
    // Only a balance above zero gets a plus, and paint() later reads that plus to pick the colour,
    // so zero is coloured like a negative balance.
    return {title, getValue(stat.statSet.totalIncome(), currency), getValue(stat.statSet.totalSpend(), currency),
            (balance > 0 ? QStringLiteral("+") : QString()) + getValue(balance, currency)};
}

// Years are tested before months, and daily is the fallback when neither test holds.
QString DailyStatDetailHeaderLayout::title(const TimeRangeStatistics& s) {
    const S& text = S::current();
    if (s.hasTimeGroupOfYear()) return text.stat_title_table_annual();
    if (s.hasTimeGroupOfMonth()) return text.stat_title_table_month();
    return text.stat_title_table_daily();
}

QStringList DailyStatDetailHeaderLayout::columns() {
    const S& s = S::current();
    return {s.date(), s.income(), s.spend(), s.balance()};
}

QSize StatListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto kind = StatListRow::Kind(index.data(StatListModel::RowKindRole).toInt());
    const int width = option.rect.width();
    if (kind == StatListRow::Kind::category) return QSize(width, CategoryStatWidget::kHeight);
    if (kind == StatListRow::Kind::timeHeader) return QSize(width, kStatListTimeHeaderHeight);
    return QSize(width, kStatListTimeRowHeight);
}

void StatListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Rows are read through the model's own methods, not just through roles, so a proxy model in
    // between would leave the list blank.
    const auto* model = qobject_cast<const StatListModel*>(index.model());
    if (!model) return;
    const ThemeData& t = base::theme();
    const auto kind = StatListRow::Kind(index.data(StatListModel::RowKindRole).toInt());
    if (kind == StatListRow::Kind::category) {
        if (const std::optional<CategoryStatWidget> row = model->categoryRow(index.row())) {
            // True for the first row of a run of categories. Row 0 is tested first because there
            // is no row before it to ask.
            const bool top = index.row() == 0 ||
                             StatListRow::Kind(model->index(index.row() - 1).data(StatListModel::RowKindRole).toInt()) != kind;
            // The callback can fire after the view is gone, so it holds a guarded pointer; the
            // cast is needed because update() is not const.
            QPointer<QWidget> view(const_cast<QWidget*>(option.widget));
            row->paint(*painter, option.rect, option, top, [view] {
                if (view) view->update();
            });
        }
        return;
    }
    const QStringList texts = model->rowTexts(index.row());
    // A block ends where the next row has another kind or the list stops: of three time rows at
    // the end of the list, just the third is last.
    const bool last = index.row() == model->rowCount() - 1 ||
                      StatListRow::Kind(model->index(index.row() + 1).data(StatListModel::RowKindRole).toInt()) != kind;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRectF r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;

    // The card behind: rounded at the top of the table header and at the
    // bottom of each block's last row.
    QPainterPath card;
    const bool top = kind == StatListRow::Kind::timeHeader;
    QRectF cardRect = r;
    if (kind == StatListRow::Kind::timeHeader) cardRect.adjust(0, 12, 0, 0);
    const double radius = 8;
    card.addRoundedRect(cardRect, radius, radius);
    // The path starts with all four corners rounded; each added rectangle covers the two that must
    // be square. A middle row gets both and ends up a plain rectangle.
    if (!top) card.addRect(cardRect.adjusted(0, 0, 0, -radius));
    if (!last) card.addRect(cardRect.adjusted(0, radius, 0, 0));
    // The shapes overlap, and the default odd-even rule would turn the overlaps into holes.
    card.setFillRule(Qt::WindingFill);
    painter->fillPath(card.simplified(), t.cardColor);
    // The highlight is a plain rectangle, so it stops one radius short of a rounded end instead of
    // sticking out at the corners.
    if (selected || hovered)
        painter->fillRect(cardRect.adjusted(0, top ? radius : 0, 0, last ? -radius : 0),
                          base::withOpacity(t.colorScheme.onSurface, selected ? 0.10 : 0.05));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(t.colorScheme.secondary, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(cardRect.adjusted(1, 1, -1, -1), 6, 6);
    }

    QFont font = option.font;
    font.setPixelSize(14);
    const QColor divider = t.dividerColor;
    {
        // Flexes 2, 3, 3, 3 and a 16-pixel gap, right aligned.
        const QRectF inner = r.adjusted(12, 0, -16, 0);
        const double unit = inner.width() / 11.0;
        // The flexes add up to 11 units. In a row 358 wide, `inner` is 330 and a unit 30: column 0
        // starts at 0, column 2 at 5 units or 150, and is 90 - 4 = 86 wide.
        const auto cell = [&](int column, const QRectF& band) {
            const double left = column == 0 ? 0 : 2 + 3 * (column - 1);
            const double w = column == 0 ? 2 : 3;
            return QRectF(inner.left() + left * unit, band.top(), w * unit - 4, band.height());
        };
        QRectF band = r;
        QStringList columns = texts;
        if (kind == StatListRow::Kind::timeHeader) {
            QFont title = font;
            title.setPixelSize(16);
            title.setWeight(QFont::Bold);
            painter->setFont(title);
            painter->setPen(t.textMain);
            painter->drawText(QRectF(r.left(), r.top() + 24, r.width(), 24), Qt::AlignCenter, texts.value(0));
            columns = texts.mid(1);
            band = QRectF(r.left(), r.bottom() - 40, r.width(), 40);
            painter->fillRect(QRectF(r.left(), band.top(), r.width(), 0.5), divider);
            QFont bold = font;
            bold.setWeight(QFont::Bold);
            painter->setFont(bold);
        } else {
            painter->setFont(font);
        }
        // Each column is fitted from this font anew, so a long figure in one column does not
        // shrink the ones after it.
        const QFont columnFont = painter->font();
        for (int c = 0; c < 4 && c < columns.size(); ++c) {
            QColor color = t.textMain;
            if (kind == StatListRow::Kind::timeRow && c == 3) {
                const bool positive = columns.at(3).startsWith(QLatin1Char('+'));
                color = base::getBillColor(positive ? 1 : 0, t.isDark, t.textMain);
            }
            painter->setPen(color);
            const QRectF box = cell(c, band);
            // Each figure whole: smaller in a narrow column, never cut.
            painter->setFont(AmountLabel::fitted(columnFont, columns.at(c), int(box.width())));
            painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, columns.at(c));
        }
        painter->setFont(columnFont);
        // The last row of a block has no line below it, but the header keeps one to part it from
        // the rows.
        if (!last || kind == StatListRow::Kind::timeHeader)
            painter->fillRect(QRectF(r.left(), r.bottom() - 0.5, r.width(), 0.5), divider);
    }
    painter->restore();
}

StatListView::StatListView(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("StatListView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Heights differ by kind, so Qt must ask for every row's size instead of reusing the first.
    setUniformItemSizes(false);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView#StatListView { background: transparent; }"));
}

// Asks the delegate for each row, so the cost grows with the list: a header and three time rows
// give 96 + 3 * 44 = 228. Without a model the height is 0.
QSize StatListView::sizeHint() const {
    int h = 0;
    if (model()) {
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, viewport()->width(), 0);
        for (int r = 0; r < model()->rowCount(); ++r) h += itemDelegate()->sizeHint(option, model()->index(r, 0)).height();
    }
    return QSize(400, h);
}

// Call after the rows change. The height is fixed and both scroll bars are off, so a stale value
// would cut rows off or leave a blank strip.
void StatListView::refit() {
    setFixedHeight(sizeHint().height());
    updateGeometry();
}

// Returning early keeps QListView from handling Enter as well, which could emit activated() a
// second time.
void StatListView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        Q_EMIT activated(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}
