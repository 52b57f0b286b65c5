/*
 * Draws the parts of the budget page: the ring, the total card and the list of category budgets,
 * whose rows are painted by a delegate instead of being widgets. Data is pushed in through
 * setValues, setData and setBudgets, with wording and ring figures taken from budget_display. No
 * budget is changed here; clicks, keys and menu entries end in callbacks given at construction.
 * Painting and hit testing take the action areas from the same static methods and must go on doing
 * so, or clicks would miss what is drawn. The list is as tall as all its rows and leaves scrolling
 * to its surroundings.
 */
#include "ui/budget/budget_widgets.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "bean/book.h"
#include "bean/book_config.h"
#include "book/book_manager.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/category/category_item.h"
#include "ui/widget/app_icons.h"
#include "utils/date_utils.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kBudgetInset = 12;
const QColor kBudgetEditColor(0xFF, 0x98, 0x00);


}  // namespace

// ---- BudgetCircleProgressWidget ----

BudgetCircleProgressWidget::BudgetCircleProgressWidget(double used, double limit, int size, int lineWidth, QWidget* parent)
    : QWidget(parent), _ring(budget_display::ring(used, limit)), _size(size), _lineWidth(lineWidth) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

// The figures are computed once here and not at each paint. As they are only painted, the
// accessible name carries them for screen readers.
void BudgetCircleProgressWidget::setValues(double used, double limit) {
    _ring = budget_display::ring(used, limit);
    setAccessibleName(_ring.label + QLatin1Char(' ') + _ring.amount);
    update();
}

// Static and free of widget state, so that the list's delegate can draw the same ring in its rows
// without a widget for each. The painter is given back as it came.
void BudgetCircleProgressWidget::paintRing(QPainter& painter, const QRectF& box, const budget_display::Ring& ring,
                                           double lineWidth) {
    const ThemeData& theme = base::theme();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen draws half its width to either side of the path, so the circle is inset by that half
    // to stay inside the box. With a box of 68 and a line of 6 it runs from 3 to 65.
    const QRectF circle = box.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    QColor track = theme.hintColor;
    track.setAlphaF(0.15);
    painter.setPen(QPen(track, lineWidth * 0.55));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    const QColor fill = base::getBillColor(ring.exceeded ? 0 : 1, theme.isDark, theme.textMain);
    // Skipped at zero, because the round caps would leave a dot at the top even for an arc of no
    // length.
    if (ring.ratio > 0) {
        painter.setPen(QPen(fill, lineWidth, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock. 90 * 16
        // is therefore the top and the minus sign makes the arc run clockwise: a ratio of 0.25
        // gives a span of -1440 and ends at three o'clock.
        painter.drawArc(circle, 90 * 16, -int(std::round(ring.ratio * 360 * 16)));
    }
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(theme.hintColor);
    // Both texts stay within the line and meet at the middle of the ring, the label above it and
    // the amount below. In a box of 68 with a line of 6 they have a width of 56; a longer amount
    // is cut with an ellipsis.
    const QRectF inner = box.adjusted(lineWidth, lineWidth, -lineWidth, -lineWidth);
    const QRectF top(inner.left(), inner.center().y() - 13, inner.width(), 13);
    const QRectF bottom(inner.left(), inner.center().y(), inner.width(), 14);
    painter.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, ring.label);
    // Once the limit is exceeded, the amount takes the colour of the arc.
    painter.setPen(ring.exceeded ? fill : theme.textMain);
    painter.drawText(bottom, Qt::AlignHCenter | Qt::AlignTop,
                     QFontMetrics(font).elidedText(ring.amount, Qt::ElideRight, int(inner.width())));
    painter.restore();
}

void BudgetCircleProgressWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintRing(painter, QRectF(rect()), _ring, _lineWidth);
}

// ---- BudgetTitleWidget ----

BudgetTitleWidget::BudgetTitleWidget(const QString& text, QWidget* parent) : QLabel(text, parent) {
    base::followTheme(this, [this] { base::styleLabel(this, base::theme().bodyMedium.size + 1, 700, base::theme().textMain); });
}

// ---- FullBudgetWidget ----

FullBudgetWidget::FullBudgetWidget(std::function<void()> onTap, std::function<void()> onFlagTap, QWidget* parent)
    : ZTTapSurface(parent) {
    setObjectName(QStringLiteral("FullBudgetWidget"));
    setOnTap(std::move(onTap));
    setBackground([] { return base::theme().cardColor; });
    setCorners(base::buildOptionBg(12));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    auto* title = new BudgetTitleWidget(S::current().budget_total(), this);
    column->addWidget(title);
    _date = new QLabel(this);
    column->addWidget(_date);
    _summary = new QLabel(this);
    _summary->setObjectName(QStringLiteral("FullBudgetSummary"));
    _summary->setWordWrap(true);
    column->addWidget(_summary);
    // A tap surface of its own inside the card's, as this line opens something other than the card
    // does. setData hides it when there is nothing to open.
    _flagRow = new ZTTapSurface(this);
    _flagRow->setObjectName(QStringLiteral("FullBudgetFlag"));
    static_cast<ZTTapSurface*>(_flagRow)->setOnTap(std::move(onFlagTap));
    auto* flagLine = new QHBoxLayout(_flagRow);
    flagLine->setContentsMargins(0, 0, 0, 0);
    flagLine->setSpacing(4);
    _flag = new QLabel(_flagRow);
    flagLine->addWidget(_flag);
    auto* info = new QLabel(_flagRow);
    flagLine->addWidget(info);
    flagLine->addStretch(1);
    column->addWidget(_flagRow);
    row->addLayout(column, 1);
    // Starts with zeros so that the ring has its place in the layout; setData brings the real
    // values.
    _ring = new BudgetCircleProgressWidget(0, 0, 68, 6, this);
    row->addWidget(_ring, 0, Qt::AlignVCenter);
    base::followTheme(this, [this, info] {
        const ThemeData& theme = base::theme();
        base::styleLabel(_date, theme.bodySmall.size, 0, theme.hintColor);
        base::styleLabel(_summary, theme.bodyMedium.size, 0, theme.textSubtitle);
        base::styleLabel(_flag, theme.bodySmall.size, 0, theme.hintColor);
        // The glyph is rendered for the screen's pixel ratio, so that it stays sharp on a scaled
        // display, and in the theme's colour, so that it has to be made anew here.
        info->setPixmap(AppIcons::glyphPixmap(QStringLiteral("info_outline"), 14, theme.hintColor, devicePixelRatioF()));
        update();
    });
}

void FullBudgetWidget::setData(const BudgetSetV2& set, const DateFilter& period) {
    const std::optional<Book>& book = BookManager::instance().currentBook();
    // Points into the current book held by the manager and is used only within this call. It is
    // null without a book as well as for a book without a config.
    const BookConfig* config = book && book->config ? &*book->config : nullptr;
    std::optional<QString> range;
    // The dates are spelled out only for a single month in a book with custom months, where the
    // month's name does not tell which days it covers. In other cases the label is hidden, not
    // left with old dates.
    if (period.isMonthFilter() && config && config->isCustomMonth())
        range = BookConfig::getRangDisplay(config, int(period.year), int(period.month));
    _date->setVisible(range.has_value());
    if (range) _date->setText(S::current().date() + QLatin1Char(':') + *range);
    _summary->setText(budget_display::fullSummary(set));
    // A set without a total budget is valid input: the ring then gets 0 for both values and the
    // line for bills outside the budget stays hidden.
    const UserBudget* full = set.getFullBudget();
    const double notBudget = full ? full->notBudgetMoney : 0;
    _flagRow->setVisible(notBudget > 0);
    if (notBudget > 0)
        _flag->setText(S::current().budget_total_flag(date_utils::formatMoney(notBudget, -1, QString(), 2, false, std::nullopt)));
    _ring->setValues(full ? full->getHasUsed() : 0, full ? full->money : 0);
    setAccessibleName(S::current().budget_total() + QLatin1Char(' ') + _summary->text());
}

// ---- BudgetCategoryModel ----

void BudgetCategoryModel::setBudgets(const QList<UserBudget>& budgets) {
    // A full reset, not single row changes, so the view forgets its current index as well.
    // BudgetCategoryListView::setBudgets relies on this order when it picks a new one.
    beginResetModel();
    _budgets = budgets;
    endResetModel();
}

QVariant BudgetCategoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _budgets.size()) return {};
    const UserBudget& b = _budgets.at(index.row());
    // The delegate paints without asking for these roles. They give a screen reader the name and
    // the line of amounts that the row shows.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return budget_display::categoryName(b) + QLatin1Char(' ') + budget_display::categoryLine(b);
    return {};
}

// ---- BudgetCategoryWidget ----

double BudgetCategoryWidget::actionExtentRatio(int windowWidth) {
    // Only a width is known here, so a fixed height completes the size that Responsive is asked
    // about.
    const QSizeF window(windowWidth, 800);
    if (Responsive::isDesktop(window)) return 0.2;
    if (Responsive::isMobile(window)) return 0.5;
    return 0.3;
}

QRect BudgetCategoryWidget::deleteRect(const QRect& row) {
    // The two insets are added to the row to estimate the window's width. A row of 336 asks for
    // 360; where that counts as mobile, half of 336 is 168 and each area gets 84. The lower bound
    // of 120 keeps either area at 60 or more on narrow rows.
    const int width = std::max(120, int(row.width() * actionExtentRatio(row.width() + 2 * kBudgetInset)));
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. In a row from 0 to 335
    // with an area of 84 the left edge is 335 - 84 + 1 = 252, and the area ends flush with the
    // row.
    return QRect(row.right() - width / 2 + 1, row.top(), width / 2, row.height());
}

QRect BudgetCategoryWidget::editRect(const QRect& row) {
    // Derived from the delete area, so both have the same width and touch without a gap: with
    // delete at 252 and 84 wide, edit starts at 168.
    const QRect del = deleteRect(row);
    return del.translated(-del.width(), 0);
}

QSize BudgetCategoryWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), kRowHeight);
}

void BudgetCategoryWidget::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Hover, focus, model and row geometry all come from the list view, so the delegate draws
    // nothing in any other kind of widget.
    const auto* view = qobject_cast<const BudgetCategoryListView*>(option.widget);
    if (!view) return;
    const BudgetCategoryModel* model = view->budgetModel();
    const UserBudget& b = model->budgetAt(index.row());
    const bool isLast = index.row() + 1 == model->rowCount();
    const ThemeData& theme = base::theme();
    // The view's own rectangle is used instead of option.rect, because mouseReleaseEvent tests
    // clicks against the same one.
    const QRect row = view->rowRect(index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The card behind the rows, rounded under the last one.
    QPainterPath card;
    const double r = isLast ? 12 : 0;
    // For the last row the shape starts 12 above the row, and the clip set next cuts that part off
    // with its two round corners. Only the lower corners remain round. With a radius of 0 the
    // shape is the row itself.
    card.addRoundedRect(QRectF(row).adjusted(0, -r, 0, 0), r, r);
    painter->setClipRect(row);
    painter->fillPath(card, theme.cardColor);
    const bool current = (option.state & QStyle::State_HasFocus) || view->currentIndex() == index;
    // The actions show on the hovered row and, for keyboard users, on the current row while the
    // list has the focus. The focus test matters because setBudgets makes a row current by itself,
    // which would otherwise show its buttons unasked.
    const bool actions = view->hoveredRow() == index.row() || (current && view->hasFocus());
    if (view->hoveredRow() == index.row() || (current && view->hasFocus())) {
        QColor hover = theme.hintColor;
        hover.setAlphaF(0.06);
        painter->fillRect(row, hover);
    }

    const int iconSize = category_item::getCategoryIconSize();
    const bool sub = b.isSubCategoryBudget();
    // A sub-category is indented by one icon and one gap, so its icon starts where the text of a
    // main category does.
    const int left = row.left() + (sub ? kBudgetInset + iconSize + kBudgetInset : kBudgetInset);
    const QRectF icon(left, row.center().y() - iconSize / 2.0, iconSize, iconSize);
    const QString name = budget_display::categoryName(b);
    category_item::buildCategoryIconView(*painter, icon, name, b.category ? b.category->icon.value_or(QString()) : QString());

    const int ringSize = 60;
    const QRect ringBox(row.right() - kBudgetInset - ringSize + 1, row.center().y() - ringSize / 2, ringSize, ringSize);
    const int textLeft = int(icon.right()) + kBudgetInset;
    // The texts end before whatever stands on the right, the two actions or the ring, so a long
    // name is cut shorter while the row is hovered.
    const int textRight = (actions ? editRect(row).left() : ringBox.left()) - kBudgetInset;
    QFont font = painter->font();
    font.setPixelSize(theme.bodyMedium.size);
    font.setWeight(QFont::Medium);
    painter->setFont(font);
    painter->setPen(theme.textMain);
    // The width is kept from going negative in a row too narrow for icon and actions; the text is
    // then elided to nothing.
    const QRect nameBox(textLeft, row.center().y() - 20, std::max(0, textRight - textLeft), 20);
    painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(name, Qt::ElideRight, nameBox.width()));
    font.setPixelSize(theme.bodySmall.size);
    font.setWeight(QFont::Normal);
    painter->setFont(font);
    painter->setPen(theme.hintColor);
    const QRect lineBox(textLeft, row.center().y() + 2, nameBox.width(), 18);
    painter->drawText(lineBox, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(budget_display::categoryLine(b), Qt::ElideRight, lineBox.width()));

    if (actions) {
        const QRect edit = editRect(row);
        const QRect del = deleteRect(row);
        // The actions are drawn in place of the ring, not over it, so nothing of it shows beside
        // or between them.
        painter->fillRect(edit, kBudgetEditColor);
        painter->fillRect(del, theme.colorScheme.error);
        font.setPixelSize(theme.bodyMedium.size);
        painter->setFont(font);
        painter->setPen(Qt::white);
        painter->drawText(edit, Qt::AlignCenter, S::current().common_edit());
        painter->setPen(theme.colorScheme.onError);
        painter->drawText(del, Qt::AlignCenter, S::current().common_delete());
    } else {
        BudgetCircleProgressWidget::paintRing(*painter, QRectF(ringBox), budget_display::ring(b.used, b.money), 4);
    }

    // Separators: none under the last row; a full line closes a group,
    // an indented one runs inside it.
    if (!isLast) {
        const UserBudget& next = model->budgetAt(index.row() + 1);
        // For a main budget A with the subs A1 and A2, followed by B, the lines under A and A1 are
        // indented and the one under A2, as the last in its group, is full. Asking the next row
        // too keeps a line full when no sub follows.
        const bool inGroup = (b.hasSubBudgets || (sub && !b.isLastInGroup)) && next.isSubCategoryBudget();
        const int lineLeft = inGroup ? left + iconSize + kBudgetInset : row.left();
        painter->setPen(QPen(theme.dividerColor, 0.5));
        // Half a pixel below bottom() is the middle of the row's last pixel line, so the separator
        // lies inside the clip set above.
        painter->drawLine(QPointF(lineLeft, row.bottom() + 0.5), QPointF(row.right(), row.bottom() + 0.5));
    }
    painter->restore();
}

// ---- BudgetCategoryListView ----

BudgetCategoryListView::BudgetCategoryListView(Actions actions, QWidget* parent)
    : QListView(parent), _actions(std::move(actions)), _model(new BudgetCategoryModel(this)) {
    setObjectName(QStringLiteral("BudgetCategoryList"));
    setModel(_model);
    setItemDelegate(new BudgetCategoryWidget(this));
    // With tracking on, moves arrive without a pressed button; the hover state depends on that.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    // setBudgets makes the list as tall as its rows, so there is nothing for its own bars to
    // scroll.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    // Nothing is selected, but the current index still moves with the arrow keys, and it is what
    // the key actions work on.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // The background stays clear so that the page shows through outside the rounded corners of the
    // last row.
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BudgetCategoryListView::setBudgets(const QList<UserBudget>& budgets) {
    // The number refers to a row of the old list and could now mean another budget. The next mouse
    // move finds the hovered row again.
    _hovered = -1;
    _model->setBudgets(budgets);
    setFixedHeight(int(budgets.size()) * BudgetCategoryWidget::kRowHeight);
    // The reset has cleared the current index. Starting at the first row lets the keys work as
    // soon as the list gets the focus.
    if (!budgets.isEmpty() && !currentIndex().isValid()) setCurrentIndex(_model->index(0));
    updateGeometry();
}

// Takes only the vertical position from visualRect and spans the whole viewport, so a row has no
// dead strip at its right.
QRect BudgetCategoryListView::rowRect(const QModelIndex& index) const {
    return QRect(0, visualRect(index).top(), viewport()->width(), BudgetCategoryWidget::kRowHeight);
}

QSize BudgetCategoryListView::sizeHint() const {
    return QSize(QListView::sizeHint().width(), _model->rowCount() * BudgetCategoryWidget::kRowHeight);
}

void BudgetCategoryListView::mouseMoveEvent(QMouseEvent* event) {
    // Looks up the row at x = 0, as only the height counts. Below the last row the index is
    // invalid and its row is -1, the same value that stands for no hover.
    const int row = indexAt(QPoint(0, int(event->position().y()))).row();
    if (row != _hovered) {
        _hovered = row;
        viewport()->update();
    }
    QListView::mouseMoveEvent(event);
}

void BudgetCategoryListView::leaveEvent(QEvent* event) {
    _hovered = -1;
    viewport()->update();
    QListView::leaveEvent(event);
}

// A release in the edit or delete area runs that action, and one anywhere else in the row counts
// as a tap. The areas are tested first because they lie inside the row.
void BudgetCategoryListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(QPoint(0, pos.y()));
    if (!index.isValid()) return;
    // A copy, since an action can lead to setBudgets, which replaces the model's list while the
    // callback is still using its budget.
    const UserBudget budget = _model->budgetAt(index.row());
    const QRect row = rowRect(index);
    if (BudgetCategoryWidget::editRect(row).contains(pos)) {
        if (_actions.onEdit) _actions.onEdit(budget);
    } else if (BudgetCategoryWidget::deleteRect(row).contains(pos)) {
        if (_actions.onDelete) _actions.onDelete(budget);
    } else if (_actions.onTap) {
        _actions.onTap(budget);
    }
}

void BudgetCategoryListView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex index = currentIndex();
    if (index.isValid()) {
        const UserBudget budget = _model->budgetAt(index.row());
        // Enter edits, Delete or Backspace deletes and Space opens the bills, the same three
        // callbacks the mouse reaches. These keys return here even without a callback set, while
        // the others, the arrows among them, go on to QListView.
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (_actions.onEdit) _actions.onEdit(budget);
            return;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            if (_actions.onDelete) _actions.onDelete(budget);
            return;
        case Qt::Key_Space:
            if (_actions.onTap) _actions.onTap(budget);
            return;
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

void BudgetCategoryListView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(QPoint(0, event->pos().y()));
    if (!index.isValid()) return;
    // Copied here and again into each entry below: the menu stays open for as long as the user
    // likes, and the list may be filled anew meanwhile.
    const UserBudget budget = _model->budgetAt(index.row());
    QMenu menu(this);
    const S& s = S::current();
    menu.addAction(s.bill_list_title(), this, [this, budget] {
        if (_actions.onTap) _actions.onTap(budget);
    });
    menu.addAction(s.common_edit(), this, [this, budget] {
        if (_actions.onEdit) _actions.onEdit(budget);
    });
    menu.addAction(s.common_delete(), this, [this, budget] {
        if (_actions.onDelete) _actions.onDelete(budget);
    });
    // exec returns only when the menu has closed, so a menu on the stack lives long enough.
    menu.exec(event->globalPos());
}
